/*
 * Evaluates an infix expression text to a TScriptValue with an operator-precedence parser that
 * uses two stacks. Numbers, quoted texts, constants and looked-up variables go on the value stack;
 * operators, functions and open parentheses go on the operator stack, and Reduce pops one operator
 * with its operands and pushes the result. A flag tracks whether an operand or an operator comes
 * next, which tells unary from binary plus and minus and catches two adjacent operands. Every
 * error is thrown as EScriptExpressionError through Fail, and each call builds a fresh TEvaluator.
 */
#include "ScriptExpression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Marked [[noreturn]], so the Apply switches may end in Fail without a return.
[[noreturn]] void Fail(const char* text) {
    throw EScriptExpressionError(text);
}

// okOpen marks '(' and stops reductions; okPrefix and okFunction take one operand, okBinary two.
enum class TOpKind { okOpen, okBinary, okPrefix, okFunction };

enum class TOp {
    opOpen,
    opOr,
    opXor,
    opAnd,
    opNot,
    opAdd,
    opSub,
    opMul,
    opDiv,
    opMod,
    opNeg,
    opPlus,
    opPow,
    fnSin,
    fnCos,
    fnTan,
    fnArcsin,
    fnArccos,
    fnArctan,
    fnAbs,
    fnSqrt,
    fnSqr,
    fnRound,
    fnExp,
    fnLn,
    fnLg,
    fnGauss,
    fnRand,
    fnFrac,
    fnInt,
};

// A higher Precedence binds tighter; RightAssoc decides only between equal precedences.
struct TOpEntry {
    TOp Op;
    TOpKind Kind;
    int Precedence;
    bool RightAssoc;
};

struct TNamedOp {
    std::string_view Name;
    TOpEntry Entry;
};

// Matched case-sensitively. Precedences: or and xor 1, and 2, not 3, mod 5 (the same as * / %).
constexpr TNamedOp kWordOps[] = {
    {"or", {TOp::opOr, TOpKind::okBinary, 1, false}},   {"xor", {TOp::opXor, TOpKind::okBinary, 1, false}},
    {"and", {TOp::opAnd, TOpKind::okBinary, 2, false}}, {"not", {TOp::opNot, TOpKind::okPrefix, 3, true}},
    {"mod", {TOp::opMod, TOpKind::okBinary, 5, false}},
};

// Matched exactly and case-sensitively; each name must be followed by '('.
constexpr std::pair<std::string_view, TOp> kFunctions[] = {
    {"sin", TOp::fnSin},       {"cos", TOp::fnCos},       {"tan", TOp::fnTan},   {"arcsin", TOp::fnArcsin},
    {"arccos", TOp::fnArccos}, {"arctan", TOp::fnArctan}, {"abs", TOp::fnAbs},   {"sqrt", TOp::fnSqrt},
    {"sqr", TOp::fnSqr},       {"round", TOp::fnRound},   {"exp", TOp::fnExp},   {"ln", TOp::fnLn},
    {"lg", TOp::fnLg},         {"gauss", TOp::fnGauss},   {"rand", TOp::fnRand}, {"frac", TOp::fnFrac},
    {"int", TOp::fnInt},
};

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A value that ToNumber cannot convert ends the evaluation with "syntax error".
double Number(const TScriptValue& v) {
    double x = 0;
    if (!v.ToNumber(x)) Fail("syntax error");
    return x;
}

// Text counts as a boolean when, with all blanks removed and in lower case, it reads "true" or
// "false", so " True " is true; any other value must convert to a number, where non-zero is true.
bool Truth(const TScriptValue& v) {
    if (v.Type == TScriptValueType::svBoolean) return v.Boolean;
    if (v.Type == TScriptValueType::svText) {
        std::string lower;
        for (char c : v.Text)
            if (c != ' ' && c != '\t')
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true") return true;
        if (lower == "false") return false;
    }
    return Number(v) != 0;
}

// Holds the stacks of one evaluation; lookup, random engine and used-name list are the caller's
// and must outlive it.
class TEvaluator {
public:
    TEvaluator(const TScriptVariableLookup& lookup, std::mt19937& random, std::vector<std::string>* used)
        : lookup_(lookup), random_(random), used_(used) {}

    TScriptValue Evaluate(std::string_view e);

private:
    void PushValue(TScriptValue v) {
        // Both stacks are capped at kScriptStackSize, so very deep nesting fails instead of
        // growing without bound.
        if (values_.size() >= size_t(kScriptStackSize)) Fail("variable stack overflow");
        values_.push_back(std::move(v));
    }
    void PushOp(const TOpEntry& op) {
        if (ops_.size() >= size_t(kScriptStackSize)) Fail("operator stack overflow");
        ops_.push_back(op);
    }
    TScriptValue PopValue() {
        if (values_.empty()) Fail("variable stack underflow");
        TScriptValue v = std::move(values_.back());
        values_.pop_back();
        return v;
    }
    // Applies the operator on top of the operator stack.
    void Reduce();
    TScriptValue Apply(TOp op, const TScriptValue& a);
    TScriptValue Apply(TOp op, const TScriptValue& a, const TScriptValue& b);
    // Reduces while the top binds at least as tightly as an incoming binary
    // operator of `precedence`.
    void ReduceFor(int precedence, bool rightAssoc) {
        // Stops at '(' so that an operator inside parentheses never reduces one outside them.
        while (!ops_.empty() && ops_.back().Kind != TOpKind::okOpen) {
            const TOpEntry& top = ops_.back();
            // On a tie a left-associative operator reduces the pending one first: in "1-2-3" the
            // second '-' reduces 1-2, giving -4.
            if (top.Precedence > precedence || (top.Precedence == precedence && !rightAssoc)) {
                Reduce();
            } else {
                break;
            }
        }
    }

    const TScriptVariableLookup& lookup_;
    std::mt19937& random_;
    std::vector<std::string>* used_;
    std::vector<TScriptValue> values_;
    std::vector<TOpEntry> ops_;
};

void TEvaluator::Reduce() {
    if (ops_.empty()) Fail("operator stack underflow");
    const TOpEntry op = ops_.back();
    ops_.pop_back();
    if (op.Kind == TOpKind::okOpen) Fail("unmatched parantheses");
    if (op.Kind == TOpKind::okBinary) {
        // The right operand is on top, so it is popped first.
        TScriptValue b = PopValue();
        TScriptValue a = PopValue();
        PushValue(Apply(op.Op, a, b));
    } else {
        TScriptValue a = PopValue();
        PushValue(Apply(op.Op, a));
    }
}

TScriptValue TEvaluator::Apply(TOp op, const TScriptValue& a, const TScriptValue& b) {
    switch (op) {
        // Both operands are already evaluated; with || and &&, the second truth test is skipped
        // once the first decides.
        case TOp::opOr:
            return TScriptValue::FromBoolean(Truth(a) || Truth(b));
        case TOp::opXor:
            return TScriptValue::FromBoolean(Truth(a) != Truth(b));
        case TOp::opAnd:
            return TScriptValue::FromBoolean(Truth(a) && Truth(b));
        default:
            break;
    }
    const double x = Number(a);
    const double y = Number(b);
    switch (op) {
        case TOp::opAdd:
            return TScriptValue::FromNumber(x + y);
        case TOp::opSub:
            return TScriptValue::FromNumber(x - y);
        case TOp::opMul:
            return TScriptValue::FromNumber(x * y);
        case TOp::opDiv:
            // A zero divisor is refused instead of producing an infinity.
            if (y == 0) Fail("division by zero");
            return TScriptValue::FromNumber(x / y);
        case TOp::opMod: {
            if (!(y > 0)) Fail("modulo argument must not be zero or negative");
            // Result in [0, y) also for negative x.
            double r = std::fmod(x, y);
            // fmod keeps the sign of x: -7 mod 3 gives fmod -1, shifted to 2.
            if (r < 0) r += y;
            return TScriptValue::FromNumber(r);
        }
        case TOp::opPow:
            // (-8)^(1/3) is refused, while (-2)^3 gives -8.
            if (x < 0 && y != std::trunc(y))
                Fail("non-integer power of negative number cannot be calculated");
            if (x == 0 && y < 0) Fail("division by zero");
            return TScriptValue::FromNumber(std::pow(x, y));
        default:
            Fail("syntax error");
    }
}

TScriptValue TEvaluator::Apply(TOp op, const TScriptValue& a) {
    if (op == TOp::opNot) return TScriptValue::FromBoolean(!Truth(a));
    const double x = Number(a);
    switch (op) {
        case TOp::opNeg:
            return TScriptValue::FromNumber(-x);
        case TOp::opPlus:
            return TScriptValue::FromNumber(x);
        case TOp::fnSin:
            // The trigonometric functions work in radians.
            return TScriptValue::FromNumber(std::sin(x));
        case TOp::fnCos:
            return TScriptValue::FromNumber(std::cos(x));
        case TOp::fnTan:
            return TScriptValue::FromNumber(std::tan(x));
        case TOp::fnArcsin:
            if (!(x >= -1 && x <= 1)) Fail("invalid argument of arcsin");
            return TScriptValue::FromNumber(std::asin(x));
        case TOp::fnArccos:
            if (!(x >= -1 && x <= 1)) Fail("invalid argument of arccos");
            return TScriptValue::FromNumber(std::acos(x));
        case TOp::fnArctan:
            return TScriptValue::FromNumber(std::atan(x));
        case TOp::fnAbs:
            return TScriptValue::FromNumber(std::fabs(x));
        case TOp::fnSqrt:
            if (!(x >= 0)) Fail("invalid argument of square root");
            return TScriptValue::FromNumber(std::sqrt(x));
        case TOp::fnSqr:
            return TScriptValue::FromNumber(x * x);
        case TOp::fnRound:
            // std::round rounds halves away from zero: round(-2.5) is -3.
            return TScriptValue::FromNumber(std::round(x));
        case TOp::fnExp:
            return TScriptValue::FromNumber(std::exp(x));
        case TOp::fnLn:
            if (!(x > 0)) Fail("invalid argument of logarithm");
            return TScriptValue::FromNumber(std::log(x));
        case TOp::fnLg:
            if (!(x > 0)) Fail("invalid argument of logarithm");
            return TScriptValue::FromNumber(std::log10(x));
        case TOp::fnGauss: {
            // gauss(x) and rand(x) draw from the caller's engine, so results depend on its state
            // and on the order of the calls; rand scales a value in [0, 1).
            std::normal_distribution<double> normal(0.0, 1.0);
            return TScriptValue::FromNumber(normal(random_) * x);
        }
        case TOp::fnRand: {
            std::uniform_real_distribution<double> uniform(0.0, 1.0);
            return TScriptValue::FromNumber(uniform(random_) * x);
        }
        case TOp::fnFrac:
            // Both keep the sign: frac(-2.5) is -0.5 and int(-2.5) is -2.
            return TScriptValue::FromNumber(x - std::trunc(x));
        case TOp::fnInt:
            return TScriptValue::FromNumber(std::trunc(x));
        default:
            Fail("syntax error");
    }
}

TScriptValue TEvaluator::Evaluate(std::string_view e) {
    // Parentheses are checked first so that their message wins over the
    // errors met while evaluating.
    {
        // Quotes toggle a flag, so parentheses inside quoted text are not counted; a doubled quote
        // toggles twice and leaves the flag as it was.
        int depth = 0;
        bool quoted = false;
        for (char c : e) {
            if (c == '\'') quoted = !quoted;
            if (quoted) continue;
            if (c == '(') ++depth;
            if (c == ')' && --depth < 0) Fail("unmatched parantheses");
        }
        if (depth != 0) Fail("unmatched parantheses");
    }
    // Starts true: the first token must be an operand or a prefix.
    bool operand = true;  // an operand is expected next
    // Stays false when the text is only blanks, which gives "empty expression".
    bool any = false;
    size_t i = 0;
    while (i < e.size()) {
        const char c = e[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        any = true;
        // ".5" is a number, while a lone "." falls through to the operator switch and fails.
        if (IsDigit(c) || (c == '.' && i + 1 < e.size() && IsDigit(e[i + 1]))) {
            if (!operand) Fail("syntax error");
            size_t j = i;
            while (j < e.size() && IsDigit(e[j])) ++j;
            if (j < e.size() && e[j] == '.') {
                ++j;
                while (j < e.size() && IsDigit(e[j])) ++j;
            }
            // The exponent is taken only with at least one digit; in "2e" the 'e' is then read as
            // a name where an operator is due, which fails.
            if (j < e.size() && (e[j] == 'e' || e[j] == 'E')) {
                size_t k = j + 1;
                if (k < e.size() && (e[k] == '+' || e[k] == '-')) ++k;
                if (k < e.size() && IsDigit(e[k])) {
                    while (k < e.size() && IsDigit(e[k])) ++k;
                    j = k;
                }
            }
            double x = 0;
            if (!ParseScriptNumber(e.substr(i, j - i), x)) Fail("syntax error");
            PushValue(TScriptValue::FromNumber(x));
            operand = false;
            i = j;
            continue;
        }
        // A doubled quote inside stands for one quote: 'it''s' gives it's; a text without closing
        // quote fails.
        if (c == '\'') {
            if (!operand) Fail("syntax error");
            std::string text;
            size_t j = i + 1;
            bool closed = false;
            while (j < e.size()) {
                if (e[j] == '\'') {
                    if (j + 1 < e.size() && e[j + 1] == '\'') {
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += e[j++];
            }
            if (!closed) Fail("syntax error");
            PushValue(TScriptValue::FromText(std::move(text)));
            operand = false;
            i = j;
            continue;
        }
        // Names start with a letter or '$' and go on with letters, digits and underscores.
        if (IsNameStart(c) || c == '$') {
            size_t j = i + 1;
            while (j < e.size() && IsNameChar(e[j])) ++j;
            const std::string_view name = e.substr(i, j - i);
            i = j;
            bool handled = false;
            // Word operators are tried first, so "and", "or", "xor", "not" and "mod" can never be
            // variables.
            for (const auto& w : kWordOps) {
                if (w.Name != name) continue;
                handled = true;
                if (w.Entry.Kind == TOpKind::okPrefix) {
                    // A prefix is pushed without reducing, since it binds to the operand that
                    // follows.
                    if (!operand) Fail("syntax error");
                    PushOp(w.Entry);
                } else {
                    ReduceFor(w.Entry.Precedence, w.Entry.RightAssoc);
                    PushOp(w.Entry);
                    operand = true;
                }
            }
            if (handled) continue;
            for (const auto& f : kFunctions) {
                if (f.first != name) continue;
                handled = true;
                if (!operand) Fail("syntax error");
                size_t k = i;
                while (k < e.size() && (e[k] == ' ' || e[k] == '\t')) ++k;
                // Only blanks may stand between a function name and its '('.
                if (k >= e.size() || e[k] != '(') Fail("syntax error");
                PushOp({f.second, TOpKind::okFunction, 9, true});
            }
            if (handled) continue;
            if (!operand) Fail("syntax error");
            // pi, true and false are resolved before the lookup, so they hide variables of the
            // same names.
            if (name == "pi") {
                PushValue(TScriptValue::FromNumber(std::numbers::pi));
            } else if (name == "true" || name == "false") {
                PushValue(TScriptValue::FromBoolean(name == "true"));
            } else {
                // When the lookup tests false or yields null, the name is a syntax error.
                const TScriptValue* v = lookup_ ? lookup_(name) : nullptr;
                if (v == nullptr) Fail("syntax error");
                // Each variable name is recorded once, in order of first use; names recorded
                // before a later failure stay in the caller's list.
                if (used_ && std::find(used_->begin(), used_->end(), name) == used_->end())
                    used_->emplace_back(name);
                PushValue(*v);
            }
            operand = false;
            continue;
        }
        ++i;
        switch (c) {
            case '(':
                // '(' must come where an operand is due, so "2(3)" fails.
                if (!operand) Fail("syntax error");
                PushOp({TOp::opOpen, TOpKind::okOpen, 0, false});
                break;
            case ')':
                // Empty parentheses, as in "()" or "sin()", are refused.
                if (operand && !ops_.empty() && ops_.back().Kind == TOpKind::okOpen) Fail("syntax error");
                while (!ops_.empty() && ops_.back().Kind != TOpKind::okOpen) Reduce();
                if (ops_.empty()) Fail("unmatched parantheses");
                ops_.pop_back();
                // A function applies to the parenthesised value right away.
                if (!ops_.empty() && ops_.back().Kind == TOpKind::okFunction) Reduce();
                // A closed parenthesis counts as an operand.
                operand = false;
                break;
            case '+':
            case '-':
                if (operand) {
                    // Unary signs have precedence 6, below '^', so "-2^2" gives -4 and "2^-1"
                    // gives 0.5.
                    PushOp({c == '-' ? TOp::opNeg : TOp::opPlus, TOpKind::okPrefix, 6, true});
                } else {
                    ReduceFor(4, false);
                    PushOp({c == '-' ? TOp::opSub : TOp::opAdd, TOpKind::okBinary, 4, false});
                    operand = true;
                }
                break;
            case '*':
            case '/':
            case '%':
                ReduceFor(5, false);
                PushOp({c == '*'   ? TOp::opMul
                        : c == '/' ? TOp::opDiv
                                   : TOp::opMod,
                        TOpKind::okBinary, 5, false});
                operand = true;
                break;
            case '^':
                // Right-associative: in "2^3^2" the first '^' waits, giving 2^9 = 512.
                ReduceFor(7, true);
                PushOp({TOp::opPow, TOpKind::okBinary, 7, true});
                operand = true;
                break;
            default:
                Fail("syntax error");
        }
    }
    if (!any) Fail("empty expression");
    while (!ops_.empty()) Reduce();
    // Exactly one value must remain as the result.
    if (values_.size() != 1) Fail(values_.empty() ? "variable stack underflow" : "syntax error");
    return std::move(values_.back());
}

}  // namespace

// Any failure is thrown as EScriptExpressionError; the random engine and the used-name list are
// shared with the caller.
TScriptValue EvaluateScriptExpression(std::string_view expression, const TScriptVariableLookup& lookup,
                                      std::mt19937& random, std::vector<std::string>* usedNames) {
    TEvaluator evaluator(lookup, random, usedNames);
    return evaluator.Evaluate(expression);
}

}  // namespace velmora
