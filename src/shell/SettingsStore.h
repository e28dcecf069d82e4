#pragma once
// The per-user settings store: text values by name, on the main key (group
// "") and on the sub-keys kUsedDBsGroup and kStateFlagsGroup, plus the text
// forms every typed value takes in it. TQSettingsStore (src/ui) keeps them in
// an INI file; TMemorySettingsStore serves tests and velmora-cli dry runs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

inline constexpr std::string_view kMainGroup = "";
inline constexpr std::string_view kUsedDBsGroup = "UsedDBs";
inline constexpr std::string_view kStateFlagsGroup = "StateFlags";

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    // The stored text; nullopt when the value (or its group) doesn't exist or
    // can't be read.
    virtual std::optional<std::string> Find(std::string_view group, std::string_view name) = 0;
    // Creates the group when needed. Raises EInOutError when the store can't
    // be written.
    virtual void Write(std::string_view group, std::string_view name, std::string_view value) = 0;
    // Removing a value that doesn't exist is no error.
    virtual void Remove(std::string_view group, std::string_view name) = 0;
    // The value names of `group`, sorted; sub-groups are not listed.
    virtual std::vector<std::string> Names(std::string_view group) = 0;

    // The stored text, empty when missing.
    std::string Read(std::string_view group, std::string_view name) {
        return Find(group, name).value_or(std::string());
    }
    // Values of the main key.
    std::string Read(std::string_view name) { return Read(kMainGroup, name); }
    void Write(std::string_view name, std::string_view value) { Write(kMainGroup, name, value); }
};

class TMemorySettingsStore final : public ISettingsStore {
public:
    std::optional<std::string> Find(std::string_view group, std::string_view name) override;
    void Write(std::string_view group, std::string_view name, std::string_view value) override;
    void Remove(std::string_view group, std::string_view name) override;
    std::vector<std::string> Names(std::string_view group) override;
    using ISettingsStore::Read;
    using ISettingsStore::Write;

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

// The settings file: $VELMORA_SETTINGS when set, else
// $XDG_CONFIG_HOME/Kestrane/velmora.conf, else ~/.config/Kestrane/velmora.conf.
std::string SettingsFilePath();

// Text forms of typed values. Readers never fail: a text that isn't of the
// form gives the value documented for it, so a damaged file degrades to
// defaults.

// "TRUE" / "FALSE".
std::string BoolToText(bool value);
// True only for "true" in any case; "", " true", "1" and "yes" are false.
bool TextToBool(std::string_view text);

std::string IntToText(int value);
// Leading blanks and tabs skipped, an optional sign, then the decimal digits
// that follow; anything after them is ignored. No digits: 0. Beyond the
// range of int: the nearest int.
//   "42" -> 42, "  -7" -> -7, "+3x" -> 3, "12 34" -> 12, "x1" -> 0, "-" -> 0
int TextToInt(std::string_view text);

// Fixed point with 3 decimals and a full stop whatever the locale:
// 0.666666 -> "0.667". Infinite and NaN values are written "0.000".
std::string RealToText(double value);
// Leading blanks skipped, an optional sign, a decimal number with a full stop
// and optional exponent; anything after it is ignored. No number, infinite or
// NaN: 0.   "0.667" -> 0.667, " -1.5e1" -> -15, ".5" -> 0.5, "1,5" -> 1,
// "nan" -> 0
double TextToReal(std::string_view text);

// A colour in the 0x00BBGGRR form, as 8 upper-case hexadecimal digits:
// yellow (0x0000FFFF) -> "0000FFFF".
std::string ColourToText(uint32_t colour);
// Hexadecimal digits of either case after an optional "$", surrounding
// blanks ignored; nullopt for an empty text, a non-hex character or more than
// 8 digits.   "0000ffff" -> 0xFFFF, "$FF" -> 0xFF, "$" -> nullopt
std::optional<uint32_t> TextToColour(std::string_view text);

}  // namespace velmora
