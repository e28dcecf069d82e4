// The command-line parser: a last "FILES..." positional, an optional
// "[NAME]" and flags without a value, beside the fixed positionals and value
// options.
#include <gtest/gtest.h>

#include "CliCommand.h"

namespace velmora::test {
namespace {

// "scaled" takes a value named PIXELS. "originals" has an empty value name, which makes it a flag
// that takes no value.
TCliCommand Command(std::vector<std::string> positionals) {
    TCliCommand c;
    c.Name = "import";
    c.Positionals = std::move(positionals);
    c.Options = {{"scaled", "PIXELS"}, {"originals", ""}};
    return c;
}

TEST(CliParser, AFinalVariadicPositionalTakesOneOrMoreArgumentsAndFlagsTakeNoValue) {
    const TCliCommand variadic = Command({"DB", "FILES..."});
    const TCliCommand fixed = Command({"DB", "FILE"});
    const TCliCommand optional = Command({"DB", "[NAME]", "BITS"});
    // In the synopsis, an option with a value shows as [--NAME VALUE] and a flag as [--NAME].
    EXPECT_EQ(variadic.Synopsis(), "import DB FILES... [--scaled PIXELS] [--originals]");

    struct TCase {
        const TCliCommand* Cmd;
        std::vector<std::string> Args;
        std::vector<std::string> Positionals;  // expected when Error is empty
        std::map<std::string, std::string> Options;
        std::string Error;
    };
    // Options may stand anywhere among the positionals. "--" ends option parsing, so "--scaled"
    // and "-" after it are plain arguments. "--scaled=" gives the option an empty value, whereas
    // "--originals=yes" is rejected.
    const TCase cases[] = {
        {&variadic, {"db", "a"}, {"db", "a"}, {}, ""},
        {&variadic,
         {"db", "a", "--originals", "b", "--scaled", "800", "c"},
         {"db", "a", "b", "c"},
         {{"originals", ""}, {"scaled", "800"}},
         ""},
        {&variadic,
         {"--originals", "db", "--", "--scaled", "-"},
         {"db", "--scaled", "-"},
         {{"originals", ""}},
         ""},
        {&variadic, {"db"}, {}, {}, "missing FILES"},
        {&variadic, {}, {}, {}, "missing DB"},
        {&variadic, {"db", "a", "--originals=yes"}, {}, {}, "option --originals takes no value"},
        {&variadic, {"db", "a", "--originals", "--originals"}, {}, {}, "option --originals given twice"},
        {&variadic, {"db", "a", "--scaled"}, {}, {}, "option --scaled needs a value"},
        {&variadic, {"db", "a", "--scaled="}, {"db", "a"}, {{"scaled", ""}}, ""},
        // Fixed positionals are as before: exactly as many as declared.
        {&fixed, {"db", "a"}, {"db", "a"}, {}, ""},
        {&fixed, {"db", "a", "b"}, {}, {}, "unexpected argument \"b\""},
        {&fixed, {"db"}, {}, {}, "missing FILE"},
        // An optional positional left out holds "".
        {&optional, {"db", "1"}, {"db", "", "1"}, {}, ""},
        {&optional, {"db", "n", "1"}, {"db", "n", "1"}, {}, ""},
        {&optional, {"db"}, {}, {}, "missing BITS"},
        {&optional, {"db", "n", "1", "x"}, {}, {}, "unexpected argument \"x\""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.Args) trace += " " + a;
        // The trace carries the last positional's name and the arguments, so a failing row can be
        // identified.
        SCOPED_TRACE(c.Cmd->Positionals.back() + ":" + trace);
        try {
            // A row passes either by parsing with no expected error, or by throwing ECliUsage with
            // exactly the expected text. An unexpected throw fails because it is compared against
            // the empty error.
            const TCliArgs args = ParseCliArgs(*c.Cmd, c.Args);
            EXPECT_EQ(c.Error, "");
            EXPECT_EQ(args.Positionals, c.Positionals);
            EXPECT_EQ(args.Options, c.Options);
            EXPECT_EQ(args.Flag("originals"), c.Options.count("originals") != 0);
        } catch (const ECliUsage& e) {
            EXPECT_EQ(e.what(), c.Error);
        }
    }
}

// A name is variadic only if it ends in "..." and has text before it: a bare "..." or "..." in the
// middle does not count.
TEST(CliParser, OnlyATrailingEllipsisMakesAPositionalVariadic) {
    EXPECT_TRUE(IsVariadic("FILES..."));
    EXPECT_FALSE(IsVariadic("FILES"));
    EXPECT_FALSE(IsVariadic("..."));
    EXPECT_FALSE(IsVariadic("A...B"));
}

}  // namespace
}  // namespace velmora::test
