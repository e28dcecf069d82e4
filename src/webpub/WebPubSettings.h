#pragma once
// The settings of a web album publication and their parameter file
// (".tvweb"). The publishing dialog edits them, velmora-cli reads them from
// a file; PublishWebAlbum works from them. docs/file-formats.md shows the
// file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TGeoDB;

// A variable (name, replacement text) or an additional page (output file
// name, template file name).
struct TNamedText {
    std::string Name;
    std::string Text;
    bool operator==(const TNamedText&) const = default;
};

// One row of the album's photo list as the grid shows it.
struct TAlbumRow {
    std::string Id;  // ItemId in 8 digits, or kMissingAlbumId
    std::string Name;
    std::string Caption;
    bool operator==(const TAlbumRow&) const = default;
};
inline constexpr std::string_view kMissingAlbumId = "#missing#";
inline constexpr std::string_view kMissingAlbumCaption = "#### invalid name in configuration file ####";

struct TWebPubSettings {
    std::string SourceDir;  // templates and auxiliary files are looked up here first
    std::string DestDir;
    std::string Package;  // "folder/title" of a template package, empty for none
    std::string LandscapeTemplate = "template_photo_ls.html";
    std::string PortraitTemplate = "template_photo_po.html";
    bool SameTemplate = false;
    bool WebEditMeta = true;
    bool MakeThumbs = true;
    int ThumbWidth = 210, ThumbHeight = 150;  // 1..9999
    bool PublishAll = true;  // also every photo whose flags share a bit with FlagMask
    uint32_t FlagMask = 0;
    bool DataOnly = false;  // not stored in the file
    // Off: captions, keywords, comments and author are escaped for HTML in
    // pages. On: they go in as they stand, for users who write HTML on purpose.
    bool CaptionsHoldHtml = false;
    std::vector<std::string> AuxFiles;
    std::vector<TNamedText> HtmlFiles;  // output name, template name
    std::vector<TNamedText> Variables;
    std::vector<TAlbumRow> Photos;
    bool Changed = false;

    bool operator==(const TWebPubSettings&) const = default;
};

inline constexpr std::string_view kWebPubParamsFile = "vlm_websettings.tvweb";
inline constexpr std::string_view kWebPubParamsFilter = "Trevanto Web Publishing|*.tvweb";

// The settings a new publication starts from for the database whose base
// name (folder and name, no extension) is `dbBase`: source folder the
// database's folder, destination that folder followed by "www".
TWebPubSettings DefaultWebPubSettings(const std::string& dbBase);
std::vector<std::string> DefaultAuxFiles();
std::vector<TNamedText> DefaultVariables();

// The parameter file's text for the database named `dbName`.
std::string WebPubParamsText(const TWebPubSettings& settings, const std::string& dbName);

// What loading a parameter file has to tell: a message key with its
// parameters (empty key: loaded).
struct TWebPubLoadResult {
    std::string Key;  // MSG_INVALID_WEBPUB_PARAMS or MSG_WEBPUB_PARAMS_DB_NOMATCH
    std::vector<std::string> Params;
    bool Ok() const { return Key.empty(); }
};

// Applies the file's text to `settings` element by element. Without the
// root element nothing is changed; a database other than `db`'s stops
// reading, keeping what was applied before it. Photo rows are looked up in
// `db` by name. Clears the changed flag unless the file was invalid.
TWebPubLoadResult LoadWebPubParams(std::string_view text, TGeoDB& db, TWebPubSettings& settings);

// Whole-file forms; raise EInOutError when the file cannot be read or
// written. Saving clears the changed flag.
TWebPubLoadResult LoadWebPubParamsFile(const std::string& fileName, TGeoDB& db, TWebPubSettings& settings);
void SaveWebPubParamsFile(const std::string& fileName, TWebPubSettings& settings, const std::string& dbName);


}  // namespace velmora
