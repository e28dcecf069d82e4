#pragma once
// A database on the in-memory file system with helpers to add documents of a
// kind and to look at what is left.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"

namespace velmora::test {

struct TCatalogueDB {
    static constexpr const char* kFile = "/db/catalogue.kvlgds";
    TMemFileSystem fs;
    std::unique_ptr<TGeoDB> db;

    TCatalogueDB() { Reopen(); }
    void Reopen() {
        db.reset();
        db = std::make_unique<TGeoDB>("GeoDB1", fs);
        db->SetDBName(kFile);
    }

    // A BLOB entry of `kind` holding `content`; its ItemId.
    int32_t Add(const std::string& name, int32_t kind, const std::string& content = "data",
                const TBlobHeader& header = TBlobHeader{}) {
        TEntryFields f;
        f.ItemType = itBLOB;
        f.Tag = kind;
        TMemoryStream s;
        s.Data.assign(content.begin(), content.end());
        return db->GetEntry(db->AddBlobFromStream(name, s, f, header)).ItemId;
    }
    // An entry of a payload kind other than BLOB, with a Tag as given.
    int32_t AddPolygon(const std::string& name, int32_t tag) {
        TEntryFields f;
        f.ItemType = itRiver;
        f.Tag = tag;
        const int n = db->AddData(name, TgdbPolygon{{1.0f, 2.0f}}, 0, f, TBlobHeader{}, nullptr, 0, false);
        return db->GetEntry(n).ItemId;
    }
    // Uses up ItemIds so that the next entry gets `next`.
    void SkipItemIdsTo(int32_t next) {
        while (db->ItemCounter() + 1 < next) {
            Add("scratch", btComment);
            db->DeleteEntry(db->NumEntries());
        }
    }
    int Number(const std::string& name) { return db->FindEntry("=" + name); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int n = 1; n <= db->NumEntries(); ++n) out.push_back(db->GetEntry(n).Name);
        return out;
    }
    std::multiset<std::string> NameSet() const {
        const auto names = Names();
        return {names.begin(), names.end()};
    }
};

}  // namespace velmora::test
