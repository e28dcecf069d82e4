// The "posdata" and "filters" commands in-process: imports into
// position-data entries, their bounding boxes, replacing by name, the
// table listing, and the import filters of a database.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "CliFixture.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

TGeoDBEntry EntryRecord(const std::string& db, const std::string& name) {
    TGeoDB geo;
    geo.SetDBName(db);
    for (int n = 1; n <= geo.NumEntries(); ++n)
        if (geo.GetEntry(n).Name == name) return geo.GetEntry(n);
    ADD_FAILURE() << "no entry " << name;
    return {};
}

int EntryCount(const std::string& db) {
    TGeoDB geo;
    geo.SetDBName(db);
    return geo.NumEntries();
}

const char* const kSimpleFilter =
    "# [Nicename=Test lat lon]\r\n"
    "[#wizzard#] - DO NOT EDIT MANUALLY!\r\n"
    "Skip=1\r\n"
    "Separator=;\r\n"
    "Columns=1,2,0,0,0,3\r\n"
    "Conversion=0\r\n"
    "DateFmt=yyyy-MM-dd HH:mm:ss\r\n"
    "TimeFmt=H:m:s\r\n"
    "StartTrig=\r\n"
    "StopTrig=\r\n";

class PosDataTest : public CliTest {
protected:
    std::string db_;
    void SetUp() override {
        CliTest::SetUp();
        db_ = P("trip");
        CreateDb(db_);
    }
    void AddSimpleFilter() {
        WriteFileBytes(P("f.vlmipf"), kSimpleFilter);
        const TRun r = RunCliInProcess({"filters", "add", db_, P("f.vlmipf")});
        ASSERT_EQ(r.Status, 0) << r.Err;
    }
};

TEST_F(PosDataTest, NmeaImportStoresPairedFixesWithTheirBoundingBoxAndReplacesByName) {
    // Two pairs in the south-west, one GGA whose RMC comes two seconds late
    // (no pair), and a pair whose RMC has a wrong checksum.
    std::string log = NmeaSentence("GPGGA,120000,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,") +
                      NmeaSentence("GPRMC,120001,A,4807.038,S,01131.000,W,0.0,0.0,230394,,") +
                      NmeaSentence("GNGGA,120010,4810.000,S,01140.000,W,1,08,0.9,1000,F,46.9,M,,") +
                      NmeaSentence("GNRMC,120010,V,4810.000,S,01140.000,W,0.0,0.0,230394,,") +
                      NmeaSentence("GPGGA,120020,4000.000,N,00100.000,E,1,08,0.9,10,M,46.9,M,,") +
                      NmeaSentence("GPRMC,120022,A,4000.000,N,00100.000,E,0.0,0.0,230394,,") +
                      NmeaSentence("GPGGA,120030,1000.000,N,00100.000,E,1,08,0.9,10,M,46.9,M,,");
    std::string bad = NmeaSentence("GPRMC,120030,A,1000.000,N,00100.000,E,0.0,0.0,230394,,");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    WriteFileBytes(P("drive.log"), log + bad);

    TRun r = RunCliInProcess({"posdata", "import-nmea", db_, P("drive.log")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "entry: 1\nItemId: 1\nname: drive.log\nreplaced: no\npoints: 2\n"
              "latitude: -48.166667 to -48.117300\nlongitude: -11.666667 to -11.516667\n"
              "rows: 2\nbad checksums: 1\n");
    const TGeoDBEntry e = EntryRecord(db_, "drive.log");
    EXPECT_EQ(e.Tag, btPositionData);
    EXPECT_FLOAT_EQ(e.LowLat, -48.166667f);
    EXPECT_FLOAT_EQ(e.HighLat, -48.1173f);
    EXPECT_FLOAT_EQ(e.LowLong, -11.666667f);
    EXPECT_FLOAT_EQ(e.HighLong, -11.516667f);
    EXPECT_GT(e.DateTime, 40000.0);  // the time of the import, not of the log (1994)

    r = RunCliInProcess({"posdata", "show", db_, "DRIVE.LOG"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "###\tLatitude\tLongitude\tHeight\tTime\tSymbol\n"
              "0001\t-48.117300\t-11.516667\t545\t1994-03-23 12:00:01\t1\n"
              "0002\t-48.166667\t-11.666667\t305\t1994-03-23 12:00:10\t1\n");

    // The same name again replaces the entry, under a new name adds one.
    WriteFileBytes(P("short.log"), log.substr(0, log.find("$GNGGA")));
    r = RunCliInProcess({"posdata", "import-nmea", db_, P("short.log"), "--name", "Drive.log"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("entry: 1\nItemId: 1\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("replaced: yes\npoints: 1\n"), std::string::npos) << r.Out;
    EXPECT_EQ(EntryCount(db_), 1);
    EXPECT_FLOAT_EQ(EntryRecord(db_, "Drive.log").LowLat, -48.1173f);
    r = RunCliInProcess({"posdata", "import-nmea", db_, P("short.log")});
    EXPECT_NE(r.Out.find("entry: 2\n"), std::string::npos) << r.Out;
    EXPECT_EQ(EntryCount(db_), 2);
    EXPECT_EQ(Db({"check", db_}).Out, "problems: 0\n");
}

TEST_F(PosDataTest, ImportNeverReplacesADocumentOfAnotherKindOfTheSameName) {
    const std::string photo = AddFile(db_, "trip.log", 100, 7, {"--tag", "3"});
    WriteFileBytes(P("trip.log"), NmeaSentence("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                                      NmeaSentence("GPRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,230394,,"));
    const TRun r = RunCliInProcess({"posdata", "import-nmea", db_, P("trip.log")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("entry: 2\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("replaced: no\n"), std::string::npos) << r.Out;
    ASSERT_EQ(Db({"get", db_, "#1", P("back")}).Status, 0);
    EXPECT_EQ(ReadFileBytes(P("back")), photo);
}

TEST_F(PosDataTest, TextImportReportsInvalidLinesAndBoundsOnlyTheValidPoints) {
    AddSimpleFilter();
    WriteFileBytes(P("pts.txt"),
                   "lat;lon;text\r\n"  // skipped header: invalid
                   "10.5;20.25;first\r\n"
                   "-5;-30;say \"hi\", then go\r\n"
                   "\xe9t\xe9;1;latin-1\r\n"     // no angle: invalid
                   "95;1;beyond the pole\r\n");  // stored, but no valid position
    TRun r = RunCliInProcess({"posdata", "import-text", db_, P("pts.txt"), "--filter", "test LAT lon"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.find("velmora-cli: posdata import-text: invalid line 1"), 0u) << r.Err;
    EXPECT_NE(r.Err.find("invalid line 4"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("invalid line 2"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("invalid line 5"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out,
              "entry: 2\nItemId: 2\nname: pts.txt\nreplaced: no\npoints: 2\n"
              "latitude: -5.000000 to 10.500000\nlongitude: -30.000000 to 20.250000\n"
              "rows: 3\nlines: 5\ninvalid lines: 2\n");

    r = RunCliInProcess({"posdata", "show", db_, "pts.txt", "--csv"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "###,Latitude,Longitude,Add.Text,Symbol\n"
              "000002,10.500000,20.250000,first,1\n"
              "000003,-5.000000,-30.000000,\"say \"\"hi\"\", then go\",1\n"
              "000005,95.000000,1.000000,beyond the pole,1\n");

    // A file of which no line converts stores an entry without a box.
    WriteFileBytes(P("none.txt"), "header\nno position\n");
    r = RunCliInProcess({"posdata", "import-text", db_, P("none.txt"), "--filter", "Test lat lon"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("points: 0\nbounding box: none\nrows: 0\n"), std::string::npos) << r.Out;
    const TGeoDBEntry e = EntryRecord(db_, "none.txt");
    EXPECT_EQ(e.LowLat, 0.0f);
    EXPECT_EQ(e.HighLat, 0.0f);
    EXPECT_EQ(e.LowLong, 0.0f);
    EXPECT_EQ(e.HighLong, 0.0f);
}

TEST_F(PosDataTest, TextImportReadsEveryLineEndAndUtf16Alike) {
    AddSimpleFilter();
    auto utf16le = [](const std::string& ascii) {
        std::string out = "\xff\xfe";
        for (char c : ascii) out += std::string{c, '\0'};
        return out;
    };
    const std::string lf = "h\n1;2;a\n3;4;b\n";
    struct TCase {
        const char* What;
        std::string Bytes;
    } const cases[] = {
        {"LF", lf},
        {"CR LF, no final line end", "h\r\n1;2;a\r\n3;4;b"},
        {"CR", "h\r1;2;a\r3;4;b\r"},
        {"UTF-8 byte-order mark", "\xef\xbb\xbf" + lf},
        {"UTF-16LE", utf16le("h\r\n1;2;a\r\n3;4;b\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFileBytes(P("pts.txt"), c.Bytes);
        TRun r = RunCliInProcess({"posdata", "import-text", db_, P("pts.txt"), "--filter", "Test lat lon"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_NE(r.Out.find("rows: 2\nlines: 3\ninvalid lines: 1\n"), std::string::npos) << r.Out;
        r = RunCliInProcess({"posdata", "show", db_, "pts.txt", "--csv"});
        EXPECT_EQ(r.Out,
                  "###,Latitude,Longitude,Add.Text,Symbol\n"
                  "000002,1.000000,2.000000,a,1\n000003,3.000000,4.000000,b,1\n");
    }
}

TEST_F(PosDataTest, RefusalsStoreNothing) {
    AddSimpleFilter();
    WriteFileBytes(P("pts.txt"), "x\n1;2\n");
    WriteFileBytes(P("plain.xml"), "<?xml version=\"1.0\"?>\r\n<gpx></gpx>\r\n");
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    const TCase cases[] = {
        {{"posdata", "import-text", db_, P("pts.txt"), "--filter", "nope"}, "no import filter named"},
        {{"posdata", "import-text", db_, P("pts.txt")}, "--filter NAME is required"},
        {{"posdata", "import-text", db_, P("pts.txt"), "--filter", "Test lat lon", "--name", ""},
         "--name must not be empty"},
        {{"posdata", "import-nmea", db_, P("missing.log")}, "does not exist"},
        {{"posdata", "import-xml", db_, P("plain.xml")}, "holds no position data"},
        {{"posdata", "show", db_, "Test lat lon"}, "no position data named"},
        {{"filters", "show", db_, "pts.txt"}, "no import filter named"},
        {{"posdata", "import-nmea", P("nodb"), P("pts.txt")}, "nodb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[1] + " " + c.Message);
        const TRun r = RunCliInProcess(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(EntryCount(db_), 1);
    }
}

TEST_F(PosDataTest, XmlImportStoresAnyKvlTableAsItIs) {
    // The identifier is not checked; the file is stored byte for byte.
    const std::string xml =
        "<?xml version=\"1.0\"?>\r\n\r\n<!-- TRLData / KVL Component Suite -->\r\n"
        "<replist sig=\"KVLCSuite\" vers=\"900\" id=\"other_table\">\r\n<numcols>2</numcols>\r\n"
        "<numrows>1</numrows>\r\n<colname ix=\"1\">Latitude</colname>\r\n<colname "
        "ix=\"2\">Longitude</colname>\r\n"
        "<cell ix=\"1\" iy=\"1\">1.5</cell>\r\n<cell ix=\"2\" iy=\"1\">2.5</cell>\r\n</replist>\r\n";
    WriteFileBytes(P("walk.xml"), xml);
    TRun r = RunCliInProcess({"posdata", "import-xml", db_, P("walk.xml")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "entry: 1\nItemId: 1\nname: walk.xml\nsize: " + std::to_string(xml.size()) + "\n");
    EXPECT_EQ(EntryRecord(db_, "walk.xml").Tag, btPositionData);
    ASSERT_EQ(Db({"get", db_, "walk.xml", P("back")}).Status, 0);
    EXPECT_EQ(ReadFileBytes(P("back")), xml);
    r = RunCliInProcess({"posdata", "show", db_, "walk.xml"});
    EXPECT_EQ(r.Out, "Latitude\tLongitude\n1.5\t2.5\n");
}

TEST_F(PosDataTest, FiltersAreNamedByTheirNicenameListedAndReplacedByName) {
    AddSimpleFilter();
    WriteFileBytes(P("script.vlmipf"), "pos(1)\ncopyuntil(',',lat)\n");
    TRun r = RunCliInProcess({"filters", "add", db_, P("script.vlmipf")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "entry: 2\nItemId: 2\nname: script.vlmipf\nreplaced: no\n");
    r = RunCliInProcess({"filters", "list", db_});
    EXPECT_EQ(r.Out, "[000001] Test lat lon\n[000002] script.vlmipf\n");
    r = RunCliInProcess({"filters", "show", db_, "TEST LAT LON"});
    EXPECT_EQ(r.Out, kSimpleFilter);

    // Changing the file and adding it again replaces the filter.
    WriteFileBytes(P("f.vlmipf"), std::string(kSimpleFilter) + "# changed\r\n");
    r = RunCliInProcess({"filters", "add", db_, P("f.vlmipf")});
    EXPECT_EQ(r.Out, "entry: 1\nItemId: 1\nname: Test lat lon\nreplaced: yes\n");
    EXPECT_EQ(RunCliInProcess({"filters", "show", db_, "Test lat lon"}).Out,
              std::string(kSimpleFilter) + "# changed\r\n");
    EXPECT_EQ(EntryRecord(db_, "Test lat lon").Tag, btImportFilter);
    EXPECT_EQ(EntryCount(db_), 2);
}

fs::path SharedData() {
    const char* env = std::getenv("VELMORA_SHARED_DATA");
    return fs::path(env && *env ? env : VELMORA_SHARED_DATA);
}

TEST_F(PosDataTest, RealNmeaLogAndOziTrackImportWithTheShippedFilter) {
    const fs::path log = SharedData() / "nmea" / "gpsbabel__track_nmea.nmea";
    const fs::path plt = SharedData() / "ozi" / "gpsbabel__20070813_short.plt";
    if (!fs::exists(log) || !fs::exists(plt)) GTEST_SKIP() << "no sample data in " << SharedData();
    // A database made by "db new" holds the shipped filters.
    const std::string db = P("real");
    ASSERT_EQ(Db({"new", db}).Status, 0);

    TRun r = RunCliInProcess({"posdata", "import-nmea", db, log.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("points: 154\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("bad checksums: 0\n"), std::string::npos) << r.Out;
    r = RunCliInProcess({"posdata", "show", db, log.filename().string(), "--csv"});
    EXPECT_EQ(r.Out.find("###,Latitude,Longitude,Height,Time,Symbol\n0001,42.530485,-88.121722,"), 0u)
        << r.Out;
    EXPECT_NE(r.Out.find("\n0154,42.530517,-88.121758,"), std::string::npos);

    r = RunCliInProcess({"posdata", "import-text", db, plt.string(), "--filter", "OziExplorer track (.plt)",
                         "--name", "Vezelay", "--debug", P("debug.txt")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The script's trace, from the first line of the file on.
    const std::string trace = ReadFileBytes(P("debug.txt"));
    EXPECT_NE(trace.find("Source data to be interpreted: OziExplorer Track Point File"), std::string::npos)
        << trace.substr(0, 300);
    EXPECT_NE(trace.find("Execute \""), std::string::npos);
    EXPECT_NE(r.Out.find("points: 44\nlatitude: 47.463833 to 47.466222\nlongitude: 3.743018 to 3.747318\n"
                         "rows: 44\nlines: 50\ninvalid lines: 6\n"),
              std::string::npos)
        << r.Out;
    // The six header lines, and nothing else.
    for (int line = 1; line <= 6; ++line)
        EXPECT_NE(r.Err.find("invalid line " + std::to_string(line)), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("invalid line 7"), std::string::npos) << r.Err;
    r = RunCliInProcess({"posdata", "show", db, "vezelay", "--csv"});
    EXPECT_NE(r.Out.find("\n000007,47.466222,3.747318,384,2007-08-13 07:52:19,1\n"), std::string::npos)
        << r.Out;
    // The day count 39307.3312731 is 07:57:01.996, so the second rounds up.
    EXPECT_NE(r.Out.find(",47.463833,3.743018,327,2007-08-13 07:57:02,1\n"), std::string::npos) << r.Out;
    EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");
}

}  // namespace
}  // namespace velmora::test
