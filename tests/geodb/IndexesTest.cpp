// The five indexes and the lookups, including a randomised comparison of the
// store's fast paths with the plain algorithms they replace.
#include <algorithm>
#include <map>
#include <random>

#include "GeoDBFixture.h"

namespace velmora::test {
namespace {

TEntryFields Box(float lowLat, float highLat = 0, float lowLong = 0, float highLong = 0) {
    TEntryFields f = BlobFields();
    f.LowLat = lowLat, f.HighLat = highLat, f.LowLong = lowLong, f.HighLong = highLong;
    return f;
}

// A TIxLLRec pairs a key with the entry's zero-based position, so lats 10, 5 and 7 at positions 0
// to 2 sort to {5,1}, {7,2}, {10,0}.
TEST(Indexes, CoordinateIndexesSortByKey) {
    TMemDB m;
    for (float lat : {10.f, 5.f, 7.f}) m.AddBlob("x", {}, Box(lat));
    const auto& low = m.db.Indexes().Coord[ciLowLat];
    ASSERT_EQ(low.size(), 3u);
    EXPECT_EQ(low[0], (TIxLLRec{5, 1}));
    EXPECT_EQ(low[1], (TIxLLRec{7, 2}));
    EXPECT_EQ(low[2], (TIxLLRec{10, 0}));
}

// Only the low-latitude element of position 0 moves to the end; its high-latitude and ItemId
// elements stay first.
TEST(Indexes, UpdatingABoxMovesOnlyItsCoordinateElements) {
    TMemDB m;
    for (float lat : {1.f, 2.f, 3.f}) m.AddBlob("x", {}, Box(lat, lat));
    auto e = m.db.GetEntry(1);
    e.LowLat = 9;
    m.db.UpdateEntryRecord(1, e);
    const auto& idx = m.db.Indexes();
    EXPECT_EQ(idx.Coord[ciLowLat].back(), (TIxLLRec{9, 0}));
    EXPECT_EQ(idx.Coord[ciHighLat].front(), (TIxLLRec{1, 0}));
    EXPECT_EQ(idx.ItemId.front(), (TIxItemIDRec{1, 0}));
}

// Deleting entry 1 moves the last entry, ItemId 3, into position 0; FindItemId answers one-based,
// and 0 for a deleted or never issued id.
TEST(Indexes, DeletionRenumbersTheMovedEntry) {
    TMemDB m;
    for (int i = 0; i < 3; ++i) m.AddBlob("x", {}, Box(float(i)));
    m.db.DeleteEntry(1);
    const auto& ids = m.db.Indexes().ItemId;
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], (TIxItemIDRec{2, 1}));
    EXPECT_EQ(ids[1], (TIxItemIDRec{3, 0}));
    EXPECT_EQ(m.db.FindItemId(3), 1);
    EXPECT_EQ(m.db.FindItemId(1), 0);
    EXPECT_EQ(m.db.FindItemId(4), 0);
}

// ItemIdIndexPos gives an id's one-based place in the sorted ItemId index, or where it would go:
// with ids 1, 3, 4 the absent 2 gets 2 and 99 gets 4. ItemIdIndexItem clamps its one-based place,
// so 0 reads the first element and 50 the last.
TEST(Indexes, ItemIdOrderWalk) {
    TMemDB m;
    EXPECT_EQ(m.db.ItemIdIndexPos(5), 1);
    EXPECT_EQ(m.db.ItemIdIndexItem(1).EntryNumber, 0);
    for (int i = 0; i < 4; ++i) m.AddBlob("x", {});
    m.db.DeleteEntry(2);  // ItemIds 1, 4, 3 at entries 1, 2, 3
    EXPECT_EQ(m.db.ItemIdIndexPos(1), 1);
    EXPECT_EQ(m.db.ItemIdIndexPos(2), 2);
    EXPECT_EQ(m.db.ItemIdIndexPos(4), 3);
    EXPECT_EQ(m.db.ItemIdIndexPos(99), 4);
    EXPECT_EQ(m.db.ItemIdIndexItem(0).ItemId, 1);
    EXPECT_EQ(m.db.ItemIdIndexItem(3).ItemId, 4);
    EXPECT_EQ(m.db.ItemIdIndexItem(3).EntryNumber, 2);
    EXPECT_EQ(m.db.ItemIdIndexItem(50).ItemId, 4);
}

// Matching ignores ASCII case and a leading '=' asks for the whole name. An empty plain pattern
// finds nothing, "=" finds the empty name of entry 3, and "=map" fails because exact matching
// takes no prefix.
TEST(Indexes, NamePatterns) {
    TMemDB m;
    m.AddBlob("map.jpg.bak", {});
    m.AddBlob("Map.JPG", {});
    m.AddBlob("", {});
    const std::string full(59, 'q');
    m.AddBlob(full, {});
    const struct {
        const char* pattern;
        int expected;
    } cases[] = {
        {"=map.jpg", 2}, {"=MAP.jpg", 2}, {"map", 1}, {"JPG", 1}, {".bak", 1},
        {"", 0},         {"=", 3},        {"zzz", 0}, {"=map", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(m.db.FindEntry(c.pattern), c.expected) << c.pattern;
    // A name of full length is found by its exact name.
    EXPECT_EQ(m.db.FindEntry("=" + full), 4);
    EXPECT_EQ(m.db.FindEntry("=" + full + "tail"), 4) << "patterns are cut to a name's length";
}

// Entry 1 is a town "alpha" with CFg 4, entries 2 and 3 are BLOBs. With a filter an empty pattern
// or a bare "=" matches any name, cfg 255 and itUndefined let all through, and start 0 counts as
// 1.
TEST(Indexes, FilteredSearch) {
    TMemDB m;
    TBlobHeader h;
    TEntryFields town;
    town.ItemType = itTown;
    town.CFg = 4;
    m.db.AddData("alpha", {}, 0, town, h, nullptr, 0, false);
    m.AddBlob("alpha", {});
    m.AddBlob("beta", {});
    EXPECT_EQ(m.db.FindEntryFiltered("", itBLOB, 255, 1), 2);
    EXPECT_EQ(m.db.FindEntryFiltered("=", itBLOB, 255, 3), 3);
    EXPECT_EQ(m.db.FindEntryFiltered("=alpha", itUndefined, 255, 0), 1);
    EXPECT_EQ(m.db.FindEntryFiltered("=alpha", itUndefined, 0, 1), 2);
    EXPECT_EQ(m.db.FindEntryFiltered("lph", itTown, 4, 1), 1);
    EXPECT_EQ(m.db.FindEntryFiltered("lph", itTown, 4, 2), 0);
    EXPECT_EQ(m.db.FindEntryFiltered("a", itBLOB, 255, 3), 3);
}

// The plain forms: index arrays kept by insertion, a linear scan for the
// elements of an entry, and a name scan in entry order.
struct TReference {
    std::vector<TGeoDBEntry> entries;
    TGeoDBIndexes idx;

    void Add(const TGeoDBEntry& e) {
        entries.push_back(e);
        idx.Insert(static_cast<int32_t>(entries.size() - 1), e);
    }
    // An updated entry keeps its place, so its elements are dropped and reinserted for the same
    // position.
    void Update(int pos, const TGeoDBEntry& e) {
        RemoveLinear(pos);
        entries[pos] = e;
        idx.Insert(pos, e);
    }
    // Mirrors the store: the last entry fills the gap and its elements are re-pointed to pos. When
    // pos is last, RemoveLinear has already dropped them, the loops find nothing and the self-copy
    // is popped.
    void Delete(int pos) {
        const int last = static_cast<int>(entries.size()) - 1;
        RemoveLinear(pos);
        // Each array holds one element per position, so the first match is the only one.
        for (auto* a : {&idx.ItemId}) {
            for (auto& el : *a)
                if (el.Pos == last) {
                    el.Pos = pos;
                    break;
                }
        }
        for (auto& c : idx.Coord)
            for (auto& el : c)
                if (el.Pos == last) {
                    el.Pos = pos;
                    break;
                }
        entries[pos] = entries[last];
        entries.pop_back();
    }
    void RemoveLinear(int pos) {
        auto drop = [pos](auto& a) {
            auto it = std::find_if(a.begin(), a.end(), [pos](const auto& el) { return el.Pos == pos; });
            a.erase(it);
        };
        drop(idx.ItemId);
        for (auto& c : idx.Coord) drop(c);
    }
    // Returns a one-based entry number or 0; type and cfg count only when filtered.
    int Find(std::string pattern, int type, int cfg, int start, bool filtered) const {
        bool exact = !pattern.empty() && pattern[0] == '=';
        if (exact) pattern.erase(0, 1);
        // Cut to 59 characters, so an exact pattern longer than a full-length name still matches
        // it.
        pattern = LowerAscii(pattern.substr(0, 59));
        if (!filtered && !exact && pattern.empty()) return 0;
        for (int i = std::max(start, 1) - 1; i < static_cast<int>(entries.size()); ++i) {
            const auto& e = entries[i];
            // cfg 255 and type 8 let every entry through.
            if (filtered && !(cfg == 255 || e.CFg == cfg)) continue;
            if (filtered && !(type == 8 || e.ItemType == type)) continue;
            const auto name = LowerAscii(e.Name);
            // With a filter an empty pattern matches any name; without one it has already returned
            // 0.
            bool match = (filtered && pattern.empty()) || (exact ? name == pattern : name.find(pattern) != std::string::npos);
            if (match) return i + 1;
        }
        return 0;
    }
};

template <class A>
void ExpectSameIndex(const A& got, const A& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    // Equal keys may stand in any order: compare the runs as sets.
    auto sorted = [](A a) {
        // Positions occur once each, so sorting by Pos gives both arrays one order despite tied
        // keys.
        std::sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.Pos < y.Pos; });
        return a;
    };
    EXPECT_EQ(sorted(got), sorted(want)) << what;
    // The store's own order must still be non-decreasing by KeyLess.
    for (size_t i = 1; i < got.size(); ++i) EXPECT_FALSE(KeyLess(got[i].Key, got[i - 1].Key)) << what;
}

// ItemIds are unique, so this array has one possible order and must match element by element.
template <>
void ExpectSameIndex(const TIxItemIDRecArray& got, const TIxItemIDRecArray& want, const char* what) {
    EXPECT_EQ(got, want) << what;
}

// A fixed seed keeps each 300-step round reproducible; odd rounds run in lazy write mode.
TEST(Indexes, FastPathsAgreeWithThePlainAlgorithms) {
    std::mt19937 rng(12345);
    const char* words[] = {"map", "Photo", "track", "IMG_", "x", "thumbnail_0000", "Ä"};
    for (int round = 0; round < 6; ++round) {
        TMemDB m;
        TReference ref;
        const bool lazy = round % 2 == 1;
        m.db.SetLazyWrite(lazy);
        auto randomName = [&] {
            std::string s;
            for (int k = rng() % 3; k >= 0; --k) s += words[rng() % 7];
            if (rng() % 2) s += std::to_string(rng() % 20);
            return s;
        };
        // Integers from -4 to 4, so many elements tie on a key.
        auto randomKey = [&] { return float(int(rng() % 9) - 4); };  // many equal keys
        for (int step = 0; step < 300; ++step) {
            const int op = static_cast<int>(rng() % 10);
            const int n = static_cast<int>(ref.entries.size());
            // Half the steps add, two in ten update, two in ten delete, one in ten searches; an
            // empty store always adds.
            if (op < 5 || n == 0) {
                TEntryFields f = Box(randomKey(), randomKey(), randomKey(), randomKey());
                f.CFg = uint8_t(rng() % 3);
                m.AddBlob(randomName(), {}, f);
                // The reference takes the entry as the store reads it back, so fields the store
                // sets, such as ItemId, agree.
                ref.Add(m.db.GetEntry(m.db.NumEntries()));
            } else if (op < 7) {
                const int pos = static_cast<int>(rng() % n);
                auto e = m.db.GetEntry(pos + 1);
                e.Name = randomName();
                e.LowLat = randomKey();
                e.HighLong = randomKey();
                m.db.UpdateEntryRecord(pos + 1, e);
                // Read back, because the store keeps some fields of the old record.
                ref.Update(pos, m.db.GetEntry(pos + 1));
            } else if (op < 9) {
                const int pos = static_cast<int>(rng() % n);
                m.db.DeleteEntry(pos + 1);
                ref.Delete(pos);
            } else {
                std::string pattern = (rng() % 2 ? "=" : "") + randomName().substr(0, rng() % 6);
                // Starts from 0 to n + 1 reach past both ends.
                const int start = static_cast<int>(rng() % (n + 2));
                const int type = rng() % 2 ? 8 : 7;
                const int cfg = rng() % 2 ? 255 : int(rng() % 3);
                ASSERT_EQ(m.db.FindEntry(pattern), ref.Find(pattern, 8, 255, 1, false)) << pattern;
                ASSERT_EQ(m.db.FindEntryFiltered(pattern, type, cfg, start), ref.Find(pattern, type, cfg, start, true))
                    << pattern;
            }
            ASSERT_EQ(m.db.NumEntries(), static_cast<int>(ref.entries.size()));
            // Each live ItemId must sit at its position plus one, and its index place must equal
            // ItemIdInsertPlace on the reference array.
            for (const auto& el : ref.idx.ItemId) {
                ASSERT_EQ(m.db.FindItemId(el.ItemId), el.Pos + 1);
                ASSERT_EQ(m.db.ItemIdIndexPos(el.ItemId), ItemIdInsertPlace(ref.idx.ItemId, el.ItemId, nullptr));
            }
            // Lazy rounds compare full arrays only every 50th step; the lookups above run every
            // step.
            if (!lazy || step % 50 == 0) {
                const auto& got = m.db.Indexes();
                ExpectSameIndex(got.ItemId, ref.idx.ItemId, "ItemId");
                for (int c = 0; c < 4; ++c) ExpectSameIndex(got.Coord[c], ref.idx.Coord[c], "coordinate");
            }
        }
        // Ending lazy mode writes the batch; reopening must read the same entries back from the
        // files.
        m.db.SetLazyWrite(false);
        // What was written reads back as the same database.
        m.db.SetDBName("/db/test");
        ASSERT_EQ(m.db.NumEntries(), static_cast<int>(ref.entries.size()));
        for (int i = 0; i < m.db.NumEntries(); ++i) EXPECT_EQ(m.db.GetEntry(i + 1), ref.entries[i]);
    }
}

// Lats 3, NaN, 1, NaN, 2; deleting entry 2 moves the last in, leaving 3, 2, 1, NaN, which sorts to
// 1, 2, 3, NaN with NaN after every number.
TEST(Indexes, NotANumberKeysKeepTheIndexesSorted) {
    TMemDB m;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float lat : {3.f, nan, 1.f, nan, 2.f}) m.AddBlob("x", {}, Box(lat));
    m.db.DeleteEntry(2);
    const auto& low = m.db.Indexes().Coord[ciLowLat];
    ASSERT_EQ(low.size(), 4u);
    EXPECT_EQ(low[0].Key, 1.f);
    EXPECT_EQ(low[2].Key, 3.f);
    EXPECT_TRUE(std::isnan(low[3].Key));
    m.db.SetDBName("/db/test");
    // After reopening, the indexes read from the files must agree with the entries read one by
    // one.
    EXPECT_TRUE(m.db.Indexes().ConsistentWith([&] {
        std::vector<TGeoDBEntry> all;
        for (int i = 1; i <= m.db.NumEntries(); ++i) all.push_back(m.db.GetEntry(i));
        return all;
    }()));
}

}  // namespace
}  // namespace velmora::test
