#pragma once
// The metadata file written beside every exported document
// (name + "_tvmeta.xml"): one XML element per line, lines ended by CR LF.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct TMetaRecord {
    int32_t ItemId = 0;
    std::string Name;
    std::string OriginalPath;
    std::string Caption;
    std::string Keywords;
    std::string Comment;
    std::string Descriptor;  // the tagged meta text
    uint32_t StateFlags = 0;
    std::string FlagText;
    double DateTime = 0;
    std::string KindName;  // btPhoto and so on
    float LowLat = 0, LowLong = 0, HighLat = 0, HighLong = 0;
};

// `version` is the program version written with three decimals ("0.100");
// `revision` and `dbPath` (the base name) describe the database.
std::string MetaFileText(const TMetaRecord& record, std::string_view version, int32_t revision,
                         std::string_view dbPath);

// "<", ">" and "&" as entities and every character from code 128 up as
// "&#N;" with its code point (a byte that is not UTF-8 with its byte value).
std::string EscapeMetaText(std::string_view text);

// The program version as the metadata file writes it: 0.1.0 -> "0.100".
std::string MetaVersion(std::string_view version);

}  // namespace velmora
