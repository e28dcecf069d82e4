// The pattern matcher: its syntax and rules case by case, every compile error
// with its message, and a randomised comparison with std::regex on the part
// of the language both share.

// GCC 12 at -O1 with the sanitizers reports std::function members inside
// libstdc++'s <regex> as maybe uninitialized, a known false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "TGrep.h"

namespace velmora::test {
namespace {

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

struct TMatchCase {
    const char* pattern;
    const char* text;
    int matchPos;  // 1-based byte position of the leftmost match, 0 for none
    bool ignoreCase = false;
    int startPos = 1;
};

void ExpectMatches(const std::vector<TMatchCase>& cases) {
    for (const TMatchCase& c : cases) {
        TGrep grep;
        grep.SetIgnoreCase(c.ignoreCase);
        grep.SetSearchStartPos(c.startPos);
        ASSERT_EQ(grep.Compile(c.pattern), 0) << "pattern " << c.pattern;
        EXPECT_EQ(grep.Matches(c.text), c.matchPos != 0)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
        EXPECT_EQ(grep.MatchPos(), c.matchPos) << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
    }
}

TEST(Grep, LiteralsAnchorsAndAnyCharacter) {
    ExpectMatches({
        {"", "", 1},  // an empty pattern matches every text
        {"", "whatever", 1},
        {"abc", "xxabcxx", 3},
        {"abc", "xxabxcx", 0},
        {"abc", "xABCx", 0},
        {"abc", "xABCx", 2, true},   // keywords "xABCx" found by "abc", case ignored ...
        {"^abc", "xABCx", 0, true},  // ... but not by "^abc"
        {"^abc", "abcx", 1},
        {"abc$", "abcabc", 4},
        {"abc$", "abcx", 0},
        {"^abc$", "abc", 1},
        {"^$", "", 1},
        {"^$", "a", 0},
        {"^", "anything", 1},
        {"a.c", "xa-c", 2},
        {"a.c", "ac", 0},
        {"...", "ab", 0},
    });
}

TEST(Grep, SetsRangesAndQuotingInSets) {
    ExpectMatches({
        {"[abc]x", "zbx", 2},
        {"[a-c]x", "zbx", 2},
        {"[c-a]x", "zbx", 2},  // bounds in either order
        {"[a-cx-z]", "mmy", 3},
        {"[^a-c]", "abc", 0},
        {"[^a-c]", "abcd", 4},
        {"[\\]]", "a]", 2},  // quoted bracket
        {"[\\^]", "a^", 2},  // quoted circumflex
        {"[\\-]", "a-", 2},
        {"[a\\-z]", "b", 0},  // a quoted minus joins nothing
        {"[a\\-z]", "z", 1},
        {"[a-]", "x-", 2},  // minus last in a set is literal
        {"[a-c-]", "x-", 2},
        {"[\\#41-\\#43]", "xB", 2},  // code points as range bounds
        {"[.*]", "a*", 2},           // specials are plain inside a set
        {"[[]", "a[", 2},
    });
}

TEST(Grep, QuantifiersOnEveryElementThatTakesThem) {
    ExpectMatches({
        {"ab*c", "ac", 1},
        {"ab*c", "abbbc", 1},
        {"ab+c", "ac", 0},
        {"ab+c", "xabbc", 2},
        {"ab?c", "ac", 1},
        {"ab?c", "abbc", 0},
        {"abc*", "abd", 1},  // only the last character of a run repeats
        {"abc+", "ab", 0},
        {"a.*z", "a to z", 1},
        {".+", "", 0},
        {".*", "", 1},
        {"x*", "", 1},
        {"[0-9]+", "ab12", 3},
        {"[0-9]*", "ab12", 1},  // the empty match at the start is leftmost
        {"b+", "abc", 2},
        {"(ab)*c", "ababc", 1},
        {"(ab)+c", "c", 0},
        {"(ab)+c", "xabababc", 2},
        {"(ab)?c", "xac", 3},
        {"x(ab)?c", "xabc", 1},
        {"^(ab)*$", "ababa", 0},
        {"^(ab)*$", "abab", 1},
        {"a*a*a*b", "aaaab", 1},
        {"^a*ab", "aaab", 1},  // a repetition gives back what the rest needs
        {"[ab]*b$", "abab", 1},
        {"(ab)?b?c", "xabc", 2},  // the optional "b" must not forget the earlier start
        {"(ab)?[b]?c", "xabc", 2},
    });
}

TEST(Grep, GroupsAreLiteralText) {
    ExpectMatches({
        {"(a.b)", "axb", 0},
        {"(a.b)", "xa.b", 2},
        {"(a\\)b)", "a)b", 1},
        {"(^$*[)", "x^$*[", 2},
        {"(a(b)", "a(b", 1},  // "(" inside a group is a character
        {"()", "abc", 1},     // an empty group matches the empty text
        {"()*x", "abx", 3},
    });
}

TEST(Grep, QuotesAndCharacterCodes) {
    ExpectMatches({
        {"\\.", "a.b", 2},
        {"\\.", "ab", 0},
        {"a\\*b", "xa*b", 2},
        {"x\\$", "x$y", 1},
        {"\\^a", "b^a", 2},
        {"\\#41\\#42", "xAB", 2},
        {"\\#e9t\\#e9", "\xC3\xA9t\xC3\xA9", 1},  // U+00E9, found in UTF-8
        {"\\#41", "a", 1, true},                  // a code is lower-cased like any letter
        {"\\#4g", "#4g", 1},                      // no two hex digits: "#" itself
        {"\\#", "#", 1},
        {"a\\", "xa\\", 2},       // a trailing backslash is itself
        {"\\\\#41", "\\#41", 1},  // a quoted backslash, then "#41"
        {"a\\-b", "a-b", 1},
    });
}

TEST(Grep, UnterminatedSetsAndGroupsRunToTheEnd) {
    ExpectMatches({
        {"[ab", "xb", 2},
        {"[ab-", "x-", 2},
        {"a[", "ab", 0},   // an empty set matches nothing ...
        {"a[^", "ab", 1},  // ... and its complement anything
        {"(ab", "xab", 2},
        {"(a\\", "a\\", 1},
    });
}

TEST(Grep, MultiByteCharactersAreSingleCharacters) {
    ExpectMatches({
        {"^.$", "\xC3\xA9", 1},  // é is one character
        {"^..$", "\xC3\xA9", 0},
        {"^.$", "\xF0\x9F\x98\x80", 1},           // and so is an emoji
        {"[\xC3\xA0-\xC3\xBF]", "x\xC3\xA9", 2},  // [à-ÿ] takes é
        {"[^a]", "\xC3\xA9", 1},
        {"^[^a]$", "\xC3\xA9", 1},
        {"\xC3\xA9+", "x\xC3\xA9\xC3\xA9", 2},  // the quantifier takes the whole character
        {"^\xC3\xA9*$", "\xC3\xA9\xC3\xA9", 1},
        // Bytes outside UTF-8 are units of their own: "." takes one, and a
        // stray lead byte in a pattern does not match half a character.
        {"^.$", "\xFF", 1},
        {"^..$", "\xC3(", 1},
        {"\xC3", "\xC3\xA9", 0},
        {"\xC3", "a\xC3", 2},
        {"[^a]", "\xFF", 1},
    });
}

TEST(Grep, IgnoreCaseFoldsLatinGreekAndCyrillic) {
    ExpectMatches({
        {"\xC3\x84\xC3\x96\xC3\x9C", "x\xC3\xA4\xC3\xB6\xC3\xBC", 2, true},  // ÄÖÜ finds äöü
        {"\xC3\xA4", "\xC3\x84", 1, true},                                   // ä finds Ä
        {"\xC3\xA4", "\xC3\x84", 0, false},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xC5\x82\xC3\x93"
         "D\xC5\xB9",
         1, true},                                          // Łódź / łÓDŹ
        {"\xCE\x91\xCE\xA9", "\xCE\xB1\xCF\x89", 1, true},  // ΑΩ / αω
        {"\xD0\x9F\xD0\x81", "\xD0\xBF\xD1\x91", 1, true},  // ПЁ / пё
        {"[A-Z]+", "123abc", 4, true},
        {"[a-z]+", "123ABC", 4, true},
        {"[^A-Z]", "abc1", 4, true},
        // Sets compare members as written: lowering the bounds of [À-ÿ]
        // would turn it into [à-ÿ] and lose ß and ×.
        {"[\xC3\x80-\xC3\xBF]", "\xC3\x9F", 1, true},
        {"[\xC3\x80-\xC3\xBF]", "\xC3\x97", 1, true},
        {"[\xC3\x80-\xC3\xBF]", "\xC3\x84", 1, true},
        {"[0-[]", "a", 1, true},            // takes A, so a as well
        {"I", "\xC4\xB0", 1, true},         // the dotted capital folds to i
        {"\xC5\xB8", "\xC3\xBF", 1, true},  // Ÿ and ÿ
    });
}

TEST(Grep, IgnoreCaseOfSetsEqualsComparingLowerCaseForms) {
    // Members from every block with capitals against every character up to
    // U+04FF: a one-member set takes a text character exactly when both have
    // the same lower-case form.
    std::vector<char32_t> members;
    for (const auto& [from, to] : {std::pair<char32_t, char32_t>{0x20, 0x7F}, {0xC0, 0x17F}, {0x380, 0x45F}})
        for (char32_t c = from; c <= to; ++c) members.push_back(c);
    TGrep grep;
    grep.SetIgnoreCase(true);
    for (const char32_t member : members) {
        std::string pattern = "[";
        if (member == ']' || member == '\\' || member == '^' || member == '-') pattern += '\\';
        pattern += Utf8(member) + "]";
        grep.Compile(pattern);
        for (char32_t c = 1; c < 0x500; ++c) {
            const bool same = TGrep::LowerCodePoint(member) == TGrep::LowerCodePoint(c);
            ASSERT_EQ(grep.Matches(Utf8(c)), same)
                << "member U+" << std::hex << uint32_t(member) << " text U+" << uint32_t(c);
        }
    }
}

TEST(Grep, SearchStartPosCountsBytesAndAnchorsThere) {
    ExpectMatches({
        {"a", "abca", 4, false, 2},
        {"a", "abca", 1, false, 0},   // below 1 counts as 1
        {"^a", "abca", 4, false, 4},  // "^" anchors at the start position
        {"^a", "abca", 0, false, 2},
        {"a$", "abca", 4, false, 3},
        {"a", "a", 0, false, 3},          // beyond the end: nothing
        {"x*", "ab", 3, false, 3},        // the end itself is a start position
        {"x", "\xC3\xA9x", 3, false, 2},  // inside é: start at the next character
        {".", "\xC3\xA9", 0, false, 2},
        {"\xC3\xA9", "\xC3\xA9\xC3\xA9", 3, false, 2},
    });
}

TEST(Grep, EveryCompileErrorWithItsMessage) {
    struct TErrorCase {
        const char* pattern;
        int code;
    };
    const TErrorCase cases[] = {
        {"$a", 1},   {"*a", 1},    {"?", 1},     {"+a", 1},    {"a^", 2},      {"^^", 2},  {"(a)^b", 2},
        {"a$b", 3},  {"a$$", 3},   {"a$)", 3},   {"[]", 4},    {"a[]b", 4},    {"[^]", 4}, {"[a^]", 5},
        {"[^^]", 5}, {"[a-^]", 5}, {"a]", 6},    {"]", 6},     {"a]^", 6},  // the first error wins
        {"[-a]", 7}, {"[^-a]", 7}, {"[-]", 7},   {"[a]-", 7},  {"[a-c-e]", 7}, {"a)", 8},  {")", 8},
        {"a**", 9},  {"a+?", 9},   {"(a)*+", 9}, {"[a]??", 9}, {"^*", 9},      {"a$*", 9},
    };
    const char* const texts[] = {
        "",
        "reg.exp. must not start with $, *, ?, or +",
        "circumflex not allowed here",
        "no character allowed after end of line",
        "empty set",
        "circumflex has to be quoted in set",
        "mismatch of set brackets",
        "minus not allowed here",
        "mismatch of group brackets",
        "*, ?, + have to be applied to groups or sets only",
    };
    for (const TErrorCase& c : cases) {
        TGrep grep("GrepSearch");
        try {
            grep.Compile(c.pattern);
            ADD_FAILURE() << "no error for " << c.pattern;
        } catch (const EKVLStringlError& e) {
            EXPECT_EQ(e.Code, c.code) << c.pattern;
            EXPECT_EQ(std::string(e.what()),
                      std::string("Component \"GrepSearch\": error in regular expression - ") + texts[c.code])
                << c.pattern;
        }
        // Without StopOnError the code comes back and nothing matches.
        TGrep quiet;
        quiet.SetStopOnError(false);
        EXPECT_EQ(quiet.Compile(c.pattern), c.code) << c.pattern;
        EXPECT_EQ(quiet.ErrorCode(), c.code);
        EXPECT_FALSE(quiet.Matches(c.pattern));
        EXPECT_FALSE(quiet.Matches(""));
    }
}

TEST(Grep, ErrorIsAnEKVLErrorAndAGoodPatternRecovers) {
    TGrep grep;
    EXPECT_THROW(grep.Compile("a]"), EKVLError);
    EXPECT_FALSE(grep.Matches("a]"));
    EXPECT_EQ(grep.Compile("a\\]"), 0);
    EXPECT_EQ(grep.ErrorCode(), 0);
    EXPECT_TRUE(grep.Matches("a]"));
}

TEST(Grep, AtMostSixtyFourElements) {
    const std::string dots(64, '.');
    TGrep grep;
    EXPECT_EQ(grep.Compile(dots), 0);
    EXPECT_TRUE(grep.Matches(std::string(64, 'x')));
    EXPECT_FALSE(grep.Matches(std::string(63, 'x')));
    EXPECT_EQ(grep.Compile("^" + dots), 0);             // "^" is no element
    EXPECT_EQ(grep.Compile(std::string(200, 'a')), 0);  // one run is one element
    EXPECT_EQ(grep.Compile(std::string(63, '.') + "abcdefgh"), 0);

    // Rather than matching a shortened pattern, too many elements are an error.
    grep.SetStopOnError(false);
    EXPECT_EQ(grep.Compile(dots + "."), geTooManyElements);
    EXPECT_EQ(grep.Compile(dots + "$"), geTooManyElements);
    EXPECT_EQ(grep.Compile(std::string(63, '.') + "ab*"), geTooManyElements);  // the split adds one
    EXPECT_FALSE(grep.Matches(std::string(100, 'x')));
    grep.SetStopOnError(true);
    try {
        grep.Compile(dots + "[x]");
        ADD_FAILURE() << "no error";
    } catch (const EKVLStringlError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Component \"Grep1\": error in regular expression - reg.exp. must not have more than 64 "
                  "elements");
    }
}

TEST(Grep, ChangingIgnoreCaseRecompiles) {
    TGrep grep;
    grep.Compile("ABC");
    EXPECT_FALSE(grep.Matches("xabc"));
    grep.SetIgnoreCase(true);
    EXPECT_TRUE(grep.Matches("xabc"));
    grep.SetIgnoreCase(false);
    EXPECT_FALSE(grep.Matches("xabc"));
    EXPECT_TRUE(grep.Matches("xABC"));
}

// A backtracking matcher needs time exponential in the number of stars for
// this; finishing at all is the check.
TEST(Grep, NestedRepetitionsStayFast) {
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "a*";
    pattern += "b";
    TGrep grep;
    grep.Compile(pattern);
    EXPECT_FALSE(grep.Matches(std::string(20000, 'a')));
    grep.Compile("^(aa)*(a)*(aa)*c");
    EXPECT_FALSE(grep.Matches(std::string(20000, 'a')));
    EXPECT_TRUE(grep.Matches(std::string(20000, 'a') + "c"));
}

// --- randomised comparison with std::regex -------------------------------
//
// Patterns are built from pieces that both languages share (characters with
// every quoting form, ".", sets with ranges and complements, groups, the
// three quantifiers, both anchors) and written once in our syntax and once
// as an ECMAScript regular expression over code points (std::wregex; wchar_t
// holds a whole code point here). Left out because the two differ by design
// or have no counterpart: compile errors, unterminated sets and groups, bytes
// outside UTF-8, newlines (its "." skips them) and, with IgnoreCase, non-ASCII
// capitals (its case folding follows the C locale, which knows ASCII only).

static_assert(sizeof(wchar_t) == 4, "the reference matcher needs whole code points in wchar_t");

struct TPiece {
    enum TKind { pkChar, pkAny, pkSet, pkGroup } Kind = pkChar;
    char32_t Char = 0;
    bool Complement = false;
    std::vector<std::pair<char32_t, char32_t>> Members;  // as written, maybe reversed
    std::vector<char32_t> Text;
    char Quantifier = 0;
};

struct TRandomPattern {
    bool Anchored = false, AtEnd = false;
    std::vector<TPiece> Pieces;
};

class TPatternMaker {
public:
    TPatternMaker(uint32_t seed, bool ignoreCase) : rng_(seed), ignoreCase_(ignoreCase) {
        pool_ = {'a', 'b', 'c', 'x', 'A', 'B', 'C', '0', '1',  '9', ' ',  '-',    '.',    '^',
                 '$', '*', '+', '?', '(', ')', '[', ']', '\\', '#', 0xE9, 0x20AC, 0x1F600};
        if (!ignoreCase_) pool_.push_back(0xC4);  // Ä
    }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(int percent) { return Below(100) < percent; }
    char32_t AnyChar() { return pool_[size_t(Below(int(pool_.size())))]; }

    TRandomPattern MakePattern() {
        TRandomPattern r;
        r.Anchored = Chance(20);
        r.AtEnd = Chance(20);
        const int count = 1 + Below(6);
        for (int i = 0; i < count; ++i) {
            TPiece p;
            const int kind = Below(10);
            if (kind < 5) {
                p.Kind = TPiece::pkChar;
                p.Char = AnyChar();
            } else if (kind < 6) {
                p.Kind = TPiece::pkAny;
            } else if (kind < 9) {
                p.Kind = TPiece::pkSet;
                p.Complement = Chance(30);
                const int members = 1 + Below(3);
                for (int k = 0; k < members; ++k) {
                    const char32_t a = AnyChar();
                    p.Members.emplace_back(a, Chance(40) ? AnyChar() : a);
                }
            } else {
                p.Kind = TPiece::pkGroup;
                const int len = 1 + Below(3);
                for (int k = 0; k < len; ++k) p.Text.push_back(AnyChar());
            }
            if (Chance(40)) p.Quantifier = "*+?"[Below(3)];
            r.Pieces.push_back(std::move(p));
        }
        return r;
    }

    // Our syntax. Every special character is quoted in one of the ways the
    // language offers, picked at random.
    std::string Grep(const TRandomPattern& r) {
        std::string s = r.Anchored ? "^" : "";
        bool afterSet = false;
        for (const TPiece& p : r.Pieces) {
            switch (p.Kind) {
                case TPiece::pkChar:
                    s += Quoted(p.Char, std::u32string(U".[]^$*+?()\\") + (afterSet ? U"-" : U""));
                    break;
                case TPiece::pkAny:
                    s += ".";
                    break;
                case TPiece::pkSet:
                    s += p.Complement ? "[^" : "[";
                    for (const auto& [a, b] : p.Members) {
                        s += Quoted(a, U"]\\^-");
                        if (a != b) s += "-" + Quoted(b, U"]\\^-");
                    }
                    s += "]";
                    break;
                case TPiece::pkGroup:
                    s += "(";
                    for (char32_t c : p.Text) s += Quoted(c, U")\\");
                    s += ")";
                    break;
            }
            if (p.Quantifier) s += p.Quantifier;
            afterSet = p.Kind == TPiece::pkSet && !p.Quantifier;
        }
        if (r.AtEnd) s += "$";
        return s;
    }

    static std::wstring Regex(const TRandomPattern& r) {
        std::wstring s = r.Anchored ? L"^" : L"";
        for (const TPiece& p : r.Pieces) {
            switch (p.Kind) {
                case TPiece::pkChar:
                    s += Escaped(p.Char);
                    break;
                case TPiece::pkAny:
                    s += L".";
                    break;
                case TPiece::pkSet:
                    s += p.Complement ? L"[^" : L"[";
                    for (auto [a, b] : p.Members) {
                        if (a > b) std::swap(a, b);
                        s += Escaped(a);
                        if (a != b) s += L"-" + Escaped(b);
                    }
                    s += L"]";
                    break;
                case TPiece::pkGroup:
                    s += L"(?:";
                    for (char32_t c : p.Text) s += Escaped(c);
                    s += L")";
                    break;
            }
            if (p.Quantifier) s += wchar_t(p.Quantifier);
        }
        if (r.AtEnd) s += L"$";
        return s;
    }

    // A text that often holds a match: an instance of the pattern, sometimes
    // with one character changed, between random characters.
    std::u32string MakeText(const TRandomPattern& r) {
        std::u32string t;
        if (Chance(25)) {
            for (int i = Below(12); i > 0; --i) t += AnyChar();
            return t;
        }
        for (int i = Below(4); i > 0; --i) t += AnyChar();
        for (const TPiece& p : r.Pieces) {
            int times = 1;
            if (p.Quantifier == '?') times = Below(2);
            if (p.Quantifier == '*') times = Below(4);
            if (p.Quantifier == '+') times = 1 + Below(3);
            for (int k = 0; k < times; ++k) {
                switch (p.Kind) {
                    case TPiece::pkChar:
                        t += CaseVariant(p.Char);
                        break;
                    case TPiece::pkAny:
                        t += AnyChar();
                        break;
                    case TPiece::pkSet:
                        t += SetInstance(p);
                        break;
                    case TPiece::pkGroup:
                        for (char32_t c : p.Text) t += CaseVariant(c);
                        break;
                }
            }
        }
        if (!t.empty() && Chance(20)) t[size_t(Below(int(t.size())))] = AnyChar();
        for (int i = Below(4); i > 0; --i) t += AnyChar();
        return t;
    }

private:
    std::string Quoted(char32_t c, std::u32string_view specials) {
        const bool special = specials.find(c) != std::u32string_view::npos;
        // "\#" is taken as a code when two hexadecimal digits follow, so a
        // quoted "#" is always written as its code.
        if (c == '#') return Chance(50) ? "#" : "\\#23";
        if (c < 0x80 && Chance(special ? 50 : 10)) {
            static const char hex[] = "0123456789abcdef";
            return std::string("\\#") + (Chance(50) ? hex[c >> 4] : char(std::toupper(hex[c >> 4]))) +
                   char(std::toupper(hex[c & 15]));
        }
        if (special || Chance(5)) return "\\" + Utf8(c);
        return Utf8(c);
    }

    static std::wstring Escaped(char32_t c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80)
            return std::wstring(1, wchar_t(c));
        static const wchar_t hex[] = L"0123456789ABCDEF";
        return std::wstring(L"\\x") + hex[c >> 4] + hex[c & 15];
    }

    char32_t CaseVariant(char32_t c) {
        if (!ignoreCase_ || !Chance(50)) return c;
        if (c >= 'a' && c <= 'z') return c - 32;
        if (c >= 'A' && c <= 'Z') return c + 32;
        return c;
    }

    char32_t SetInstance(const TPiece& p) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const char32_t c = CaseVariant(AnyChar());
            bool in = false;
            for (auto [a, b] : p.Members) in = in || (c >= std::min(a, b) && c <= std::max(a, b));
            if (in != p.Complement) return c;
        }
        return AnyChar();
    }

    std::mt19937 rng_;
    bool ignoreCase_;
    std::vector<char32_t> pool_;
};

TEST(Grep, AgreesWithStdRegexOnRandomPatterns) {
    uint32_t baseSeed = 20240611;
    if (const char* env = std::getenv("VELMORA_GREP_SEED"))
        baseSeed = uint32_t(std::strtoul(env, nullptr, 10));
    constexpr int kPatterns = 3000, kTextsPerPattern = 8;
    int compared = 0, matched = 0;
    for (int ignoreCase = 0; ignoreCase < 2; ++ignoreCase) {
        for (int n = 0; n < kPatterns; ++n) {
            const uint32_t seed = baseSeed + uint32_t(n) * 2 + uint32_t(ignoreCase);
            TPatternMaker maker(seed, ignoreCase != 0);
            const TRandomPattern r = maker.MakePattern();
            const std::string pattern = maker.Grep(r);
            const std::wstring regexText = TPatternMaker::Regex(r);
            auto flags = std::regex_constants::ECMAScript;
            if (ignoreCase) flags |= std::regex_constants::icase;
            const std::wregex reference(regexText, flags);

            TGrep grep;
            grep.SetIgnoreCase(ignoreCase != 0);
            ASSERT_EQ(grep.Compile(pattern), 0) << "seed " << seed << " pattern " << pattern;
            for (int k = 0; k < kTextsPerPattern; ++k) {
                const std::u32string text = maker.MakeText(r);
                std::string utf8;
                std::vector<size_t> offsets;
                for (char32_t c : text) {
                    offsets.push_back(utf8.size());
                    utf8 += Utf8(c);
                }
                offsets.push_back(utf8.size());
                const size_t start = maker.Chance(70) ? 0 : size_t(maker.Below(int(text.size()) + 1));
                const std::wstring wide(text.begin(), text.end());

                std::wsmatch m;
                const bool expected = std::regex_search(wide.begin() + long(start), wide.end(), m, reference);
                const int expectedPos = expected ? int(offsets[start + size_t(m.position(0))] + 1) : 0;
                grep.SetSearchStartPos(int(offsets[start] + 1));
                const bool got = grep.Matches(utf8);
                ++compared;
                matched += got;
                if (got != expected || grep.MatchPos() != expectedPos) {
                    ADD_FAILURE() << "seed " << seed << " (base " << baseSeed << ") ignoreCase " << ignoreCase
                                  << "\n pattern  " << pattern << "\n text     " << utf8 << "\n start    "
                                  << offsets[start] + 1 << "\n expected " << expected << " at " << expectedPos
                                  << "\n got      " << got << " at " << grep.MatchPos();
                    return;
                }
            }
        }
    }
    std::cout << "compared " << compared << " pattern/text pairs with std::regex, " << matched
              << " matched\n";
    // Both outcomes must be well represented, or the comparison proves little.
    EXPECT_GT(matched, compared / 5);
    EXPECT_LT(matched, compared * 4 / 5);
}

}  // namespace
}  // namespace velmora::test
