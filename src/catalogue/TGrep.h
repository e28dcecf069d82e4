#pragma once
// TGrep: the suite's small pattern matcher behind every search field (the
// database view, the data selector, slide picking, the keyword index's stop
// words and thesaurus, the web album's meta-information command). A pattern
// is compiled once and then searched for anywhere in many texts.
//
// Syntax (docs/patterns.md has the version for users):
//   abc        ordinary characters match themselves; a run of them is one element
//   .          any one character
//   [a-z_]     a set; a range is two characters joined by "-", bounds in either
//              order; "\" quotes the next character inside the set
//   [^0-9]     the complement of a set
//   ^x   x$    "^" as the first character anchors at the search start; "$" as
//              the last element anchors at the end of the text
//   x* x+ x?   zero or more, one or more, zero or one of the preceding set, ".",
//              single character (the last one of a run: "ab*" is "a" then "b*")
//              or group
//   (a.b)      a group: its characters are literal (specials included, "\"
//              quotes); a quantifier after it repeats the whole text
//   \c  \#41   a quoted character; "\#" and two hexadecimal digits is the
//              character with that code point (U+0041 here)
//
// Legal:   "", "abc", "^abc$", "a.c", "[a-c]x", "[c-a]", "[^\]]+", "(a*)+",
//          "x\$", "\#e9t\#e9", "[0-9]*", "^$", "a\-b"
// Illegal: "*a" (1), "a^" (2), "a$b" (3), "[]" (4), "[a^]" (5), "a]" (6),
//          "[-a]" and "[a]-" (7), "a)" (8), "a**" and "a$*" (9), more than
//          64 elements (10)
//
// Details:
// - Text is UTF-8. Matching works on code points: "." and each set member are
//   one code point, and "\#hh" means U+00hh (encoded as UTF-8). A byte that is
//   not part of valid UTF-8 is one unit of its own that only itself, "." and
//   set complements match. Positions (SearchStartPos, MatchPos) count bytes.
// - IgnoreCase lower-cases every literal character of the pattern (the result
//   of "\#hh" too, so "\#41" finds "a") and every character of the text with
//   a simple one-to-one mapping of the Latin (ASCII, Latin-1, Latin
//   Extended-A), Greek and Cyrillic capitals; other scripts are compared as
//   they are. A text character fits a set when it or its capital lies in one
//   of the set's ranges as written, so "[A-Z]" and "[a-z]" both take every
//   ASCII letter and "[À-ÿ]" still takes "ß" and "×".
// - An unterminated set or group runs to the end of the pattern; an empty
//   unterminated set ("a[") matches nothing and its complement ("a[^") any
//   character. A trailing lone "\" and a "\#" without two hexadecimal digits
//   stand for themselves ("\" and "#").
// - "-" is literal as the last member of a set ("[a-]", "[a-c-]"); elsewhere
//   it must join two members, so one directly after a range ("[a-c-e]") is
//   error 7, like one first in a set or directly after the set's "]". "[^]"
//   is an empty set (error 4). "()" matches the empty text.
// - With "^" only the start position SearchStartPos is tried. A SearchStartPos
//   inside a multi-byte character starts at the next character; beyond the
//   end of the text nothing matches.
// - More than 64 elements is error 10 rather than a silently shortened
//   pattern. A literal run, a single character, ".", a set, a group and the
//   final "$" count one element each; a leading "^" counts none.
// - Matching never backtracks: the set of reachable positions is carried from
//   element to element, so time grows with text length times pattern length
//   whatever the pattern.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KVL_Error.h"

namespace velmora {

// Raised by TGrep when StopOnError is set and a pattern does not compile.
// Message: Component "NAME": error in regular expression - TEXT
class EKVLStringlError : public EKVLError {
public:
    EKVLStringlError(const std::string& message, int code) : EKVLError(message), Code(code) {}
    int Code;  // the compile error code, 1 to 10
};

inline constexpr int kGrepMaxElements = 64;

// Compile error codes; 0 means the pattern compiled.
enum TGrepError : int {
    geNone = 0,
    geBadStart = 1,          // starts with "$", "*", "?" or "+"
    geCircumflex = 2,        // "^" other than first (outside a set)
    geAfterEndOfLine = 3,    // anything after "$"
    geEmptySet = 4,          // "[]"
    geCircumflexInSet = 5,   // "^" inside a set other than first
    geSetBrackets = 6,       // "]" without "["
    geMinus = 7,             // "-" first in a set, after a range, or directly after a set
    geGroupBrackets = 8,     // ")" without "("
    geQuantifier = 9,        // quantifier after "^", "$" or another quantifier
    geTooManyElements = 10,  // more than kGrepMaxElements elements
};

// One element of a compiled pattern.
struct TGrepElement {
    enum TKind : uint8_t { gekLiteral, gekAny, gekSet, gekEnd };
    TKind Kind = gekLiteral;
    bool Group = false;                                 // "(...)": a quantifier repeats it all
    char Quantifier = 0;                                // 0, '*', '+' or '?'
    bool Complement = false;                            // "[^...]"
    std::vector<char32_t> Text;                         // literal run or group text
    std::vector<std::pair<char32_t, char32_t>> Ranges;  // set members, low <= high
};

class TGrep {
public:
    explicit TGrep(std::string componentName = "Grep1");

    const std::string& Name() const { return name_; }

    // --- properties
    // Case-insensitive matching; changing it recompiles the current pattern.
    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool value);
    // Raise EKVLStringlError from Compile on a bad pattern (default on).
    // When off, Compile only returns the code and nothing matches until a
    // good pattern is compiled.
    bool StopOnError() const { return stopOnError_; }
    void SetStopOnError(bool value) { stopOnError_ = value; }
    // 1-based byte position in the text where the search begins.
    int SearchStartPos() const { return searchStartPos_; }
    void SetSearchStartPos(int value) { searchStartPos_ = value; }

    // --- use
    // Compiles `pattern` and returns the error code (0 on success). On an
    // error it raises EKVLStringlError when StopOnError is set.
    int Compile(std::string_view pattern);
    const std::string& Pattern() const { return pattern_; }
    int ErrorCode() const { return errorCode_; }
    // Whether the compiled pattern occurs in `text` at or after
    // SearchStartPos. An empty pattern matches every text.
    bool Matches(std::string_view text);
    // 1-based byte position of the leftmost match of the last Matches call
    // that found one; 0 when it found none.
    int MatchPos() const { return matchPos_; }

    // "reg.exp. must not start with ..." and the others; empty for 0 and
    // unknown codes.
    static std::string_view ErrorText(int code);

    // The simple lower-case mapping IgnoreCase uses.
    static char32_t LowerCodePoint(char32_t c);

private:
    int Parse(const std::vector<char32_t>& p);

    std::string name_;
    bool ignoreCase_ = false;
    bool stopOnError_ = true;
    int searchStartPos_ = 1;

    std::string pattern_;
    int errorCode_ = 0;
    bool anchored_ = false;
    std::vector<TGrepElement> elements_;
    int matchPos_ = 0;

    // Reused by Matches so that searching many texts does not allocate.
    std::vector<char32_t> text_;
    std::vector<size_t> offsets_;
    std::vector<size_t> reach_, next_;
};

}  // namespace velmora
