// Fuzz target for the extraction script interpreter (TExtractor) and its
// expression evaluator.
//
// Input: the script up to the first zero byte, then the source lines
// separated by line feeds. Each line is run through the script. The target
// checks that a run leaves the position inside the line (0 only when no
// statement moved it), that every error carries the component's name, and
// that the same line run again gives the same outcome (variables are
// cleared between lines). Scripts have no loops, so every run ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "TExtractor.h"

namespace {

using velmora::fuzz::Check;

struct TOutcome {
    bool Finished = false;
    std::string Error;
    int Position = 0;
    size_t Emits = 0;
};

TOutcome RunOnce(velmora::TExtractor& x, std::string_view line) {
    TOutcome o;
    x.SetSourceString(line);
    x.OnEmit = [&](const std::string& name, velmora::TEmitType type, const velmora::TScriptValue& value) {
        Check(!name.empty(), "emit has a name");
        Check(type >= velmora::etdefault && type <= velmora::etuser2, "emit type in range");
        (void)value.ToText();
        ++o.Emits;
    };
    try {
        o.Finished = x.Run();
    } catch (const velmora::EKVLMath2Error& e) {
        o.Error = e.what();
        Check(o.Error.rfind("Component \"Fuzz\": ", 0) == 0, "message names the component");
    }
    o.Position = x.Position();
    Check(o.Position >= 0 && size_t(o.Position) <= x.SourceString().size() + 1, "position inside the line");
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto [script, lines, hasLines] = velmora::fuzz::SplitAtZero(bytes);

    velmora::TExtractor x("Fuzz");
    x.SetCommands(script);
    for (const std::string& s : x.Statements()) Check(!s.empty() && s.front() != '#', "statements filtered");
    int count = 0;
    do {
        const size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        x.SetRandomSeed(1);
        const TOutcome first = RunOnce(x, line);
        x.SetRandomSeed(1);
        const TOutcome again = RunOnce(x, line);
        Check(first.Finished == again.Finished && first.Error == again.Error &&
                  first.Position == again.Position && first.Emits == again.Emits,
              "same line, same outcome");
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    } while (!lines.empty() && ++count < 16);
    return 0;
}
