// The update's arithmetic and rules without a network: CRC-32, versions, the
// definition and where its names may write.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "TBabelfish2000.h"
#include "UpdateFixture.h"
#include "Updater.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A CRC-32 fed in pieces must match the CRC of the whole text, so TCrc32 keeps its running state
// between calls to Add.
TEST(UpdateCrc32, MatchesTheStandardCheckValues) {
    EXPECT_EQ(CrcText(Crc32Of("")), "00000000");
    EXPECT_EQ(CrcText(Crc32Of("123456789")), "CBF43926");
    EXPECT_EQ(CrcText(Crc32Of("The quick brown fox jumps over the lazy dog")), "414FA339");
    TCrc32 pieces;
    pieces.Add("1234");
    pieces.Add("56789");
    EXPECT_EQ(pieces.Value(), 0xCBF43926u);
}

// A missing file and a folder both give "00000000", the same text as the CRC of empty content.
TEST(UpdateCrc32, FileChecksumIsZeroWhenTheFileCannotBeRead) {
    TTempHome home;
    WriteBytes(home / "a.txt", "123456789");
    EXPECT_EQ(FileCrcText(home / "a.txt"), "CBF43926");
    EXPECT_EQ(FileCrcText(home / "missing.txt"), "00000000");
    EXPECT_EQ(FileCrcText(home.Dir()), "00000000");  // a folder
}

TEST(UpdateVersion, ComparesDecimalNumbersByValueAndOtherTextsAsText) {
    struct Case {
        const char* available;
        const char* current;
        bool greater;
    };
    // "10.000" beats "9.500" by value, and "1.25" beats "1.200" because 1.25 > 1.2; "1.2" equals
    // "1.200", so it is not greater; "01.300" reads as 1.3; "beta" has no number and compares as
    // text, where 'b' sorts after '1'; an empty version is never greater.
    const Case cases[] = {
        {"1.250", "1.200", true},  {"1.200", "1.200", false}, {"1.199", "1.200", false},
        {"10.000", "9.500", true},  // as text "10" < "9"
        {"1.25", "1.200", true},    {"1.2", "1.200", false},   {"01.300", "1.200", true},
        {"beta", "1.200", true},    // no number: as text
        {"", "1.200", false},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionGreater(c.available, c.current), c.greater) << c.available << " " << c.current;
}

// The version is trimmed. Refused rows stay in Rows, with a message key in Refusal, while accepted
// rows have an empty Refusal. The row with an empty name is dropped, so 8 rows go in and 7 come
// out.
TEST(UpdateDefinition, ReadsVersionAndRowsSortedByNameAndRefusesUnsafeRows) {
    const std::string text = DefinitionText(
        "  1.250 ", {{"symbols\\Zeta.png", "10", "0000000A"},
                     {"help\\de\\update.htm", "2048", "1C291CA3"},
                     {"..\\outside.txt", "1", "00000001"},
                     {"/etc/passwd", "1", "00000001"},
                     {"help\\..\\..\\outside.txt", "1", "00000001"},
                     {"Velmora", "900000", "ABCDEF01"},
                     {"alpha.txt", "3", "not a crc"},
                     {"", "3", "00000003"}});
    TUpdateDefinition def;
    std::string error;
    ASSERT_TRUE(ParseUpdateDefinition(text, def, &error)) << error;
    EXPECT_EQ(def.Version, "1.250");
    std::vector<std::string> names, refusals;
    for (const TUpdateRow& r : def.Rows) {
        names.push_back(r.Name);
        refusals.push_back(r.Refusal);
    }
    // The order is case-insensitive: "Velmora" sorts after "symbols", even though 'V' comes before
    // 's' in byte order.
    EXPECT_EQ(names, (std::vector<std::string>{"..\\outside.txt", "/etc/passwd", "alpha.txt", "help\\..\\..\\outside.txt",
                                               "help\\de\\update.htm", "symbols\\Zeta.png", "Velmora"}));
    EXPECT_EQ(refusals, (std::vector<std::string>{"MSG_UPDATE_NAME_REFUSED", "MSG_UPDATE_NAME_REFUSED",
                                                  "MSG_UPDATE_CRC_REFUSED", "MSG_UPDATE_NAME_REFUSED", "", "", ""}));
    // Backslashes in the stored name become "/" in RelativePath.
    EXPECT_EQ(def.Rows[4].RelativePath, "help/de/update.htm");
    EXPECT_EQ(def.Rows[4].Size, "2048");
    // The row named "Velmora" is flagged as the program, and the other rows are not.
    EXPECT_TRUE(def.Rows[6].Program);
    EXPECT_FALSE(def.Rows[5].Program);

    // A version line with no table after it fails and fills in the error text.
    EXPECT_FALSE(ParseUpdateDefinition("1.250\r\nno table here\r\n", def, &error));
    EXPECT_FALSE(error.empty());
}

// UpdateTargetPath resolves links: "inner" points back into home and is allowed, while "escape"
// points outside and gives "".
TEST(UpdateDefinition, TargetStaysInsideTheHomeDirectoryThroughLinks) {
    TTempHome root;
    fs::create_directories(root / "home/help");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "outside", root / "home/escape");
    fs::create_directory_symlink(root / "home/help", root / "home/inner");
    // The home path ends with "/", so the expected targets below are plain concatenations.
    const std::string home = root / "home/";
    const auto row = [](const std::string& name) {
        TUpdateDefinition def;
        EXPECT_TRUE(ParseUpdateDefinition(DefinitionText("1.000", {{name, "1", "00000000"}}), def));
        return def.Rows.at(0);
    };
    EXPECT_EQ(UpdateTargetPath(home, row("help\\a.htm")), home + "help/a.htm");
    EXPECT_EQ(UpdateTargetPath(home, row("inner\\a.htm")), home + "inner/a.htm");
    EXPECT_EQ(UpdateTargetPath(home, row("escape\\a.htm")), "");
    EXPECT_EQ(UpdateTargetPath(home, row("..\\a.htm")), "");
    // The program row does not map to its own name; it maps to a "$$$"-prefixed file in home.
    EXPECT_EQ(UpdateTargetPath(home, row("velmora")), home + "$$$velmora");
}

// Each path segment is percent-encoded while the "/" separators are kept, and a base with or
// without a trailing slash gives the same single separator.
TEST(UpdateDefinition, FileAddressEncodesEveryPartOfTheName) {
    EXPECT_EQ(UpdateFileAddress("https://example.org/upd", "help/de/a b#?.htm"),
              "https://example.org/upd/help/de/a%20b%23%3F.htm");
    // Each UTF-8 byte of a non-ASCII name is encoded on its own.
    EXPECT_EQ(UpdateFileAddress("https://example.org/upd/", "gr\xC3\xBC\xC3\x9F.txt"),
              "https://example.org/upd/gr%C3%BC%C3%9F.txt");
}

// One translated message is made for each set error bit, and the messages are joined with "; ".
// Each gets the combined bits, not its own bit, as its argument.
TEST(UpdateCheckText, JoinsTheMessagesOfEverySetBitWithTheBitsInHex) {
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations("[MSG_EF_SRVNOTREADY]=late <%1%>|$$[MSG_EF_INVALIDSRVURL]=missing <%1%>|$$");
    TUpdateCheck check;
    check.ErrorBits = ebServerNotReady | ebInvalidUrl;
    EXPECT_EQ(CheckFailureText(check, bf), "late 00000009; missing 00000009");
    check.ErrorBits = 0;
    check.Problem = {"MSG_UPDATE_HTTP_STATUS", {"500"}};
    // With no error bits, the Problem key is used; no translation for it is loaded here, so the
    // key itself comes back.
    EXPECT_EQ(CheckFailureText(check, bf), "MSG_UPDATE_HTTP_STATUS");
}

}  // namespace
}  // namespace velmora::test
