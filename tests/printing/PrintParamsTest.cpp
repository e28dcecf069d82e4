// The print setup's parameter file: keys that are missing or unreadable
// take the file's defaults (which differ from the window's starting
// values), texts of several lines survive the round trip, and saving keeps
// what else the file holds and names it by the first dot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PrintParams.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the file's bytes, so the text checks below see the line endings as
    // written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PrintParamsFile, MissingKeysTakeTheFileDefaultsNotTheStartingValues) {
    // A default-constructed TPrintParams holds the window's starting values, which the parsed file
    // defaults below differ from.
    const TPrintParams start;
    EXPECT_EQ(start.CustPrtScale, 300000);
    EXPECT_FALSE(start.PageNumbers);
    EXPECT_EQ(start.Title, "");
    const TPrintParams p = ParsePrintParams("[TV_PrtSetup]\nTitle=Route\nPrintScale=6\nSideMargin=12\n");
    EXPECT_EQ(p.Title, "Route");
    EXPECT_EQ(p.PrintScale, 6);
    EXPECT_EQ(p.SideMargin, 12);
    // CustPrtScale and PageNumbers are absent from the text and take 200000 and true. PrintScale 6
    // makes the denominator the custom scale.
    EXPECT_EQ(p.CustPrtScale, 200000);
    EXPECT_TRUE(p.PageNumbers);
    EXPECT_EQ(PrintScaleDenominator(p), 200000);
    const TPrintParams none = ParsePrintParams("");
    EXPECT_EQ(none.Title, "No Title");
    EXPECT_EQ(none.PrintScale, 4);
    // The default PrintScale 4 gives a denominator of 500000.
    EXPECT_EQ(PrintScaleDenominator(none), 500000);
    // A file that does not exist loads like an empty one, with every default.
    EXPECT_EQ(LoadPrintParams((fs::temp_directory_path() / "no-such-file.vlmprt").string()).Title,
              "No Title");
}

TEST(PrintParamsFile, ValuesThatAreNoWholeNumberTakeTheDefault) {
    struct Case {
        const char* line;
        int TPrintParams::*field;
        int expected;
    };
    // Fractions, letters, an empty value and a number beyond int fall back to the default.
    // Surrounding spaces and a negative value are accepted. Section and key names match regardless
    // of case, so PRINTSCALE=0 is read. 7 for PrintScale and 2 for Orientation fall back too.
    for (const Case& c :
         {Case{"TitSpace=12.5", &TPrintParams::TitSpace, 25},
          Case{"TitSpace= 30 ", &TPrintParams::TitSpace, 30},
          Case{"PageOverlap=-5", &TPrintParams::PageOverlap, -5},
          Case{"PageOverlap=abc", &TPrintParams::PageOverlap, 10},
          Case{"CustPrtScale=", &TPrintParams::CustPrtScale, 200000},
          Case{"CustPrtScale=99999999999", &TPrintParams::CustPrtScale, 200000},
          Case{"Orientation=2", &TPrintParams::Orientation, 0},
          Case{"RangeSel=1", &TPrintParams::RangeSel, 1}, Case{"printscale=7", &TPrintParams::PrintScale, 4},
          Case{"PRINTSCALE=0", &TPrintParams::PrintScale, 0}}) {
        const TPrintParams p = ParsePrintParams(std::string("[tv_prtsetup]\n") + c.line + "\n");
        EXPECT_EQ(p.*c.field, c.expected) << c.line;
    }
    // A PageNumbers value that is no number leaves the default true.
    EXPECT_TRUE(ParsePrintParams("[TV_PrtSetup]\nPageNumbers=maybe\n").PageNumbers);
    EXPECT_FALSE(ParsePrintParams("[TV_PrtSetup]\nPageNumbers=0\n").PageNumbers);
    // Keys of another section are not ours.
    EXPECT_EQ(ParsePrintParams("[Other]\nTitle=x\n[TV_PrtSetup]\n").Title, "No Title");
}

TEST(PrintParamsFile, EveryFieldSurvivesSavingAndLoading) {
    const fs::path dir = fs::temp_directory_path() / "velmora-printparams-roundtrip";
    fs::remove_all(dir);
    fs::create_directories(dir);
    TPrintParams p;
    // The texts hold a placeholder, line breaks, an empty line and backslashes, and all of these
    // must come back unchanged.
    p.Title = "Hike <%MAPTITLE%>";
    p.SubTitle = "Day one\nC:\\maps\\route";
    p.Footnote = "first\n\nthird";
    p.Orientation = 1;
    p.RangeSel = 1;
    p.PrintScale = 6;
    p.CustPrtScale = 33333;
    p.TitSpace = 30, p.SubTitSpace = 11, p.SideMargin = 9, p.FootNoteHeight = 22, p.TitleTop = 7,
    p.PageOverlap = 0;
    p.PageNumbers = false;
    // Saving adds the .vlmprt extension to the given name and returns the path it wrote.
    const std::string written = SavePrintParams((dir / "trip").string(), p);
    EXPECT_EQ(written, (dir / "trip.vlmprt").string());
    const TPrintParams back = LoadPrintParams(written);
    EXPECT_EQ(back.Title, p.Title);
    EXPECT_EQ(back.SubTitle, p.SubTitle);
    EXPECT_EQ(back.Footnote, p.Footnote);
    EXPECT_EQ(back.Orientation, 1);
    EXPECT_EQ(back.RangeSel, 1);
    EXPECT_EQ(PrintScaleDenominator(back), 33333);
    EXPECT_EQ(back.TitSpace, 30);
    EXPECT_EQ(back.SubTitSpace, 11);
    EXPECT_EQ(back.SideMargin, 9);
    EXPECT_EQ(back.FootNoteHeight, 22);
    EXPECT_EQ(back.TitleTop, 7);
    EXPECT_EQ(back.PageOverlap, 0);
    EXPECT_FALSE(back.PageNumbers);
    fs::remove_all(dir);
}

TEST(PrintParamsFile, SavingKeepsOtherSectionsAndKeysAndCutsAtTheFirstDot) {
    // Only the file name is cut at its first dot; the dot in the directory name stays.
    EXPECT_EQ(PrintParamsFileName("/home/a.b/plan.a4.txt"), "/home/a.b/plan.vlmprt");
    const fs::path dir = fs::temp_directory_path() / "velmora-printparams-keep";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "plan.vlmprt");
        // The old file holds a comment, a foreign section, an unknown key and a repeated Title.
        out << "; my notes\n[Printer]\nName=Office\n[TV_PrtSetup]\nTitle=Old\nMine=kept\nTitle=Second\n";
    }
    TPrintParams p;
    p.Title = "New";
    EXPECT_EQ(SavePrintParams((dir / "plan.a4.txt").string(), p), (dir / "plan.vlmprt").string());
    // Only the .vlmprt file is written, never the name passed in.
    EXPECT_FALSE(fs::exists(dir / "plan.a4.txt"));
    const std::string text = ReadAll(dir / "plan.vlmprt");
    // The first Title is replaced in place, while the comment, the foreign section and the unknown
    // key stay where they were.
    EXPECT_NE(text.find("; my notes\n[Printer]\nName=Office\n[TV_PrtSetup]\nTitle=New\nMine=kept\n"),
              std::string::npos)
        << text;
    // The repeated Title is dropped rather than kept or rewritten.
    EXPECT_EQ(text.find("Second"), std::string::npos) << text;
    // Keys the file lacked, such as PageNumbers, are added with the saved values.
    EXPECT_NE(text.find("PageNumbers=0\n"), std::string::npos) << text;
    EXPECT_EQ(LoadPrintParams((dir / "plan.vlmprt").string()).Title, "New");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora
