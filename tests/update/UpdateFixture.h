#pragma once
// Update definitions for the update's tests, written as the maker's tools
// write them: the version line, then the file table in its stored form.
#include <string>
#include <vector>

#include "Crc32.h"
#include "PosDataTable.h"

namespace velmora::test {

struct TDefRow {
    std::string Name, Size, Crc;
};

inline std::string DefinitionText(const std::string& version, const std::vector<TDefRow>& rows) {
    TPosDataTable table;
    table.Identifier = "vlmupdate";
    table.AddColumn("File");
    table.AddColumn("Size");
    table.AddColumn("CRC");
    for (const TDefRow& r : rows) {
        const int row = table.AddRow();
        table.SetCell(1, row, r.Name);
        table.SetCell(2, row, r.Size);
        table.SetCell(3, row, r.Crc);
    }
    return version + "\r\n" + WritePosDataTable(table);
}

// A row listing `content` under `name`.
inline TDefRow RowFor(const std::string& name, const std::string& content) {
    return {name, std::to_string(content.size()), CrcText(Crc32Of(content))};
}

}  // namespace velmora::test
