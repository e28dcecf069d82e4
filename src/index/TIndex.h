#pragma once
// TIndex: the keyword index engine. It cuts documents into tokens, decides
// which tokens are keywords and records, for every keyword, the documents
// that contain it, in three record files (IndexRecords.h,
// docs/file-formats.md). A configuration text sets the tokeniser and names
// documents to add (IndexConfiguration.h).
//
// Writing: changes are made in memory. Without LazyWrite each changing call
// writes the three files before it returns; with LazyWrite on they are
// written by Flush (or when LazyWrite is switched off), so a rebuild writes
// each file once. The files are the same either way: keywords sorted by
// their lower-cased text, reference blocks and documents in the order they
// were made.
//
// Reading: KeywordAt reads the keyword file through a cache of 20 records;
// the other lookups read the three files once into memory (checked against
// each other) and answer from there until the files change. A damaged file
// raises EKVLIndexError; nothing in a file can make a lookup loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IndexRecords.h"
#include "IndexTokeniser.h"

namespace velmora {

class TIndex;

// kind 0: a document begins (text: its name); kind 1: a keyword is recorded.
using TIndexProgressEvent = std::function<void(TIndex& sender, int kind, std::string_view text)>;
// A configuration line that is no command of the engine (trimmed, as written).
using TUnknownCommandEvent = std::function<void(TIndex& sender, const std::string& line)>;

// One row of AddSynonyms: the new keyword, the keyword it stands for, and
// the result: 0 added, -1 the synonym is already a keyword, -2 the target
// does not exist (nor does an empty synonym get added).
struct TSynonymRow {
    std::string Synonym;
    std::string Target;
    int Result = 0;
};

struct TReference {
    std::string Document;
    std::string Description;
    int32_t Value = 0;
};

inline constexpr int kSearchSlots = 250;
inline constexpr int kKeywordCacheSize = 20;

class TIndex {
public:
    explicit TIndex(std::string componentName = "Index1");
    ~TIndex();
    TIndex(const TIndex&) = delete;
    TIndex& operator=(const TIndex&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Title() const { return title_; }
    const TIndexPaths& Paths() const { return paths_; }

    // --- files
    // Names the three files after `basePath` (IndexPathsFor), creates those
    // that do not exist, and resets every setting to its default.
    void OpenIndex(const std::string& basePath, const std::string& title);
    // Empties the three files.
    void ClearIndex();
    bool LazyWrite() const { return lazyWrite_; }
    // Switching it off writes what is pending.
    void SetLazyWrite(bool value);
    // Writes pending changes to the three files.
    void Flush();
    // The three files' contents as Flush would write them, without writing
    // them: for a caller that keeps the index elsewhere and drops this one.
    TIndexFiles Encoded();

    // --- building
    // Runs the configuration file `fileName` (IndexConfiguration.h); the
    // number of the last line with a syntax error, 0 when none.
    int RunConfiguration(const std::string& fileName);
    // The same with the text given; relative file names in it are taken
    // from `folder`.
    int RunConfigurationText(std::string_view text, const std::string& folder);
    // Indexes every plain file matching the pattern (a folder and a file
    // name with "*" and "?", compared without regard to case), and with
    // `recursive` those of every subfolder. Files outside the allowed
    // folders are not read (RefusedFiles).
    void AddFiles(const std::string& pathPattern, bool recursive);
    // Indexes the bytes of `fileName` under `name` with `value` on every
    // reference; a negative value records instead, for each reference, the
    // number of bytes read when the keyword was complete. A file that
    // cannot be read is an empty document.
    void AddDocument(const std::string& name, int32_t value, const std::string& description,
                     const std::string& fileName);
    // The same with the document's bytes given.
    void AddDocumentText(const std::string& name, int32_t value, const std::string& description,
                         std::string_view bytes);
    // Adds synonyms; sets each row's Result.
    void AddSynonyms(std::vector<TSynonymRow>& rows);

    // --- settings
    TIndexSettings& Settings() { return settings_; }
    void SetDocumentPrefix(std::string_view prefix);
    const std::string& DocumentPrefix() const { return documentPrefix_; }
    void SetSeparator(unsigned char code, bool on) { settings_.Separators.set(code, on); }
    void SetMinKeywordLength(int length);
    void SetStartTrigger(std::string_view text);
    void SetStopTrigger(std::string_view text);
    // Folders whose files the configuration may read ("/adddocs",
    // "/stopwords", "/thesaurus"); none by default. Files elsewhere, also
    // through links, are refused.
    void SetAllowedFolders(std::vector<std::string> folders) { allowedFolders_ = std::move(folders); }
    const std::vector<std::string>& RefusedFiles() const { return refused_; }
    // Checked between documents and between keywords.
    void SetAbort(bool value) { abort_ = value; }
    bool Aborted() const { return abort_; }
    TIndexProgressEvent IndexProgress;
    TUnknownCommandEvent UnknownCommand;

    // --- lookup
    int KeywordCount();
    // Keyword of record i (1-based); empty beyond the count.
    std::string KeywordAt(int i);
    // The first reference block of the keyword (lower-cased comparison);
    // nullopt when the index does not hold it.
    std::optional<int32_t> FindKeyword(std::string_view keyword);
    // Fills the search slots with the keywords that contain `text` (case
    // ignored): those that begin with it first, then those holding it at
    // the second character and so on, each group in index order, at most
    // 250. Returns the number found.
    int SearchKeywords(std::string_view text);
    // 0: the search text; 1..250: the keyword of that slot; else empty.
    std::string SearchResult(int k) const;
    // With a keyword: its first reference (false when the index does not
    // hold it). With an empty text: the next reference of the same keyword;
    // false after the last.
    bool NextReference(std::string_view keyword, TReference& reference);
    // The document records a keyword refers to, in reference order (empty
    // when the index does not hold it), and a document by its record number.
    std::vector<int32_t> DocumentNumbers(std::string_view keyword);
    TDocumentRecord DocumentRecord(int32_t number);

    // Internal state of building and lookups.
    struct TBuild;
    struct TLookup;

private:
    TBuild& Build();
    TLookup& Lookup();
    void Changed();
    void FilesChanged();
    void AddFileDocument(const std::string& file);
    void AddFilesIn(const std::string& folder, const std::string& lowerPattern, bool recursive, int depth);
    bool Allowed(const std::string& path);
    std::string Error(const std::string& operation, const std::string& text) const;
    void RunCommand(std::string_view line, std::string_view original, const std::string& folder, int lineNo,
                    int& errorLine);

    std::string name_;
    std::string title_;
    TIndexPaths paths_;
    TIndexSettings settings_;
    std::string documentPrefix_;
    std::vector<std::string> allowedFolders_;
    std::vector<std::string> refused_;
    bool abort_ = false;
    bool lazyWrite_ = false;

    std::unique_ptr<TBuild> build_;
    std::unique_ptr<TLookup> lookup_;
    // KeywordAt's cache: records [cacheStart_, cacheStart_ + size).
    std::vector<std::string> cache_;
    int cacheStart_ = 0;
    // Search slots: (keyword record, 1-based match position).
    std::string searchText_;
    std::vector<std::string> searchResults_;
    // NextReference's place.
    int32_t refBlock_ = -1;
    int refSlot_ = 0;
    size_t refSteps_ = 0;
};

}  // namespace velmora
