// The translator: record format, normalisation, lookups, parameters,
// hooks and the recording file.
#include <filesystem>
#include <random>
#include <sstream>

#include "KVL_Error.h"
#include "ShellFixture.h"
#include "TBabelfish2000.h"

namespace velmora::test {
namespace {

// Each case loads one file text into a fresh translator and looks up one key with its parameters.
// The case name goes into the failure message, so a failure names the rule that broke.
TEST(Translator, LooksUpRecordsAsTheFileWritesThem) {
    const struct {
        const char* name;
        std::string file;
        std::string key;
        std::vector<std::string> params;
        std::string expected;
    } cases[] = {
        {"numbered parameters, key in any case",
         "[MSG_Hello]=Hello <%1%>, you have <%2%> photos|$$",
         "MSG_HELLO",
         {"Ann", "3"},
         "Hello Ann, you have 3 photos"},
        {"backslash n is a line feed", "[MSG_TWO]=first\\nsecond|$$", "MSG_TWO", {}, "first\nsecond"},
        {"line breaks inside a translation are blanks",
         "[a]=one\r\ntwo\nthree|$$",
         "a",
         {},
         "one  two three"},
        {"missing key keeps its case, parameters filled",
         "[x]=y|$$",
         "MSG_Missing <%1%> of <%2%>",
         {"4", "9"},
         "MSG_Missing 4 of 9"},
        {"caption without its prefix",
         "[Open...]=\xC3\x96"
         "ffnen...|$$",
         "Open...",
         {},
         "\xC3\x96"
         "ffnen..."},
        {"record split over lines with CR LF in the key",
         "[MSG_Split\r\n    over\r\n lines]=joined|$$",
         "MSG_SPLIT OVER LINES",
         {},
         "joined"},
        {"tabs and runs of blanks in the key shrink", "[  a\t\t b  ]=x|$$", "A B ", {}, "x"},
        {"trailing blanks of a key stay", "[  a\t\t b  ]=x|$$", "a b", {}, "a b"},
        {"lookups are not normalised", "[a  b]=x|$$", "a  b", {}, "a  b"},
        {"line breaks between records are free", "\r\n[a]=1|$$\r\n\r\n[b]=2|$$\n", "b", {}, "2"},
        {"text after the last terminator is ignored", "[a]=1|$$[b]=2", "b", {}, "b"},
        {"a record without ]= adds nothing", "[a]1|$$[b]=2|$$", "a", {}, "a"},
        {"the record after one without ]= still loads", "[a]1|$$[b]=2|$$", "b", {}, "2"},
        {"a key without [ runs from the record start", "[a]=1|$$\r\nc]=3|$$", "c", {}, "3"},
        {"]= inside the translation stays", "[a]=b]=c [d]|$$", "a", {}, "b]=c [d]"},
        {"the first record of a key wins", "[Key]=1|$$[KEY]=2|$$", "key", {}, "1"},
        {"application name in any case",
         "[a]=<%AppName%> and <%APPNAME%>|$$",
         "a",
         {},
         "Velmora and Velmora"},
        {"Windows-1252 record",
         "[Open]=\xD6"
         "ffnen \x80 5|$$",
         "open",
         {},
         "\xC3\x96"
         "ffnen \xE2\x82\xAC 5"},
        {"UTF-8 and Windows-1252 records side by side", "[a]=\xC3\xA4|$$[b]=\xE4|$$", "b", {}, "\xC3\xA4"},
        {"placeholders in parameters are left alone",
         "[m]=<%1%> and <%2%>|$$",
         "m",
         {"<%2%>", "x"},
         "<%2%> and x"},
        {"placeholders beyond the parameters stay",
         "[m]=<%1%> <%2%> <%0%> <%01%> <%1 %>|$$",
         "m",
         {"a"},
         "a <%2%> <%0%> <%01%> <%1 %>"},
        {"two-digit placeholders",
         "[m]=<%10%>/<%1%>|$$",
         "m",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"},
         "ten/1"},
        {"every occurrence of a placeholder", "[m]=<%1%><%1%>|$$", "m", {"ab"}, "abab"},
        {"empty translation", "[m]=|$$", "m", {}, ""},
        {"empty file", "", "MSG_X", {}, "MSG_X"},
    };
    // A new translator for each case keeps records from earlier cases out of later lookups, since
    // the first record of a key wins.
    for (const auto& c : cases) {
        TBabelfish2000 bf("Velmora");
        bf.LoadTranslations(c.file);
        EXPECT_EQ(bf.Translate(c.key, c.params), c.expected) << c.name;
    }
}

// After a second load, a is no longer found and Keys() holds only b, so loading replaces the whole
// table instead of merging. The stream overload takes the same record format as the string
// overload.
TEST(Translator, LoadingReplacesEverythingAndReadsStreams) {
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations("[a]=1|$$[b]=2|$$");
    std::istringstream in("[b]=3|$$");
    bf.LoadTranslations(in);
    EXPECT_EQ(bf.Translate("a"), "a");
    EXPECT_EQ(bf.Translate("b"), "3");
    EXPECT_EQ(bf.Keys(), std::vector<std::string>{"b"});
}

// The hash map must give what the plain first-match scan over the key list gives.
TEST(Translator, FastLookupAgreesWithPlainScan) {
    // The fixed seed 7 makes the 3000 random keys, and so any failing probe, the same on every
    // run.
    std::mt19937 rng(7);
    // The alphabet mixes case, blanks, tabs, underscores and line breaks, so many keys collide
    // after normalisation and lower-casing, and the first-record-wins rule is tested on many
    // duplicates.
    const char alphabet[] = "aAbB _\r\n\t";
    std::string file;
    std::vector<std::string> probes;
    for (int i = 0; i < 3000; ++i) {
        std::string key;
        // rng() % 5 gives 0 to 4 and the loop adds one, so keys are 1 to 5 characters long. sizeof
        // minus one leaves out the array's terminating NUL.
        for (int n = 1 + int(rng() % 5); n > 0; --n) key += alphabet[rng() % (sizeof(alphabet) - 1)];
        file += "[" + key + "]=" + std::to_string(i) + "|$$";
        probes.push_back(key);
        // Both the raw key and its normalised form are probed, because lookups themselves are not
        // normalised.
        probes.push_back(TBabelfish2000::NormaliseKey(key));
    }
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(file);
    for (const std::string& probe : probes) {
        std::string lower = probe;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // The reference scan compares the lower-cased probe with Keys() in order and keeps the
        // first matching index, or -1 when none matches. Find must return that same index.
        int expected = -1;
        for (size_t i = 0; i < bf.Keys().size() && expected < 0; ++i)
            if (bf.Keys()[i] == lower) expected = int(i);
        ASSERT_EQ(bf.Find(probe), expected) << "probe \"" << probe << "\"";
    }
}

// The hook gets the key as the caller passed it (MSG_a), not as it is stored, and may change the
// finished text. Here it appends ! after the parameters are filled, giving "a x!".
TEST(Translator, TranslationHookSeesOnlyFoundKeys) {
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations("[MSG_A]=a <%1%>|$$");
    std::vector<std::string> seen;
    bf.OnTranslate = [&](std::string_view key, std::string& text) {
        seen.emplace_back(key);
        text += "!";
    };
    EXPECT_EQ(bf.Translate("MSG_a", {"x"}), "a x!");
    // A missing key comes back unchanged without calling the hook, so seen ends with one entry.
    EXPECT_EQ(bf.Translate("MSG_B"), "MSG_B");
    EXPECT_EQ(seen, std::vector<std::string>{"MSG_a"});
}

TEST(Translator, RecordingFileHoldsKnownThenRecordedRecords) {
    TTempHome home;
    const std::string path = home / "velmora.itl";
    {
        // The translator lives in an inner block because nothing writes the file explicitly here;
        // the file is read only after the block ends and the translator is destroyed.
        TBabelfish2000 bf("Velmora");
        bf.LoadTranslations(
            "[MSG_Lines]=one\\ntwo|$$\r\n[Open...]=\xD6"
            "ffnen|$$[Title]=<%APPNAME%>|$$");
        bf.SetRecordingFile(path);
        EXPECT_EQ(bf.Translate("Not there <%1%>", {"x"}), "Not there x");  // recording still off
        bf.SetRecording(true);
        bf.Translate("Missing One");
        // MSG_LINES matches the loaded MSG_Lines record regardless of case, so it is found and not
        // recorded.
        bf.Translate("MSG_LINES");
        bf.Translate("Missing <%1%>", {"p"});
        // Missing the same key again does not record it twice.
        bf.Translate("Missing One");
        EXPECT_EQ(bf.RecordedKeys(), (std::vector<std::string>{"Missing One", "Missing <%1%>"}));
    }
    const std::string written = ReadBytes(path);
    // Loaded records come first, with keys lower-cased, \n line ends, the application name filled
    // in and the escaped \n kept as written. The keys missed while recording was on follow, in
    // first-miss order.
    EXPECT_EQ(written,
              "[msg_lines]=one\\ntwo|$$\n"
              "[open...]=\xC3\x96"
              "ffnen|$$\n"
              "[title]=Velmora|$$\n"
              "[Missing One]=Missing One|$$\n"
              "[Missing <%1%>]=Missing <%1%>|$$\n");
    // The file loads back to the same translations.
    TBabelfish2000 again("Velmora");
    // Reading the written text back turns the escaped \n into a line feed, and a recorded key
    // still fills its parameter.
    again.LoadTranslations(written);
    EXPECT_EQ(again.Translate("MSG_Lines"), "one\ntwo");
    EXPECT_EQ(again.Translate("Missing <%1%>", {"p"}), "Missing p");
}

// A recording path on its own writes nothing. Without SetRecording(true), no file appears even
// after the translator is destroyed.
TEST(Translator, NoRecordingFileWithoutRecording) {
    TTempHome home;
    {
        TBabelfish2000 bf("Velmora");
        bf.SetRecordingFile(home / "velmora.itl");
        bf.Translate("Missing");
    }
    EXPECT_FALSE(std::filesystem::exists(home / "velmora.itl"));
}

TEST(Translator, UnwritableRecordingFileRaisesOnlyWhenAsked) {
    TTempHome home;
    // Held by unique_ptr so that destruction can be triggered inside EXPECT_NO_THROW through
    // reset().
    auto bf = std::make_unique<TBabelfish2000>("Velmora");
    bf->SetRecording(true);
    bf->SetRecordingFile(home / "no/such/folder/velmora.itl");
    bf->Translate("Missing");
    // The folders on the path do not exist. The explicit write raises EInOutError, but destroying
    // the translator must not throw.
    EXPECT_THROW(bf->WriteRecording(), EInOutError);
    EXPECT_NO_THROW(bf.reset());
}

// A single & before a letter marks the access key and is dropped, && becomes one &, and a lone &
// or a trailing & stays as it is.
TEST(Translator, CaptionsLoseTheirAccessKeyMarkWhereShownAsText) {
    const struct {
        const char* Caption;
        const char* Text;
    } cases[] = {{"P&osition Data", "Position Data"}, {"Fish && Chips", "Fish & Chips"}, {"&", "&"},
                 {"ends&", "ends&"}, {"plain", "plain"}};
    for (const auto& c : cases) EXPECT_EQ(WithoutAccelerator(c.Caption), c.Text) << c.Caption;
}

}  // namespace
}  // namespace velmora::test
