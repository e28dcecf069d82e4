// The landmark table: the grid search gives the scan's answer (ties to the
// earlier landmark, outliers, non-finite positions), removal with the last
// landmark filling the gap, vetoes, capacity steps, and the clamps of
// symbol numbers, highlight and limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Landmarks.h"

namespace velmora::test {
namespace {

TLandMark At(double lat, double lon, uint8_t cls = 1, std::string name = {}) {
    TLandMark m;
    m.Latitude = lat;
    m.Longitude = lon;
    m.SymbolNr = cls;
    m.Name = std::move(name);
    return m;
}

// A fixed seed makes each round reproducible, so a failing query can be replayed from the round
// and query numbers printed with the assertion.
TEST(LandmarkTable, GridSearchMatchesTheScanOnRandomTables) {
    std::mt19937 rng(20261216);
    for (int round = 0; round < 40; ++round) {
        TLandmarkTable table;
        // Tables hold 64 to 3063 landmarks, since rng() % 3000 ranges over 0..2999.
        const int n = 64 + static_cast<int>(rng() % 3000);
        // Integer positions on a coarse lattice make exact ties common; a
        // cluster and a few far-away or broken positions test the edges.
        std::uniform_int_distribution<int> lattice(-20, 20);
        std::normal_distribution<double> cluster(47.0, 0.01);
        for (int i = 0; i < n; ++i) {
            // One draw in ten each goes to the cluster, to a far-out latitude or to NaN; the other
            // seven land on the lattice, where many positions repeat.
            switch (rng() % 10) {
            case 0: table.Append(At(cluster(rng), cluster(rng) - 39)); break;
            // Latitudes are multiples of 1e4 between -200000 and 200000, so nearly all lie far
            // outside valid coordinates.
            case 1: table.Append(At(lattice(rng) * 1e4, lattice(rng))); break;  // beyond the grid's range
            case 2: table.Append(At(std::numeric_limits<double>::quiet_NaN(), 1)); break;
            default: table.Append(At(lattice(rng) * 0.5, lattice(rng) * 0.25)); break;
            }
        }
        std::uniform_real_distribution<double> anywhere(-30, 30);
        for (int q = 0; q < 300; ++q) {
            double lat = anywhere(rng), lon = anywhere(rng);
            // Every third query sits on a lattice point where several landmarks can tie, and every
            // 17th moves the latitude far out; query 0 gets both.
            if (q % 3 == 0) lat = lattice(rng) * 0.5, lon = lattice(rng) * 0.25;  // on a landmark
            if (q % 17 == 0) lat = 1e4 * lattice(rng);
            // The scan is the reference, so any difference in the chosen landmark, including which
            // of tied ones wins, fails the round.
            ASSERT_EQ(table.FindNearest(-1, lat, lon), table.FindNearestByScan(-1, lat, lon))
                << "round " << round << " query " << lat << ", " << lon;
        }
        // A NaN query finds nothing, the same 0 that an empty table gives below.
        EXPECT_EQ(table.FindNearest(-1, std::nan(""), 0), 0);
    }
}

TEST(LandmarkTable, NearestSearchByClass) {
    TLandmarkTable table;
    table.Append(At(10, 10, 1));
    table.Append(At(20, 20, 5));
    table.Append(At(10, 10, 1));  // a tie: the earlier one wins
    EXPECT_EQ(table.FindNearest(-1, 11, 11), 1);
    EXPECT_EQ(table.FindNearest(300, 19, 19), 2);  // outside 0..255: every class
    EXPECT_EQ(table.FindNearest(1, 19, 19), 1);
    // No landmark has class 7, so 0 means none; found landmarks are numbered from 1, as the first
    // one appended is returned as 1.
    EXPECT_EQ(table.FindNearest(7, 19, 19), 0);
    EXPECT_EQ(TLandmarkTable().FindNearest(-1, 0, 0), 0);
    EXPECT_EQ(table.ClassesPresent(), (std::vector<int>{1, 5}));
}

TEST(LandmarkTable, RemovalsFillGapsFromTheEndAndHonourVetoes) {
    TLandmarkTable table;
    // Odd positions get class 2 and even ones class 1, and each name is its position as text.
    for (int i = 0; i < 6; ++i) table.Append(At(i, 0, i % 2 ? 2 : 1, std::to_string(i)));
    std::vector<std::string> offered;
    table.OnLandMarkAction = [&](bool& allowed, int action, const TLandMark& m) {
        EXPECT_EQ(action, laRemove);
        offered.push_back(m.Name);
        allowed = m.Name != "3";
    };
    EXPECT_TRUE(table.RemoveNearest(-1, 1.1, 0));  // "1" goes, "5" takes its place
    EXPECT_EQ(table.At(2).Name, "5");
    EXPECT_FALSE(table.RemoveNearest(-1, 3, 0));  // vetoed
    EXPECT_EQ(table.Count(), 5);
    offered.clear();
    // The count is the removals that went through; landmarks are offered in table order, so "5" in
    // slot 2 comes before "3".
    EXPECT_EQ(table.RemoveOfClass(2), 1);  // "5" goes, "3" is vetoed
    EXPECT_EQ(offered, (std::vector<std::string>{"5", "3"}));
    std::vector<std::string> names;
    for (const TLandMark& m : table.Items()) names.push_back(m.Name);
    // "4", now last, moved into the slot "5" had left, which is why it precedes "2".
    EXPECT_EQ(names, (std::vector<std::string>{"0", "4", "2", "3"}));
}

TEST(LandmarkTable, AddVetoCapacityHighlightAndLimit) {
    TLandmarkTable table;
    table.OnLandMarkAction = [](bool& allowed, int action, const TLandMark& m) {
        allowed = !(action == laAdd && m.Name == "no");
    };
    EXPECT_FALSE(table.Add(At(0, 0, 1, "no")));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Capacity(), 1000);
    // These 1000 landmarks fill the starting capacity exactly; only the next add grows it to 2000.
    for (int i = 0; i < 1000; ++i) table.Add(At(0, i * 0.001));
    EXPECT_EQ(table.Capacity(), 1000);
    table.Add(At(1, 1));
    EXPECT_EQ(table.Capacity(), 2000);
    EXPECT_TRUE(table.SetHighlighted(1001));
    EXPECT_TRUE(table.SetHighlighted(1002));  // beyond the count: none
    EXPECT_EQ(table.Highlighted(), 0);
    // Position 0 holds no landmark, so Get returns a default-constructed one.
    EXPECT_EQ(table.Get(0), TLandMark{});
    EXPECT_FALSE(table.Set(1002, At(0, 0)));
    table.SetHighlighted(5);
    // Clear also drops the highlight and returns capacity to its starting 1000.
    table.Clear();
    EXPECT_EQ(table.Capacity(), 1000);
    EXPECT_EQ(table.Highlighted(), 0);
    // Setting 1001 a second time gives false, and 1000 is refused too.
    EXPECT_FALSE(table.SetLimit(1000));
    EXPECT_TRUE(table.SetLimit(1001));
    EXPECT_FALSE(table.SetLimit(1001));
    table.SetClassVisible(300, false);  // ignored
    table.SetClassVisible(4, false);
    EXPECT_FALSE(table.ClassVisible(4));
    // Visibility is kept for classes 0..255; asking for 256 reports it hidden.
    EXPECT_TRUE(table.ClassVisible(255));
    EXPECT_FALSE(table.ClassVisible(256));
}

TEST(LandmarkTable, SymbolNumbersFromDataFitInOneByte) {
    const std::vector<std::pair<double, int>> cases = {
        {0, 1}, {-5, 1}, {1.4, 1}, {3.5, 4}, {255, 255}, {255.4, 255}, {256, 255}, {1e9, 255}, {std::nan(""), 1}};
    for (const auto& [cell, nr] : cases) EXPECT_EQ(ClampSymbolNr(cell), nr) << cell;
}

TEST(LandmarkTable, MakeLandmarkCutsTheNameAndTakesTheSymbolsLook) {
    TSymbolRepository symbols;
    symbols.SetNumEntries(2);
    TLMSymbol s;
    s.Element = seSpade;
    s.Size = 5;
    s.ColorBg = 0x00FF00;
    symbols.SetSymbol(2, s);
    const TLandMark m = MakeLandmark(1, 2, 3, 2, "Mouse_0001 äöüäöü", 4, symbols);
    EXPECT_EQ(m.Name, "Mouse_0001 äö");  // 15 bytes would split the "ü"
    EXPECT_EQ(m.Element, seSpade);
    EXPECT_EQ(m.Size, 5);
    EXPECT_EQ(m.ColorBg, 0x00FF00);
    // Symbol 9 is past the two entries, so the landmark keeps the default cross.
    EXPECT_EQ(MakeLandmark(0, 0, 0, 9, "", 0, symbols).Element, seCross);  // no such symbol: default look
}

}  // namespace
}  // namespace velmora::test
