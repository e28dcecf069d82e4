// Fuzz target for the stored position-data table.
//
// Input: any bytes, read as a stored table. When they read, the table is
// written and read again, which must give the same table. The common header
// is compared only without "&": a literal "&lt;" in it reads back as "<".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PosDataTable.h"

namespace {

using velmora::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    velmora::TPosDataTable table;
    std::string error;
    if (!velmora::ReadPosDataTable(input, table, &error)) {
        Check(!error.empty(), "refusal without a reason");
        return 0;
    }
    Check(velmora::IsPosDataText(input), "read a text without a replist line");
    const std::string once = velmora::WritePosDataTable(table);
    velmora::TPosDataTable again;
    Check(velmora::ReadPosDataTable(once, again, &error), "written table does not read back");
    if (table.CommonHeader.find('&') == std::string::npos)
        Check(again.CommonHeader == table.CommonHeader, "common header changed");
    Check(again.Identifier == table.Identifier && again.Comment == table.Comment, "identifier or comment changed");
    Check(again.ColumnFormats == table.ColumnFormats && again.CheckBoxColumns == table.CheckBoxColumns,
          "column formats or check boxes changed");
    Check(again.ColCount() == table.ColCount() && again.RowCount() == table.RowCount(), "size changed");
    for (int c = 1; c <= table.ColCount(); ++c) Check(again.Header(c) == table.Header(c), "header changed");
    for (int r = 1; r <= table.RowCount(); ++r)
        for (int c = 0; c <= table.ColCount(); ++c) Check(again.Cell(c, r) == table.Cell(c, r), "cell changed");
    return 0;
}
