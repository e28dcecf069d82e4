// The extraction script language: commands and positions, expressions,
// error messages, emit types and the debug file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "ImportFilter.h"
#include "ScriptExpression.h"
#include "TExtractor.h"

namespace velmora {
namespace {

// One emit event as the OnEmit handler in RunScript records it, kept in the order the script
// raised them, so tests can check the name, the emit type and the value of each.
struct TEmitted {
    std::string Name;
    TEmitType Type;
    TScriptValue Value;
};

// Everything a test needs to know about one Run. Finished is Run's return value: false when exiton
// stopped the line. Error is the exception text, or empty when nothing was thrown. Position and
// Variables are read after the run, including one that failed.
struct TRunResult {
    bool Finished = false;
    std::string Error;
    int Position = -1;
    std::map<std::string, TScriptValue, std::less<>> Variables;
    std::vector<TEmitted> Emitted;

    // An unset variable gives "<unset>", so a test can tell it apart from a variable holding empty
    // text. Any other variable gives its ToText form, which for booleans is "TRUE" or "FALSE", as
    // the tables expect.
    std::string Var(const std::string& name) const {
        const auto it = Variables.find(name);
        return it == Variables.end() ? "<unset>" : it->second.ToText();
    }
};

// Builds a fresh TExtractor for each call, so no variables, position or source string carry over
// from one case to the next. The commands and the line are set before Run, and the emit handler
// must also be attached before Run to see any emits.
TRunResult RunScript(std::string_view script, std::string_view line) {
    TExtractor x;
    TRunResult r;
    x.SetCommands(script);
    x.SetSourceString(line);
    // The handler captures r by reference. This is sound because x, and with it the handler, is
    // destroyed before r is returned.
    x.OnEmit = [&](const std::string& n, TEmitType t, const TScriptValue& v) {
        r.Emitted.push_back({n, t, v});
    };
    // Only EKVLMath2Error is caught and turned into text. Any other exception leaves the function
    // and fails the calling test.
    try {
        r.Finished = x.Run();
    } catch (const EKVLMath2Error& e) {
        r.Error = e.what();
    }
    // These reads sit after the try block, so an error case still records how far the script got
    // and what it had set before it threw.
    r.Position = x.Position();
    r.Variables = x.Variables();
    return r;
}

// --- commands and positions

struct TPositionCase {
    // One table row: the script and the line it runs on, the expected position after the run
    // (1-based; 0 when no command moved it), and optionally one variable with its expected text.
    const char* Script;
    const char* Line;
    int Position;
    const char* Var;    // variable to check, or nullptr
    const char* Value;  // its text
};

class PositionCommands : public testing::TestWithParam<TPositionCase> {};

TEST_P(PositionCommands, MoveAndReadAsDocumented) {
    const TPositionCase& c = GetParam();
    const TRunResult r = RunScript(c.Script, c.Line);
    // This is an ASSERT, so a thrown script stops the case before its position is compared.
    ASSERT_EQ(r.Error, "") << c.Script;
    EXPECT_TRUE(r.Finished);
    EXPECT_EQ(r.Position, c.Position) << c.Script;
    if (c.Var) {
        EXPECT_EQ(r.Var(c.Var), c.Value) << c.Script;
    }
}

// Worked cases from the table. On "axbxc", find(2,'x') from position 1 finds x at 2 and 4 and
// lands on the second one, 4. find(3) finds no third x and leaves p at 1. From position 3,
// find(1,'X') lands on 4, and copyuntil('X') on "1x2" stops at the x: both searches ignore letter
// case. pos(100) on "abc" clamps to 4, which is length + 1. copyuntil from position 1 on
// "12.5,47.1" copies "12.5" and leaves p at 6, just past the comma. From position 0 it copies one
// character more, "12.5,".
INSTANTIATE_TEST_SUITE_P(
    Table, PositionCommands,
    testing::Values(
        // find: the n-th occurrence at or after p; unchanged when missing
        TPositionCase{"pos(1);find(2,'x')", "axbxc", 4, nullptr, nullptr},
        TPositionCase{"pos(1);find(3,'x')", "axbxc", 1, nullptr, nullptr},
        TPositionCase{"pos(3);find(1,'X')", "axbxc", 4, nullptr, nullptr},
        TPositionCase{"pos(2);find(1,'x')", "axbxc", 2, nullptr, nullptr},
        TPositionCase{"pos(2);find(0,'x')", "axbxc", 2, nullptr, nullptr},
        TPositionCase{"find(1,'a')", "abc", 1, nullptr, nullptr},
        TPositionCase{"pos(1);find(1,'')", "abc", 1, nullptr, nullptr},
        TPositionCase{"pos(1);find(1,';')", "a;b", 2, nullptr, nullptr},
        // pos and inc clamp to [1, length + 1]
        TPositionCase{"pos(0)", "abc", 1, nullptr, nullptr},
        TPositionCase{"pos(-5)", "abc", 1, nullptr, nullptr},
        TPositionCase{"pos(100)", "abc", 4, nullptr, nullptr},
        TPositionCase{"pos(2+1)", "abc", 3, nullptr, nullptr},
        TPositionCase{"inc(2)", "abcdef", 2, nullptr, nullptr},
        TPositionCase{"pos(3);inc(-10)", "abcdef", 1, nullptr, nullptr},
        TPositionCase{"pos(2);inc(1e12)", "abcdef", 7, nullptr, nullptr},
        TPositionCase{"pos(1);inc(0)", "", 1, nullptr, nullptr},
        // copyuntil, at position 1 and at position 0 (one character more)
        TPositionCase{"pos(1);copyuntil(',',lat)", "12.5,47.1", 6, "lat", "12.5"},
        TPositionCase{"copyuntil(',',lat)", "12.5,47.1", 6, "lat", "12.5,"},
        TPositionCase{"pos(6);copyuntil(',',lon)", "12.5,47.1", 10, "lon", "47.1"},
        TPositionCase{"pos(1);copyuntil('X',a)", "1x2", 3, "a", "1"},
        TPositionCase{"pos(1);copyuntil('--',a);copyuntil('--',b)", "a--b--c", 7, "b", "b"},
        TPositionCase{"pos(1);copyuntil(';',a)", "1;2", 3, "a", "1"},
        TPositionCase{"pos(1);copyuntil('',a)", "abc", 4, "a", "abc"},
        TPositionCase{"pos(9);copyuntil(',',a)", "abc", 4, "a", ""},
        TPositionCase{"pos(1);copyuntil('''',a)", "it's", 4, "a", "it"},
        // copy: n characters; at 0 the count starts from 0
        TPositionCase{"pos(2);copy(3,x)", "abcdef", 5, "x", "bcd"},
        TPositionCase{"copy(2,x)", "abcdef", 2, "x", "ab"},
        TPositionCase{"pos(5);copy(10,x)", "abcdef", 7, "x", "ef"},
        TPositionCase{"pos(7);copy(1,x)", "abcdef", 7, "x", ""},
        // case commands: ASCII letters only, other bytes untouched
        TPositionCase{"pos(1);copyuntil(',',a);makeuc(a)", "ab\xC3\xA9,c", 6, "a", "AB\xC3\xA9"},
        TPositionCase{"makelc($sourcestring);pos(1);copy(3,a)", "ABC", 4, "a", "abc"},
        TPositionCase{"makeuc($sourcestring);pos(1);copyuntil('X',a)", "axb", 3, "a", "A"},
        TPositionCase{"calc(n=5);makeuc(n)", "x", 0, "n", "5"},
        TPositionCase{"makelc(nothing)", "x", 0, "nothing", "<unset>"},
        // strcomp compares exactly; unknown variables read as empty text
        TPositionCase{"pos(1);copyuntil(',',a);strcomp(b=a,'x')", "x,y", 3, "b", "TRUE"},
        TPositionCase{"pos(1);copyuntil(',',a);strcomp(b=a,'x')", "X,y", 3, "b", "FALSE"},
        TPositionCase{"strcomp(b=unknown,'')", "x", 0, "b", "TRUE"},
        TPositionCase{"strcomp(b=$sourcestring,'a,b')", "a,b", 0, "b", "TRUE"},
        TPositionCase{"strcomp( b = $sourcestring , 'a;b' )", "a;b", 0, "b", "TRUE"},
        // scandatetime reads 30 characters from p and leaves p alone
        TPositionCase{"pos(3);scandatetime('yyyy-MM-dd',d)", "x,2023-07-16,1", 3, "d", "2023-07-16 00:00:00"},
        TPositionCase{"scandatetime('yyyy-MM-dd HH:mm:ss',d)", "2023-07-16 10:03:00", 0, "d",
                      "2023-07-16 10:03:00"},
        // calc and blanks around the parts
        TPositionCase{"calc( x = 1+2 )", "", 0, "x", "3"},
        TPositionCase{"pos(1);copyuntil(',',a);calc(b=0+a)", " 48.137154,", 12, "b", "48.137154"},
        TPositionCase{"calc(t='a:b')", "", 0, "t", "a:b"},
        TPositionCase{"calc(s=$sourcestring)", "raw line", 0, "s", "raw line"},
        // comments, empty statements, line ends of every kind
        TPositionCase{"# pos(5)\r\n\r\n  ;; pos(2) \n#x\rinc(1)", "abcdef", 3, nullptr, nullptr}));

// With an empty line, e is TRUE and exiton(e) stops the run. Run then returns false without an
// error, and calc(after=1) never runs. A nonzero number also stops the run. Zero does not, and
// neither does a variable that was never set.
TEST(Extractor, ExitonStopsTheLineAndReportsIt) {
    const TRunResult stopped = RunScript("strcomp(e=$sourcestring,'');exiton(e);calc(after=1)", "");
    EXPECT_EQ(stopped.Error, "");
    EXPECT_FALSE(stopped.Finished);
    EXPECT_EQ(stopped.Var("after"), "<unset>");

    const TRunResult goesOn = RunScript("strcomp(e=$sourcestring,'');exiton(e);calc(after=1)", "x");
    EXPECT_TRUE(goesOn.Finished);
    EXPECT_EQ(goesOn.Var("after"), "1");

    EXPECT_FALSE(RunScript("calc(n=2);exiton(n)", "").Finished);
    EXPECT_TRUE(RunScript("calc(n=0);exiton(n)", "").Finished);
    EXPECT_TRUE(RunScript("exiton(never)", "").Finished);
}

// The first run sets seen. If seen survived into the second run, exiton(seen) would stop it and
// Run would return false. first holds FALSE afterwards because the second line is "two", not
// "one".
TEST(Extractor, VariablesAreClearedBeforeEachLine) {
    TExtractor x;
    x.SetCommands("strcomp(first=$sourcestring,'one');exiton(seen);calc(seen=true)");
    x.SetSourceString("one");
    EXPECT_TRUE(x.Run());
    x.SetSourceString("two");
    EXPECT_TRUE(x.Run()) << "seen from the line before must be gone";
    EXPECT_EQ(x.Variables().at("first").ToText(), "FALSE");
}

// The split at ';' happens before comments are dropped, and a ';' inside quotes does not split. So
// "#c" is dropped whole, copyuntil(';',a) stays in one piece, and "# note; with semicolon" leaves
// "with semicolon" as a statement of its own. Blanks, tabs and every kind of line end are trimmed,
// and empty statements vanish.
TEST(Extractor, StatementsAreSplitTrimmedAndFiltered) {
    TExtractor x;
    x.SetCommands("  pos(1) ;#c;\r\n\tcopyuntil(';',a) ; ;\n# note; with semicolon\n emit(a=a)");
    const std::vector<std::string> expected{"pos(1)", "copyuntil(';',a)", "with semicolon", "emit(a=a)"};
    EXPECT_EQ(x.Statements(), expected);
}

// --- errors

struct TErrorCase {
    const char* Script;
    const char* Line;
    const char* Message;  // after: Component "Extractor1":
};

// Runs each TErrorCase through RunScript. The expected text is the message that follows the
// component prefix.
class ScriptErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(ScriptErrors, RaiseTheDocumentedMessage) {
    const TErrorCase& c = GetParam();
    const TRunResult r = RunScript(c.Script, c.Line);
    // The default component name, Extractor1, is prefixed to every message. The tables list only
    // the part after that prefix.
    EXPECT_EQ(r.Error, std::string("Component \"Extractor1\": ") + c.Message) << c.Script;
}

// Concatenates s n times. Zero or a negative n gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// kScriptStackSize + 1 nested opening parentheses, one more than the size constant. The case below
// expects this to overflow the operator stack.
const std::string kDeepParens =
    "calc(x=" + Repeat("(", kScriptStackSize + 1) + "1" + Repeat(")", kScriptStackSize + 1) + ")";
// A 1 followed by kScriptStackSize more "^1", which is kScriptStackSize + 1 operands in one chain.
// The case below expects this to overflow the variable stack.
const std::string kLongPower = "calc(x=1" + Repeat("^1", kScriptStackSize) + ")";
// Nesting kScriptStackSize - 1 deep. NestingUpToTheStackSizeWorks expects this to evaluate to 1
// without any error.
const std::string kJustFitting =
    "calc(x=" + Repeat("(", kScriptStackSize - 1) + "1" + Repeat(")", kScriptStackSize - 1) + ")";

// The messages are compared byte for byte, so their wording and spelling must stay exactly as
// written here. scandatetime quotes the 30 characters it read from p. From position 3 of
// "x,2023.07.16 and then some more text", that is "2023.07.16 and then some more " with its
// trailing blank. 2023-02-30 is rejected as a date. A variable that holds the text R, or an
// unknown name y, gives "syntax error" inside calc.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    testing::Values(
        TErrorCase{"pos 1", "", "missing parameters in command \"pos 1\""},
        TErrorCase{"pos(1", "", "unmatched paranthesis in command \"pos(1\""},
        TErrorCase{"pos)1(", "", "unmatched paranthesis in command \"pos)1(\""},
        TErrorCase{"copy(3,1x)", "abc", "invalid variable name in command \"copy\""},
        TErrorCase{"copy(3)", "abc", "invalid variable name in command \"copy\""},
        TErrorCase{"copy(3,$sourcestring)", "abc", "invalid variable name in command \"copy\""},
        TErrorCase{"copyuntil(',',9)", "abc", "invalid variable name in command \"copy\""},
        TErrorCase{"calc(=3)", "", "invalid variable name in command \"calc\""},
        TErrorCase{"calc(x y=3)", "", "invalid variable name in command \"calc\""},
        TErrorCase{"scandatetime('yyyy',_d)", "2023", "invalid variable name in command \"scandatatime\""},
        TErrorCase{"copy(0,x)", "abc", "invalid number of characters in command \"copy\""},
        TErrorCase{"copy(-2,x)", "abc", "invalid number of characters in command \"copy\""},
        TErrorCase{"strcomp(a=b)", "", "invalid parameters in command \"strcopy\""},
        TErrorCase{"strcomp(ab,'x')", "", "invalid parameters in command \"strcopy\""},
        TErrorCase{"find(2)", "", "invalid parameters in command \"find\""},
        TErrorCase{"emit(1)", "", "invalid parameters in command \"emit\""},
        TErrorCase{"emit(=1)", "", "invalid parameters in command \"emit\""},
        TErrorCase{"emit(a=1:etfloat)", "", "invalid parameters in command \"emit\""},
        TErrorCase{"scandatetime('yyyy-MM-dd',d)", "garbage",
                   "scandatetime received invalid string (garbage)"},
        TErrorCase{"pos(3);scandatetime('yyyy-MM-dd',d)", "x,2023.07.16 and then some more text",
                   "scandatetime received invalid string (2023.07.16 and then some more )"},
        TErrorCase{"scandatetime('yyyy-MM-dd',d)", "2023-02-30",
                   "scandatetime received invalid string (2023-02-30)"},
        TErrorCase{"jump(3)", "", "command \"jump\" is unknown"},
        TErrorCase{"Pos(3)", "", "command \"Pos\" is unknown"},
        TErrorCase{"calc(x=(1)", "", "unmatched parantheses"},
        TErrorCase{"calc(x=1))", "", "unmatched parantheses"}, TErrorCase{"calc(x=)", "", "empty expression"},
        TErrorCase{"calc(x=  )", "", "empty expression"}, TErrorCase{"calc(x=1 2)", "", "syntax error"},
        TErrorCase{"calc(x=sin 1)", "", "syntax error"}, TErrorCase{"calc(x=y+1)", "", "syntax error"},
        TErrorCase{"calc(x=1 # 2)", "", "syntax error"}, TErrorCase{"calc(x=())", "", "syntax error"},
        TErrorCase{"pos(1);copyuntil(',',a);calc(x=0*a)", "R,1", "syntax error"},
        TErrorCase{"calc(x=1/0)", "", "division by zero"}, TErrorCase{"calc(x=0^-1)", "", "division by zero"},
        TErrorCase{"calc(x=sqrt(-1))", "", "invalid argument of square root"},
        TErrorCase{"calc(x=ln(0))", "", "invalid argument of logarithm"},
        TErrorCase{"calc(x=lg(-1))", "", "invalid argument of logarithm"},
        TErrorCase{"calc(x=arcsin(1.5))", "", "invalid argument of arcsin"},
        TErrorCase{"calc(x=arccos(-2))", "", "invalid argument of arccos"},
        TErrorCase{"calc(x=5 mod 0)", "", "modulo argument must not be zero or negative"},
        TErrorCase{"calc(x=5 % -1)", "", "modulo argument must not be zero or negative"},
        TErrorCase{"calc(x=(-8)^0.5)", "", "non-integer power of negative number cannot be calculated"},
        TErrorCase{kLongPower.c_str(), "", "variable stack overflow"},
        TErrorCase{kDeepParens.c_str(), "", "operator stack overflow"},
        TErrorCase{"calc(x=3+)", "", "variable stack underflow"},
        TErrorCase{"calc(x=*3)", "", "variable stack underflow"},
        TErrorCase{"calc(x=(2-))", "", "variable stack underflow"}));

// The counterpart of kDeepParens: two levels shallower, the expression still evaluates.
TEST(Extractor, NestingUpToTheStackSizeWorks) {
    const TRunResult r = RunScript(kJustFitting, "");
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Var("x"), "1");
}

TEST(Extractor, ErrorMessageUsesTheComponentName) {
    // The constructor argument replaces Extractor1 in the message prefix. The command "bad" has no
    // parentheses, so it fails as missing parameters.
    TExtractor x("ImportScript");
    x.SetCommands("bad");
    try {
        x.Run();
        // Reached only if Run did not throw. The catch (...) below separately fails any exception
        // of another class.
        FAIL() << "no error";
    } catch (const EKVLMath2Error& e) {
        EXPECT_STREQ(e.what(), "Component \"ImportScript\": missing parameters in command \"bad\"");
    } catch (...) {
        FAIL() << "wrong exception class";
    }
}

// --- expressions

struct TExpressionCase {
    const char* Expression;
    double Value;
};

class ExpressionValues : public testing::TestWithParam<TExpressionCase> {};

// The generator has a fixed seed, so every run is deterministic. a is padded text, yet 0+a gives
// 48.5, so text that reads as a number takes part in arithmetic. b, a boolean true, counts as 1.
// d, a date-time, counts as its day number, so d+1 is 45124.5. The lookup gives nullptr for any
// other name.
TEST_P(ExpressionValues, Evaluate) {
    const TExpressionCase& c = GetParam();
    std::mt19937 random(1);
    const TScriptValue a = TScriptValue::FromText("  48.5 ");
    const TScriptValue b = TScriptValue::FromBoolean(true);
    const TScriptValue d = TScriptValue::FromDateTime(45123.5);
    const auto lookup = [&](std::string_view n) -> const TScriptValue* {
        return n == "a" ? &a : n == "b" ? &b : n == "d" ? &d : nullptr;
    };
    double x = 0;
    // ToNumber fails when the result has no numeric form. The value must then lie within 1e-12 of
    // the expected number.
    ASSERT_TRUE(EvaluateScriptExpression(c.Expression, lookup, random).ToNumber(x)) << c.Expression;
    EXPECT_NEAR(x, c.Value, 1e-12) << c.Expression;
}

// What the table fixes. -2^2 = -4, so the unary minus binds more loosely than ^. 2^3^2 = 512, so ^
// groups from the right. -7 mod 3 = 2, and 7.5%2 = 1.5 keeps the fraction. round(±2.5) goes away
// from zero. int cuts toward zero, and frac keeps the sign. Quoted '2'*'3' gives 6.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionValues,
    testing::Values(
        TExpressionCase{"1+2*3", 7}, TExpressionCase{"(1+2)*3", 9}, TExpressionCase{"10-4-3", 3},
        TExpressionCase{"12/4/3", 1}, TExpressionCase{"-2^2", -4}, TExpressionCase{"2^3^2", 512},
        TExpressionCase{"2^-1", 0.5}, TExpressionCase{"(-2)^3", -8}, TExpressionCase{"7 mod 3", 1},
        TExpressionCase{"-7 mod 3", 2}, TExpressionCase{"7.5%2", 1.5}, TExpressionCase{"--3", 3},
        TExpressionCase{"+3", 3}, TExpressionCase{"sqr(3)", 9}, TExpressionCase{"sqrt(16)", 4},
        TExpressionCase{"abs(-3.5)", 3.5}, TExpressionCase{"round(2.5)", 3},
        TExpressionCase{"round(-2.5)", -3}, TExpressionCase{"int(-2.7)", -2},
        TExpressionCase{"frac(2.75)", 0.75}, TExpressionCase{"frac(-2.75)", -0.75},
        TExpressionCase{"exp(0)", 1}, TExpressionCase{"ln(exp(2))", 2}, TExpressionCase{"lg(1000)", 3},
        TExpressionCase{"sin(pi/2)", 1}, TExpressionCase{"cos(0)", 1}, TExpressionCase{"tan(0)", 0},
        TExpressionCase{"arcsin(1)", std::numbers::pi / 2}, TExpressionCase{"arccos(1)", 0},
        TExpressionCase{"arctan(1)", std::numbers::pi / 4}, TExpressionCase{"2 * pi", 2 * std::numbers::pi},
        TExpressionCase{"1e3", 1000}, TExpressionCase{".5+1", 1.5}, TExpressionCase{"0+a", 48.5},
        TExpressionCase{"b+1", 2}, TExpressionCase{"d+1", 45124.5}, TExpressionCase{"gauss(0)", 0},
        TExpressionCase{"'2'*'3'", 6}, TExpressionCase{"abs ( -1 )", 1}));

struct TLogicCase {
    const char* Expression;
    bool Value;
};

class LogicValues : public testing::TestWithParam<TLogicCase> {};

// t holds the text "TRUE", and "t and 2" still gives true. Every result must have the boolean
// type, not merely a value that reads as true.
TEST_P(LogicValues, Evaluate) {
    std::mt19937 random(1);
    const TScriptValue t = TScriptValue::FromText("TRUE");
    const auto lookup = [&](std::string_view n) -> const TScriptValue* { return n == "t" ? &t : nullptr; };
    const TScriptValue v = EvaluateScriptExpression(GetParam().Expression, lookup, random);
    ASSERT_EQ(v.Type, TScriptValueType::svBoolean) << GetParam().Expression;
    EXPECT_EQ(v.Boolean, GetParam().Value) << GetParam().Expression;
}

// "not true or true" is true, so not binds tighter than or. "true or false and false" is true, so
// and is evaluated before or. "not 0" is true, so 0 counts as false.
INSTANTIATE_TEST_SUITE_P(
    Table, LogicValues,
    testing::Values(TLogicCase{"true", true}, TLogicCase{"false", false}, TLogicCase{"true and false", false},
                    TLogicCase{"true or false", true}, TLogicCase{"true xor true", false},
                    TLogicCase{"false xor true", true}, TLogicCase{"not(false)", true},
                    TLogicCase{"not 0", true}, TLogicCase{"not true or true", true},
                    TLogicCase{"not (true or true)", false}, TLogicCase{"true or false and false", true},
                    TLogicCase{"t and 2", true}));

// A lone variable comes back unchanged as text, with its blanks, unlike 0+a above. rand(10) must
// stay in [0, 10) over 100 draws. The list of names used holds "a" once, even though "a+a*2" reads
// it twice.
TEST(Expressions, LoneTextStaysTextAndRandStaysInRange) {
    std::mt19937 random(7);
    const TScriptValue padded = TScriptValue::FromText("  48.5 ");
    const auto lookup = [&](std::string_view n) -> const TScriptValue* {
        return n == "a" ? &padded : nullptr;
    };
    const TScriptValue v = EvaluateScriptExpression("a", lookup, random);
    EXPECT_EQ(v.Type, TScriptValueType::svText);
    EXPECT_EQ(v.Text, "  48.5 ");
    for (int i = 0; i < 100; ++i) {
        double x = -1;
        ASSERT_TRUE(EvaluateScriptExpression("rand(10)", lookup, random).ToNumber(x));
        EXPECT_TRUE(x >= 0 && x < 10) << x;
    }
    std::vector<std::string> used;
    EvaluateScriptExpression("a+a*2", lookup, random, &used);
    EXPECT_EQ(used, std::vector<std::string>{"a"});
}

// --- emit

struct TEmitCase {
    const char* Statement;
    TEmitType Type;
    const char* Name;
    const char* Value;
};

class EmitTypes : public testing::TestWithParam<TEmitCase> {};

// Every statement runs after copyuntil has set a to "abc". Exactly one emit must reach the handler
// with the expected name, type and text.
TEST_P(EmitTypes, ReachTheEventWithTypeAndValue) {
    const TEmitCase& c = GetParam();
    const TRunResult r = RunScript(std::string("pos(1);copyuntil(',',a);") + c.Statement, "abc,def");
    ASSERT_EQ(r.Error, "");
    ASSERT_EQ(r.Emitted.size(), 1u);
    EXPECT_EQ(r.Emitted[0].Name, c.Name);
    EXPECT_EQ(r.Emitted[0].Type, c.Type) << c.Statement;
    EXPECT_EQ(r.Emitted[0].Value.ToText(), c.Value);
}

// The type suffix after ':' ignores letter case and allows blanks around it, as ETString shows.
// Without a suffix the type is etdefault. A colon inside quotes belongs to the value. A name may
// contain a dot.
INSTANTIATE_TEST_SUITE_P(Table, EmitTypes,
                         testing::Values(TEmitCase{"emit(X=a)", etdefault, "X", "abc"},
                                         TEmitCase{"emit(X=a:etdefault)", etdefault, "X", "abc"},
                                         TEmitCase{"emit(X=1.5:etdouble)", etdouble, "X", "1.5"},
                                         TEmitCase{"emit(X=2:etinteger)", etinteger, "X", "2"},
                                         TEmitCase{"emit(X=true:etboolean)", etboolean, "X", "TRUE"},
                                         TEmitCase{"emit(Add.Text=a:etstring)", etstring, "Add.Text", "abc"},
                                         TEmitCase{"emit(X=45123.5:etdatetime)", etdatetime, "X", "45123.5"},
                                         TEmitCase{"emit(X=a:etuser1)", etuser1, "X", "abc"},
                                         TEmitCase{"emit(X=a:etuser2)", etuser2, "X", "abc"},
                                         TEmitCase{"emit( X = a : ETString )", etstring, "X", "abc"},
                                         TEmitCase{"emit(X='a:b')", etdefault, "X", "a:b"},
                                         TEmitCase{"emit(X=$sourcestring:etstring)", etstring, "X",
                                                   "abc,def"}));

// --- debug file

std::string ReadDebugFile(const std::filesystem::path& p) {
    // Opened in binary so the "\r\n" line ends reach the comparison unchanged. A missing file
    // gives an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is filled beforehand, so the test can show that naming it as the debug file throws the
// old text away. The second run leaves the source string alone, so it still holds the uppercase
// text from makeuc. It throws on 1/0, and its error must appear in the file as well.
TEST(Extractor, DebugFileTracesEveryStep) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "extractor_debug";
    std::filesystem::create_directories(dir);
    const auto file = dir / std::string(kScriptDebugFileName);
    {
        std::ofstream old(file);
        old << "left over from an earlier session\n";
    }
    TExtractor x;
    x.SetDebugFileName(file.string());
    x.SetCommands(
        "pos(1);copyuntil(',',lat);calc(n=0+lat);emit(Latitude=n:etdouble);strcomp(e=lat,'x');makeuc($"
        "sourcestring)");
    x.SetSourceString("12.5,a");
    ASSERT_TRUE(x.Run());
    x.SetCommands("calc(y=1/0)");
    EXPECT_THROW(x.Run(), EKVLMath2Error);
    const std::string text = ReadDebugFile(file);
    EXPECT_EQ(text.find("left over"), std::string::npos) << "switching debugging on deletes the file";
    // "------------ YYYY-MM-DD  HH:NN:SS ------------"
    const std::string head = text.substr(0, text.find("\r\n"));
    // The header line has 46 characters: a date and a time between two runs of twelve dashes.
    ASSERT_EQ(head.size(), 46u) << head;
    for (size_t i = 0; i < head.size(); ++i) {
        // A '0' in the form marks a place that must hold a digit. Every other character must match
        // exactly.
        const char form = "------------ 0000-00-00  00:00:00 ------------"[i];
        if (form == '0') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(head[i]))) << head;
        } else {
            EXPECT_EQ(head[i], form) << head;
        }
    }
    // Each part is searched for on its own, so other lines between them, such as the Execute line
    // for strcomp, do not matter. calc and emit list the variables they read.
    // makeuc($sourcestring) logs the new source string.
    const char* expected[] = {
        "Source data to be interpreted: 12.5,a\r\n",
        "Execute \"pos(1)\"\r\n  ... FSPos=1\r\n",
        "Execute \"copyuntil(',',lat)\"\r\n  ... lat=12.5\r\n  ... FSPos=6\r\n",
        "Execute \"calc(n=0+lat)\"\r\n  ... n=12.5\r\n  ... variables used for calc: \r\n       lat=12.5\r\n",
        "Execute \"emit(Latitude=n:etdouble)\"\r\n  ... result: Latitude=12.5\r\n  ... variables used for "
        "emit: \r\n       n=12.5\r\n",
        "  ... e=FALSE\r\n",
        "  ... source string: 12.5,A\r\n",
        "Source data to be interpreted: 12.5,A\r\nExecute \"calc(y=1/0)\"\r\n  ... error: Component "
        "\"Extractor1\": division by zero\r\n",
    };
    for (const char* part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n--- in:\n" << text;

    // An empty name switches debugging off. The file must then stay byte for byte as it was.
    x.SetDebugFileName("");
    x.SetCommands("pos(1)");
    ASSERT_TRUE(x.Run());
    EXPECT_EQ(ReadDebugFile(file), text) << "no output once debugging is off";
}

// --- a script applied to lines

TEST(ScriptFilter, EmittedColumnsTypesAndInvalidLines) {
    // Each script line holds one or more statements. A line whose first field is '#' sets skip,
    // and exiton(skip) then marks that line invalid.
    const std::string script =
        "pos(1);copyuntil(',',a);copyuntil(',',b)\n"
        "strcomp(skip=a,'#');exiton(skip)\n"
        "emit(Value=a:etdouble)\n"
        "emit(When=b:etdatetime)\n"
        "calc(late=a);emit(Late=late:etstring)";
    const std::vector<std::string> lines{"1.5,45123.5", "#,1", "x,45123", "2,", "3,1e9", "4,0"};
    TFilterOptions options;
    // Adds a Symbol column, last in the headers, holding 7 on every row.
    options.SymbolNumber = 7;
    const TFilterTable t = ApplyImportFilter(script, lines, options);
    // "###" holds the 1-based line number padded to six digits, followed by the emitted names in
    // order of first emit.
    const std::vector<std::string> headers{"###", "Value", "When", "Late", "Symbol"};
    ASSERT_EQ(t.Headers, headers);
    ASSERT_EQ(t.Rows.size(), lines.size());
    // Day count 45123.5 is shown as 2023-07-16 12:00:00. Late is a emitted as a string, so it
    // stays "1.5".
    EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"000001", "1.5", "2023-07-16 12:00:00", "1.5", "7"}));
    EXPECT_FALSE(t.Invalid[0]);
    EXPECT_TRUE(t.Invalid[1]) << "exiton";
    EXPECT_TRUE(t.Invalid[2]) << "etdouble needs a number";
    EXPECT_TRUE(t.Invalid[3]) << "etdatetime needs a day count";
    EXPECT_TRUE(t.Invalid[4]) << "a day count beyond the year 9999";
    EXPECT_FALSE(t.Invalid[5]);
    // Day count 0 is the start of the day count, 1899-12-30.
    EXPECT_EQ(t.Rows[5][2], "1899-12-30 00:00:00");
    EXPECT_EQ(t.InvalidCount(), 4);
}

// LineNumbers gives the "###" value for each line: 3 becomes "000003" and 9 becomes "000009". Both
// lines fail at 1/0 and so are invalid, and Problems holds the message. The headers still list
// Symbol even though no emit ever ran.
TEST(ScriptFilter, ErrorsAndLineNumbers) {
    TFilterOptions options;
    options.LineNumbers = {3, 9};
    const TFilterTable t = ApplyImportFilter("calc(x=1/0);emit(Symbol=2)", {"a", "b"}, options);
    EXPECT_EQ(t.Headers, (std::vector<std::string>{"###", "Symbol"}));
    EXPECT_EQ(t.Rows[0][0], "000003");
    EXPECT_EQ(t.Rows[1][0], "000009");
    EXPECT_EQ(t.InvalidCount(), 2);
    EXPECT_EQ(t.Problems[0], "Component \"Extractor1\": division by zero");

    // Without options no symbol number is set, so the script's own Symbol value of 12 stays in its
    // column.
    const TFilterTable own = ApplyImportFilter("emit(Symbol=12)", {"a"});
    EXPECT_EQ(own.Headers, (std::vector<std::string>{"###", "Symbol"}))
        << "a script's own symbol column stays";
    EXPECT_EQ(own.Rows[0][1], "12");
}

}  // namespace
}  // namespace velmora
