/*
 * Tests tokenising two ways: Tokens runs Tokenise on settings alone, while KeywordsOf builds a
 * throwaway index, runs a configuration text and adds one document, so its keywords show what the
 * whole engine keeps.
 */
#include <gtest/gtest.h>

#include "IndexConfiguration.h"
#include "IndexFixture.h"
#include "IndexTokeniser.h"

namespace velmora::test {
namespace {

std::vector<std::string> Tokens(const TIndexSettings& s, std::string_view text) {
    std::vector<std::string> out;
    // The second callback argument is unused and every token returns true.
    Tokenise(s, text, [&](std::string_view t, int32_t) {
        out.emplace_back(t);
        return true;
    });
    return out;
}

// The keywords the engine takes from one document under a configuration.
std::vector<std::string> KeywordsOf(const std::string& configuration, const std::string& text, int minLength = 0) {
    TIndexFolder folder;
    TIndex index;
    index.OpenIndex(folder / "idx", "Index");
    index.RunConfigurationText(configuration, folder.Dir());
    // Runs after the configuration, so a positive minLength overrides it.
    if (minLength > 0) index.SetMinKeywordLength(minLength);
    index.AddDocumentText("doc", 0, "", text);
    return AllKeywords(index);
}

using Words = std::vector<std::string>;

TEST(Tokeniser, DefaultSeparatorsCutWordsAndBlanksAreTrimmed) {
    const TIndexSettings s = TIndexSettings::Defaults();
    EXPECT_EQ(Tokens(s, "Hello, world! (a-b) x.y;z"), (Words{"Hello", "world", "a", "b", "x", "y", "z"}));
    EXPECT_EQ(Tokens(s, "  \t\r\n"), Words{});
    // 28 characters and the codes 0 to 32.
    EXPECT_EQ(s.Separators.count(), 33u + 28u - 3u) << "LF, TAB and CR are among the codes 0 to 32";
    EXPECT_FALSE(s.Separators.test('_'));
    EXPECT_FALSE(s.Separators.test('+'));
}

TEST(Tokeniser, ATokenKeepsAtMost59BytesOfWholeCharacters) {
    const TIndexSettings s = TIndexSettings::Defaults();
    const std::string longWord = std::string(58, 'a') + "\xC3\xB6" + "bbb";
    // 58 a plus the two-byte ö make 60 bytes, one over 59, so ö is dropped whole rather than
    // split, and bbb is lost up to the blank.
    EXPECT_EQ(Tokens(s, longWord + " next"), (Words{std::string(58, 'a'), "next"}));
}

TEST(Tokeniser, DefaultConfigurationTakesWholePhrases) {
    // Edge cases: one reference per entry for a repeated phrase, any case.
    TIndexFolder folder;
    TIndex index;
    index.OpenIndex(folder / "idx", "Index");
    index.RunConfigurationText(kDefaultIndexConfiguration, folder.Dir());
    index.AddDocumentText("00000001", 0, "", "Wien; Stephansdom;wien");
    // Cut at semicolons; the second wien folds into Wien, spelled as first seen, with one
    // reference.
    EXPECT_EQ(AllKeywords(index), (Words{"Stephansdom", "Wien"}));
    EXPECT_EQ(RefsOf(index, "wien").size(), 1u);

    // A line break also ends a phrase; blanks inside one stay.
    EXPECT_EQ(KeywordsOf(std::string(kDefaultIndexConfiguration), "Old Town; Café Central\r\nRiver"),
              (Words{"Café Central", "Old Town", "River"}));
    EXPECT_EQ(KeywordsOf(std::string(kDefaultIndexConfiguration), "x; 1990; \xC3\xA4", 2), Words{"1990"});
    EXPECT_EQ(KeywordsOf(std::string(kDefaultIndexConfiguration), "\xC3\x9C" "ber; _x; \xC3\xA9t\xC3\xA9"),
              Words{"Über"})
        << "Ü is an allowed first character, _ and é are not";
}

TEST(Tokeniser, HtmlTagsAreLeftOutWhenAsked) {
    const std::string page = "<html><body class=\"Hidden\"><p>Visible text</p></body></html>";
    EXPECT_EQ(KeywordsOf("/omithtmltags=true", page), (Words{"text", "Visible"}));
    const Words withTags = KeywordsOf("/omithtmltags=false", page);
    EXPECT_NE(std::find(withTags.begin(), withTags.end(), "Hidden"), withTags.end());
}

TEST(Tokeniser, TriggersStartAndPauseScanning) {
    const std::string text = "skip1 START keep1 keep2 STOP skip2 START keep3";
    // The trigger words match without case and are not kept themselves. In aab the second a breaks
    // a-b and is tried again as its start.
    EXPECT_EQ(KeywordsOf("/scanstarttrigger=start\n/scanstoptrigger=stop", text),
              (Words{"keep1", "keep2", "keep3"}));
    // A partial match starts again with the character that broke it.
    EXPECT_EQ(KeywordsOf("/scanstarttrigger=ab", "aab word"), Words{"word"});
}

TEST(Tokeniser, OlderTextsInWindows1252AreRead) {
    // Bytes DC and FC are not valid UTF-8 here and are read as Windows-1252.
    EXPECT_EQ(KeywordsOf(std::string(kDefaultIndexConfiguration), "\xDC" "bersee; M\xFC" "nchen"),
              (Words{"München", "Übersee"}));
}

TEST(Tokeniser, StopWordsAndThesaurusDecide) {
    TIndexFolder folder;
    // Other stays though it contains the, since ^the$ must match the whole word.
    folder.Write("stop.txt", "^the$\n\nan?d\n");
    folder.Write("thes.txt", "^ri\nlake\n");
    TIndex index;
    index.OpenIndex(folder / "idx", "Index");
    index.SetAllowedFolders({folder.Dir()});
    index.RunConfigurationText("/stopwords=stop.txt", folder.Dir());
    index.AddDocumentText("d", 0, "", "The river and the lake, Other");
    EXPECT_EQ(AllKeywords(index), (Words{"lake", "Other", "river"}));

    index.ClearIndex();
    index.RunConfigurationText("/thesaurus=thes.txt", folder.Dir());
    index.AddDocumentText("d", 0, "", "The River and the Lakeside 12lake");
    // Only matching words stay: ^ri takes River, and lake matches anywhere in Lakeside and 12lake.
    EXPECT_EQ(AllKeywords(index), (Words{"12lake", "Lakeside", "River"})) << "no first-character test";
}

}  // namespace
}  // namespace velmora::test
