// velmora-cli photos import --skip-duplicates: files already in the
// database by their content are left out, whatever their names.
#include "CliFixture.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

class PhotoDuplicatesTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        db = P("photos");
        CreateDb(db);
        std::filesystem::create_directories(P("folder"));
        WriteFileBytes(P("folder/a.jpg"), PatternBytes(5000, 1));
        WriteFileBytes(P("folder/b.jpg"), PatternBytes(7000, 2));
    }
    TRun Import(std::vector<std::string> files, bool skip = true) const {
        std::vector<std::string> args = {"photos", "import", db};
        args.insert(args.end(), files.begin(), files.end());
        if (skip) args.push_back("--skip-duplicates");
        return RunCliInProcess(args);
    }
    int Photos() const {
        TGeoDB geo;
        geo.SetDBName(db);
        int n = 0;
        for (int e = 1; e <= geo.NumEntries(); ++e) n += geo.GetEntry(e).Tag == 3;
        geo.SetDBName("");
        return n;
    }
    std::string db;
};

TEST_F(PhotoDuplicatesTest, TheSameFolderTwiceAddsNothingTheSecondTime) {
    TRun r = Import({P("folder/a.jpg"), P("folder/b.jpg")}, false);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("imported: 2\n"), std::string::npos) << r.Out;
    r = Import({P("folder/a.jpg"), P("folder/b.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("skipped duplicate: " + P("folder/a.jpg") + " (the same as a.jpg)\n"), std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("imported: 0\n"), std::string::npos) << r.Out;
    EXPECT_EQ(Photos(), 2);
}

TEST_F(PhotoDuplicatesTest, ContentCountsNotTheName) {
    ASSERT_EQ(Import({P("folder/a.jpg")}).Status, 0);
    // A copy under another name, and a new file given twice under two names.
    WriteFileBytes(P("copy_of_a.jpg"), ReadFileBytes(P("folder/a.jpg")));
    WriteFileBytes(P("c1.jpg"), PatternBytes(3000, 3));
    WriteFileBytes(P("c2.jpg"), PatternBytes(3000, 3));
    const TRun r = Import({P("copy_of_a.jpg"), P("c1.jpg"), P("c2.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("(the same as a.jpg)"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("skipped duplicate: " + P("c2.jpg") + " (the same as " + P("c1.jpg") + ")"),
              std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("imported: 1\n"), std::string::npos) << r.Out;
    EXPECT_EQ(Photos(), 2);
    // Without the option the duplicates are imported, and a photo deleted
    // from the database no longer counts.
    EXPECT_NE(Import({P("copy_of_a.jpg")}, false).Out.find("imported: 1\n"), std::string::npos);
    for (const char* name : {"a.jpg", "copy_of_a.jpg"}) {
        const TRun deleted = RunCliInProcess({"db", "delete", db, name});
        ASSERT_EQ(deleted.Status, 0) << deleted.Err;
    }
    EXPECT_NE(Import({P("folder/a.jpg")}).Out.find("imported: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
