// Every translation key that the source tree uses is in every language file:
// string literals "MSG_..." (messages) and "BF_..." (captions, looked up
// without the prefix), and English source texts marked Tr("..."). Help topics
// named in the code ("_x.htm", "x.htm") exist in every language's help folder.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "HelpTopics.h"
#include "LanguageFiles.h"
#include "ShellFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// One literal as found in source text: its decoded text and whether it is the argument of a Tr
// call.
struct TLiteral {
    std::string text;
    bool marked;  // written as Tr("...")
};

// The string literals of C++ source text outside comments (escapes \n, \t,
// \", \\ and \xNN decoded; raw strings taken as they stand).
std::vector<TLiteral> Literals(const std::string& src) {
    std::vector<TLiteral> out;
    size_t i = 0;
    // Walks back from the opening quote over spaces, expects '(', then over spaces again, and then
    // needs "Tr" that is not the tail of a longer identifier. So `Tr ("x")` is marked but
    // `NotTr("plain")` is not, because 'o' sits before "Tr".
    const auto markedAt = [&](size_t quote) {
        size_t k = quote;
        while (k > 0 && src[k - 1] == ' ') --k;
        if (k == 0 || src[k - 1] != '(') return false;
        --k;
        while (k > 0 && src[k - 1] == ' ') --k;
        // The k >= 2 test keeps compare in range; k == 2 means "Tr" starts the text, so there is
        // no character before it to check.
        return k >= 2 && src.compare(k - 2, 2, "Tr") == 0 &&
               (k == 2 || !(std::isalnum(static_cast<unsigned char>(src[k - 3])) || src[k - 3] == '_'));
    };
    // Each pass consumes one token kind: a comment, a character literal, a raw string, an ordinary
    // string, or one other character. Comments and character literals are skipped so that quotes
    // inside them never open a string.
    while (i < src.size()) {
        if (src.compare(i, 2, "//") == 0) {
            // The newline itself is left for the next pass as an ordinary character; a last line
            // comment with no newline ends the scan.
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (src[i] == '\'') {
            // A backslash skips the character after it, so '\'' and '"' are consumed whole and the
            // quote inside never starts a string.
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
            ++i;
        } else if (src.compare(i, 2, "R\"") == 0 &&
                   (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
            // The raw string delimiter is the text between R" and '('. For R"ab(x)ab" it is "ab",
            // so the closing sequence is )ab". An R preceded by a letter or digit is not taken as
            // a raw prefix.
            const size_t open = src.find('(', i);
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open);
            out.push_back({src.substr(open + 1, end - open - 1), false});
            i = end + close.size();
        } else if (src[i] == '"') {
            // Taken before i moves, because markedAt looks back from the opening quote.
            const bool marked = markedAt(i);
            std::string text;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                if (src[i] != '\\') {
                    text += src[i];
                    continue;
                }
                // Only \n, \t and \x are translated; any other escaped character, such as \" or
                // \\, is kept as itself.
                const char e = src[++i];
                if (e == 'n')
                    text += '\n';
                else if (e == 't')
                    text += '\t';
                else if (e == 'x') {
                    // Exactly the two characters after 'x' are read as hexadecimal, and i is moved
                    // past them.
                    text += char(std::stoi(src.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else
                    text += e;
            }
            // Steps over the closing quote.
            ++i;
            out.push_back({text, marked});
        } else {
            ++i;
        }
    }
    return out;
}

// Whether `s` is `prefix` followed by at least one character of `allowed`.
bool Matches(std::string_view s, std::string_view prefix, bool (*allowed)(char)) {
    // s must be longer than prefix, so the prefix alone never matches; every character after it
    // must satisfy allowed.
    if (s.size() <= prefix.size() || s.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(s.begin() + long(prefix.size()), s.end(), allowed);
}
bool IsKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
// Only lowercase letters are allowed, so a page name with capitals is not taken for a help topic.
bool IsPageChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "MSG_" alone, or "MSG_" followed by a space or punctuation, is not a key.
bool IsMessageKey(const std::string& s) {
    return Matches(s, "MSG_", IsKeyChar);
}
// "_prog_options.htm", "state_flags.htm"
bool IsHelpTopic(const std::string& s) {
    // The stem left after removing ".htm" must be non-empty, so ".htm" alone fails. For
    // "_prog_options.htm" the stem is "_prog_options", which passes.
    return s.size() > 4 && s.compare(s.size() - 4, 4, ".htm") == 0 &&
           Matches(std::string_view(s).substr(0, s.size() - 4), "", IsPageChar);
}

struct TUsedKeys {
    // emplace never overwrites, so the file recorded for a key is the first one the directory walk
    // visits.
    std::map<std::string, std::string> keys;  // key -> first file that uses it
    std::map<std::string, std::string> topics;
};

// Tests are applied in order and each literal lands in at most one class: marked text is taken
// whole whatever its form, then MSG_ keys, then BF_ captions stored without the prefix, then help
// topics.
TUsedKeys ScanSources() {
    TUsedKeys used;
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() + "src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        // Paths are made relative to the source root to keep failure messages short.
        const std::string where = fs::relative(entry.path(), SourceDir()).string();
        for (const TLiteral& l : Literals(ReadBytes(entry.path().string()))) {
            if (l.marked)
                used.keys.emplace(l.text, where);
            else if (IsMessageKey(l.text))
                used.keys.emplace(l.text, where);
            else if (l.text.size() > 3 && l.text.compare(0, 3, "BF_") == 0)
                used.keys.emplace(l.text.substr(3), where);
            else if (IsHelpTopic(l.text))
                used.topics.emplace(l.text, where);
        }
    }
    return used;
}

// Finds the files in data whose names begin with "velmora.language." (rfind at 0 is a prefix
// test). They are sorted so that failures are reported in a stable order.
std::vector<std::string> LanguageFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(SourceDir() + "data"))
        if (entry.path().filename().string().rfind("velmora.language.", 0) == 0)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Covers keys inside comments, a quote inside a character literal, an escaped quote, "Tr (" with a
// space, a longer name ending in Tr, and an unmarked raw string.
TEST(SourceScan, FindsKeysOutsideComments) {
    const auto literals = Literals(
        "// \"MSG_IN_COMMENT\"\n/* \"BF_Comment\" */ f(\"MSG_A\", 'x', '\"', Tr(\"Publish It\"), Tr "
        "(\"x\\\"y\"));\n"
        "NotTr(\"plain\"); g(R\"(BF_raw)\");");
    std::vector<std::string> texts;
    std::vector<bool> marked;
    for (const auto& l : literals) texts.push_back(l.text), marked.push_back(l.marked);
    EXPECT_EQ(texts, (std::vector<std::string>{"MSG_A", "Publish It", "x\"y", "plain", "BF_raw"}));
    EXPECT_EQ(marked, (std::vector<bool>{false, true, true, false, false}));
}

TEST(LanguageFilesOfTheRepository, HoldEveryKeyTheSourcesUse) {
    const TUsedKeys used = ScanSources();
    // Proves that the scan reached real sources, so an empty scan cannot pass the test with
    // nothing checked.
    ASSERT_TRUE(used.keys.count("MSG_LANGUAGE_CHANGE")) << "the scan found too little";
    const auto files = LanguageFiles();
    ASSERT_GE(files.size(), 2u);
    for (const std::string& file : files) {
        // A new translator is made for each file, so each file is checked against its own content.
        TBabelfish2000 bf("Velmora");
        LoadLanguageFile(bf, file);
        std::string missing;
        for (const auto& [key, where] : used.keys)
            if (bf.Find(key) < 0) missing += "\n  [" + key + "]  (used in " + where + ")";
        // These keys are checked by name as well, because they are needed whether or not the scan
        // finds them as literals.
        for (const char* key : {"$dlglanguage$", "$helpfile$", "MSG_SELECT_LANG", "MSG_LANGUAGE_CHANGE"})
            if (bf.Find(key) < 0) missing += std::string("\n  [") + key + "]";
        EXPECT_TRUE(missing.empty()) << fs::path(file).filename() << " lacks:" << missing;
    }
}

// Each file's language code must map back to that file's own name, and its $helpfile$ entry must
// name an existing help/ folder for that code.
TEST(LanguageFilesOfTheRepository, NameTheirLanguageAndHelp) {
    for (const std::string& file : LanguageFiles()) {
        const std::string name = fs::path(file).filename().string();
        const std::optional<int> code = FindLanguageCode(ReadBytes(file));
        ASSERT_TRUE(code.has_value()) << name;
        EXPECT_EQ(LanguageFileName(*code), name);
        TBabelfish2000 bf("Velmora");
        LoadLanguageFile(bf, file);
        const std::string help = bf.Translate("$helpfile$");
        EXPECT_EQ(help, "help/" + HelpLanguageFolder(*code)) << name;
        EXPECT_TRUE(fs::is_directory(SourceDir() + "data/" + help)) << name;
    }
}

TEST(HelpPagesOfTheRepository, ExistForEveryTopicAndLanguage) {
    const TUsedKeys used = ScanSources();
    // The main topic must be among the topics the scan found.
    ASSERT_TRUE(used.topics.count(kMainHelpTopic));
    std::set<std::string> english;
    for (const auto& entry : fs::directory_iterator(SourceDir() + "data/help/en"))
        english.insert(entry.path().filename().string());
    for (const std::string& file : LanguageFiles()) {
        TBabelfish2000 bf("Velmora");
        LoadLanguageFile(bf, file);
        const std::string folder = SourceDir() + "data/" + bf.Translate("$helpfile$") + "/";
        for (const auto& [topic, where] : used.topics) {
            // A leading underscore belongs to the topic name only; "_prog_options.htm" is looked
            // for as "prog_options.htm".
            const std::string page = topic[0] == '_' ? topic.substr(1) : topic;
            EXPECT_TRUE(fs::is_regular_file(folder + page)) << folder + page << " (topic of " << where << ")";
        }
        // Each page in the English help must exist in every language, even if no source names it.
        for (const std::string& page : english)
            EXPECT_TRUE(fs::is_regular_file(folder + page)) << folder + page << " (as in help/en)";
    }
}

}  // namespace
}  // namespace velmora::test
