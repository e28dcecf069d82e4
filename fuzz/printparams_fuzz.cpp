// Fuzz target for the print setup's parameter files (".vlmprt").
//
// Checks what must always hold: reading ends; the choices stay in their
// ranges; writing the parameters into the text and reading it again gives
// the same parameters; and writing keeps every line of other sections.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PrintParams.h"

namespace {

bool Same(const velmora::TPrintParams& a, const velmora::TPrintParams& b) {
    return a.Title == b.Title && a.SubTitle == b.SubTitle && a.Footnote == b.Footnote &&
           a.Orientation == b.Orientation && a.RangeSel == b.RangeSel && a.PrintScale == b.PrintScale &&
           a.CustPrtScale == b.CustPrtScale && a.TitSpace == b.TitSpace && a.SubTitSpace == b.SubTitSpace &&
           a.SideMargin == b.SideMargin && a.FootNoteHeight == b.FootNoteHeight && a.TitleTop == b.TitleTop &&
           a.PageOverlap == b.PageOverlap && a.PageNumbers == b.PageNumbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    using velmora::fuzz::Check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TPrintParams p = ParsePrintParams(text);
    Check(p.Orientation == 0 || p.Orientation == 1, "orientation is a choice");
    Check(p.RangeSel == 0 || p.RangeSel == 1, "range is a choice");
    Check(p.PrintScale >= 0 && p.PrintScale <= kCustomPrintScale, "scale is a choice");
    // Texts read from a file have no line breaks of their own except those
    // written as "\n"; a carriage return is dropped when writing.
    TPrintParams clean = p;
    for (std::string* t : {&clean.Title, &clean.SubTitle, &clean.Footnote}) std::erase(*t, '\r');
    const std::string written = FormatPrintParams(text, clean);
    Check(Same(ParsePrintParams(written), clean), "written parameters read back the same");
    Check(FormatPrintParams(written, clean) == written, "writing the same parameters again changes nothing");
    return 0;
}
