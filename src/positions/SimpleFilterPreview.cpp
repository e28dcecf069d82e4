/*
 * Splits the sample line with the filter's separator, finds where each field sits in the line and
 * records which filter columns point at it. Each configured column is then converted on its own,
 * by running the import's line conversion on a copy of the filter that keeps only that column.
 * Latitude, longitude, altitude and the text share one single-column routine. Date and time are
 * checked together, first each alone and then combined, so that a failure can be tied to one
 * field. Finally the whole filter gives the overall verdict, and the start and stop trigger
 * patterns are compiled and matched against the line.
 */
#include "SimpleFilterPreview.h"

#include "TGrep.h"

namespace velmora {

namespace {

// The filter with only `columns` in use: the import's own conversion then
// judges one value alone.
TSimpleLineResult ApplyColumns(const TSimpleFilter& filter, std::string_view line,
                               std::initializer_list<TSimpleColumn> columns) {
    TSimpleFilter only = filter;
    // Zeroing every column first means ApplySimpleFilterToLine sees only the requested ones, while
    // the separator and all other settings stay as in the full filter.
    only.Columns.fill(0);
    for (TSimpleColumn c : columns) only.Columns[c] = filter.Columns[c];
    return ApplySimpleFilterToLine(only, line);
}

// Triggers are searched as the import searches them.
TPreviewTrigger PreviewTrigger(const std::string& pattern, std::string_view line) {
    TPreviewTrigger t;
    t.Set = !pattern.empty();
    if (!t.Set) return t;
    TGrep grep("Trigger");
    grep.SetIgnoreCase(true);
    grep.SetStopOnError(false);
    const int code = grep.Compile(pattern);
    // A pattern that does not compile reports its error text and leaves Matches false, so the
    // dialog can show why instead of a plain non-match.
    if (code != geNone) {
        t.Error = std::string(TGrep::ErrorText(code));
        return t;
    }
    t.Matches = grep.Matches(line);
    return t;
}

}  // namespace

TSimpleFilterPreview PreviewSimpleFilter(const TSimpleFilter& filter, std::string_view line) {
    TSimpleFilterPreview preview;
    const TSeparator separator = DecodeSeparator(filter.Separator);
    const std::vector<std::string> fields = SplitFields(line, separator);
    // Plain separators have a fixed width, so the cursor can jump past them; other modes step 0
    // and let the search skip the blanks. Example: with "," and line "a,b", field "a" is at 0, the
    // cursor becomes 0+1+1=2, and "b" is found at 2.
    const size_t step = separator.Mode == TSeparator::smPlain ? separator.Text.size() : 0;
    size_t cursor = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        TPreviewField f;
        f.Number = static_cast<int>(i) + 1;
        f.Text = fields[i];
        // A field is a piece of the line: a plain split puts it right at the
        // cursor, a blank split behind blanks only.
        const size_t at = line.find(f.Text, cursor);
        // When the field's text is not found from the cursor on, the field is placed at the cursor
        // itself.
        f.Begin = at == std::string_view::npos ? cursor : at;
        cursor = f.Begin + f.Text.size() + step;
        // A field can feed several columns, since every column from scLatitude to scText that
        // names this field number is collected.
        for (int c = scLatitude; c <= scText; ++c)
            if (filter.Columns[static_cast<size_t>(c)] == f.Number)
                f.Feeds.push_back(static_cast<TSimpleColumn>(c));
        preview.Fields.push_back(std::move(f));
    }

    const auto exists = [&](TSimpleColumn c) {
        const int n = filter.Columns[c];
        // Field numbers are 1-based, so 0 (column unset) and numbers past the last field both
        // count as absent.
        return n >= 1 && static_cast<size_t>(n) <= fields.size();
    };
    const auto single = [&](TSimpleColumn c, const char* header, TPreviewProblem problem) {
        // An unset column produces no preview value at all.
        if (!filter.Columns[c]) return;
        TPreviewValue v;
        v.Header = header;
        v.FieldNumbers = {filter.Columns[c]};
        if (!exists(c)) {
            v.Problem = ppFieldMissing;
            v.ProblemField = filter.Columns[c];
        } else {
            const TSimpleLineResult r = ApplyColumns(filter, line, {c});
            // A failed conversion gets the caller's problem code; the text column passes ppNone,
            // so a failing text shows an empty value without a problem.
            if (r.Valid && !r.Values.empty()) {
                v.Value = r.Values.front();
            } else {
                v.Problem = problem;
                v.ProblemField = filter.Columns[c];
            }
        }
        preview.Values.push_back(std::move(v));
    };
    single(scLatitude, "Latitude", ppNoAngle);
    single(scLongitude, "Longitude", ppNoAngle);
    single(scAltitude, "Altitude", ppNoNumber);

    if (filter.Columns[scDate] || filter.Columns[scTime]) {
        TPreviewValue v;
        v.Header = "Date";
        for (TSimpleColumn c : {scDate, scTime})
            if (filter.Columns[c]) v.FieldNumbers.push_back(filter.Columns[c]);
        const auto fail = [&](TPreviewProblem problem, TSimpleColumn c) {
            v.Problem = problem;
            v.ProblemField = filter.Columns[c];
        };
        // Checks run in a fixed order (missing date field, missing time field, date alone, time
        // alone, both together), and only the first failure is reported.
        if (filter.Columns[scDate] && !exists(scDate)) {
            fail(ppFieldMissing, scDate);
        } else if (filter.Columns[scTime] && !exists(scTime)) {
            fail(ppFieldMissing, scTime);
        } else if (filter.Columns[scDate] && !ApplyColumns(filter, line, {scDate}).Valid) {
            // The date alone is out of range or does not match; the scanner
            // does not tell which, and a non-matching text is far likelier.
            fail(ppNoDate, scDate);
        } else if (filter.Columns[scTime] && !ApplyColumns(filter, line, {scTime}).Valid) {
            fail(ppNoTime, scTime);
        } else {
            // Both fields convert alone, so a failure here can only come from combining them, and
            // it is reported as out of range.
            const TSimpleLineResult r = ApplyColumns(filter, line, {scDate, scTime});
            if (r.Valid && !r.Values.empty())
                v.Value = r.Values.front();
            else
                fail(ppDateOutOfRange, filter.Columns[scDate] ? scDate : scTime);
        }
        preview.Values.push_back(std::move(v));
    }
    single(scText, "Add.Text", ppNone);

    // The full filter is applied once more for the overall verdict, independent of the per-column
    // results above.
    preview.Valid = ApplySimpleFilterToLine(filter, line).Valid;
    preview.StartTrigger = PreviewTrigger(filter.StartTrig, line);
    preview.StopTrigger = PreviewTrigger(filter.StopTrig, line);
    return preview;
}

}  // namespace velmora
