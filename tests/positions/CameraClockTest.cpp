// The camera clock of geotagging: zones, synchronisation points and drift.
#include <gtest/gtest.h>

#include "Geotagging.h"
#include "OleDate.h"

namespace velmora {
namespace {

constexpr double kSec = 1.0 / 86400;

double At(int hour, int minute, int second) { return EncodeOleDate({2024, 5, 1, hour, minute, second}); }

TEST(CameraClock, ZoneTexts) {
    const struct {
        const char* text;
        std::optional<int> seconds;
    } cases[] = {{"+02:00", 7200},  {"-05:30", -19800}, {"+0530", 19800},      {"+2", 7200},
                 {"-11", -39600},   {"Z", 0},           {"UTC", 0},            {" +01:00 ", 3600},
                 {"+14:00", 50400}, {"+15:00", {}},     {"02:00", {}},         {"+2:0", {}},
                 {"+01:60", {}},    {"", {}},           {"+", {}},             {"+1:30", 5400}};
    for (const auto& c : cases) EXPECT_EQ(ParseZoneOffset(c.text), c.seconds) << c.text;
}

TEST(CameraClock, SyncTexts) {
    const std::optional<TClockSync> s = ParseClockSync("2024:05:01 14:03:10@2024-05-01T12:02:55Z");
    ASSERT_TRUE(s);
    EXPECT_EQ(FormatOleDate(s->Camera), "2024-05-01 14:03:10");
    EXPECT_EQ(FormatOleDate(s->Utc), "2024-05-01 12:02:55");
    // The GPS side may name its zone; the camera's clock may not.
    EXPECT_EQ(FormatOleDate(ParseClockSync("2024-05-01 14:03:10@2024-05-01 14:02:55+02:00")->Utc),
              "2024-05-01 12:02:55");
    for (const char* bad : {"2024-05-01 14:03:10", "2024-05-01 14:03:10+02:00@2024-05-01 12:02:55",
                            "x@2024-05-01 12:02:55", "2024-05-01 14:03:10@"})
        EXPECT_FALSE(ParseClockSync(bad)) << bad;
}

TEST(CameraClock, TheWindowsForm) {
    std::string bad;
    const std::optional<TCameraClock> clock =
        ParseCameraClock(" +02:00", "2024-05-01 14:00:15@2024-05-01 12:00:00Z ; ;2024-05-01 16:01:15@2024-05-01 14:00:00",
                         &bad);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->ZoneSeconds, 7200);
    EXPECT_EQ(clock->Syncs.size(), 2u);
    EXPECT_EQ(ParseCameraClock("", "", &bad)->ZoneSeconds, 0);
    EXPECT_FALSE(ParseCameraClock("+2h", "", &bad));
    EXPECT_EQ(bad, "+2h");
    EXPECT_FALSE(ParseCameraClock("", "2024-05-01 14:00:15@2024-05-01 12:00:00; noon@one", &bad));
    EXPECT_EQ(bad, "noon@one");
}

TEST(CameraClock, ZoneAloneAndThePhotosOwnZone) {
    TCameraClock clock;
    clock.ZoneSeconds = 7200;
    EXPECT_NEAR(clock.ToUtc(At(14, 0, 0)), At(12, 0, 0), 1e-9);
    EXPECT_NEAR(clock.ToUtc(At(14, 0, 0), 3600), At(13, 0, 0), 1e-9);
    EXPECT_NEAR(TCameraClock{}.ToUtc(At(14, 0, 0)), At(14, 0, 0), 1e-9);
}

TEST(CameraClock, SyncPointsShiftAndCorrectDrift) {
    TCameraClock clock;
    clock.ZoneSeconds = 7200;
    // One point: the camera 15 s fast everywhere.
    clock.Syncs = {{At(14, 0, 15), At(12, 0, 0)}};
    EXPECT_NEAR(clock.ToUtc(At(18, 0, 15)), At(16, 0, 0), 1e-9);
    // Two points: 15 s fast at noon, 75 s fast at 14:00 UTC; halfway 45 s,
    // and beyond the ends the same rate.
    clock.Syncs = {{At(16, 1, 15), At(14, 0, 0)}, {At(14, 0, 15), At(12, 0, 0)}};
    EXPECT_NEAR(clock.ToUtc(At(14, 0, 15)), At(12, 0, 0), 1e-9);
    EXPECT_NEAR((clock.ToUtc(At(15, 0, 45)) - At(13, 0, 0)) / kSec, 0, 0.05);
    EXPECT_NEAR((clock.ToUtc(At(18, 2, 15)) - At(16, 0, 0)) / kSec, 0, 0.05);
    // 7215 s before the first point at 60 s per 7260 s: 59.628 s less fast.
    EXPECT_NEAR((clock.ToUtc(At(12, 0, 0)) - At(10, 0, 0)) / kSec, 44.628, 0.01);
    // Three points: the nearest two count.
    clock.Syncs.push_back({At(18, 1, 15), At(16, 0, 0)});  // no further drift after 14:00
    EXPECT_NEAR((clock.ToUtc(At(17, 1, 15)) - At(15, 0, 0)) / kSec, 0, 0.05);
}

}  // namespace
}  // namespace velmora
