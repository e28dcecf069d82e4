#pragma once
// The numbered landmark symbol definitions and their file "vlm_symbols.cfg"
// (layout in docs/file-formats.md). No Qt.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Shapes of a symbol (TLMSymbol::Element).
enum TSymbolElement : uint8_t {
    seCross = 0,
    seSquare = 1,
    seTriangle = 2,
    seCircle = 3,
    seArrowFrom = 4,
    seArrowTo = 5,
    seCrossBox = 6,
    seSpade = 7,
    seUserDefined = 8,
};

// Name of a shape in the file: "Cross" ... "User-Defined"; values above 8
// have no name of their own and are written as "Cross".
std::string_view SymbolElementName(int element);

// One symbol definition. Colours hold red in the lowest byte, then green,
// then blue.
struct TLMSymbol {
    static constexpr size_t kNameCapacity = 40;  // bytes, as stored

    uint8_t Element = seCross;
    int32_t Size = 8;       // half size, pixels
    int32_t ColorFg = 0;    // line colour (black)
    int32_t ColorBg = 255;  // fill colour (red)
    bool Transp = false;    // outline only
    int32_t Dir = 90;       // degrees clockwise from north
    int32_t Leng = 40;      // arrow length, pixels
    std::string Name;       // UTF-8, at most kNameCapacity bytes when stored
    int32_t Category = 0;

    bool operator==(const TLMSymbol&) const = default;
};

// The table of symbol definitions (numbered from 1) and a kept copy for
// cancelling the symbol dialog. Copying or assigning a repository copies
// both tables.
class TSymbolRepository {
public:
    TSymbolRepository();

    int NumEntries() const { return static_cast<int>(symbols_.size()); }
    // Resizes the table; new places hold the default definition. Negative
    // counts are ignored.
    void SetNumEntries(int count);

    // A copy of definition `number`; the default definition for numbers
    // outside 1..NumEntries.
    TLMSymbol GetSymbol(int number) const;
    // Replaces definition `number` (1..NumEntries, others are ignored). The
    // name is kept as it reads back from the file.
    void SetSymbol(int number, const TLMSymbol& symbol);

    void BackupSymbols() { kept_ = symbols_; }
    void RestoreSymbols() { symbols_ = kept_; }

    // Writes the repository file (created or replaced as a whole, so that a
    // failure leaves the previous file). Raises EInOutError.
    void SaveSymbols(const std::string& fileName, std::string_view identifier) const;
    // Reads the repository with `identifier` (any when empty; letter case
    // does not matter) from the file. False, with the table unchanged, when
    // the file cannot be read or holds no such repository.
    bool LoadSymbols(const std::string& fileName, std::string_view identifier);

    // The bytes SaveSymbols writes.
    std::string SymbolsText(std::string_view identifier) const;
    // LoadSymbols over the bytes of a file.
    bool LoadSymbolsFromText(std::string_view text, std::string_view identifier);

private:
    std::vector<TLMSymbol> symbols_;
    std::vector<TLMSymbol> kept_;
};

}  // namespace velmora
