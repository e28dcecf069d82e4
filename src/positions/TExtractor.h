#pragma once
// TExtractor: the interpreter of the extraction script language in which
// script import filters are written. A script walks through one source line
// and emits named values; it runs once per line with no variables and the
// position 0. docs/import-filters.md has the version for users.
//
// Script: statements separated by line breaks or ";" (a ";" inside a quoted
// 'text' does not separate); each is trimmed; empty ones and those starting
// with "#" are skipped. A statement is NAME(PARAMETERS); names are lower case.
// Texts are in single quotes, '' inside standing for one quote. Blanks around
// "=", ":" and "," are ignored. Positions are 1-based byte positions; 0 is the
// start of a line, where reads begin at the first character while lengths
// are counted from 0; pos, inc and find never set 0.
//   pos(n)                    p = n, clamped to [1, length + 1]
//   inc(n)                    p = p + n, clamped likewise
//   find(n,'text')            p = start of the n-th occurrence at or after p
//   copy(n,var)               var = n characters from p; p = p + n (n >= 1)
//   copyuntil('text',var)     var = up to the next text; p = behind it, or the
//                             rest and p = length + 1 when there is none
//   calc(var=expression)      see ScriptExpression.h
//   emit(name=expression:type)  type etdefault (when left out), etdouble,
//                             etinteger, etboolean, etstring, etdatetime,
//                             etuser1, etuser2 (any letter case)
//   makelc(var) makeuc(var)   lower/upper-case a text; $sourcestring: the line
//   strcomp(var=other,'text') var = whether other's text equals text exactly
//   exiton(var)               stop when var is true (or a number other than 0)
//   scandatetime('pattern',var)  var = ScanDateTime of 30 characters from p
// The text searches (find, copyuntil) ignore the case of ASCII letters;
// makelc and makeuc change ASCII letters only, so positions stay valid. An
// empty search text is never found. Variable names follow
// [A-Za-z][A-Za-z0-9_]*; "$sourcestring" is the line itself.
//
// Legal:   "pos(1);copyuntil(',',lat)", "calc(north = 0+lat)",
//          "emit(Add.Text=description:etstring)", "# comment", ""
// Illegal: "pos 1" (missing parameters), "pos(1" (unmatched paranthesis),
//          "copy(0,x)" (invalid number of characters), "calc(1x=2)" (invalid
//          variable name), "strcomp(a=b)" (invalid parameters), "jump(3)"
//          (unknown command)
//
// Errors raise EKVLMath2Error: Component "NAME": TEXT, where TEXT is one of
// the command errors above or an expression error (ScriptExpression.h).
// A script has no jumps or loops, so one run takes time proportional to the
// script's length times the line's length.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "KVL_Error.h"
#include "ScriptValue.h"

namespace velmora {

// Errors of the suite's second math unit (the script interpreter among them).
enum TEmitType : int {
    etdefault = 0,
    etdouble = 1,
    etinteger = 2,
    etboolean = 3,
    etstring = 4,
    etdatetime = 5,
    etuser1 = 6,
    etuser2 = 7,
};

// The emit type named by `name` (compared in lower case); false when none.
bool EmitTypeFromName(std::string_view name, TEmitType& type);
std::string_view EmitTypeName(TEmitType type);

// Name of the debug file in the working directory.
inline constexpr std::string_view kScriptDebugFileName = "import_script_debug.txt";

class TExtractor {
public:
    using TEmitEvent =
        std::function<void(const std::string& name, TEmitType type, const TScriptValue& value)>;

    explicit TExtractor(std::string componentName = "Extractor1");

    const std::string& Name() const { return name_; }

    // The script text.
    void SetCommands(std::string_view script);
    const std::string& Commands() const { return commands_; }
    // The statements of the script after splitting, trimming and dropping
    // empty ones and comments.
    const std::vector<std::string>& Statements() const { return statements_; }

    // The line to work on.
    void SetSourceString(std::string_view line) { source_ = std::string(line); }
    const std::string& SourceString() const { return source_; }

    // Debug output file (appended to); empty switches debugging off. A
    // non-empty name deletes the file first.
    void SetDebugFileName(const std::string& path);
    const std::string& DebugFileName() const { return debugFile_; }

    // Called for every emit.
    TEmitEvent OnEmit;

    // Runs the script on the source string. Returns false when exiton stopped
    // it. Raises EKVLMath2Error on a script error.
    bool Run();

    // State after a run.
    int Position() const { return pos_; }
    const std::map<std::string, TScriptValue, std::less<>>& Variables() const { return vars_; }

    // Seed of rand and gauss (reproducible runs).
    void SetRandomSeed(uint32_t seed) { random_.seed(seed); }

private:
    bool Execute(const std::string& statement);
    [[noreturn]] void Error(const std::string& text) const;
    TScriptValue Evaluate(std::string_view expression, std::vector<std::string>* used);
    int EvaluateCount(std::string_view expression);
    void Assign(const std::string& var, TScriptValue value);
    void MovedTo(long long pos);
    bool Debugging() const { return !debugFile_.empty(); }
    void Debug(const std::string& line);
    void FlushDebug();

    std::string name_;
    std::string commands_;
    std::vector<std::string> statements_;
    std::string source_;
    std::string debugFile_;
    std::string debugBuffer_;
    std::map<std::string, TScriptValue, std::less<>> vars_;
    TScriptValue sourceValue_;  // $sourcestring as read by expressions
    int pos_ = 0;
    std::mt19937 random_;
};

}  // namespace velmora
