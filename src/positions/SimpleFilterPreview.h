#pragma once
// What a simple filter makes of one sample line, for the filter dialog's
// live preview: the fields with their place in the line and the filter
// columns they feed, and each converted value or why it does not convert.
// Unlike the import, which stops at a line's first problem, every value is
// judged on its own, so that the user sees all problems at once.
#include <string>
#include <string_view>
#include <vector>

#include "SimpleFilter.h"

namespace velmora {

struct TPreviewField {
    int Number = 0;                    // 1-based
    std::string Text;                  // as SplitFields gives it
    size_t Begin = 0;                  // byte offset of Text in the line
    std::vector<TSimpleColumn> Feeds;  // the filter columns set to this field
};

enum TPreviewProblem : int {
    ppNone,
    ppFieldMissing,    // the line has fewer fields than the column names
    ppNoAngle,         // latitude or longitude
    ppNoNumber,        // altitude
    ppNoDate,          // the date field does not match the date pattern
    ppNoTime,          // the time field does not match the time pattern
    ppDateOutOfRange,  // beyond the years 1 to 9999
};

// One result column of the filter ("Latitude", "Longitude", "Altitude",
// "Date", "Add.Text" as in SimpleFilterHeaders).
struct TPreviewValue {
    std::string Header;
    std::vector<int> FieldNumbers;  // the date column has the date and the time field
    std::string Value;              // the converted text; empty on a problem
    TPreviewProblem Problem = ppNone;
    int ProblemField = 0;  // the field number the problem is about
};

// A start or stop trigger against the sample line.
struct TPreviewTrigger {
    bool Set = false;      // not empty
    std::string Error;     // why the pattern does not compile; empty when it does
    bool Matches = false;  // it finds the sample line (case ignored)
};

struct TSimpleFilterPreview {
    std::vector<TPreviewField> Fields;
    std::vector<TPreviewValue> Values;
    TPreviewTrigger StartTrigger, StopTrigger;
    // Whether the import would take the line (skip and triggers aside).
    bool Valid = false;
};

TSimpleFilterPreview PreviewSimpleFilter(const TSimpleFilter& filter, std::string_view line);

}  // namespace velmora
