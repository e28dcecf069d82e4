// Fuzz target for the keyword index's configuration language and tokeniser.
//
// The input is a configuration, a zero byte and a document. The
// configuration runs without access to any file; the document is indexed
// under it, and the synonym block is applied. The files written are always
// sound, and the run never reads outside its folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "IndexConfiguration.h"
#include "TGrep.h"
#include "TIndex.h"

namespace {

using velmora::fuzz::Check;

const std::string& Folder() {
    return velmora::fuzz::FuzzFolder("indexcfg-fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto [configuration, document, hasDocument] = velmora::fuzz::SplitAtZero(bytes);

    velmora::TIndex index;
    index.OpenIndex(Folder() + "idx", "Index");
    index.SetLazyWrite(true);
    index.ClearIndex();
    int unknown = 0;
    index.UnknownCommand = [&](velmora::TIndex&, const std::string&) { ++unknown; };
    const int errorLine = index.RunConfigurationText(configuration, Folder());
    Check(errorLine >= 0, "error line");
    Check(index.Settings().MinKeywordLength >= 1 && index.Settings().MinKeywordLength <= 60, "length in range");
    Check(index.Settings().StartTrigger.size() <= 59 && index.Settings().StopTrigger.size() <= 59, "triggers cut");
    index.AddDocumentText("doc1", 0, "", document);
    index.AddDocumentText("doc2", -1, "", document);
    std::vector<velmora::TSynonymRow> rows;
    for (const velmora::TSynonymPair& p : velmora::ReadSynonymBlock(configuration))
        rows.push_back({p.Synonym, p.Target, 1});
    index.AddSynonyms(rows);
    for (const velmora::TSynonymRow& row : rows) Check(row.Result >= -2 && row.Result <= 0, "synonym result");
    index.Flush();
    Check(velmora::CheckIndexFiles(index.Paths()).empty(), "the written index is sound");
    for (int i = 1; i <= index.KeywordCount(); ++i) Check(!index.KeywordAt(i).empty(), "keywords are not empty");
    return 0;
}
