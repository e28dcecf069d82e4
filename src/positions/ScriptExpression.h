#pragma once
// The expression evaluator of the extraction script language (the right-hand
// sides of calc and emit, the counts of pos, inc, find and copy).
//
// Grammar, loosest binding first:
//   or  xor              logical, left to right
//   and                  logical
//   not x                logical prefix
//   +  -                 arithmetic
//   *  /  mod  %         arithmetic ("%" is "mod")
//   -x  +x               sign
//   x ^ y                power, right to left ("2^3^2" is 2^9)
//   primary: number ("12", "0.5", ".5", "1e-3"), 'text' ('' inside is one
//     quote), variable name ([A-Za-z][A-Za-z0-9_]* or $sourcestring),
//     pi, true, false, a function applied to a parenthesised argument
//     (sin cos tan arcsin arccos arctan abs sqrt sqr round exp ln lg gauss
//     rand frac int), or "(" expression ")".
// Operator and function names are lower case; variable names are compared
// exactly. A lone variable or text gives its value unchanged (a text stays a
// text); arithmetic reads texts that hold numbers as numbers, booleans as 1
// and 0, date-times as their day counts. Logical operators take booleans and
// numbers (not 0 is true) and the texts "true"/"false".
// Angles are radians. round rounds halves away from zero; int cuts the
// fraction; frac keeps it; lg is the decimal logarithm; rand(x) is uniform
// in [0, x); gauss(x) is normally distributed around 0 with spread x.
//
// Legal:   "0+lat", "sqrt(90-abs(north))", "not(fits)", "-2^2" (-4),
//          "7 mod 3", "a and not b", "round(days*86400)/86400", "'abc'"
// Illegal: "(1" (unmatched parantheses), "" (empty expression), "1 2" and
//          "sin 1" and "x" naming no variable (syntax error), "3+" (variable
//          stack underflow), 65 nested "(" (operator stack overflow)
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptValue.h"

namespace velmora {

// An expression error; what() is one of the fixed texts ("syntax error",
// "division by zero", ...), without the component name.
class EScriptExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both stacks of the evaluator hold at most this many entries.
inline constexpr int kScriptStackSize = 64;

// Finds a variable; nullptr when it does not exist.
using TScriptVariableLookup = std::function<const TScriptValue*(std::string_view name)>;

// Evaluates `expression`. Names of the variables read are appended to
// `usedNames` (once each) when it is not null. Raises EScriptExpressionError.
TScriptValue EvaluateScriptExpression(std::string_view expression, const TScriptVariableLookup& lookup,
                                      std::mt19937& random, std::vector<std::string>* usedNames = nullptr);

}  // namespace velmora
