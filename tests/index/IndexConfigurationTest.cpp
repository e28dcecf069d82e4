/*
 * Tests TIndex::RunConfigurationText, which applies the commands of a configuration text to the
 * index settings and adds documents from disk. It returns the number of the last line with a
 * syntax error, or 0, and passes lines it does not handle to the UnknownCommand callback. The
 * fixture opens a fresh index in a private temporary folder before each test. The synonym block
 * reader and the file-name wildcard matcher are tested on their own at the end.
 */
#include <gtest/gtest.h>

#include "IndexConfiguration.h"
#include "IndexFixture.h"

namespace velmora::test {
namespace {

class Configuration : public ::testing::Test {
protected:
    void SetUp() override { index.OpenIndex(folder / "idx", "Index"); }
    int Run(const std::string& text) { return index.RunConfigurationText(text, folder.Dir()); }
    TIndexFolder folder;
    TIndex index;
};

// Lines count from 1, and only the last bad one is reported, as in the
// "/scanstarttrigger\n/thesaurus" row that gives 2. The first rows show that "#" comments, blank
// lines and a bare "/minkwdleng" are accepted, and that separator codes may be hex with or without
// "$". The last row shows that CR LF endings do not shift the count.
TEST_F(Configuration, SyntaxErrorsReturnTheLastBadLine) {
    const struct {
        const char* text;
        int errorLine;
    } rows[] = {
        {"/NoSeparators\n/AddSeparators=3B,0D,0A\n/minkwdleng\n# comment\n\n/OmitHTMLTags=false", 0},
        {"/Allowed1stChars=30-39, 41-5A,$61-7a", 0},
        {"/stopwords", 1},
        {"/scanstarttrigger\n/thesaurus", 2},
        {"/adddocs=docs/*.htm", 1},
        {"/addseparators=XY", 1},
        {"/removeseparators=123", 1},
        {"/minkwdleng=many", 1},
        {"/omithtmltags", 1},
        {"/stopwords\r\n/defaultseparators\r\n/minkwdleng=3", 1},
    };
    for (const auto& row : rows) {
        // Each row runs against a freshly opened index instead of the settings left by the row
        // before.
        index.OpenIndex(folder / "idx", "Index");
        EXPECT_EQ(Run(row.text), row.errorLine) << row.text;
    }
}

// Command names ignore letter case and surrounding blanks. The minimum keyword length is clamped,
// so 70 becomes 60 and -4 becomes 1. A reversed range 39-30 still covers ten codes, and with DC
// that makes 11 allowed first characters. Trigger values are trimmed and lowered.
TEST_F(Configuration, CommandsSetTheTokeniser) {
    EXPECT_EQ(Run("  /NOSEPARATORS  \n/addseparators=$3B,0d\n/minkwdleng=70"), 0);
    TIndexSettings& s = index.Settings();
    EXPECT_EQ(s.Separators.count(), 2u);
    EXPECT_TRUE(s.Separators.test(0x3B) && s.Separators.test(0x0D));
    EXPECT_EQ(s.MinKeywordLength, 60) << "clamped";
    Run("/removeseparators=3B\n/minkwdleng=-4\n/Allowed1stChars=39-30, DC");
    EXPECT_EQ(s.Separators.count(), 1u);
    EXPECT_EQ(s.MinKeywordLength, 1);
    EXPECT_EQ(s.AllowedFirst.count(), 11u) << "a range in either order, and one code";
    Run("/defaultseparators\n/omithtmltags=TRUE\n/scanstarttrigger= <BODY> \n/scanstoptriggerX=</Body>");
    EXPECT_EQ(s.Separators, TIndexSettings::DefaultSeparators());
    EXPECT_TRUE(s.OmitHtmlTags);
    EXPECT_EQ(s.StartTrigger, "<body>");
    EXPECT_EQ(s.StopTrigger, "</body>") << "a line that begins with a command name is that command";
}

// The expected list shows that the default configuration's "/addmetainfo=.*, indexkwd" line also
// reaches the callback, followed by the synonym-style line and the unknown command.
TEST_F(Configuration, OtherLinesGoToTheUnknownCommandEvent) {
    std::vector<std::string> seen;
    index.UnknownCommand = [&](TIndex&, const std::string& line) { seen.push_back(line); };
    Run(std::string(kDefaultIndexConfiguration) + "Wien->Vienna\n/unknown=1\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"/addmetainfo=.*, indexkwd", "Wien->Vienna", "/unknown=1"}));
}

// Only files under the allowed folders are read. The stop-word file and the "*.txt" pattern
// outside are both refused, giving two refused files. The ",false" flag keeps the search out of
// subfolders, and "*.htm" matches B.HTM but not c.txt.
TEST_F(Configuration, DocumentsOnDiskAreAddedFromTheAllowedFoldersOnly) {
    TIndexFolder outside;
    outside.Write("secret.txt", "secret");
    folder.Write("docs/a.htm", "alpha beta");
    folder.Write("docs/B.HTM", "gamma");
    folder.Write("docs/c.txt", "delta");
    folder.Write("docs/sub/d.htm", "epsilon");
    std::filesystem::create_directory_symlink(outside.Dir(), folder / "docs/link");
    index.SetAllowedFolders({folder.Dir()});
    index.SetDocumentPrefix(folder.Dir());
    EXPECT_EQ(Run("/adddocs=docs/*.htm,false\n/stopwords=" + outside.Dir() + "secret.txt\n/adddocs=" +
                  outside.Dir() + "*.txt,true"),
              0);
    EXPECT_EQ(AllKeywords(index), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(index.RefusedFiles().size(), 2u);
    // The value of a file's reference is the number of bytes read when the
    // keyword was complete; the name loses the prefix.
    EXPECT_EQ(RefsOf(index, "alpha"), (std::vector<std::pair<std::string, int32_t>>{{"docs/a.htm", 6}}));
    EXPECT_EQ(RefsOf(index, "beta"), (std::vector<std::pair<std::string, int32_t>>{{"docs/a.htm", 10}}));

    index.ClearIndex();
    // With subfolders allowed, sub/d.htm is found, but the directory link to the outside folder is
    // not followed.
    Run("/adddocs=docs/*.htm,true");
    EXPECT_EQ(AllKeywords(index), (std::vector<std::string>{"alpha", "beta", "epsilon", "gamma"}))
        << "subfolders, but not the link that leads out";
}

// The two occurrences of "word" in one file give two references with different byte values. Adding
// the same file a second time produces the same pairs, which are not stored again.
TEST_F(Configuration, AFileFoundTwiceGetsAReferencePerPlace) {
    folder.Write("docs/a.txt", "word word");
    index.SetAllowedFolders({folder.Dir()});
    Run("/adddocs=docs/a.txt,false\n/adddocs=docs/a.txt,false");
    EXPECT_EQ(RefsOf(index, "word").size(), 2u) << "two places, and the same two again add nothing";
}

// The block starts at the "/Synonyms" line, where blanks and letter case are ignored, and ends at
// "/$SYNONYMS". Within it, "#" comments and lines without "->" are skipped and blanks around the
// arrow are trimmed. Lines after the end of the block are ignored.
TEST(ConfigurationText, SynonymBlock) {
    const std::string text =
        "/NoSeparators\r\n /Synonyms \r\n# actual keyword->synonym\r\nWien -> Vienna\r\nno arrow\r\n"
        "Rom->Roma\r\n/$SYNONYMS\r\nafter->block\r\n";
    const std::vector<TSynonymPair> pairs = ReadSynonymBlock(text);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].Target, "Wien");
    EXPECT_EQ(pairs[0].Synonym, "Vienna");
    EXPECT_EQ(pairs[1].Synonym, "Roma");
    EXPECT_TRUE(ReadSynonymBlock(kDefaultIndexConfiguration).empty()) << "the default block is a comment";
}

// "*" matches any run of characters, including none, and "?" matches exactly one. The whole name
// must match, so "*.htm" rejects "a.html".
TEST(ConfigurationText, FileNamePatterns) {
    EXPECT_TRUE(MatchFileName("*.htm", "a.htm"));
    EXPECT_TRUE(MatchFileName("a?c*", "abcdef"));
    EXPECT_TRUE(MatchFileName("*", ""));
    EXPECT_FALSE(MatchFileName("*.htm", "a.html"));
    EXPECT_FALSE(MatchFileName("a?c", "ac"));
}

}  // namespace
}  // namespace velmora::test
