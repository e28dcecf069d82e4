// Fuzz target for the map files' tag reader, number scanners and the symbol
// repository.
//
// The input is read as a whole by each reader. The target checks what must
// always hold: the tag and line readers end and always move on; the scanners
// stay inside the text and return finite numbers; attribute values lie
// inside the text; and a repository that loads is written and loaded back
// to the same table and the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "KVL_XmlTags.h"
#include "TSymbolRepository.h"

namespace {

using velmora::fuzz::Check;

bool SameTable(const velmora::TSymbolRepository& a, const velmora::TSymbolRepository& b) {
    if (a.NumEntries() != b.NumEntries()) return false;
    for (int i = 1; i <= a.NumEntries(); ++i)
        if (!(a.GetSymbol(i) == b.GetSymbol(i))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    {
        TTextSource source(text);
        std::string content, attributes;
        size_t calls = 0;
        while (!source.AtEnd()) {
            const size_t before = source.Position();
            const int code = ReadNextTag(source, content, attributes);
            Check(code >= 0 && code <= xtInvalid, "tag code in range");
            Check(source.Position() > before, "tag reader moves on");
            Check(content.size() + attributes.size() <= size, "tag parts come from the text");
            Check(++calls <= size, "tag reader ends");
        }
        Check(ReadNextTag(source, content, attributes) == xtInvalid && content.empty() && attributes.empty(),
              "nothing after the end");
    }
    {
        TTextSource source(text);
        std::string line;
        size_t lines = 0;
        while (source.ReadLine(line)) {
            for (char c : line)
                Check(static_cast<unsigned char>(c) >= 0x20 || c == '\t', "no control bytes in lines");
            Check(++lines <= size, "line reader ends");
        }
    }
    for (size_t start = 0; start <= size && start < 48; ++start) {
        for (int mode = 0; mode <= smBoth; ++mode) {
            for (bool exponent : {false, true}) {
                size_t pos = start;
                const double value = ScanFloat(text, exponent, mode, pos);
                Check(std::isfinite(value), "ScanFloat result finite");
                Check(pos >= start && pos <= size, "ScanFloat position inside");
            }
        }
        size_t pos = start;
        ScanInteger(text, pos);
        Check(pos >= start && pos <= size, "ScanInteger position inside");
    }
    for (std::string_view name : {"id", "name", "sig", ""}) {
        if (auto value = GetAttributeValue(text, name))
            Check(value->empty() ||
                      (value->data() >= text.data() && value->data() + value->size() <= text.data() + size),
                  "attribute value inside the text");
    }
    const std::string stripped = StripExtension(text);
    Check(text.substr(0, stripped.size()) == stripped, "StripExtension gives a prefix");

    for (std::string_view id : {"", "trevanto"}) {
        TSymbolRepository repo;
        if (!repo.LoadSymbolsFromText(text, id)) {
            Check(repo.NumEntries() == 0, "failed load leaves the table");
            continue;
        }
        const std::string saved = repo.SymbolsText("fz");
        TSymbolRepository again;
        Check(again.LoadSymbolsFromText(saved, "FZ"), "saved repository loads");
        Check(SameTable(repo, again), "saved repository loads to the same table");
        Check(again.SymbolsText("fz") == saved, "saved repository is written again byte for byte");
    }
    return 0;
}
