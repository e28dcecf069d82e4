// Fuzz target for the three files of the keyword index.
//
// The input is split into the keyword, reference and document files (two
// 16-bit lengths first). Whatever they hold, the check and the loader agree
// (a damaged index is reported, never followed), every lookup ends, and an
// index that loads stays sound after a document is added to it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "IndexRecords.h"
#include "TIndex.h"

namespace {

using velmora::fuzz::Check;

const std::string& Folder() {
    return velmora::fuzz::FuzzFolder("index-fuzz");
}

void Write(const std::string& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t k = std::min<size_t>(data[0] | data[1] << 8, bytes.size());
    const size_t r = std::min<size_t>(data[2] | data[3] << 8, bytes.size() - k);
    const velmora::TIndexPaths paths = velmora::IndexPathsFor(Folder() + "idx");
    Write(paths.Keywords, bytes.substr(0, k));
    Write(paths.References, bytes.substr(k, r));
    Write(paths.Documents, bytes.substr(k + r));

    const bool sound = velmora::CheckIndexFiles(paths).empty();
    velmora::TIndex index;
    index.OpenIndex(Folder() + "idx", "Index");
    try {
        const velmora::TIndexData d = velmora::LoadIndexData(paths);
        Check(sound, "the loader takes only what the check passes");
        velmora::TReference ref;
        for (const velmora::TKeywordRecord& kw : d.Keywords) {
            size_t refs = 0;
            for (bool more = index.NextReference(kw.Keyword, ref); more; more = index.NextReference("", ref))
                Check(++refs <= d.Blocks.size() * velmora::kSlotsPerBlock, "a chain ends");
        }
        if (!d.Keywords.empty()) {
            index.SearchKeywords(d.Keywords.front().Keyword.substr(0, 2));
            index.KeywordAt(static_cast<int>(d.Keywords.size()));
        }
        index.AddDocumentText("fuzz", 0, "", "alpha beta " + (d.Keywords.empty() ? "" : d.Keywords.back().Keyword));
        Check(velmora::CheckIndexFiles(paths).empty(), "adding keeps the index sound");
    } catch (const velmora::EKVLIndexError&) {
        Check(!sound, "the loader refuses only what the check refuses");
    }
    return 0;
}
