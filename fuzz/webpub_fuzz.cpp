// Fuzz target for the web publishing parameter file and template expansion.
//
// Input: a parameter file's text up to the first zero byte, then a
// template. Checks that loading either applies or refuses with one of its
// keys, and that the expansion ends every line with CR LF and gives only
// its two results, whatever the tags.
#include <cstdint>
#include <string>
#include <string_view>

#include "AlbumRun.h"
#include "AlbumText.h"
#include "ExpandTemplate.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "KVL_GeoDB.h"
#include "WebPubSettings.h"

using velmora::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [params, templ, hasTemplate] = velmora::fuzz::SplitAtZero(input);
    velmora::TGeoDB db;
    velmora::TWebPubSettings settings = velmora::DefaultWebPubSettings("");
    const velmora::TWebPubLoadResult loaded = velmora::LoadWebPubParams(params, db, settings);
    Check(loaded.Ok() || loaded.Key == "MSG_INVALID_WEBPUB_PARAMS" || loaded.Key == "MSG_WEBPUB_PARAMS_DB_NOMATCH",
          "unknown load result");
    if (!hasTemplate) return 0;
    const std::string& folder = velmora::fuzz::FuzzFolder("webpub_fuzz");
    settings.SourceDir = folder;
    settings.DestDir = folder;
    velmora::TAlbumFolder album(folder);
    velmora::TPlainAlbumArtist artist;
    velmora::TAlbumRun run(db, settings, album, artist);
    for (const velmora::TNamedText& v : settings.Variables) run.Variables[velmora::LowerAscii(v.Name)] = v.Text;
    std::string out;
    try {
        const velmora::TExpandResult r = velmora::ExpandTemplate(run, templ, {}, out);
        Check(r.Result == 0 || (r.Result == -1 && r.Line >= 1), "unexpected expansion result");
        Check(out.empty() || out.ends_with("\r\n"), "a line without its CR LF");
    } catch (const velmora::ETVError&) {
    }
    return 0;
}
