/*
 * Builds the keyword index from the database's entries and keeps it in the database as system
 * entries. BuildKeywordIndex stores or reuses the configuration entry, writes it to a working file
 * and runs it through a TIndex. Configuration lines starting with "/addmetainfo" reach
 * AddMetaInformation through UnknownCommand. It then adds the configuration's synonyms and stores
 * the three encoded index files. LoadKeywordIndex writes those entries back to working files and
 * opens a TIndex on them.
 */
#include "KeywordIndexBuild.h"

#include <filesystem>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "IndexConfiguration.h"
#include "IndexText.h"
#include "KVL_GeoDB.h"
#include "TGrep.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexBase = "tv_index";

struct TIndexEntry {
    std::string_view Name;
    std::string_view Caption;
};
constexpr TIndexEntry kConfigEntry{kIndexConfigName, "Index Configuration"};
constexpr TIndexEntry kDataEntries[] = {
    {kIndexDataName, "Index Data"},
    {kIndexDocumentsName, "Index URLs"},
    {kIndexKeywordsName, "Index Keywords"},
};

std::string WorkCopy(const std::string& workDir, std::string_view entryName) {
    return (fs::path(workDir) / std::string(entryName)).string();
}

// Adds the entry or replaces its content, keeping an existing entry's
// fields and header.
void StoreEntry(TGeoDB& db, const TIndexEntry& entry, std::vector<uint8_t> bytes, double now) {
    // A match found among the system entries (number above 0) keeps its fields and header, and
    // only its content changes. A new entry gets the btSystem tag, the time `now` and the entry's
    // caption.
    TMemoryStream stream;
    stream.Data = std::move(bytes);
    if (const int n = FindDocument(db, entry.Name, btSystem); n > 0) {
        TBlobHeader header;
        db.ReadBlobHeader(n, header);
        db.UpdateBlobFromStream(n, entry.Name, stream, FieldsOf(db.GetEntry(n)), header);
        return;
    }
    TEntryFields fields;
    fields.Tag = btSystem;
    fields.DateTime = now;
    TBlobHeaderFields header;
    header.Caption = entry.Caption;
    db.AddBlobFromStream(entry.Name, stream, fields, BuildBlobHeader(header));
}

// The payload of the system entry `name`; nullopt when there is none.
std::optional<std::vector<uint8_t>> EntryBytes(TGeoDB& db, std::string_view name) {
    const int n = FindDocument(db, name, btSystem);
    if (n <= 0) return std::nullopt;
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, stream, header)) return std::nullopt;
    return std::move(stream.Data);
}

std::vector<std::string_view> Fields(std::string_view value) {
    std::vector<std::string_view> fields;
    size_t from = 0;
    // Splits at each comma and trims the pieces; the result always has at least one field, and
    // empty input gives one empty field.
    for (size_t at; (at = value.find(',', from)) != std::string_view::npos; from = at + 1)
        fields.push_back(TrimBlanks(value.substr(from, at - from)));
    fields.push_back(TrimBlanks(value.substr(from)));
    return fields;
}

// The text an entry gives the index under `source`; empty for none.
std::string MetaTextOf(const TGeoDBEntry& e, const TBlobHeader& header, const std::string& source) {
    // "indexkwd" falls back from the header's keywords to its caption and then to the entry name.
    // Any other source gives no text, so the entry adds no document.
    if (source == "indexkwd") {
        if (std::string k = Keywords(header); !k.empty()) return k;
        if (std::string c = Caption(header); !c.empty()) return c;
        return e.Name;
    }
    if (source == "caption") return Caption(header);
    // "descriptor" names categories of a format that has no documents here.
    return {};
}

}  // namespace

void AddMetaInformation(TIndex& index, TGeoDB& db, const std::string& line,
                        const std::function<void()>& afterEntry) {
    const std::string lower = LowerKeyword(line);
    // The prefix is tested on the lowered line, so any case of "/addmetainfo" is accepted. The
    // value after '=' is the pattern, then the source.
    if (!lower.starts_with("/addmetainfo")) return;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::vector<std::string_view> fields = Fields(std::string_view(line).substr(eq + 1));
    const std::string source = fields.size() > 1 ? LowerKeyword(fields[1]) : std::string();
    // These settings stay on the index for the rest of the configuration run.
    index.Settings().Mode = kmStopWords;
    index.SetMinKeywordLength(2);
    TGrep pattern(index.Name());
    pattern.SetIgnoreCase(true);
    pattern.Compile(fields[0]);
    TGeoDB::TReadSession session(db);
    // Entries are numbered from 1, and an abort stops the loop between entries. Skipped entries do
    // not call afterEntry.
    for (int n = 1; n <= db.NumEntries() && !index.Aborted(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.Tag == btSystem || e.Tag == btPhotoOrg || e.Tag == btThumbnail || !pattern.Matches(e.Name)) continue;
        TBlobHeader header;
        // An entry without a readable blob header uses an empty one, so only "indexkwd" can still
        // give it text, through its name.
        if (e.ItemType != itBLOB || !db.ReadBlobHeader(n, header)) header.Clear();
        const std::string text = MetaTextOf(e, header, source);
        if (!text.empty()) {
            const std::string caption = Caption(header);
            // An entry named "x" with no caption is listed as "[x]", with the name cut to 60
            // bytes.
            const std::string description =
                caption.empty() ? "[" + std::string(CutText(e.Name, 60)) + "]" : caption;
            index.AddDocumentText(ItemIdText(e.ItemId), 0, description, text + "\r\n");
        }
        if (afterEntry) afterEntry();
    }
}

TKeywordIndexResult BuildKeywordIndex(const TKeywordIndexContext& c,
                                      const std::optional<std::string>& configuration) {
    TKeywordIndexResult result;
    if (!c.Db.IsOpen()) return result;
    TIndex index("Index1");
    index.OpenIndex(WorkCopy(c.WorkDir, kIndexBase), "Index");
    index.SetDocumentPrefix("");
    index.SetLazyWrite(true);
    index.ClearIndex();
    index.SetAllowedFolders({c.WorkDir, c.HomeDir});

    if (configuration) {
        // A given configuration replaces the stored one. Without one, the default is stored only
        // when the database has none, and ConfigurationAdded tells the caller.
        StoreEntry(c.Db, kConfigEntry, std::vector<uint8_t>(configuration->begin(), configuration->end()), c.Now);
    } else if (FindDocument(c.Db, kConfigEntry.Name, btSystem) <= 0) {
        StoreEntry(c.Db, kConfigEntry,
                   std::vector<uint8_t>(kDefaultIndexConfiguration.begin(), kDefaultIndexConfiguration.end()),
                   c.Now);
        result.ConfigurationAdded = true;
    }
    // The configuration is read back from the database, so the run and the synonyms both use what
    // is stored. RunConfiguration reads it from a working file.
    const std::vector<uint8_t> config = EntryBytes(c.Db, kConfigEntry.Name).value_or(std::vector<uint8_t>());
    const std::string configFile = WorkCopy(c.WorkDir, kConfigEntry.Name);
    WriteIndexFile(configFile, config);
    const std::vector<TSynonymPair> pairs =
        ReadSynonymBlock(std::string_view(reinterpret_cast<const char*>(config.data()), config.size()));

    const int total = c.Db.NumEntries();
    // Only progress of kind 0 counts as a document, reported against the number of database
    // entries.
    index.IndexProgress = [&](TIndex&, int kind, std::string_view) {
        if (kind != 0) return;
        ++result.Documents;
        if (c.OnProgress) c.OnProgress(result.Documents, total);
    };
    index.UnknownCommand = [&](TIndex& sender, const std::string& line) {
        AddMetaInformation(sender, c.Db, line, c.ProcessEvents);
    };
    result.ConfigurationErrorLine = index.RunConfiguration(configFile);

    // AddSynonyms sets each row's Result; rows with a nonzero result are returned for
    // SynonymErrorLines.
    if (!pairs.empty()) {
        std::vector<TSynonymRow> rows;
        for (const TSynonymPair& p : pairs) rows.push_back({p.Synonym, p.Target, 0});
        index.AddSynonyms(rows);
        for (const TSynonymRow& r : rows)
            if (r.Result != 0) result.FailedSynonyms.push_back(r);
    }
    index.IndexProgress = nullptr;
    result.RefusedFiles = index.RefusedFiles();
    // The database keeps the index; its working files are written from there
    // when it is loaded, so this one's are never written.
    TIndexFiles files = index.Encoded();
    result.Keywords = static_cast<int>(files.Keywords.size() / kKeywordRecordSize);
    // This order pairs with kDataEntries: references go to the data entry, documents to the URLs
    // entry and keywords to the keywords entry. LoadKeywordIndex uses the same pairing.
    std::vector<uint8_t>* bytes[] = {&files.References, &files.Documents, &files.Keywords};
    for (size_t i = 0; i < std::size(kDataEntries); ++i) StoreEntry(c.Db, kDataEntries[i], std::move(*bytes[i]), c.Now);
    return result;
}

std::unique_ptr<TIndex> LoadKeywordIndex(TGeoDB& db, const std::string& workDir) {
    // Without the data entry there is no index. A missing URL or keyword entry is written as an
    // empty file, which reads as zero records.
    if (!db.IsOpen() || FindDocument(db, kIndexDataName, btSystem) <= 0) return nullptr;
    const TIndexPaths paths = IndexPathsFor(WorkCopy(workDir, kIndexBase));
    const std::string* files[] = {&paths.References, &paths.Documents, &paths.Keywords};
    for (size_t i = 0; i < std::size(kDataEntries); ++i)
        WriteIndexFile(*files[i], EntryBytes(db, kDataEntries[i].Name).value_or(std::vector<uint8_t>()));
    auto index = std::make_unique<TIndex>("Index1");
    index->OpenIndex(WorkCopy(workDir, kIndexBase), "Index");
    return index;
}

std::vector<std::string> SynonymErrorLines(const std::vector<TSynonymRow>& failed, const TTranslate& tr) {
    std::vector<std::string> lines;
    for (const TSynonymRow& r : failed) {
        // Only codes -1 and -2 produce a message; other nonzero codes give no line.
        if (r.Result == -1) lines.push_back(tr("MSG_INDEX_SYNONYM_EXISTS", {r.Synonym}));
        else if (r.Result == -2) lines.push_back(tr("MSG_INDEX_TARGET_MISSING", {r.Target}));
    }
    return lines;
}

}  // namespace velmora
