/*
 * Loads the photos of an album run and resolves template files. ReadAlbumPhoto reads an entry's
 * record and header fields, and ReadPhotoImage then fetches the JPEG bytes once.
 * PrefetchPhotoPixels can start decoding them on a worker thread, and PhotoPixels takes that
 * result or decodes again when it is too small. The file also holds TPlainAlbumArtist's grey
 * pictures.
 */
#include "AlbumRun.h"

#include <algorithm>
#include <filesystem>

#include "AlbumText.h"
#include "KVL_GeoDB.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool IsJpegName(const std::string& name) {
    const std::string lower = LowerAscii(name);
    return lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

// An empty dir means no such folder is set; otherwise the name must stay inside dir and name a
// regular file.
std::string ExistingFile(const std::string& dir, const std::string& name) {
    if (dir.empty()) return {};
    const auto path = ConfinedPath(dir, name);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec) ? *path : std::string();
}

}  // namespace

std::string TAlbumRun::Variable(const std::string& name) const {
    // Keys are looked up in lower case, so Variables must hold lower-case names; an unknown name
    // gives an empty text.
    const auto it = Variables.find(LowerAscii(name));
    return it == Variables.end() ? std::string() : it->second;
}

TAlbumPhotoPtr ReadAlbumPhoto(TGeoDB& db, int n) {
    if (n < 1 || n > db.NumEntries()) return nullptr;
    auto photo = std::make_shared<TAlbumPhoto>();
    photo->Entry = n;
    photo->Record = db.GetEntry(n);
    TBlobHeader header;
    // A photo whose blob header cannot be read gives no album photo at all.
    if (!db.ReadBlobHeader(n, header)) return nullptr;
    photo->Fields = ReadHeaderFields(header);
    photo->N = AlbumBaseName(photo->Record.Name);
    return photo;
}

void ReadPhotoImage(TGeoDB& db, TAlbumPhoto& photo) {
    if (photo.ImageRead) return;
    // The photo is marked as read first, so one whose bytes are not a JPEG is not read again.
    photo.ImageRead = true;
    if (!IsJpegName(photo.Record.Name)) return;
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(photo.Entry, stream, header)) return;
    const TImageInfo info = ReadImageInfo(stream.Data.data(), stream.Data.size(), photo.Record.Name);
    if (info.Format != TImageFormat::Jpeg) return;
    photo.Jpeg = std::move(stream.Data);
    photo.Orientation = JpegOrientation(photo.Jpeg.data(), photo.Jpeg.size());
    const bool turned = OrientationSwapsSides(photo.Orientation);
    // E.g. a 4000x3000 JPEG whose orientation swaps sides becomes 3000x4000.
    photo.Width = turned ? info.Height : info.Width;
    photo.Height = turned ? info.Width : info.Height;
}

void PrefetchPhotoPixels(TGeoDB& db, TAlbumPhoto& photo, int w, int h) {
    ReadPhotoImage(db, photo);
    // Without JPEG bytes, or without a positive size, nothing is started and PhotoPixels decodes
    // on demand.
    if (photo.Jpeg.empty() || w <= 0 || h <= 0) return;
    // The worker reads the photo's bytes, which stay put until the result is taken.
    photo.Pending = std::async(std::launch::async, [&jpeg = photo.Jpeg, o = photo.Orientation, name = photo.Record.Name, w, h] {
                        return DecodeUpright(jpeg.data(), jpeg.size(), name, o, w, h);
                    }).share();
}

const TBitmap& PhotoPixels(TAlbumPhoto& photo, int w, int h) {
    photo.AskedWidth = std::max(photo.AskedWidth, w);
    photo.AskedHeight = std::max(photo.AskedHeight, h);
    // A pending result is taken once, and Pending is left empty so that later calls go straight to
    // the size check.
    if (photo.Pending.valid()) {
        auto pending = std::move(photo.Pending);
        photo.Pending = {};
        try {
            photo.Decoded = pending.get();
        } catch (const std::exception&) {
            photo.Decoded = {};  // decoded again below, where the error reaches the caller
        }
    }
    // The photo is decoded again when the kept pixels are smaller than asked, with the request
    // capped at the photo's size. E.g. pixels decoded at 800x600 do not serve a later 1024x768
    // request for a 4000x3000 photo.
    if (photo.Decoded.Empty() || photo.Decoded.Width < std::min(w, photo.Width) ||
        photo.Decoded.Height < std::min(h, photo.Height)) {
        photo.Decoded =
            DecodeUpright(photo.Jpeg.data(), photo.Jpeg.size(), photo.Record.Name, photo.Orientation, w, h);
    }
    return photo.Decoded;
}

std::string ResolveTemplateFile(const TWebPubSettings& settings, const std::string& homeDir,
                                const std::string& fileName) {
    if (std::string f = ExistingFile(settings.SourceDir, fileName); !f.empty()) return f;
    if (homeDir.empty()) return {};
    const std::string templates = (fs::path(homeDir) / "templates").string();
    // Only the package's first path part names the folder, e.g. "classic/blue" looks in
    // templates/classic before falling back to templates itself.
    const std::string package = settings.Package.substr(0, settings.Package.find('/'));
    if (!package.empty()) {
        if (const auto folder = ConfinedPath(templates, package))
            if (std::string f = ExistingFile(*folder, fileName); !f.empty()) return f;
    }
    return ExistingFile(templates, fileName);
}

TBitmap TPlainAlbumArtist::MapCutout(TGeoDB&, int, TLatLong, double, int w, int h, const TAlbumMarker&) {
    return Notice(w, h, "");
}

TBitmap TPlainAlbumArtist::MapOverview(TGeoDB&, int, const std::vector<TLatLong>& positions, int w, int h,
                                       const TAlbumMarker&, std::vector<TPicturePoint>& marks) {
    // Every position gets the centre, e.g. (200, 150) for a 400x300 picture.
    marks.assign(positions.size(), std::make_pair(w / 2.0, h / 2.0));
    return Notice(w, h, "");
}

TBitmap TPlainAlbumArtist::Notice(int w, int h, const std::string&) {
    TBitmap b(w, h, 3);
    std::fill(b.Pixels.begin(), b.Pixels.end(), uint8_t{224});
    return b;
}

}  // namespace velmora
