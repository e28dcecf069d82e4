// The "index" commands in-process on a small database with keywords.
#include <filesystem>

#include "BlobHeaderFields.h"
#include "CliFixture.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "IndexRecords.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

// Builds the database "trip" with three photos whose header keywords are separated by semicolons;
// together they hold 5 distinct keywords (Wien, Stephansdom, Prater, Salzburg, Dom), and Wien
// appears on two photos.
class IndexCli : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        db = P("trip");
        CreateDb(db);
        TGeoDB geo;
        geo.SetDBName(db);
        const struct {
            const char* name;
            const char* keywords;
            const char* caption;
        } photos[] = {{"dom.jpg", "Wien; Stephansdom", "St. Stephen"},
                      {"prater.jpg", "Wien; Prater", ""},
                      {"salzburg.jpg", "Salzburg; Dom", "Fortress"}};
        for (const auto& p : photos) {
            TBlobHeaderFields f;
            f.Keywords = p.keywords;
            f.Caption = p.caption;
            TEntryFields e;
            e.Tag = btPhoto;
            TMemoryStream s;
            // Only the header built from the fields matters to the index; the two content bytes
            // are filler.
            s.Data = {1, 2};
            geo.AddBlobFromStream(p.name, s, e, BuildBlobHeader(f));
        }
    }
    // Prefixes the "index" command so that each test passes only the subcommand and its arguments.
    TRun Index(const std::vector<std::string>& args) {
        std::vector<std::string> all{"index"};
        all.insert(all.end(), args.begin(), args.end());
        return RunCliInProcess(all);
    }
    std::string db;
};

TEST_F(IndexCli, BuildSearchRefsAndCheck) {
    // Searching before any build fails with status 2 instead of reporting no matches.
    EXPECT_EQ(Index({"search", db, "w"}).Status, 2) << "no index yet";
    const TRun built = Index({"build", db});
    ASSERT_EQ(built.Status, 0) << built.Err;
    // A build without --config stores the default configuration first, then indexes 3 documents
    // with 5 keywords.
    EXPECT_EQ(built.Out,
              "stored the default configuration as tv_index.cfg\ndocuments: 3\nkeywords: 5\n"
              "stored tv_index.ixd, tv_index.ixu, tv_index.ixk\n");

    const TRun search = Index({"search", db, "dom"});
    EXPECT_EQ(search.Status, 0) << search.Err;
    // The search matches part of a keyword regardless of case, so "dom" finds both Dom and
    // Stephansdom; each line gives the keyword and the number of documents it is on.
    EXPECT_EQ(search.Out, "Dom\t1\nStephansdom\t1\n");
    // An empty search lists all keywords in sorted order; Wien counts 2 because dom.jpg and
    // prater.jpg both carry it.
    EXPECT_EQ(Index({"search", db, ""}).Out,
              "Dom\t1\nPrater\t1\nSalzburg\t1\nStephansdom\t1\nWien\t2\n");
    // Status 1 means the search ran but found nothing, which is different from the error status 2.
    EXPECT_EQ(Index({"search", db, "xyz"}).Status, 1);

    // Matching is case-insensitive; prater.jpg has an empty caption, so its name is shown in
    // brackets instead.
    EXPECT_EQ(Index({"refs", db, "wien"}).Out,
              "00000001\tdom.jpg\tSt. Stephen\n00000002\tprater.jpg\t[prater.jpg]\n");
    // Keywords joined by "+" must all be on the same entry; Wien and Dom never meet, because Dom
    // is only on salzburg.jpg.
    EXPECT_EQ(Index({"refs", db, "Wien+Prater"}).Out, "00000002\tprater.jpg\t[prater.jpg]\n");
    EXPECT_EQ(Index({"refs", db, "Wien+Dom"}).Status, 1) << "no entry carries both";

    const TRun check = Index({"check", db});
    EXPECT_EQ(check.Status, 0) << check.Out;
    // There are 5 reference blocks, one for each of the 5 keywords.
    EXPECT_EQ(check.Out, "index: ok (5 keywords, 5 reference blocks, 3 documents)\n");
}

TEST_F(IndexCli, AStoredConfigurationIsUsedAndReported) {
    WriteFileBytes(P("my.cfg"), "/NoSeparators\n/AddSeparators=3B\n/stopwords\n/synonyms\nWien->Vienna\nRom->Roma\n"
                                "/$synonyms\n/addmetainfo=.*,indexkwd\n");
    const TRun built = Index({"build", db, "--config", P("my.cfg")});
    ASSERT_EQ(built.Status, 0) << built.Err;
    EXPECT_NE(built.Err.find("syntax error in line 3"), std::string::npos) << built.Err;
    EXPECT_NE(built.Err.find("target keyword \"Rom\" does not exist"), std::string::npos) << built.Err;
    // The synonym Wien->Vienna lets "vienna" find the two photos that carry Wien.
    EXPECT_EQ(Index({"refs", db, "vienna"}).Out,
              "00000001\tdom.jpg\tSt. Stephen\n00000002\tprater.jpg\t[prater.jpg]\n");
    // An unreadable configuration file stops the build with status 2.
    EXPECT_EQ(Index({"build", db, "--config", P("missing.cfg")}).Status, 2);
}

TEST_F(IndexCli, ADamagedIndexIsReportedNotFollowed) {
    ASSERT_EQ(Index({"build", db}).Status, 0);
    {
        // Every block continues at block 0: the chains loop.
        TGeoDB geo;
        geo.SetDBName(db);
        // The reference blocks live in the system document named kIndexDataName.
        const int n = FindDocument(geo, kIndexDataName, btSystem);
        TMemoryStream s;
        TBlobHeader h;
        ASSERT_TRUE(geo.RetrieveBLOB(n, s, h));
        for (size_t b = 0; b < s.Data.size(); b += kReferenceBlockSize) s.Data[b + 4] = s.Data[b + 5] = s.Data[b + 6] = s.Data[b + 7] = 0;
        // The data is written back under the same name, with the entry's own fields and the header
        // it was read with, so only the block links change.
        geo.UpdateBlobFromStream(n, kIndexDataName, s, FieldsOf(geo.GetEntry(n)), h);
    }
    // The check must notice that a chain never ends and report it with status 1; refs must refuse
    // with status 2 rather than follow the loop.
    const TRun check = Index({"check", db});
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Out.find("does not end"), std::string::npos) << check.Out;
    const TRun refs = Index({"refs", db, "Wien"});
    EXPECT_EQ(refs.Status, 2);
    EXPECT_NE(refs.Err.find("damaged"), std::string::npos) << refs.Err;
}

}  // namespace
}  // namespace velmora::test
