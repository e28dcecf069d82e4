// Fuzz target for simple import filters: reading and writing their text,
// separators, the angle scanner, conversions, triggers, and the application
// of any filter text (simple or script) to lines.
//
// Input: the filter text up to the first zero byte, then the lines separated
// by line feeds. The target checks that writing a read filter and reading it
// again is stable, that the table has one row per line with one cell per
// header, and that a converted line has one value per header.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "ImportFilter.h"
#include "ScanAngle.h"
#include "SimpleFilter.h"
#include "TGrep.h"

namespace {

using velmora::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto [filterText, rest, hasLines] = velmora::fuzz::SplitAtZero(bytes);
    std::vector<std::string> lines;
    if (hasLines) {
        while (lines.size() < 64) {
            const size_t end = rest.find('\n');
            lines.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) break;
            rest = rest.substr(end + 1);
        }
    }

    const velmora::TSimpleFilter filter = velmora::SimpleFilterFromText(filterText);
    const std::string written = velmora::SimpleFilterToText(filter);
    Check(velmora::IsSimpleFilterText(written), "written filter is simple");
    Check(velmora::SimpleFilterToText(velmora::SimpleFilterFromText(written)) == written,
          "text form is stable");
    Check(filter.Separator.size() <= size_t(velmora::kMaxSeparatorBytes), "separator length");

    const velmora::TSeparator separator = velmora::DecodeSeparator(filter.Separator);
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = velmora::SplitFields(line, separator);
        Check(!fields.empty(), "a line has a field");
        for (const std::string& f : fields) {
            double a = 0;
            (void)velmora::ScanAngle(f, true, a);
        }
        const velmora::TSimpleLineResult r = velmora::ApplySimpleFilterToLine(filter, line);
        if (r.Valid) Check(r.Values.size() == r.Headers.size(), "one value per header");
    }

    try {
        const velmora::TFilterTable t = velmora::ApplyImportFilter(filterText, lines);
        Check(t.Rows.size() == lines.size() && t.Invalid.size() == lines.size(), "one row per line");
        for (const auto& row : t.Rows) Check(row.size() == t.Headers.size(), "one cell per header");
        Check(t.Headers.front() == "###" && t.Column("Symbol") > 0, "line number and symbol columns");
    } catch (const velmora::EKVLStringlError&) {
        // A trigger that is no valid pattern.
    }
    return 0;
}
