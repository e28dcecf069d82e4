/*
 * Implements the "index" command group. Build reads an optional configuration file, builds the
 * keyword index in a working folder, and reports configuration and synonym problems on the error
 * stream. Search, Refs and Check each start from TOpenIndex, which opens the database and loads
 * its index or fails. Search lists keywords with entry counts, Refs lists the entries matching a
 * query, and Check validates the index files. Each of these three returns kExitFound when it finds
 * nothing or finds problems. IndexCommandGroup caches the group in a static.
 */
#include "IndexCommands.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "CliDatabase.h"
#include "CliHome.h"
#include "CliWorkFolder.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "KeywordIndexBuild.h"
#include "KeywordQuery.h"
#include "OleDate.h"

namespace velmora {
namespace {

// Reads the whole file in binary mode into a string, so line endings are passed on unchanged. An
// unreadable file is a failure.
std::string ReadConfiguration(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ECliFailure("cannot read the configuration " + Quoted(file));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Build(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName name = ParseDbName(a.Positionals[0]);
    std::optional<std::string> configuration;
    // The configuration is read before the database is opened, so an unreadable --config fails
    // without touching the database.
    if (const std::optional<std::string> file = a.Option("config")) configuration = ReadConfiguration(*file);
    TGeoDB geo;
    OpenExisting(name, geo);
    TCliHome home;
    const TWorkFolder work;
    const TKeywordIndexResult r =
        BuildKeywordIndex({geo, work.Path(), home.Dir(), UnixToOleLocal(std::time(nullptr)), {}, {}}, configuration);
    if (r.ConfigurationAdded) out << "stored the default configuration as " << kIndexConfigName << "\n";
    // The option is read again here. It is present whenever configuration is set, because
    // configuration is filled only from it.
    if (configuration) out << "stored " << Quoted(*a.Option("config")) << " as " << kIndexConfigName << "\n";
    // Zero means the configuration had no syntax error.
    if (r.ConfigurationErrorLine > 0)
        err << "configuration: syntax error in line " << r.ConfigurationErrorLine << " (the last one)\n";
    for (const std::string& file : r.RefusedFiles)
        err << "configuration: not read, outside the working and home directories: " << file << "\n";
    // Adapts the home translator to the callback shape that SynonymErrorLines takes.
    const auto tr = [&](std::string_view key, const std::vector<std::string>& params) {
        return home.Bf().Translate(key, params);
    };
    for (const std::string& line : SynonymErrorLines(r.FailedSynonyms, tr)) err << "synonyms: " << line << "\n";
    out << "documents: " << r.Documents << "\nkeywords: " << r.Keywords << "\n"
        << "stored " << kIndexDataName << ", " << kIndexDocumentsName << ", " << kIndexKeywordsName << "\n";
    // Unlike the other builds, the name is cleared after the report is printed.
    geo.SetDBName("");
    return kExitOk;
}

// The database's index opened from a private working folder.
struct TOpenIndex {
    explicit TOpenIndex(const std::string& arg) {
        OpenExisting(ParseDbName(arg), geo);
        index = LoadKeywordIndex(geo, work.Path());
        // Throwing from the constructor still destroys the members already built.
        if (!index) throw ECliFailure("the database has no keyword index; build it with \"index build\"");
    }
    TGeoDB geo;
    TWorkFolder work;
    std::unique_ptr<TIndex> index;
};

int Search(const TCliArgs& a, std::ostream& out) {
    TOpenIndex o(a.Positionals[0]);
    const std::string& text = a.Positionals[1];
    std::vector<std::string> keywords;
    if (text.empty()) {
        // Keyword positions are 1-based, from 1 to KeywordCount().
        for (int i = 1; i <= o.index->KeywordCount(); ++i) keywords.push_back(o.index->KeywordAt(i));
    } else {
        // SearchKeywords returns the number of hits, which are then read 1-based through
        // SearchResult.
        const int found = o.index->SearchKeywords(text);
        for (int k = 1; k <= found; ++k) keywords.push_back(o.index->SearchResult(k));
    }
    // Each count is the number of references for that single keyword.
    for (const std::string& k : keywords) out << k << "\t" << QueryReferences(*o.index, {k}).size() << "\n";
    // No keywords gives exit status 1, as the group notes say.
    return keywords.empty() ? kExitFound : kExitOk;
}

int Refs(const TCliArgs& a, std::ostream& out) {
    TOpenIndex o(a.Positionals[0]);
    const std::vector<TReference> rows = QueryReferences(*o.index, ParseQuery(*o.index, a.Positionals[1]));
    for (const TReference& r : rows) {
        int32_t itemId = 0;
        // Document is parsed as an ItemId. Text that is not a number, or an ItemId with no entry,
        // gives n = 0 and an empty name column.
        const int n = ParseInt32(r.Document, itemId) ? o.geo.FindItemId(itemId) : 0;
        out << r.Document << "\t" << (n > 0 ? o.geo.GetEntry(n).Name : std::string()) << "\t" << r.Description
            << "\n";
    }
    return rows.empty() ? kExitFound : kExitOk;
}

int Check(const TCliArgs& a, std::ostream& out) {
    TOpenIndex o(a.Positionals[0]);
    // Problems end the command before LoadIndexData, so only files that passed the check are
    // loaded.
    const std::vector<std::string> problems = CheckIndexFiles(o.index->Paths());
    for (const std::string& p : problems) out << "problem: " << p << "\n";
    if (!problems.empty()) return kExitFound;
    const TIndexData d = LoadIndexData(o.index->Paths());
    out << "index: ok (" << d.Keywords.size() << " keywords, " << d.Blocks.size() << " reference blocks, "
        << d.Documents.size() << " documents)\n";
    return kExitOk;
}

TCliGroup MakeIndexGroup() {
    TCliGroup g;
    g.Name = "index";
    g.Summary = "Build, search and check the keyword index of a database.";
    g.Notes =
        "DB is given as for the \"db\" commands. The index lists, for every keyword of the\n"
        "entries (their keywords, else their caption, else their name, under the\n"
        "stored configuration tv_index.cfg), the entries that carry it.\n"
        "\n"
        "Exit status: 0 done, 1 nothing found or the check found problems, 2 error.\n";
    g.Commands = {
        {"build",
         {"DB"},
         {{"config", "FILE"}},
         "build the keyword index anew",
         "Replaces the entries tv_index.ixd, tv_index.ixu and tv_index.ixk. Without a\n"
         "stored configuration the default one is stored first; --config stores FILE as\n"
         "tv_index.cfg, replacing the stored one. Files that the configuration names are\n"
         "read only inside the home directory. Prints the numbers of documents and\n"
         "keywords; syntax errors, refused files and synonyms that could not be added go\n"
         "to the error stream.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream& err) { return Build(a, out, err); }},
        {"search",
         {"DB", "TEXT"},
         {},
         "list the keywords containing TEXT with their entry counts",
         "Keywords that begin with TEXT come first, then those holding it further in, at\n"
         "most 250; case is ignored. An empty TEXT lists every keyword. Each line: the\n"
         "keyword, a TAB, the number of entries.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Search(a, out); }},
        {"refs",
         {"DB", "KEYWORD[+KEYWORD...]"},
         {},
         "list the entries that carry every keyword",
         "Each line: the ItemId as eight digits, the entry's name and its caption (or\n"
         "[name]), separated by TABs.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Refs(a, out); }},
        {"check",
         {"DB"},
         {},
         "check that the index files agree with each other",
         "Every reference chain ends, every slot names a document, the keyword file is\n"
         "sorted and every record is whole. Prints one line per problem.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Check(a, out); }},
    };
    return g;
}

}  // namespace

const TCliGroup& IndexCommandGroup() {
    static const TCliGroup group = MakeIndexGroup();
    return group;
}

}  // namespace velmora
