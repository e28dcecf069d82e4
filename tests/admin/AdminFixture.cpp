/*
 * Test doubles and setup for the administration command tests. TScriptedSelect answers from queues
 * filled beforehand and records each selector request. The fixture constructor fills a temporary
 * home, loads the English language file into `bf` and builds TDatabaseAdmin over the fixture's own
 * members, which therefore must outlive it.
 */
#include "AdminFixture.h"

#include "LanguageFiles.h"

namespace velmora::test {

std::vector<int> TScriptedSelect::SelectEntries(const TSelectorRequest& request) {
    Asked.push_back(request);
    // A test that asks for more selections than it queued fails with logic_error instead of
    // getting an invented answer.
    if (Selections.empty()) throw std::logic_error("no selection scripted");
    std::vector<int> chosen = Selections.front();
    Selections.pop_front();
    return chosen;
}

std::optional<std::string> TScriptedSelect::AskEntryName(const TEntryNameRequest&) {
    if (Names.empty()) throw std::logic_error("no entry name scripted");
    std::optional<std::string> name = Names.front();
    Names.pop_front();
    return name;
}

AdminTest::AdminTest() {
    home.FillFromData();
    LoadLanguageFile(bf, home / "velmora.language.english");
    // The work folder is computed on each call through the captured `this`.
    admin = std::make_unique<TDatabaseAdmin>(TAdminContext{
        db, prompt, select, bf, store, home.Dir(), [this] { return home / "work/"; }, &flagNames, "0.1.0", {}});
}

void AdminTest::MakeDatabase(const std::string& base, const std::vector<std::pair<std::string, int>>& entries) {
    // A separate TGeoDB builds the database, so the fixture's `db` stays closed until a test opens
    // the files.
    TGeoDB other("Other");
    other.SetDBName(base);
    other.SetRevision(2);
    TMemoryStream bytes;
    // Every entry gets the same 32 'x' bytes, which the export tests compare against.
    bytes.Data.assign(32, 'x');
    for (const auto& [name, kind] : entries) {
        TEntryFields fields;
        fields.Tag = kind;
        other.AddBlobFromStream(name, bytes, fields, TBlobHeader{});
    }
}

std::vector<std::string> AdminTest::Names(TGeoDB& d) {
    std::vector<std::string> names;
    // Entry numbers run from 1 to NumEntries.
    for (int n = 1; n <= d.NumEntries(); ++n) names.push_back(d.GetEntry(n).Name);
    return names;
}

}  // namespace velmora::test
