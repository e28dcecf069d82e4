// Opening a database of the older thumbnail layout (revision below 2): the
// old thumbnails and their index go, the revision becomes 2, and an upgrade
// interrupted at any write completes at the next open.
#include <gtest/gtest.h>

#include <algorithm>

#include "CatalogueFixture.h"
#include "LayoutUpgrade.h"

namespace velmora::test {
namespace {

// Thumbnails side by side, at the end and among other documents, so that
// the walk must look at a number again after each deletion.
void FillOldLayout(TCatalogueDB& c, int32_t revision) {
    c.db->SetRevision(revision);
    c.Add("thumbnail_00000003.jpg", btThumbnail);
    c.Add("thumbnail_00000004.jpg", btThumbnail);
    c.Add("a.jpg", btPhoto);
    c.Add("photoindex.ctn", btSystem);
    c.Add("b.jpg", btPhoto);
    c.AddPolygon("river", btThumbnail);  // not a BLOB entry: stays
    c.Add("track", btPositionData);
    c.Add("thumbnail_00000005.jpg", btThumbnail);
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

const std::vector<std::string> kKept = {"a.jpg", "b.jpg", "river", "track"};

TEST(LayoutUpgrade, OlderRevisionsLoseThumbnailsAndIndex) {
    for (int32_t revision : {0, 1}) {
        SCOPED_TRACE(revision);
        TCatalogueDB c;
        FillOldLayout(c, revision);
        c.Reopen();
        ASSERT_TRUE(NeedsLayoutUpgrade(*c.db));
        const TLayoutUpgradeResult r = UpgradeLayout(*c.db);
        EXPECT_TRUE(r.Upgraded);
        EXPECT_TRUE(r.IndexDeleted);
        EXPECT_EQ(r.ThumbnailsDeleted, 3);
        EXPECT_EQ(Sorted(c.Names()), kKept);
        c.Reopen();
        EXPECT_EQ(c.db->Revision(), 2);
        EXPECT_EQ(Sorted(c.Names()), kKept);
        EXPECT_FALSE(NeedsLayoutUpgrade(*c.db));
    }
}

TEST(LayoutUpgrade, CurrentRevisionIsLeftAlone) {
    TCatalogueDB c;
    FillOldLayout(c, 2);
    const auto before = c.Names();
    EXPECT_FALSE(UpgradeLayout(*c.db).Upgraded);
    EXPECT_EQ(c.Names(), before);
}

TEST(LayoutUpgrade, InterruptedUpgradeCompletesAtTheNextOpen) {
    uint64_t writes = 0;
    {
        TCatalogueDB dry;
        FillOldLayout(dry, 1);
        const uint64_t start = dry.fs.MutationCount();
        UpgradeLayout(*dry.db);
        writes = dry.fs.MutationCount() - start;
    }
    ASSERT_GT(writes, 5u);
    for (uint64_t k = 1; k <= writes; ++k) {
        SCOPED_TRACE("crash at write " + std::to_string(k));
        TCatalogueDB c;
        FillOldLayout(c, 1);
        c.fs.FailAt(c.fs.MutationCount() + k, TFaultKind::fkCrash);
        EXPECT_THROW(UpgradeLayout(*c.db), TSimulatedCrash);
        c.db.reset();
        c.fs.Recover(true);
        c.Reopen();
        UpgradeLayout(*c.db);
        EXPECT_EQ(c.db->Revision(), 2);
        EXPECT_EQ(Sorted(c.Names()), kKept);
    }
}

}  // namespace
}  // namespace velmora::test
