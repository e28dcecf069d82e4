// Interrupting every write of every changing operation, by a crash, a power
// loss or a failing disk: nothing that an operation had returned is lost, and
// the reopened database is consistent.
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "GeoDBCheck.h"
#include "GeoDBFixture.h"

namespace velmora::test {
namespace {

using TPayload = std::vector<uint8_t>;
// The full entry-file path; Verify also hands this same string to CheckGeoDBFiles.
constexpr const char* kName = "/db/crash.kvlgds";

// What the database must hold: ItemId -> payload after every returned
// operation, and what interrupted operations may or may not have changed.
struct TModel {
    // One expected effect of an operation. An interrupted operation may leave the entry as the
    // model's present payload had it, or as `after` says.
    struct TChange {
        int32_t itemId = 0;
        std::optional<TPayload> after;  // none: the entry may be gone
    };
    std::map<int32_t, TPayload> present;
    // Begin fills this before the database call. A crash that escapes a step skips Done, so Verify
    // still sees the change that was half made.
    std::vector<TChange> current;   // the operation under way
    // Changes of steps that threw an ordinary exception pile up here. Verify accepts either state
    // for each of them.
    std::vector<TChange> uncertain; // operations that failed
    // Identifiers that Verify lets exist although the model holds no payload for them and no open
    // change names them.
    std::set<int32_t> mayReappear;  // deleted, but not yet durably

    // Must run before the database call of each step, or an interruption would be checked against
    // the previous step's changes.
    void Begin(std::vector<TChange> changes) { current = std::move(changes); }
    void Done() { current.clear(); }
};

using TStep = std::function<void(TGeoDB&, TModel&)>;

// The new identifier is predicted as ItemCounter() + 1, because AddData yields it only on return.
// The present map is updated only after AddData returns, so an interrupted add stays an optional
// change.
TStep Add(std::string name, TPayload data) {
    return [=](TGeoDB& db, TModel& m) {
        TBlobHeader h;
        h.Clear();
        m.Begin({{db.ItemCounter() + 1, data}});
        const int n = db.AddData(name, {}, 0, BlobFields(), h, data.data(), data.size(), false);
        m.present[db.GetEntry(n).ItemId] = data;
    };
}

// The identifier is read before the update, so a throw from UpdateData still leaves the right
// change in current.
TStep Update(int n, TPayload data) {
    return [=](TGeoDB& db, TModel& m) {
        TBlobHeader h;
        h.Clear();
        const auto id = db.GetEntry(n).ItemId;
        m.Begin({{id, data}});
        db.UpdateData(n, "updated", {}, 0, BlobFields(), h, data.data(), data.size(), false);
        m.present[id] = data;
    };
}

// A retag rewrites only the record. Its change keeps the present payload, so even an interrupted
// retag must leave the payload untouched.
TStep Retag(int n) {
    return [=](TGeoDB& db, TModel& m) {
        auto e = db.GetEntry(n);
        m.Begin({{e.ItemId, m.present[e.ItemId]}});
        e.Name = "retagged";
        e.LowLat = 50;
        e.Tag = 9;
        db.UpdateEntryRecord(n, e);
    };
}

// Zero is resolved when the step runs, so Delete(0) after Delete(1) removes whichever entry is
// then last. The change has no `after`, so an interrupted deletion may leave the entry or remove
// it.
TStep Delete(int n) {  // 0: the last entry
    return [=](TGeoDB& db, TModel& m) {
        const int which = n ? n : db.NumEntries();
        const auto id = db.GetEntry(which).ItemId;
        m.Begin({{id, std::nullopt}});
        db.DeleteEntry(which);
        m.present.erase(id);
    };
}

// No change is announced, so an interrupted compaction must leave every payload exactly as the
// model holds it.
TStep Compact() {
    return [](TGeoDB& db, TModel& m) {
        m.Begin({});
        db.CompactData();
    };
}

// Once lazy writing is switched off, the model no longer lets deleted entries come back.
TStep Lazy(bool on) {
    return [=](TGeoDB& db, TModel& m) {
        m.Begin({});
        db.SetLazyWrite(on);
        if (!on) m.mayReappear.clear();
    };
}

// Positions in Update, Retag and Delete refer to the entries as they stand when the step runs. The
// lazy variant brackets the same work in Lazy(true) and Lazy(false) and has no compaction.
std::vector<TStep> Work(bool lazy) {
    std::vector<TStep> steps = {Add("new1", Pattern(20000, 9)), Update(2, Pattern(100, 10)), Retag(3),
                                Delete(1), Delete(0), Add("new2", Pattern(10, 11))};
    if (!lazy) steps.push_back(Compact());
    steps.push_back(Add("new3", {}));
    if (lazy) {
        steps.insert(steps.begin(), Lazy(true));
        steps.push_back(Lazy(false));
    }
    return steps;
}

// The database before the interrupted work: durable, five entries.
void MakeBase(TMemFileSystem& fs, TModel& model) {
    // Entry payload sizes run from 3000 to 31000 bytes in steps of 7000, so each base entry
    // differs in length as well as content.
    TGeoDB db("GeoDB1", fs);
    db.SetDBName(kName);
    for (int i = 0; i < 5; ++i) Add("base" + std::to_string(i), Pattern(3000 + i * 7000, uint8_t(i)))(db, model);
    // Leaves current empty, so the last base add is not counted as unfinished.
    model.Done();
}

// A failed retrieval is reported as a test failure, and whatever the stream holds is still
// returned.
TPayload Read(TGeoDB& db, int n) {
    TMemoryStream s;
    TBlobHeader h;
    EXPECT_TRUE(db.RetrieveBLOB(n, s, h));
    return s.Data;
}

// Checks the reopened database against the model.
void Verify(TMemFileSystem& fs, const TModel& model) {
    // Open changes: those of failed steps plus the step a crash cut short.
    std::vector<TModel::TChange> open = model.uncertain;
    open.insert(open.end(), model.current.begin(), model.current.end());
    // Returns pointers into `open`, which lives until Verify returns.
    auto changes = [&](int32_t id) {
        std::vector<const TModel::TChange*> out;
        for (const auto& c : open)
            if (c.itemId == id) out.push_back(&c);
        return out;
    };
    {
        // The scope closes the database before the file check reads its files.
        TGeoDB db("GeoDB1", fs);
        ASSERT_NO_THROW(db.SetDBName(kName));
        std::set<int32_t> seen;
        for (int n = 1; n <= db.NumEntries(); ++n) {
            const auto id = db.GetEntry(n).ItemId;
            EXPECT_TRUE(seen.insert(id).second) << "entry " << id << " stands twice";
            const auto payload = Read(db, n);
            auto it = model.present.find(id);
            // A payload is accepted if it matches the model, or the `after` of any open change for
            // its identifier.
            bool ok = it != model.present.end() && payload == it->second;
            for (const auto* c : changes(id)) ok = ok || (c->after && payload == *c->after);
            // An identifier unknown to both the model and the open changes is accepted only if it
            // may reappear.
            if (it == model.present.end() && changes(id).empty()) {
                EXPECT_TRUE(model.mayReappear.count(id)) << "entry " << id << " came back";
            } else {
                EXPECT_TRUE(ok) << "entry " << id << " holds a wrong payload";
            }
        }
        // Every entry the model holds must be present, unless some open change allowed its
        // deletion.
        for (const auto& [id, payload] : model.present) {
            bool mayBeGone = false;
            for (const auto* c : changes(id)) mayBeGone = mayBeGone || !c->after;
            if (!mayBeGone) {
                EXPECT_TRUE(seen.count(id)) << "entry " << id << " was lost";
            }
        }
        if (!seen.empty()) {
            // std::set is ordered, so rbegin is the largest identifier. The counter must not fall
            // below it, or later adds could reuse an identifier.
            EXPECT_GE(db.ItemCounter(), *seen.rbegin());
        }
    }
    // An empty list means the checker found nothing wrong with the files.
    EXPECT_EQ(CheckGeoDBFiles(kName, fs), std::vector<std::string>{});
}

// Runs the work on a database with a fault at mutation k (0: none). Returns
// the number of mutations the work made.
uint64_t RunWork(TMemFileSystem& fs, TModel& model, bool lazy, uint64_t k, TFaultKind fault, bool* interrupted) {
    TGeoDB db("GeoDB1", fs);
    db.SetDBName(kName);
    // Counting from the start of the work makes k = 1 the work's first mutation and k = writes its
    // last.
    const uint64_t start = fs.MutationCount();
    if (k) fs.FailAt(start + k, fault);
    try {
        for (const auto& step : Work(lazy)) {
            // A simulated crash ends the whole run and leaves current set. Any other exception
            // counts as a passing disk fault: its changes become uncertain and the next step runs.
            try {
                step(db, model);
                model.Done();
            } catch (const TSimulatedCrash&) {
                throw;
            } catch (const std::exception&) {
                // A failing disk: the work goes on once the fault has passed.
                *interrupted = true;
                model.uncertain.insert(model.uncertain.end(), model.current.begin(), model.current.end());
                model.Done();
            }
        }
    } catch (const TSimulatedCrash&) {
        *interrupted = true;
    }
    // In the dry run, where k is 0, this gives the number of write points the real runs must
    // cover.
    return fs.MutationCount() - start;
}

struct TCrashCase {
    bool lazy;
    TFaultKind fault;
    bool powerLoss;
};

// The fault name is picked by indexing with the enum value. For example {true, fkCrash, true}
// yields "BatchCrashPowerLoss".
std::string CaseName(const ::testing::TestParamInfo<TCrashCase>& info) {
    const auto& c = info.param;
    const char* fault[] = {"Crash", "IoError", "DiskFull", "ShortWrite"};
    return std::string(c.lazy ? "Batch" : "Single") + fault[static_cast<int>(c.fault)] +
           (c.powerLoss ? "PowerLoss" : "");
}

class CrashTest : public ::testing::TestWithParam<TCrashCase> {};

// A fault-free dry run fixes how many write points exist and what the finished model looks like.
// Each write point is then interrupted on a fresh file system.
TEST_P(CrashTest, EveryWritePoint) {
    const auto c = GetParam();
    TMemFileSystem dryFs;
    TModel base, finished;
    MakeBase(dryFs, base);
    finished = base;
    bool dummy = false;
    const uint64_t writes = RunWork(dryFs, finished, c.lazy, 0, c.fault, &dummy);
    // Fewer than 21 writes would mean the work barely touched the database.
    ASSERT_GT(writes, 20u);
    ASSERT_FALSE(dummy);

    for (uint64_t k = 1; k <= writes; ++k) {
        SCOPED_TRACE("interrupted at write " + std::to_string(k));
        TMemFileSystem fs;
        TModel model;
        MakeBase(fs, model);
        bool interrupted = false;
        RunWork(fs, model, c.lazy, k, c.fault, &interrupted);
        // Each k lies within the work's writes, so each run must actually hit its fault.
        ASSERT_TRUE(interrupted);
        fs.Recover(c.powerLoss);
        // Here the expected state is rebuilt from base and finished rather than taken from the
        // step-by-step model.
        if (c.powerLoss && c.lazy) {
            // A batch that did not end is durable only as far as it had got
            // before it began: every entry it touched may hold either state.
            TModel durable = base;
            // A base entry that the finished work deleted may be gone; one whose payload changed
            // may hold either version.
            for (const auto& [id, payload] : base.present) {
                auto after = finished.present.find(id);
                if (after == finished.present.end()) durable.uncertain.push_back({id, std::nullopt});
                else if (after->second != payload) durable.uncertain.push_back({id, after->second});
            }
            // Entries added by the work may or may not survive, so they are allowed without being
            // required.
            for (const auto& [id, payload] : finished.present)
                if (!base.present.count(id)) durable.mayReappear.insert(id);
            model = durable;
        }
        Verify(fs, model);
        // Stops at the first failing write point, so one fault does not repeat for every later k.
        if (HasFailure()) return;
    }
}

// Lazy writing is combined only with crashes and a full disk; I/O errors and short writes are run
// only on single writes.
INSTANTIATE_TEST_SUITE_P(
    Store, CrashTest,
    ::testing::Values(TCrashCase{false, TFaultKind::fkCrash, false}, TCrashCase{false, TFaultKind::fkCrash, true},
                      TCrashCase{true, TFaultKind::fkCrash, false}, TCrashCase{true, TFaultKind::fkCrash, true},
                      TCrashCase{false, TFaultKind::fkIoError, false},
                      TCrashCase{false, TFaultKind::fkShortWrite, false},
                      TCrashCase{false, TFaultKind::fkDiskFull, false},
                      TCrashCase{true, TFaultKind::fkDiskFull, false}),
    CaseName);

}  // namespace
}  // namespace velmora::test
