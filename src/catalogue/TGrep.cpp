#include "TGrep.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// Bytes that are not valid UTF-8 become units above the Unicode range, so that
// they never equal a real character but still equal themselves.
constexpr char32_t kInvalidByteBase = 0x110000;

// Appends the code points of `s` to `out`; `offsets`, when given, receives
// the byte offset of each one and finally the length of `s`.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out, std::vector<size_t>* offsets) {
    const auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        if (i >= s.size()) return false;
        const unsigned b = static_cast<unsigned char>(s[i]);
        return b >= lo && b <= hi;
    };
    size_t i = 0;
    while (i < s.size()) {
        const unsigned b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        char32_t c = 0;
        if (b < 0x80) {
            len = 1;
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) &&
                   cont(i + 2)) {
            len = 3;  // no overlong forms, no surrogates
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) &&
                   cont(i + 2) && cont(i + 3)) {
            len = 4;  // nothing above U+10FFFF
            c = b & 0x07;
        }
        if (len == 0) {
            len = 1;
            c = kInvalidByteBase + b;
        } else {
            for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (offsets) offsets->push_back(i);
        out.push_back(c);
        i += len;
    }
    if (offsets) offsets->push_back(s.size());
}

int HexValue(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

bool IsQuantifier(char32_t c) {
    return c == '*' || c == '+' || c == '?';
}

// The capitals whose lower-case form is `lower` (at most two: "i" has "I" and
// the dotted capital). Every capital of the mapping lies at one of these
// distances below its small letter or is one of the two odd ones.
int CapitalsOf(char32_t lower, char32_t out[2]) {
    int count = 0;
    for (const char32_t distance : {1u, 32u, 37u, 38u, 63u, 64u, 80u}) {
        if (lower >= distance && TGrep::LowerCodePoint(lower - distance) == lower && count < 2)
            out[count++] = lower - distance;
    }
    for (const char32_t odd : {char32_t(0x130), char32_t(0x178)})
        if (odd != lower && TGrep::LowerCodePoint(odd) == lower && count < 2) out[count++] = odd;
    return count;
}

constexpr size_t kNone = std::numeric_limits<size_t>::max();

}  // namespace

char32_t TGrep::LowerCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';   // capital I with dot
        if (c == 0x178) return 0xFF;  // capital Y with diaeresis
        // Pairs start on even code points except in the two stretches
        // around the letters without a capital (U+0138, U+0149, U+017F).
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return ((c % 2 == 1) == oddCapitals) ? c + 1 : c;
    }
    if (c >= 0x386 && c <= 0x3AB) {  // Greek capitals
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return c + 37;
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return c + 63;
        if (c >= 0x391 && c != 0x3A2) return c + 32;
        return c;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 80;  // Cyrillic capitals
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}

std::string_view TGrep::ErrorText(int code) {
    switch (code) {
        case geBadStart:
            return "reg.exp. must not start with $, *, ?, or +";
        case geCircumflex:
            return "circumflex not allowed here";
        case geAfterEndOfLine:
            return "no character allowed after end of line";
        case geEmptySet:
            return "empty set";
        case geCircumflexInSet:
            return "circumflex has to be quoted in set";
        case geSetBrackets:
            return "mismatch of set brackets";
        case geMinus:
            return "minus not allowed here";
        case geGroupBrackets:
            return "mismatch of group brackets";
        case geQuantifier:
            return "*, ?, + have to be applied to groups or sets only";
        case geTooManyElements:
            return "reg.exp. must not have more than 64 elements";
        default:
            return {};
    }
}

TGrep::TGrep(std::string componentName) : name_(std::move(componentName)) {}

void TGrep::SetIgnoreCase(bool value) {
    if (value == ignoreCase_) return;
    ignoreCase_ = value;
    // Case never changes whether a pattern compiles, so this cannot raise.
    if (errorCode_ == 0) Compile(std::string(pattern_));
}

int TGrep::Compile(std::string_view pattern) {
    pattern_ = std::string(pattern);
    elements_.clear();
    anchored_ = false;
    std::vector<char32_t> p;
    DecodeUtf8(pattern, p, nullptr);
    errorCode_ = Parse(p);
    if (errorCode_ != 0) {
        elements_.clear();
        if (stopOnError_)
            throw EKVLStringlError("Component \"" + name_ + "\": error in regular expression - " +
                                       std::string(ErrorText(errorCode_)),
                                   errorCode_);
    }
    return errorCode_;
}

int TGrep::Parse(const std::vector<char32_t>& p) {
    const size_t m = p.size();
    if (m == 0) return geNone;
    if (p[0] == '$' || IsQuantifier(p[0])) return geBadStart;

    // Reads the character at p[i] ("\" quoting included) and moves past it.
    const auto readRaw = [&](size_t& i) -> char32_t {
        if (p[i] != '\\' || i + 1 >= m) return p[i++];
        if (p[i + 1] == '#' && i + 3 < m) {
            const int hi = HexValue(p[i + 2]), lo = HexValue(p[i + 3]);
            if (hi >= 0 && lo >= 0) {
                i += 4;
                return char32_t(hi * 16 + lo);
            }
        }
        i += 2;
        return p[i - 1];
    };
    // Literal text is compared lower-cased; sets keep their members as
    // written and fold case while matching (see Matches).
    const auto readChar = [&](size_t& i) -> char32_t {
        const char32_t c = readRaw(i);
        return ignoreCase_ ? LowerCodePoint(c) : c;
    };
    const auto add = [this](TGrepElement e) {
        if (elements_.size() >= size_t(kGrepMaxElements)) return false;
        elements_.push_back(std::move(e));
        return true;
    };

    size_t i = 0;
    if (p[0] == '^') {
        anchored_ = true;
        i = 1;
    }
    bool afterSet = false;  // the previous character closed a set
    while (i < m) {
        const char32_t c = p[i];
        const bool setJustClosed = afterSet;
        afterSet = false;

        if (c == '$') {
            if (i + 1 < m) return IsQuantifier(p[i + 1]) ? geQuantifier : geAfterEndOfLine;
            TGrepElement e;
            e.Kind = TGrepElement::gekEnd;
            if (!add(std::move(e))) return geTooManyElements;
            ++i;
            continue;
        }
        if (IsQuantifier(c)) {
            if (elements_.empty() || elements_.back().Kind == TGrepElement::gekEnd ||
                elements_.back().Quantifier != 0)
                return geQuantifier;
            TGrepElement& last = elements_.back();
            if (last.Kind == TGrepElement::gekLiteral && !last.Group && last.Text.size() > 1) {
                // The quantifier takes only the last character of a run.
                TGrepElement single;
                single.Text.push_back(last.Text.back());
                last.Text.pop_back();
                if (!add(std::move(single))) return geTooManyElements;
            }
            elements_.back().Quantifier = char(c);
            ++i;
            continue;
        }
        if (c == '^') return geCircumflex;
        if (c == ']') return geSetBrackets;
        if (c == ')') return geGroupBrackets;
        if (c == '-' && setJustClosed) return geMinus;

        if (c == '.') {
            TGrepElement e;
            e.Kind = TGrepElement::gekAny;
            if (!add(std::move(e))) return geTooManyElements;
            ++i;
            continue;
        }
        if (c == '[') {
            TGrepElement e;
            e.Kind = TGrepElement::gekSet;
            ++i;
            if (i < m && p[i] == '^') {
                e.Complement = true;
                ++i;
            }
            if (i < m && p[i] == ']') return geEmptySet;
            bool afterRange = false;
            while (i < m && p[i] != ']') {
                if (p[i] == '^') return geCircumflexInSet;
                if (p[i] == '-') {
                    // A range swallows "-" between two members, so one seen
                    // here is first, after a range, or last (literal).
                    const bool last = i + 1 == m || p[i + 1] == ']';
                    if (e.Ranges.empty() || (afterRange && !last)) return geMinus;
                    e.Ranges.emplace_back('-', '-');
                    ++i;
                    continue;
                }
                const char32_t low = readRaw(i);
                if (i + 1 < m && p[i] == '-' && p[i + 1] != ']') {
                    ++i;
                    if (p[i] == '^') return geCircumflexInSet;
                    const char32_t high = readRaw(i);
                    e.Ranges.emplace_back(std::min(low, high), std::max(low, high));
                    afterRange = true;
                } else {
                    e.Ranges.emplace_back(low, low);
                    afterRange = false;
                }
            }
            if (i < m) {  // an unterminated set simply ends with the pattern
                ++i;
                afterSet = true;
            }
            if (!add(std::move(e))) return geTooManyElements;
            continue;
        }
        if (c == '(') {
            TGrepElement e;
            e.Group = true;
            ++i;
            while (i < m && p[i] != ')') e.Text.push_back(readChar(i));
            if (i < m) ++i;
            if (!add(std::move(e))) return geTooManyElements;
            continue;
        }

        const char32_t ch = readChar(i);
        if (!elements_.empty() && elements_.back().Kind == TGrepElement::gekLiteral &&
            !elements_.back().Group && elements_.back().Quantifier == 0) {
            elements_.back().Text.push_back(ch);
        } else {
            TGrepElement e;
            e.Text.push_back(ch);
            if (!add(std::move(e))) return geTooManyElements;
        }
    }
    return geNone;
}

bool TGrep::Matches(std::string_view text) {
    matchPos_ = 0;
    if (errorCode_ != 0) return false;

    text_.clear();
    offsets_.clear();
    DecodeUtf8(text, text_, &offsets_);
    if (ignoreCase_)
        for (char32_t& c : text_) c = LowerCodePoint(c);
    const size_t n = text_.size();

    // First start position: the first character at or after SearchStartPos.
    const size_t startByte = searchStartPos_ > 1 ? size_t(searchStartPos_ - 1) : 0;
    if (startByte > text.size()) return false;
    const size_t s0 =
        size_t(std::lower_bound(offsets_.begin(), offsets_.end(), startByte) - offsets_.begin());

    // reach_[p]: the leftmost start from which the elements so far can match
    // text_[start, p), or kNone. Carrying the leftmost start instead of a
    // flag yields MatchPos without a second pass.
    reach_.assign(n + 1, kNone);
    if (anchored_) {
        reach_[s0] = s0;
    } else {
        for (size_t p = s0; p <= n; ++p) reach_[p] = p;
    }

    for (const TGrepElement& e : elements_) {
        next_.assign(n + 1, kNone);
        if (e.Kind == TGrepElement::gekEnd) {
            next_[n] = reach_[n];
        } else if (e.Kind == TGrepElement::gekLiteral) {
            const size_t len = e.Text.size();
            // Whether the element's text occurs at text position q.
            const auto at = [&](size_t q) {
                return q + len <= n && std::equal(e.Text.begin(), e.Text.end(), text_.begin() + q);
            };
            switch (e.Quantifier) {
                case 0:
                    for (size_t p = 0; p + len <= n; ++p)
                        if (reach_[p] != kNone && at(p)) next_[p + len] = reach_[p];
                    break;
                case '?':
                    for (size_t p = 0; p <= n; ++p) {
                        next_[p] = reach_[p];
                        if (p >= len && reach_[p - len] != kNone && at(p - len))
                            next_[p] = std::min(next_[p], reach_[p - len]);
                    }
                    break;
                case '*':
                case '+':
                    // Ascending p sees next_[p - len] already complete.
                    for (size_t p = 0; p <= n; ++p) {
                        if (len == 0) {
                            next_[p] = reach_[p];
                            continue;
                        }
                        if (e.Quantifier == '*') next_[p] = reach_[p];
                        if (p >= len) {
                            const size_t from = std::min(reach_[p - len], next_[p - len]);
                            if (from != kNone && at(p - len)) next_[p] = std::min(next_[p], from);
                        }
                    }
                    break;
            }
        } else {
            const auto inRanges = [&](char32_t c) {
                for (const auto& [low, high] : e.Ranges)
                    if (c >= low && c <= high) return true;
                return false;
            };
            // Under IgnoreCase the text is lower-cased already; a member
            // fits when it is that letter or one of its capitals. Lowering
            // the bounds instead would drop members: "[À-ÿ]" would lose "ß".
            const auto fits = [&](char32_t c) {
                if (e.Kind == TGrepElement::gekAny) return true;
                bool in = inRanges(c);
                if (!in && ignoreCase_) {
                    char32_t capitals[2];
                    const int count = CapitalsOf(c, capitals);
                    for (int k = 0; k < count && !in; ++k) in = inRanges(capitals[k]);
                }
                return in != e.Complement;
            };
            switch (e.Quantifier) {
                case 0:
                    for (size_t p = 0; p < n; ++p)
                        if (reach_[p] != kNone && fits(text_[p])) next_[p + 1] = reach_[p];
                    break;
                case '?':
                    for (size_t p = 0; p <= n; ++p) {
                        next_[p] = reach_[p];
                        if (p > 0 && reach_[p - 1] != kNone && fits(text_[p - 1]))
                            next_[p] = std::min(next_[p], reach_[p - 1]);
                    }
                    break;
                case '*':
                case '+':
                    for (size_t p = 0; p <= n; ++p) {
                        if (e.Quantifier == '*') next_[p] = reach_[p];
                        if (p > 0) {
                            const size_t from = std::min(reach_[p - 1], next_[p - 1]);
                            if (from != kNone && fits(text_[p - 1])) next_[p] = std::min(next_[p], from);
                        }
                    }
                    break;
            }
        }
        reach_.swap(next_);
        if (std::all_of(reach_.begin(), reach_.end(), [](size_t v) { return v == kNone; })) return false;
    }

    const size_t best = *std::min_element(reach_.begin(), reach_.end());
    if (best == kNone) return false;
    matchPos_ = int(offsets_[best] + 1);
    return true;
}

}  // namespace velmora
