// The symbol repository: its table, its file and how older or hand-edited
// files read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KVL_Error.h"
#include "TSymbolRepository.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The default-constructed symbol, which the first test pins as a cross with an empty name,
// foreground 0, background 255, size 8, not transparent, direction 90, length 40 and category 0;
// empty slots, out-of-range lookups and unread attributes are all compared against it.
const TLMSymbol kDefault{};

// Owns a fresh directory under the system temp path for the length of one test and removes it with
// everything inside when destroyed; copying is deleted so two objects never remove the same
// directory.
class TTempDir {
public:
    TTempDir() {
        std::string templ = (fs::temp_directory_path() / "velmora-geomap-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself with a unique name, so the
        // string holds the created path afterwards; without a directory no file test can run,
        // hence the throw.
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        // The trailing slash lets operator/ join a name by plain concatenation, so "a/b/c" names
        // nested paths that need not exist.
        dir_ = templ + "/";
    }
    ~TTempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    std::string operator/(const std::string& name) const { return dir_ + name; }

private:
    std::string dir_;
};

// Binary mode with truncation writes exactly these bytes over any earlier, longer content; the
// ASSERT only returns from this helper, not from the calling test.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Reads the whole file as raw bytes for byte-for-byte comparison; a file that cannot be opened
// yields an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The defaults for size, direction, length and category equal kDefault's, so a call that passes
// only shape, name and colours differs from the default in just those fields.
TLMSymbol MakeSymbol(uint8_t element, std::string name, int32_t fg, int32_t bg, int32_t size = 8,
                     bool transp = false, int32_t dir = 90, int32_t leng = 40, int32_t category = 0) {
    TLMSymbol s;
    s.Element = element;
    s.Name = std::move(name);
    s.ColorFg = fg;
    s.ColorBg = bg;
    s.Size = size;
    s.Transp = transp;
    s.Dir = dir;
    s.Leng = leng;
    s.Category = category;
    return s;
}

// Slots are numbered from 1, so the vector's element i goes into slot i + 1.
TSymbolRepository MakeRepository(const std::vector<TLMSymbol>& symbols) {
    TSymbolRepository r;
    r.SetNumEntries(int(symbols.size()));
    for (size_t i = 0; i < symbols.size(); ++i) r.SetSymbol(int(i + 1), symbols[i]);
    return r;
}

// Collects slots 1 to NumEntries so whole tables can be compared with one EXPECT_EQ.
std::vector<TLMSymbol> Table(const TSymbolRepository& r) {
    std::vector<TLMSymbol> out;
    for (int i = 1; i <= r.NumEntries(); ++i) out.push_back(r.GetSymbol(i));
    return out;
}

// A file holding one repository with the given symbol lines.
std::string RepositoryFile(const std::string& id, const std::string& symbolLines) {
    // Builds a complete file with CRLF line ends, the header comment and a start tag carrying the
    // suite's signature and the given id; each symbol line must bring its own line end.
    return "<?xml version=\"1.0\"?>\r\n\r\n<!-- TGeoMap Landmark Repository / KVL Component Suite -->\r\n"
           "<lmsymbols sig=\"KVLCSuite\" vers=\"1.0\" id=\"" +
           id + "\">\r\n" + symbolLines + "</lmsymbols>\r\n";
}

// Slot numbers outside 1 to NumEntries are ignored when setting and give the default when getting,
// a negative count is ignored, and places removed by shrinking return as defaults when the table
// grows again.
TEST(SymbolRepository, TableKeepsDefinitionsByNumber) {
    TSymbolRepository r;
    EXPECT_EQ(r.NumEntries(), 0);
    EXPECT_EQ(kDefault, MakeSymbol(seCross, "", 0, 255, 8, false, 90, 40, 0));
    r.SetNumEntries(3);
    const TLMSymbol square = MakeSymbol(seSquare, "Square", 1, 2, 5);
    r.SetSymbol(2, square);
    r.SetSymbol(0, square);  // outside: ignored
    r.SetSymbol(4, square);
    r.SetNumEntries(-1);  // ignored
    ASSERT_EQ(r.NumEntries(), 3);
    EXPECT_EQ(r.GetSymbol(1), kDefault);
    EXPECT_EQ(r.GetSymbol(2), square);
    for (int outside : {-1, 0, 4, 1000}) EXPECT_EQ(r.GetSymbol(outside), kDefault) << outside;

    r.SetNumEntries(5);  // growing keeps what is there
    EXPECT_EQ(r.GetSymbol(2), square);
    EXPECT_EQ(r.GetSymbol(5), kDefault);
    r.SetNumEntries(1);
    r.SetNumEntries(2);  // a shrunk place comes back as the default
    EXPECT_EQ(r.GetSymbol(2), kDefault);
}

TEST(SymbolRepository, SetSymbolCutsTheNameToItsCapacity) {
    TSymbolRepository r;
    r.SetNumEntries(2);
    // A 50-byte name keeps its first 40 bytes.
    r.SetSymbol(1, MakeSymbol(seCircle, std::string(50, 'x'), 0, 0));
    EXPECT_EQ(r.GetSymbol(1).Name, std::string(40, 'x'));
    // 39 ASCII bytes and one two-byte character: cut before the character
    // rather than through it.
    r.SetSymbol(2, MakeSymbol(seCircle,
                              std::string(39, 'a') + "\xE2\x82\xAC"
                                                     "b",
                              0, 0));
    // Keeping the 40th byte would leave part of a multibyte UTF-8 sequence, so the name stops at
    // the last whole character, 39 bytes.
    EXPECT_EQ(r.GetSymbol(2).Name, std::string(39, 'a'));
}

// The copy constructor and assignment carry both the live table and the backup, so each of the
// three repositories restores to the two backed-up entries, shrinking its count from 5 back to 2.
TEST(SymbolRepository, RestoreBringsBackTheBackupAndCopiesCarryBoth) {
    const TLMSymbol a = MakeSymbol(seCircle, "A", 0, 255);
    const TLMSymbol b = MakeSymbol(seSpade, "B", 0x00FF00, 0xFF0000);
    TSymbolRepository r = MakeRepository({a, b});
    r.BackupSymbols();
    r.SetSymbol(1, b);
    r.SetNumEntries(5);

    TSymbolRepository copy(r);
    TSymbolRepository assigned;
    assigned = r;
    for (TSymbolRepository* repo : {&r, &copy, &assigned}) {
        EXPECT_EQ(repo->NumEntries(), 5);
        repo->RestoreSymbols();
        EXPECT_EQ(Table(*repo), (std::vector<TLMSymbol>{a, b}));
    }
    r.RestoreSymbols();  // the kept copy stays for a second cancel
    EXPECT_EQ(Table(r), (std::vector<TLMSymbol>{a, b}));
}

// Pins the writer's exact format: attribute order, colours as eight uppercase hex digits of the
// 32-bit pattern (so int32 0xFF00000F prints as FF00000F), TRUE or FALSE for transp and CRLF after
// each line.
TEST(SymbolRepository, SavesTheFileByteForByte) {
    const TSymbolRepository r = MakeRepository({
        MakeSymbol(seCircle, "Waypoint", 0, 255, 6, false, 90, 40, 0),
        MakeSymbol(seArrowTo, "Wind", 0x00800000, int32_t(0xFF00000F), 12, true, -45, 26, 7),
    });
    const std::string expected =
        "<?xml version=\"1.0\"?>\r\n"
        "\r\n"
        "<!-- TGeoMap Landmark Repository / KVL Component Suite -->\r\n"
        "<lmsymbols sig=\"KVLCSuite\" vers=\"1.0\" id=\"trevanto\">\r\n"
        "<symbol element=\"Circle\" name=\"Waypoint\" category=\"0\" colorfg=\"00000000\" "
        "colorbg=\"000000FF\" "
        "size=\"6\" transp=\"FALSE\" dir=\"90\" leng=\"40\" />\r\n"
        "<symbol element=\"ArrowTo\" name=\"Wind\" category=\"7\" colorfg=\"00800000\" colorbg=\"FF00000F\" "
        "size=\"12\" transp=\"TRUE\" dir=\"-45\" leng=\"26\" />\r\n"
        "</lmsymbols>\r\n";
    EXPECT_EQ(r.SymbolsText("trevanto"), expected);

    TTempDir dir;
    // The old content is longer than nothing but shorter tails would survive a save that did not
    // truncate, which the byte comparison would catch.
    WriteBytes(dir / "vlm_symbols.cfg", "older, longer content that must go entirely");
    r.SaveSymbols(dir / "vlm_symbols.cfg", "trevanto");
    EXPECT_EQ(ReadBytes(dir / "vlm_symbols.cfg"), expected);

    // An empty repository still writes the header, start tag and end tag.
    EXPECT_EQ(TSymbolRepository().SymbolsText("x"),
              "<?xml version=\"1.0\"?>\r\n\r\n<!-- TGeoMap Landmark Repository / KVL Component Suite -->\r\n"
              "<lmsymbols sig=\"KVLCSuite\" vers=\"1.0\" id=\"x\">\r\n</lmsymbols>\r\n");
}

TEST(SymbolRepository, SaveAndLoadRoundTrip) {
    std::vector<TLMSymbol> symbols;
    // One symbol per shape from seCross to seSpade, with fields derived from the shape number so
    // that each differs and some colours and values are negative after the int32 cast.
    for (uint8_t e = seCross; e <= seSpade; ++e)
        symbols.push_back(MakeSymbol(e, "Shape " + std::to_string(e), int32_t(0x01020304u * e),
                                     int32_t(0xFFFFFFFFu - e), e + 1, e % 2 == 1, e * 45 - 90, 10 + 2 * e,
                                     e * 3 - 5));
    symbols.push_back(MakeSymbol(seSquare, "Gipfelkreuz M\xC3\xBCnchen \xE2\x82\xAC", 0, 0));
    // The extreme int32 values check that numbers survive the text form unchanged in both
    // directions.
    symbols.push_back(
        MakeSymbol(seSquare, "", INT32_MIN, INT32_MAX, INT32_MAX, true, INT32_MIN, 0, INT32_MIN));
    symbols.push_back(kDefault);
    const TSymbolRepository saved = MakeRepository(symbols);

    TTempDir dir;
    saved.SaveSymbols(dir / "symbols.cfg", "trevanto");
    // The target starts with one entry, so equality shows a load replaces the table instead of
    // merging into it.
    TSymbolRepository loaded = MakeRepository({kDefault});
    ASSERT_TRUE(loaded.LoadSymbols(dir / "symbols.cfg", "trevanto"));
    EXPECT_EQ(Table(loaded), symbols);
}

TEST(SymbolRepository, NamesWithMarkupCharactersRoundTrip) {
    // Written as they stand, a quote would cut the name and a ">" would end
    // the tag early, so that the reader lost every later definition.
    const std::vector<std::string> names = {
        "Say \"cheese\"", "a > b", "<tag/>", "R&D", "&#34; literally", "&", "&#", "x/", "&#38;#38;",
    };
    std::vector<TLMSymbol> symbols;
    for (const std::string& n : names) symbols.push_back(MakeSymbol(seTriangle, n, 1, 2));
    // A final ordinary symbol shows whether any earlier odd name made the reader lose the
    // definitions after it.
    symbols.push_back(MakeSymbol(seSpade, "last", 3, 4));
    const TSymbolRepository saved = MakeRepository(symbols);
    const std::string text = saved.SymbolsText("id");
    // Only the plain ampersand is checked here; the other names must come back unchanged but their
    // written form is left to the writer.
    EXPECT_NE(text.find("name=\"R&D\""), std::string::npos) << "an ordinary & is written as it is";

    TSymbolRepository loaded;
    ASSERT_TRUE(loaded.LoadSymbolsFromText(text, "id"));
    EXPECT_EQ(Table(loaded), symbols);
}

// The reader matches attribute names and shape names ignoring letter case, accepts a $ hex prefix
// for colours, spaces and a plus sign around numbers, and keeps a field's default when its value
// does not parse or does not fit.
TEST(SymbolRepository, ReadsAttributesAsTheFileHasThem) {
    const struct {
        const char* Name;
        std::string Line;
        TLMSymbol Expected;
    } cases[] = {
        {"no attributes: the default", "<symbol />", kDefault},
        {"names and values in any letter case",
         R"(<symbol ELEMENT="sQuArE" Name="Hut" CATEGORY="3" colorFG="$00ff00aa" ColorBg="$1" SIZE="4" TRANSP="True" DIR="180" LENG="12" />)",
         MakeSymbol(seSquare, "Hut", 0x00FF00AA, 1, 4, true, 180, 12, 3)},
        {"other order, blanks in numbers",
         R"(<symbol leng=" 20 " dir="-30" element="ArrowFrom" size="+3" />)",
         MakeSymbol(seArrowFrom, "", 0, 255, 3, false, -30, 20)},
        {"User-Defined reads as Cross", R"(<symbol element="User-Defined" name="Own" size="9" />)",
         MakeSymbol(seCross, "Own", 0, 255, 9)},
        {"unknown shape reads as Cross", R"(<symbol element="Hexagon" size="9" />)",
         MakeSymbol(seCross, "", 0, 255, 9)},
        {"unreadable numbers keep the default",
         R"(<symbol size="big" dir="" leng="1e3" category="99999999999" colorfg="GG" colorbg="123456789" />)",
         kDefault},
        {"non-empty element", R"(<symbol element="Circle">ignored</symbol>)",
         MakeSymbol(seCircle, "", 0, 255)},
        {"name in Windows-1252 from an older file", "<symbol name=\"M\xFCnchen \x80\" />",
         MakeSymbol(seCross, "M\xC3\xBCnchen \xE2\x82\xAC", 0, 255)},
        {"over-long name cut", "<symbol name=\"" + std::string(45, 'n') + "\" />",
         MakeSymbol(seCross, std::string(40, 'n'), 0, 255)},
        {"character reference", "<symbol name=\"&#9731; &#0; &#xyz;\" />",
         MakeSymbol(seCross, "\xE2\x98\x83 &#0; &#xyz;", 0, 255)},
    };
    // SCOPED_TRACE labels any failure with the case's name, since all cases share one loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSymbolRepository r;
        // Each line is wrapped in a full repository file so only the symbol line varies.
        ASSERT_TRUE(r.LoadSymbolsFromText(RepositoryFile("trevanto", c.Line + "\r\n"), "trevanto"));
        ASSERT_EQ(r.NumEntries(), 1);
        EXPECT_EQ(r.GetSymbol(1), c.Expected);
    }
}

// The value matches when it contains "true" in any letter case anywhere: " untrue " counts, while
// "1", "yes" and "tru e" do not.
TEST(SymbolRepository, TranspIsTrueWhenItsValueContainsTrue) {
    const struct {
        const char* Value;
        bool Transp;
    } cases[] = {
        {"TRUE", true},   {"true", true}, {"True", true}, {" untrue ", true}, {"FALSE", false},
        {"false", false}, {"1", false},   {"yes", false}, {"", false},        {"tru e", false},
    };
    for (const auto& c : cases) {
        TSymbolRepository r;
        ASSERT_TRUE(r.LoadSymbolsFromText(
            RepositoryFile("x", std::string("<symbol transp=\"") + c.Value + "\" />\r\n"), "x"));
        EXPECT_EQ(r.GetSymbol(1).Transp, c.Transp) << c.Value;
    }
}

// An empty identifier takes the first repository in the text; otherwise the identifier is compared
// ignoring letter case.
TEST(SymbolRepository, ChoosesTheRepositoryByIdentifier) {
    const std::string two =
        RepositoryFile("first", "<symbol name=\"one\" />\r\n") +
        RepositoryFile("Second", "<symbol name=\"two\" />\r\n<symbol name=\"three\" />\r\n");
    const struct {
        const char* Id;
        std::vector<std::string> Names;
    } cases[] = {
        {"", {"one"}},  // any: the first
        {"first", {"one"}},
        {"SECOND", {"two", "three"}},
        {"second", {"two", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        TSymbolRepository r;
        ASSERT_TRUE(r.LoadSymbolsFromText(two, c.Id));
        std::vector<std::string> names;
        for (const TLMSymbol& s : Table(r)) names.push_back(s.Name);
        EXPECT_EQ(names, c.Names);
    }
}

// Each failing load, whether the file is missing, is a folder, has no matching identifier, lacks
// the signature even with an empty identifier, or is empty, must return false and keep the
// previous table.
TEST(SymbolRepository, FailedLoadLeavesTheTableAlone) {
    const TSymbolRepository before = MakeRepository({MakeSymbol(seSpade, "kept", 1, 2)});
    TTempDir dir;
    WriteBytes(dir / "other.cfg", RepositoryFile("other", "<symbol name=\"x\" />\r\n"));
    WriteBytes(dir / "nosig.cfg",
               "<lmsymbols sig=\"Other\" vers=\"1.0\" id=\"trevanto\">\r\n<symbol />\r\n</lmsymbols>\r\n");
    WriteBytes(dir / "empty.cfg", "");
    fs::create_directory(dir / "folder.cfg");
    const struct {
        std::string Path;
        const char* Id;
    } cases[] = {
        {dir / "missing.cfg", "trevanto"}, {dir / "folder.cfg", "trevanto"},
        {dir / "other.cfg", "trevanto"},  // no repository with that identifier
        {dir / "nosig.cfg", "trevanto"},  // start line without the suite's signature
        {dir / "nosig.cfg", ""},           {dir / "empty.cfg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // A fresh copy per case so one case's outcome cannot affect the next.
        TSymbolRepository r = before;
        EXPECT_FALSE(r.LoadSymbols(c.Path, c.Id));
        EXPECT_EQ(Table(r), Table(before));
    }
}

// Reading ends at the end tag or the end of the text; a definition without its closing is dropped,
// text on the start line is skipped, LF line ends and unknown tags are accepted.
TEST(SymbolRepository, ReadsUpToTheEndTagOrTheEndOfTheFile) {
    const struct {
        const char* Name;
        std::string Text;
        std::vector<std::string> Names;
    } cases[] = {
        {"stops at the end tag",
         RepositoryFile("x", "<symbol name=\"a\" />\r\n") + "<symbol name=\"after\" />\r\n",
         {"a"}},
        {"found repository may be empty", RepositoryFile("x", ""), {}},
        {"LF line ends",
         "<lmsymbols sig=\"KVLCSuite\" id=\"x\">\n<symbol name=\"a\" />\n</lmsymbols>\n",
         {"a"}},
        {"unknown tags between symbols are skipped",
         RepositoryFile("x", "<symbol name=\"a\" />\r\n<note>text</note>\r\n<symbol name=\"b\" />\r\n"),
         {"a", "b"}},
        {"no end tag: up to the end",
         "<lmsymbols sig=\"KVLCSuite\" id=\"x\">\r\n<symbol name=\"a\" />\r\n<symbol name=\"b\" />",
         {"a", "b"}},
        {"a definition cut off by the end is dropped",
         "<lmsymbols sig=\"KVLCSuite\" id=\"x\">\r\n<symbol name=\"a\" />\r\n<symbol name=\"b\" si",
         {"a"}},
        {"only lines after the start line are read",
         "<lmsymbols sig=\"KVLCSuite\" id=\"x\"><symbol name=\"same line\" />\r\n<symbol name=\"a\" />\r\n",
         {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The old entry never appears in the expected names, so a successful load, even one with
        // no symbols, replaces the whole table.
        TSymbolRepository r = MakeRepository({MakeSymbol(seSpade, "old", 1, 2)});
        ASSERT_TRUE(r.LoadSymbolsFromText(c.Text, "x"));
        std::vector<std::string> names;
        for (const TLMSymbol& s : Table(r)) names.push_back(s.Name);
        EXPECT_EQ(names, c.Names);
    }
}

// Saving does not create folders; a path through missing folders makes the save raise EInOutError
// rather than fail silently.
TEST(SymbolRepository, SaveIntoAMissingFolderRaises) {
    TTempDir dir;
    EXPECT_THROW(TSymbolRepository().SaveSymbols(dir / "no/such/folder/vlm_symbols.cfg", "trevanto"),
                 EInOutError);
}

// The shipped file must load with at least 16 named entries, the first being Waypoint, and must
// match the writer's output byte for byte, so any edit to it has to keep that exact format.
TEST(SymbolRepository, ShippedRepositoryLoadsAndIsWrittenAsShipped) {
    const std::string path = (std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "vlm_symbols.cfg").string();
    TSymbolRepository r;
    ASSERT_TRUE(r.LoadSymbols(path, "trevanto"));
    EXPECT_GE(r.NumEntries(), 16);
    for (int i = 1; i <= r.NumEntries(); ++i) EXPECT_FALSE(r.GetSymbol(i).Name.empty()) << i;
    EXPECT_EQ(r.GetSymbol(1).Name, "Waypoint");
    EXPECT_EQ(r.SymbolsText("trevanto"), ReadBytes(path));
}

}  // namespace
}  // namespace velmora
