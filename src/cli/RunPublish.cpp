/*
 * Publishes a database's web album from the command line. The settings start from the defaults for
 * the database's base name, the file given by --params overlays them, and --dest, --templates and
 * --data-only override both. PublishWebAlbum then does the work with a Qt album artist under an
 * offscreen GUI. Progress goes to the error stream, and the result's messages and counts go to the
 * two streams.
 */
#include <filesystem>

#include "CliDatabase.h"
#include "CliHome.h"
#include "KVL_GeoDB.h"
#include "OffscreenGui.h"
#include "PublishCommand.h"
#include "PublishWebAlbum.h"
#include "QtAlbumArtist.h"
#include "WebPubSettings.h"

namespace velmora {

int RunPublish(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const auto params = a.Option("params");
    if (!params) throw ECliUsage("--params FILE is required");
    TCliHome home;
    TGeoDB geo;
    OpenExisting(db, geo);
    TWebPubSettings settings = DefaultWebPubSettings(db.Base);
    const TWebPubLoadResult loaded = LoadWebPubParamsFile(*params, geo, settings);
    // A failed load carries a message key and its parameters, which are translated into the error
    // text.
    if (!loaded.Ok()) throw ECliFailure(home.Bf().Translate(loaded.Key, loaded.Params));
    if (const auto dest = a.Option("dest")) settings.DestDir = *dest;
    if (const auto templates = a.Option("templates")) settings.SourceDir = *templates;
    settings.DataOnly = a.Flag("data-only");
    // This runs after --dest is applied, so either the parameter file or the option can supply the
    // destination.
    if (settings.DestDir.empty()) throw ECliUsage("the parameter file names no destination: give --dest DIR");
    const TOffscreenGui gui;
    TQtAlbumArtist artist;
    TPublishOptions options;
    options.HomeDir = home.Dir();
    options.DefaultAuthor = a.Option("author").value_or("");
    int shown = -1;
    // The line is redrawn only when the percentage changes: "\r" returns to the line start and ESC
    // [K clears the rest of it. The callback always returns true, so publishing is never stopped
    // from here.
    options.Progress = [&](int percent) {
        if (percent != shown) err << "\r" << percent << "% publishing\x1b[K" << std::flush;
        shown = percent;
        return true;
    };
    const TPublishResult r = PublishWebAlbum(geo, settings, artist, options);
    // Clears the progress line before the messages are printed.
    err << "\r\x1b[K";
    for (const TPublishMessage& m : r.Messages)
        (m.Error ? err : out) << home.Bf().Translate(m.Key, m.Params) << "\n";
    out << "destination: " << settings.DestDir << "\n"
        << "pages: " << r.Pages << "\n"
        << "images: " << r.Images << "\n"
        << "thumbnails: " << r.Thumbnails << "\n"
        << "map pictures: " << r.MapPictures << "\n"
        << "meta files: " << r.MetaFiles << "\n";
    // The counts are printed in any case, but a failed publish still ends with the error status.
    return r.Failed ? kExitError : kExitOk;
}

}  // namespace velmora
