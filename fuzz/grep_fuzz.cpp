// Fuzz target for the pattern matcher (TGrep).
//
// Input: one option byte (bit 0 IgnoreCase, bits 1-7 SearchStartPos), then
// the pattern up to the first zero byte, then the text. The target compiles
// the pattern with and without StopOnError and searches the text; it checks
// that both ways report the same error, that a match lies inside the text
// and is found again from its own start, and that the text with its special
// characters quoted is a pattern that finds the text at its first byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "TGrep.h"

namespace {

using velmora::fuzz::Check;

// `text` as a pattern of one literal run.
std::string Quote(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\#5C";  // "\\" then "#" and two hex digits would read as a code
        } else {
            if (std::string_view(".[]^$*+?()-").find(c) != std::string_view::npos) out += '\\';
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto [pattern, text, hasText] = velmora::fuzz::SplitAtZero(bytes);
    const bool ignoreCase = data[0] & 1;
    const int startPos = data[0] >> 1;

    velmora::TGrep quiet("Fuzz");
    quiet.SetStopOnError(false);
    quiet.SetIgnoreCase(ignoreCase);
    const int code = quiet.Compile(pattern);
    Check(code >= 0 && code <= velmora::geTooManyElements, "error code in range");

    velmora::TGrep loud("Fuzz");
    loud.SetIgnoreCase(ignoreCase);
    try {
        loud.Compile(pattern);
        Check(code == 0, "an error raises");
    } catch (const velmora::EKVLStringlError& e) {
        Check(e.Code == code, "same code either way");
        const std::string expected = "Component \"Fuzz\": error in regular expression - " +
                                     std::string(velmora::TGrep::ErrorText(code));
        Check(e.what() == expected, "message form");
    }

    quiet.SetSearchStartPos(startPos);
    const bool found = quiet.Matches(text);
    Check(found == (quiet.MatchPos() != 0), "MatchPos set exactly on a match");
    if (found) {
        const int pos = quiet.MatchPos();
        Check(pos >= 1 && size_t(pos) <= text.size() + 1 && pos >= startPos,
              "match inside the searched text");
        quiet.SetSearchStartPos(pos);
        Check(quiet.Matches(text) && quiet.MatchPos() == pos, "found again from its own start");
    }
    if (code != 0) Check(!found, "a bad pattern matches nothing");

    velmora::TGrep literal("Fuzz");
    literal.SetIgnoreCase(ignoreCase);
    Check(literal.Compile(Quote(text)) == 0, "quoted text compiles");
    Check(literal.Matches(text) && literal.MatchPos() == 1, "quoted text finds itself");
    return 0;
}
