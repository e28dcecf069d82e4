/*
 * Converts each input line into one row of a TFilterTable, either through a simple filter (fixed
 * columns, a skip count and start/stop triggers) or through a script whose emits create columns by
 * name. ApplyImportFilter sizes Rows, Invalid and Problems to one entry per line and writes each
 * line's number into column 0 before the per-line conversion starts. ApplySimple and ApplyScript
 * then fill the remaining cells and record why a line failed. Last, a "Symbol" column holding
 * options.SymbolNumber is added when no header is one of options.SymbolHeaders.
 */
#include "ImportFilter.h"

#include <algorithm>
#include <cstdio>

#include "SimpleFilter.h"
#include "TExtractor.h"
#include "TGrep.h"

namespace velmora {

namespace {

// Six digits with leading zeros: 42 gives "000042", while a wider number such as 1234567 is
// written whole.
std::string LineNumberText(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06d", n);
    return buffer;
}

// Reuses an existing column of that header, so a script emitting the same name on every line fills
// one column. Otherwise it appends one and widens every row: with 3 headers the new column gets
// index 3.
int AddColumn(TFilterTable& t, const std::string& header) {
    int c = t.Column(header);
    if (c >= 0) return c;
    t.Headers.push_back(header);
    for (auto& row : t.Rows) row.resize(t.Headers.size());
    return static_cast<int>(t.Headers.size()) - 1;
}

void ApplySimple(std::string_view filterText, const std::vector<std::string>& lines, TFilterTable& t) {
    const TSimpleFilter filter = SimpleFilterFromText(filterText);
    // These headers follow "###" in the same order and count that ApplyImportFilter used for the
    // row width, so value k of a line goes to column k + 1.
    for (const std::string& h : SimpleFilterHeaders(filter)) t.Headers.push_back(h);
    TGrep start("StartTrigger");
    TGrep stop("StopTrigger");
    start.SetIgnoreCase(true);
    stop.SetIgnoreCase(true);
    if (!filter.StartTrig.empty()) start.Compile(filter.StartTrig);
    if (!filter.StopTrig.empty()) stop.Compile(filter.StopTrig);
    // Without a start trigger conversion begins at the first line; the stop trigger is only tested
    // once started.
    bool started = filter.StartTrig.empty();
    bool stopped = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto& row = t.Rows[i];
        // Both flags are set before the check below, so the start-trigger line is itself converted
        // and the stop-trigger line is already invalid. Triggers are tested even on skipped lines.
        if (!started && start.Matches(lines[i])) started = true;
        if (started && !stopped && !filter.StopTrig.empty() && stop.Matches(lines[i])) stopped = true;
        if (static_cast<long long>(i) + 1 <= filter.Skip || !started || stopped) {
            t.Invalid[i] = true;
            t.Problems[i] = static_cast<long long>(i) + 1 <= filter.Skip ? "skipped"
                            : !started                                   ? "before the start trigger"
                                                                         : "after the stop trigger";
            continue;
        }
        const TSimpleLineResult r = ApplySimpleFilterToLine(filter, lines[i]);
        if (!r.Valid) {
            t.Invalid[i] = true;
            t.Problems[i] = r.Error;
            continue;
        }
        // Only valid lines get values; invalid rows keep empty cells.
        for (size_t k = 0; k < r.Values.size(); ++k) row[k + 1] = r.Values[k];
    }
}

// A value emitted as `type`, as the table writes it; false when the type's
// check fails.
bool EmittedText(TEmitType type, const TScriptValue& value, std::string& text) {
    if (type == etdouble || type == etdatetime) {
        double x = 0;
        if (value.Type == TScriptValueType::svBoolean || !value.ToNumber(x)) return false;
        if (type == etdatetime) return FormatDayCount(x, text);
        if (!(x - x == 0)) return false;  // NaN and infinities are no numbers to store
        text = FormatScriptNumber(x);
        return true;
    }
    text = value.ToText();
    return true;
}

void ApplyScript(std::string_view script, const std::vector<std::string>& lines,
                 const TFilterOptions& options, TFilterTable& t) {
    TExtractor extractor;
    extractor.SetCommands(script);
    extractor.SetRandomSeed(options.RandomSeed);
    if (!options.DebugFileName.empty()) extractor.SetDebugFileName(options.DebugFileName);
    size_t current = 0;
    // Emits land in the row of `current`, which the loop below sets before each Run, so every
    // value belongs to the line being run.
    extractor.OnEmit = [&](const std::string& name, TEmitType type, const TScriptValue& value) {
        const int c = AddColumn(t, name);
        std::string text;
        if (!EmittedText(type, value, text)) {
            // The first problem of a row is kept; the cell still shows the raw value text.
            if (!t.Invalid[current])
                t.Problems[current] = "value of " + name + " is no " + std::string(EmitTypeName(type));
            t.Invalid[current] = true;
            text = value.ToText();
        }
        t.Rows[current][static_cast<size_t>(c)] = text;
    };
    for (current = 0; current < lines.size(); ++current) {
        extractor.SetSourceString(lines[current]);
        try {
            if (!extractor.Run()) {
                t.Invalid[current] = true;
                // A Run that ends false without an earlier message gets "exiton"; a type problem
                // from an emit stays.
                if (t.Problems[current].empty()) t.Problems[current] = "exiton";
            }
        } catch (const EKVLMath2Error& e) {
            t.Invalid[current] = true;
            t.Problems[current] = e.what();
        }
    }
}

}  // namespace

int TFilterTable::InvalidCount() const {
    return static_cast<int>(std::count(Invalid.begin(), Invalid.end(), true));
}

int TFilterTable::Column(std::string_view header) const {
    for (size_t i = 0; i < Headers.size(); ++i)
        if (Headers[i] == header) return static_cast<int>(i);
    return -1;
}

TFilterTable ApplyImportFilter(std::string_view filterText, const std::vector<std::string>& lines,
                               const TFilterOptions& options) {
    TFilterTable t;
    t.Headers.emplace_back("###");
    const bool simple = IsSimpleFilterText(filterText);
    size_t width = 1;
    // Script rows start one cell wide and grow through AddColumn as names are emitted.
    if (simple) width += SimpleFilterHeaders(SimpleFilterFromText(filterText)).size();
    t.Rows.assign(lines.size(), std::vector<std::string>(width));
    t.Invalid.assign(lines.size(), false);
    t.Problems.assign(lines.size(), std::string());
    for (size_t i = 0; i < lines.size(); ++i) {
        // When LineNumbers is shorter than the lines, the rest fall back to the 1-based index.
        const int n = i < options.LineNumbers.size() ? options.LineNumbers[i] : static_cast<int>(i) + 1;
        t.Rows[i][0] = LineNumberText(n);
    }
    if (simple) {
        ApplySimple(filterText, lines, t);
    } else {
        ApplyScript(filterText, lines, options, t);
    }
    const bool hasSymbol = std::any_of(t.Headers.begin(), t.Headers.end(), [&](const std::string& h) {
        return std::find(options.SymbolHeaders.begin(), options.SymbolHeaders.end(), h) !=
               options.SymbolHeaders.end();
    });
    if (!hasSymbol) {
        const int c = AddColumn(t, "Symbol");
        for (auto& row : t.Rows) row[static_cast<size_t>(c)] = std::to_string(options.SymbolNumber);
    }
    return t;
}

}  // namespace velmora
