/*
 * Interprets the extraction script. SetCommands splits the script text into trimmed statements,
 * and Run executes them in order against the source line, starting each run with no variables and
 * position 0. Execute separates a statement's name from its parenthesised parameters and
 * dispatches on the name. The commands move the 1-based position through MovedTo, store variables
 * through Assign, evaluate expressions through Evaluate and hand emitted values to OnEmit. Debug
 * lines are buffered during a run and appended to the file when the run finishes, stops at exiton
 * or throws. Every script error is raised as EKVLMath2Error carrying the component name.
 */
#include "TExtractor.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "KVL_Math1.h"
#include "ScriptExpression.h"

namespace velmora {

namespace {

// Names are stored in lower case; EmitTypeFromName lowers its input before comparing, and
// EmitTypeName looks the other way round.
constexpr std::pair<std::string_view, TEmitType> kEmitTypes[] = {
    {"etdefault", etdefault}, {"etdouble", etdouble},     {"etinteger", etinteger}, {"etboolean", etboolean},
    {"etstring", etstring},   {"etdatetime", etdatetime}, {"etuser1", etuser1},     {"etuser2", etuser2},
};

constexpr std::string_view kSourceName = "$sourcestring";

// Only spaces and tabs are stripped; line breaks never reach a statement because SetCommands
// splits on them.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Only ASCII letters change and every byte stays one byte, so case conversion never shifts
// positions in the line.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Because a name must start with a letter, "$sourcestring" can be read in expressions but can
// never be the target of copy, calc or similar commands.
bool IsVariableName(std::string_view name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name.front())) return false;
    for (char c : name)
        if (!(letter(c) || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Index of the first `sep` outside single quotes; npos when none.
size_t FindOutsideQuotes(std::string_view s, char sep) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // A doubled quote inside a text toggles twice, so the text stays quoted. Example: in
        // "'a'',b',x" the first comma is inside the quotes, so the one returned is the one before
        // x.
        if (s[i] == '\'')
            quoted = !quoted;
        else if (!quoted && s[i] == sep)
            return i;
    }
    return std::string_view::npos;
}

// Same quote rule as FindOutsideQuotes, but it keeps the last separator, so only what follows it
// is split off (a variable name, or an emit type after ':').
size_t FindLastOutsideQuotes(std::string_view s, char sep) {
    size_t found = std::string_view::npos;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'')
            quoted = !quoted;
        else if (!quoted && s[i] == sep)
            found = i;
    }
    return found;
}

// A quoted text ('' inside is one quote); an unquoted parameter as it stands.
std::string TextParameter(std::string_view s) {
    s = Trim(s);
    if (s.empty() || s.front() != '\'') return std::string(s);
    std::string text;
    // Scanning ends at the closing quote and ignores anything after it; a text with no closing
    // quote runs to the end.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                text += '\'';
                ++i;
                continue;
            }
            break;
        }
        text += s[i];
    }
    return text;
}

// 1-based position of `needle` in `hay` at or after `from`, ignoring the case
// of ASCII letters; 0 when absent or empty.
size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from) {
    if (needle.empty() || from < 1) return 0;
    // The 1-based start is turned into a 0-based index. Example: hay "a,B,b", needle "b", from 3
    // matches 'B' at index 2 and returns 3.
    for (size_t i = from - 1; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && LowerAscii(hay[i + k]) == LowerAscii(needle[k])) ++k;
        if (k == needle.size()) return i + 1;
    }
    return 0;
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The POSIX localtime_r fills `local` for the debug header line.
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d  %H:%M:%S", &local);
    return buffer;
}

}  // namespace

bool EmitTypeFromName(std::string_view name, TEmitType& type) {
    std::string lower;
    for (char c : name) lower += LowerAscii(c);
    for (const auto& t : kEmitTypes) {
        if (t.first == lower) {
            type = t.second;
            return true;
        }
    }
    return false;
}

std::string_view EmitTypeName(TEmitType type) {
    for (const auto& t : kEmitTypes)
        if (t.second == type) return t.first;
    return "etdefault";
}

TExtractor::TExtractor(std::string componentName) : name_(std::move(componentName)) {}

// Line breaks always end a statement, while ';' ends one only outside quotes; a '#' counts as a
// comment only at the start of a trimmed statement.
void TExtractor::SetCommands(std::string_view script) {
    commands_ = std::string(script);
    statements_.clear();
    std::string current;
    bool quoted = false;
    auto finish = [&] {
        const std::string_view t = Trim(current);
        if (!t.empty() && t.front() != '#') statements_.emplace_back(t);
        current.clear();
        // Resetting the quote state here keeps an unclosed quote on one line from swallowing the
        // ';' of the next.
        quoted = false;
    };
    for (char c : commands_) {
        if (c == '\r' || c == '\n') {
            finish();
        } else if (c == ';' && !quoted) {
            finish();
        } else {
            if (c == '\'') quoted = !quoted;
            current += c;
        }
    }
    finish();
}

void TExtractor::SetDebugFileName(const std::string& path) {
    debugFile_ = path;
    // Removing the old file at this point lets each later Run simply append to it.
    if (!debugFile_.empty()) std::remove(debugFile_.c_str());
}

void TExtractor::Debug(const std::string& line) {
    if (debugFile_.empty()) return;
    debugBuffer_ += line;
    debugBuffer_ += "\r\n";
}

void TExtractor::FlushDebug() {
    if (debugFile_.empty() || debugBuffer_.empty()) return;
    // Binary append writes the buffered CRLF line ends unchanged and keeps the output of earlier
    // runs.
    std::ofstream out(debugFile_, std::ios::binary | std::ios::app);
    out << debugBuffer_;
    debugBuffer_.clear();
}

void TExtractor::Error(const std::string& text) const {
    throw EKVLMath2Error("Component " + Quoted(name_) + ": " + text);
}

TScriptValue TExtractor::Evaluate(std::string_view expression, std::vector<std::string>* used) {
    // The lookup refreshes sourceValue_ on every use, so expressions see source_ after any makelc
    // or makeuc; both returned pointers point into members and stay valid during the evaluation.
    const TScriptVariableLookup lookup = [this](std::string_view n) -> const TScriptValue* {
        if (n == kSourceName) {
            sourceValue_ = TScriptValue::FromText(source_);
            return &sourceValue_;
        }
        const auto it = vars_.find(n);
        return it == vars_.end() ? nullptr : &it->second;
    };
    try {
        return EvaluateScriptExpression(expression, lookup, random_, used);
    } catch (const EScriptExpressionError& e) {
        // Expression errors are raised again as component errors; Error never returns, so the
        // function has no return after the catch.
        Error(e.what());
    }
}

int TExtractor::EvaluateCount(std::string_view expression) {
    double x = 0;
    if (!Evaluate(expression, nullptr).ToNumber(x)) Error("syntax error");
    // Counts beyond any line length behave alike; NaN counts as 0.
    if (!(x >= -1e9)) return x != x ? 0 : -1000000000;
    if (x > 1e9) return 1000000000;
    return static_cast<int>(x);
}

void TExtractor::Assign(const std::string& var, TScriptValue value) {
    if (Debugging()) Debug("  ... " + var + "=" + value.ToText());
    vars_[var] = std::move(value);
}

void TExtractor::MovedTo(long long pos) {
    const long long end = static_cast<long long>(source_.size()) + 1;
    // Example: with a 10-byte line, 15 becomes 11 and -3 becomes 1, so once a command has moved,
    // the position is never 0 again.
    pos_ = static_cast<int>(pos < 1 ? 1 : pos > end ? end : pos);
    if (Debugging()) Debug("  ... FSPos=" + std::to_string(pos_));
}

bool TExtractor::Run() {
    // Variables, position and debug buffer are reset for each line, but random_ is not reseeded,
    // so rand and gauss continue their sequence across runs.
    vars_.clear();
    pos_ = 0;
    debugBuffer_.clear();
    if (Debugging()) Debug("------------ " + NowText() + " ------------");
    if (Debugging()) Debug("Source data to be interpreted: " + source_);
    try {
        for (const std::string& statement : statements_) {
            if (Debugging()) Debug("Execute " + Quoted(statement));
            // Only exiton returns false; the debug output gathered so far is still written.
            if (!Execute(statement)) {
                FlushDebug();
                return false;
            }
        }
    } catch (const EKVLMath2Error& e) {
        if (Debugging()) Debug(std::string("  ... error: ") + e.what());
        FlushDebug();
        throw;
    }
    FlushDebug();
    return true;
}

bool TExtractor::Execute(const std::string& statement) {
    // The name is what comes before the first '(' and the parameters lie between it and the last
    // ')'; text after that ')' is ignored.
    const size_t open = statement.find('(');
    if (open == std::string::npos) Error("missing parameters in command " + Quoted(statement));
    const size_t close = statement.rfind(')');
    if (close == std::string::npos || close < open)
        Error("unmatched paranthesis in command " + Quoted(statement));
    const std::string name(Trim(std::string_view(statement).substr(0, open)));
    const std::string_view params = std::string_view(statement).substr(open + 1, close - open - 1);
    const long long length = static_cast<long long>(source_.size());
    // Position 0 reads from the first character, just like position 1.
    const size_t readFrom = pos_ < 1 ? 1 : static_cast<size_t>(pos_);  // 1-based

    if (name == "pos" || name == "inc") {
        const long long n = EvaluateCount(params);
        // From position 0, inc(3) gives 3 while from position 1 it gives 4, which is the
        // count-from-0 rule for the line start.
        MovedTo(name == "pos" ? n : pos_ + n);
    } else if (name == "find") {
        const size_t comma = FindOutsideQuotes(params, ',');
        if (comma == std::string_view::npos) Error("invalid parameters in command " + Quoted(name));
        const int n = EvaluateCount(params.substr(0, comma));
        const std::string text = TextParameter(params.substr(comma + 1));
        size_t at = readFrom;
        size_t found = 0;
        // Each further search starts one byte past the previous match, so overlapping occurrences
        // count: in "aaa", find(2,'aa') from 1 finds 1 and then 2.
        for (int k = 0; k < n; ++k) {
            found = FindIgnoreCase(source_, text, at);
            if (found == 0) break;
            at = found + 1;
        }
        // When there are fewer than n occurrences, or n is below 1, the position stays where it
        // was.
        if (n >= 1 && found != 0) MovedTo(static_cast<long long>(found));
    } else if (name == "copy") {
        const size_t comma = FindOutsideQuotes(params, ',');
        const std::string var(comma == std::string_view::npos ? std::string_view()
                                                              : Trim(params.substr(comma + 1)));
        // The variable is checked before the count is evaluated, so a missing comma fails here
        // with an empty name.
        if (!IsVariableName(var)) Error("invalid variable name in command " + Quoted("copy"));
        const int n = EvaluateCount(params.substr(0, comma));
        if (n < 1) Error("invalid number of characters in command " + Quoted("copy"));
        const std::string text =
            readFrom <= source_.size() ? source_.substr(readFrom - 1, static_cast<size_t>(n)) : "";
        Assign(var, TScriptValue::FromText(text));
        // Example: on "abcdef" at position 0, copy(3,x) gives "abc" and position 3, and a
        // following copy(2,y) reads "cd" from there.
        MovedTo(static_cast<long long>(pos_) + n);
    } else if (name == "copyuntil") {
        // Splitting at the last comma lets an unquoted search text contain commas.
        const size_t comma = FindLastOutsideQuotes(params, ',');
        const std::string var(comma == std::string_view::npos ? std::string_view()
                                                              : Trim(params.substr(comma + 1)));
        if (!IsVariableName(var)) Error("invalid variable name in command " + Quoted("copy"));
        const std::string text = TextParameter(params.substr(0, comma));
        const size_t found = FindIgnoreCase(source_, text, readFrom);
        if (found == 0) {
            Assign(var,
                   TScriptValue::FromText(readFrom <= source_.size() ? source_.substr(readFrom - 1) : ""));
            // With no occurrence, the rest of the line is copied and the position moves past the
            // end.
            MovedTo(length + 1);
        } else {
            // The length runs from the position, which at 0 takes one more
            // character than the text before the occurrence.
            const size_t count = found - static_cast<size_t>(pos_);
            Assign(var, TScriptValue::FromText(source_.substr(readFrom - 1, count)));
            // Example: on "ab,cd" at position 1, text ',' is found at 3, "ab" is copied and the
            // position moves to 4, the 'c'.
            MovedTo(static_cast<long long>(found + text.size()));
        }
    } else if (name == "calc") {
        const size_t eq = FindOutsideQuotes(params, '=');
        const std::string var(eq == std::string_view::npos ? std::string_view() : Trim(params.substr(0, eq)));
        // A missing '=' leaves the name empty, so this check fails before anything is evaluated.
        if (!IsVariableName(var)) Error("invalid variable name in command " + Quoted("calc"));
        std::vector<std::string> used;
        TScriptValue value = Evaluate(params.substr(eq + 1), &used);
        Assign(var, std::move(value));
        if (Debugging()) Debug("  ... variables used for calc: ");
        for (const std::string& u : used) {
            const TScriptValue* v = u == kSourceName ? nullptr : &vars_.at(u);
            if (Debugging()) Debug("       " + u + "=" + (v ? v->ToText() : source_));
        }
    } else if (name == "emit") {
        const size_t eq = FindOutsideQuotes(params, '=');
        if (eq == std::string_view::npos) Error("invalid parameters in command " + Quoted(name));
        const std::string column(Trim(params.substr(0, eq)));
        if (column.empty()) Error("invalid parameters in command " + Quoted(name));
        std::string_view expression = params.substr(eq + 1);
        TEmitType type = etdefault;
        // The type is split off at the last ':' outside quotes, so the expression itself may
        // contain colons; an unknown type name is an error.
        const size_t colon = FindLastOutsideQuotes(expression, ':');
        if (colon != std::string_view::npos) {
            if (!EmitTypeFromName(Trim(expression.substr(colon + 1)), type))
                Error("invalid parameters in command " + Quoted(name));
            expression = expression.substr(0, colon);
        }
        std::vector<std::string> used;
        const TScriptValue value = Evaluate(expression, &used);
        if (Debugging()) Debug("  ... result: " + column + "=" + value.ToText());
        if (Debugging()) Debug("  ... variables used for emit: ");
        for (const std::string& u : used) {
            const TScriptValue* v = u == kSourceName ? nullptr : &vars_.at(u);
            if (Debugging()) Debug("       " + u + "=" + (v ? v->ToText() : source_));
        }
        // Without a handler the value is still evaluated and logged, and then dropped.
        if (OnEmit) OnEmit(column, type, value);
    } else if (name == "makelc" || name == "makeuc") {
        const bool lower = name == "makelc";
        const std::string_view var = Trim(params);
        auto convert = [lower](std::string& s) {
            for (char& c : s) c = lower ? LowerAscii(c) : UpperAscii(c);
        };
        // Unknown names and variables that are not text are left as they are, without any error.
        if (var == kSourceName) {
            convert(source_);
            if (Debugging()) Debug("  ... source string: " + source_);
        } else {
            const auto it = vars_.find(var);
            if (it != vars_.end() && it->second.Type == TScriptValueType::svText) {
                convert(it->second.Text);
                if (Debugging()) Debug("  ... " + it->first + "=" + it->second.Text);
            }
        }
    } else if (name == "strcomp") {
        const size_t comma = FindOutsideQuotes(params, ',');
        if (comma == std::string_view::npos) Error("invalid parameters in command " + Quoted("strcopy"));
        const std::string_view left = params.substr(0, comma);
        // The '=' is searched with a plain find inside the part before the first comma outside
        // quotes.
        const size_t eq = left.find('=');
        if (eq == std::string_view::npos) Error("invalid parameters in command " + Quoted("strcopy"));
        const std::string var(Trim(left.substr(0, eq)));
        if (!IsVariableName(var)) Error("invalid parameters in command " + Quoted("strcopy"));
        const std::string_view other = Trim(left.substr(eq + 1));
        std::string otherText;
        if (other == kSourceName) {
            otherText = source_;
        } else if (const auto it = vars_.find(other); it != vars_.end()) {
            otherText = it->second.ToText();
        }
        const bool equal = otherText == TextParameter(params.substr(comma + 1));
        // The result is stored directly rather than through Assign, so it gets its own TRUE/FALSE
        // debug line.
        vars_[var] = TScriptValue::FromBoolean(equal);
        if (Debugging()) Debug("  ... " + var + (equal ? "=TRUE" : "=FALSE"));
    } else if (name == "exiton") {
        const auto it = vars_.find(Trim(params));
        if (it != vars_.end()) {
            const TScriptValue& v = it->second;
            // Only a true boolean or a non-zero number stops the run; unknown names, texts and
            // other types let it continue.
            if (v.Type == TScriptValueType::svBoolean && v.Boolean) return false;
            if (v.Type == TScriptValueType::svNumber && v.Number != 0) return false;
        }
    } else if (name == "scandatetime") {
        const size_t comma = FindLastOutsideQuotes(params, ',');
        const std::string var(comma == std::string_view::npos ? std::string_view()
                                                              : Trim(params.substr(comma + 1)));
        if (!IsVariableName(var)) Error("invalid variable name in command " + Quoted("scandatatime"));
        const std::string pattern = TextParameter(params.substr(0, comma));
        // At most 30 characters are scanned, and the position is not moved afterwards.
        const std::string text = readFrom <= source_.size() ? source_.substr(readFrom - 1, 30) : "";
        int errorCode = 0;
        double when = 0;
        try {
            when = ScanDateTime(text, pattern, 1, errorCode);
        } catch (const std::exception&) {
            // An impossible date in the line ends the line like a bad text.
            errorCode = -3;
        }
        // Any non-zero code, whether from ScanDateTime or from a caught exception, raises the
        // script error quoting the scanned text.
        if (errorCode != 0) Error("scandatetime received invalid string (" + text + ")");
        Assign(var, TScriptValue::FromDateTime(when));
    } else {
        Error("command " + Quoted(name) + " is unknown");
    }
    return true;
}

}  // namespace velmora
