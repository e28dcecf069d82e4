// The "slides" commands in-process: creating a show from a pattern, listing
// the shows and showing one with a photo deleted since.
#include "BlobHeaderFields.h"
#include "CliFixture.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

struct SlidesCliTest : CliTest {
    std::string db;
    int32_t a = 0, b = 0;
    void SetUp() override {
        CliTest::SetUp();
        db = P("db");
        CreateDb(db);
        TGeoDB geo;
        geo.SetDBName(db);
        a = AddPhoto(geo, "alps_1.jpg", "Glacier");
        AddPhoto(geo, "beach.jpg", "");
        b = AddPhoto(geo, "ALPS_2.jpg", "");
    }
    static int32_t AddPhoto(TGeoDB& geo, const std::string& name, const std::string& caption) {
        TEntryFields f;
        f.Tag = btPhoto;
        TBlobHeader h;
        SetCaption(h, caption);
        TMemoryStream s;
        s.Data = {1, 2, 3};
        return geo.GetEntry(geo.AddBlobFromStream(name, s, f, h)).ItemId;
    }
    TRun Slides(std::vector<std::string> args) {
        args.insert(args.begin(), "slides");
        return RunCliInProcess(args);
    }
};

TEST_F(SlidesCliTest, CreateListAndShowWithAMissingPhoto) {
    TRun r = Slides({"create", db, "Mountains", "--photos", "^alps", "--delay", "5", "--loop"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 19), "created: Mountains\n");
    EXPECT_NE(r.Out.find("slides: 2\n"), std::string::npos);

    {
        TGeoDB geo;
        geo.SetDBName(db);
        geo.DeleteEntry(geo.FindItemId(b));
    }
    r = Slides({"show", db, "mountains"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "name: Mountains\ndelay: 5\nautomatic: on\nloop: on\nmap: off\ntitles: off\nfit to screen: off\n"
              "random: off\nbackground: 00000000\nslides: 2\n" +
                  ItemIdText(a) + "\talps_1.jpg\tGlacier\n" + ItemIdText(b) + "\t\tmissing photo: ALPS_2.jpg\n");

    r = Slides({"list", db});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\tMountains\t2 slides\t"), std::string::npos) << r.Out;

    r = Slides({"create", db, "Mountains", "--photos", "beach"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 20), "replaced: Mountains\n");
}

TEST_F(SlidesCliTest, RefusesBadArgumentsBeforeWriting) {
    const auto before = Snapshot();
    const std::vector<std::vector<std::string>> bad = {
        {"create", db, "S"},
        {"create", db, "S", "--photos", "*x"},
        {"create", db, "S", "--photos", "nothing-matches"},
        {"create", db, "S", "--photos", "alps", "--delay", "601"},
        {"create", db, "beach.jpg", "--photos", "alps"},
        {"show", db, "no such show"},
    };
    for (const auto& args : bad) {
        const TRun r = Slides(args);
        EXPECT_EQ(r.Status, 2) << args[2];
        EXPECT_FALSE(r.Err.empty());
    }
    EXPECT_EQ(Snapshot(), before);
}

using SlidesDemoTest = CliTest;

TEST_F(SlidesDemoTest, TheDemoDatabaseHasASlideShowOfAllItsPhotos) {
    ASSERT_EQ(RunCliInProcess({"demo", P("demo")}).Status, 0);
    const TRun r = RunCliInProcess({"slides", "show", P("demo/Velmora demo"), "Lake tour slide show"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("slides: 30\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("titles: on\n"), std::string::npos);
    EXPECT_EQ(r.Out.find("missing photo"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
