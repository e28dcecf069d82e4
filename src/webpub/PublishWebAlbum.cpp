/*
 * Publishes a web album in one run. TPublisher creates the destination subfolders, reads the
 * listed photos into the shared TAlbumRun, copies the auxiliary files, expands the additional
 * pages and then one page per album photo, and optionally makes pages for flagged photos outside
 * the album. Last come the queued map pictures, the palette thumbnails and the web-edit engine.
 * Alongside the pages it builds the text of a data file and of an XML layer file in memory. A
 * failure message sets failed_, which skips later steps; cancelling through the progress callback
 * unwinds as TCancelled, and Finish records the results and saves the folder's manifest in every
 * outcome.
 */
#include "PublishWebAlbum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "AlbumImages.h"
#include "AlbumMaps.h"
#include "AlbumRun.h"
#include "AlbumText.h"
#include "DocumentKinds.h"
#include "ExpandTemplate.h"
#include "KVL_GeoDB.h"
#include "MetaText.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
// Line end of the data, layer and meta files.
constexpr const char* kNl = "\r\n";
constexpr const char* kLayerSchema = "Config/Earth/LayerSet.xsd";

// Thrown by Progress to leave Steps from any depth when the caller cancels; only Run catches it.
struct TCancelled {};

// Coordinates with six decimals: 47.5 gives "47.500000".
std::string Fixed6(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

class TPublisher {
public:
    TPublisher(TGeoDB& db, const TWebPubSettings& s, IAlbumArtist& artist, const TPublishOptions& o)
        : s_(s), o_(o), folder_(s.DestDir), run_(db, s, folder_, artist) {
        run_.HomeDir = o.HomeDir;
        run_.DefaultAuthor = o.DefaultAuthor;
        run_.Now = AlbumNow();
        run_.Progress = [this](int p) { Progress(p); };
        // Variable names are stored lower-cased; a later setting with the same name overwrites an
        // earlier one.
        for (const TNamedText& v : s.Variables) run_.Variables[LowerAscii(v.Name)] = v.Text;
    }

    TPublishResult Run() {
        // An empty folder would put the album into the current folder.
        if (TrimWhitespace(s_.DestDir).empty()) throw EInOutError("", "no destination folder for the web album");
        try {
            Steps();
        } catch (const TCancelled&) {
            result_.Cancelled = true;
        } catch (...) {
            Finish();
            throw;
        }
        Finish();
        return result_;
    }

private:
    const TWebPubSettings& s_;
    const TPublishOptions& o_;
    TAlbumFolder folder_;
    TAlbumRun run_;
    TPublishResult result_;
    bool failed_ = false;
    std::string data_, layer_, dataFile_, layerFile_;
    std::map<std::string, std::string> templates_;

    void Progress(int percent) {
        // The percentage is clamped to 0 to 100; a callback that returns false cancels the run.
        if (o_.Progress && !o_.Progress(std::clamp(percent, 0, 100))) throw TCancelled{};
    }

    // Records an error message and sets failed_, which keeps the later steps from running.
    void Fail(std::string key, std::vector<std::string> params) {
        result_.Messages.push_back({std::move(key), std::move(params), true});
        failed_ = true;
    }

    std::string Author(const TAlbumPhoto& p) const {
        const std::string a = ReadMetaField(p.Fields.MetaText, kAuthorField);
        return a.empty() ? o_.DefaultAuthor : a;
    }

    void Steps() {
        // create_directories throws on failure, and Run passes that on after Finish.
        for (const char* sub : {"maps", "imgs", "edit", "thumbs"}) fs::create_directories(fs::path(s_.DestDir) / sub);
        Progress(0);
        const std::string country = run_.Variable("COUNTRY"), location = run_.Variable("LOCATION");
        const std::string place = SafeLayerName(country + "_" + location);
        // COUNTRY "A" with LOCATION "B" gives VRDATA_A_B.dat and NASAWW_A_B.xml.
        dataFile_ = "VRDATA_" + place + ".dat";
        layerFile_ = "NASAWW_" + place + ".xml";
        // The data text starts with these header lines; PhotoPage appends one row per photo.
        data_ = "$DATE$=" + FormatAlbumDate(run_.Now, "YYYY-MM-DD HH:NN:SS") + kNl + "$DATABASE$=" + run_.Db.DBName() +
                kNl + "$COUNTRY$=" + country + kNl + "$LOCATION$=" + location + kNl + "$SITE$=" + run_.Variable("SITE") + kNl;
        layer_ = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kNl +
                 "<LayerSet Name=\"Velmora Photos\" ShowOnlyOneLayer=\"false\" ShowAtStartup=\"true\" "
                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"" +
                 kLayerSchema + "\">" + kNl + "<ChildLayerSet Name=\"" + XmlFileEscape(country) +
                 "\" ShowOnlyOneLayer=\"false\" ShowAtStartup=\"true\">" + kNl + "<ChildLayerSet Name=\"" +
                 XmlFileEscape(location) + "\" ShowOnlyOneLayer=\"false\" ShowAtStartup=\"true\">" + kNl;
        Progress(2);
        // Progress 0, 2, 4 and 6 mark the steps; the album pages then run from 6 to 30.
        ReadAlbum();
        if (!s_.DataOnly) CopyAuxFiles();
        Progress(4);
        // A refused or failed auxiliary copy, or a missing template, already stops the pages here.
        if (!failed_ && !s_.DataOnly) AdditionalPages();
        Progress(6);
        if (!failed_) AlbumPages();
        // The layer sets are closed whether or not the pages failed. Flagged pages add only data
        // rows, no icons.
        layer_ += std::string("</ChildLayerSet>") + kNl + "</ChildLayerSet>" + kNl + "</LayerSet>" + kNl;
        if (!failed_ && s_.PublishAll) FlaggedPages();
        if (!failed_ && !s_.DataOnly) {
            RenderAlbumMaps(run_);
            PaletteThumbnails();
        }
        if (s_.WebEditMeta && !failed_) CopyWebEdit();
        if (o_.Progress) o_.Progress(100);  // all done: nothing left to cancel
    }

    void Finish() {
        result_.Failed = failed_;
        // The data and layer files are kept only when the run went wrong, for
        // a look at what it got to.
        if (failed_ || result_.Cancelled) {
            folder_.Write(dataFile_, data_);
            folder_.Write(layerFile_, layer_);
        } else {
            folder_.Remove(dataFile_);
            folder_.Remove(layerFile_);
        }
        if (result_.Cancelled) result_.Messages.push_back({"MSG_WEBPUB_CANCELLED", {}, false});
        else if (failed_) result_.Messages.push_back({"MSG_WEBPUB_ERROR", {}, true});
        else result_.Messages.push_back({"MSG_WEBPUB_DONE", {Quoted(s_.DestDir)}, false});
        // Kept and refused file names come from the folder and are listed one per line in their
        // messages.
        result_.Kept = folder_.Kept();
        result_.Refused = folder_.Refused();
        auto list = [](const std::vector<std::string>& v) {
            std::string out;
            for (const std::string& f : v) out += (out.empty() ? "" : "\n") + f;
            return out;
        };
        if (!result_.Kept.empty())
            result_.Messages.push_back({"MSG_WEBPUB_FILES_KEPT", {std::to_string(result_.Kept.size()), list(result_.Kept)}, false});
        if (!result_.Refused.empty())
            result_.Messages.push_back({"MSG_WEBPUB_NAMES_REFUSED", {list(result_.Refused)}, true});
        result_.MapPictures = run_.MapsMade;
        result_.Images = run_.ImagesMade;
        // The manifest is saved in every outcome, even when Run rethrows.
        folder_.SaveManifest();
    }

    void ReadAlbum() {
        for (const TAlbumRow& row : s_.Photos) {
            int32_t id = 0;
            // The id must parse as a whole int32, so "12a" or "" is skipped. FindItemId maps it to
            // an entry, a non-BLOB entry gives no photo, and the album keeps the order of the
            // settings.
            const auto r = std::from_chars(row.Id.data(), row.Id.data() + row.Id.size(), id);
            if (r.ec != std::errc() || r.ptr != row.Id.data() + row.Id.size()) continue;
            if (auto photo = ReadAlbumPhoto(run_.Db, run_.Db.FindItemId(id))) run_.Album.push_back(photo);
        }
    }

    void CopyAuxFiles() {
        for (const std::string& name : s_.AuxFiles) {
            // A name that leaves the destination is only noted as refused; Finish reports it, and
            // failed_ stops the pages.
            if (!ConfinedPath(s_.DestDir, name)) {
                folder_.NoteRefused(name);
                failed_ = true;
                continue;
            }
            const std::string source = ResolveTemplateFile(s_, o_.HomeDir, name);
            if (source.empty()) {
                // A file found nowhere is reported with ENOENT as its code. Read errors report
                // their own code, and copying continues with the next file.
                Fail("MSG_WEBPUB_AUX_COPY_FAILED", {name, std::to_string(ENOENT)});
                continue;
            }
            try {
                folder_.Write(name, ReadWholeFile(source));
            } catch (const EInOutError& e) {
                Fail("MSG_WEBPUB_AUX_COPY_FAILED", {name, std::to_string(e.ErrorCode)});
            }
        }
    }

    // The template's text, or nothing after telling that it is missing.
    const std::string* Template(const std::string& path, const std::string& shown) {
        // Templates are cached by resolved path. A missing one is not cached, so it is reported
        // each time it is asked for; shown is the configured name when the path resolved to
        // nothing.
        if (auto it = templates_.find(path); it != templates_.end()) return &it->second;
        if (path.empty() || !FileExists(path)) {
            Fail("MSG_WEBPUB_TEMPLATE_MISSING", {Quoted(shown)});
            return nullptr;
        }
        return &(templates_[path] = ReadWholeFile(path));
    }

    // False when the expansion set the error result.
    bool Expand(const std::string& templ, const TExpandEntries& entries, const std::string& file) {
        std::string page;
        const TExpandResult r = ExpandTemplate(run_, templ, entries, page);
        if (r.Result < 0) {
            // The message carries the template line of the invalid tag, and nothing is written for
            // that page. ETVError from the expansion passes through to Run.
            Fail("MSG_TMPLT_WRONG_IMG_SPECS", {std::to_string(r.Line)});
            return false;
        }
        // Pages counts only the writes the folder accepted.
        if (folder_.Write(file, page)) ++result_.Pages;
        return true;
    }

    void AdditionalPages() {
        for (const TNamedText& page : s_.HtmlFiles) {
            // The source folder first, as for photo pages, then the package:
            // a package's own table of contents works without copying it.
            const std::string path = ResolveTemplateFile(s_, o_.HomeDir, page.Text);
            // Name is the output file and Text the template; the entries are empty, so these pages
            // have no current photo.
            const std::string* templ = Template(path, path.empty() ? page.Text : path);
            if (!templ) continue;
            // A missing template skips just that page, while an invalid tag stops all additional
            // pages.
            if (!Expand(*templ, {}, page.Name)) return;
        }
    }

    bool PhotoPage(TAlbumPhoto& photo, const TAlbumPhoto* prev, const TAlbumPhoto* next, int thumbW, int thumbH) {
        // Data-only runs skip templates and pictures but still write the meta file and the data
        // row.
        if (!s_.DataOnly) {
            ReadPhotoImage(run_.Db, photo);
            // The sizes come from ReadPhotoImage and are 0 for a photo that is no JPEG, which then
            // uses the landscape template.
            const bool portrait = !s_.SameTemplate && photo.Width < photo.Height;
            const std::string& name = portrait ? s_.PortraitTemplate : s_.LandscapeTemplate;
            const std::string* templ = Template(ResolveTemplateFile(s_, o_.HomeDir, name), name);
            if (!templ) return false;
            // Neighbour lists stay inside the album unless flagged photos are published too.
            TExpandEntries entries{&photo, prev, next, !s_.PublishAll};
            if (!Expand(*templ, entries, photo.N + ".html")) return false;
            if (s_.MakeThumbs && !photo.Jpeg.empty()) {
                // Thumbnail names carry their size: a flagged page's thumbnail is
                // thumbs/a_210x150.jpg.
                const std::string file = "thumbs/" + photo.N + "_" + std::to_string(thumbW) + "x" + std::to_string(thumbH) + ".jpg";
                const TBitmap thumb = FitImage(PhotoPixels(photo, thumbW, thumbH), thumbW, thumbH, true, true);
                if (folder_.Write(file, EncodeJpeg(thumb, kAlbumJpegQuality))) ++result_.Thumbnails;
            }
        }
        const std::string lat = Fixed6(photo.Record.LowLat), lon = Fixed6(photo.Record.LowLong);
        if (s_.WebEditMeta) {
            const std::string meta = "LATLONG=" + lat + "," + lon + kNl + "AUTHOR=" + FileEscape(Author(photo)) + kNl +
                                     "TITLE=" + FileEscape(photo.Fields.Caption) + kNl + "KEYWORDS=" +
                                     FileEscape(photo.Fields.Keywords) + kNl + "COMMENT=" + FileEscape(photo.Fields.Comment) + kNl;
            if (folder_.Write("edit/" + photo.N + ".meta", meta)) ++result_.MetaFiles;
        }
        // One row per photo: N, caption, keywords, latitude, longitude, author and comment, each
        // followed by '|'.
        data_ += photo.N + "|" + FileEscape(photo.Fields.Caption) + "|" + FileEscape(photo.Fields.Keywords) + "|" + lat +
                 "|" + lon + "|" + FileEscape(Author(photo)) + "|" + FileEscape(photo.Fields.Comment) + "|" + kNl;
        // Pictures are not needed again: keep memory flat over big albums.
        if (photo.Pending.valid()) photo.Pending.wait();  // the worker still reads the bytes
        photo.Pending = {};
        photo.Decoded = {};
        photo.Jpeg = {};
        photo.Jpeg.shrink_to_fit();
        // Clearing ImageRead lets a later use, such as a palette thumbnail, read the image again.
        photo.ImageRead = false;
        return true;
    }

    void AlbumPages() {
        const auto& album = run_.Album;
        const size_t n = album.size();
        int askW = 0, askH = 0;
        for (size_t i = 0; i < n; ++i) {
            // Progress climbs from 6 to 30: i = 5 of n = 10 gives 6 + 12 = 18.
            Progress(6 + static_cast<int>(std::lround(24.0 * double(i) / double(n))));
            TAlbumPhoto& photo = *album[i];
            // The next photo decodes on a worker while this page is made, at
            // the size the pages asked for so far.
            if (i + 1 < n && askW > 0 && !s_.DataOnly) PrefetchPhotoPixels(run_.Db, *album[i + 1], askW, askH);
            if (!PhotoPage(photo, i > 0 ? album[i - 1].get() : nullptr, i + 1 < n ? album[i + 1].get() : nullptr,
                           s_.ThumbWidth, s_.ThumbHeight))
                return;
            // The largest sizes asked for so far feed the next prefetch; the first photo is never
            // prefetched, because askW is still 0.
            askW = std::max(askW, photo.AskedWidth), askH = std::max(askH, photo.AskedHeight);
            layer_ += std::string("<Icon ShowAtStartup=\"true\">") + kNl + "<Name>" + XmlFileEscape(photo.Fields.Caption) +
                      "</Name>" + kNl + "<Latitude><Value>" + Fixed6(photo.Record.LowLat) + "</Value></Latitude>" + kNl +
                      "<Longitude><Value>" + Fixed6(photo.Record.LowLong) + "</Value></Longitude>" + kNl +
                      "<DistanceAboveSurface>0</DistanceAboveSurface>" + kNl +
                      "<TextureFilePath>Add-ons\\Earth\\orbelle\\vrposicon.png</TextureFilePath>" + kNl +
                      "<TextureWidthPixels>16</TextureWidthPixels>" + kNl + "<TextureHeightPixels>16</TextureHeightPixels>" +
                      kNl + "<IconWidthPixels>16</IconWidthPixels>" + kNl + "<IconHeightPixels>16</IconHeightPixels>" + kNl +
                      "<ClickableUrl>https://" + XmlFileEscape(run_.Variable("SITE")) + "/" + XmlFileEscape(photo.N) +
                      ".html</ClickableUrl>" + kNl + "</Icon>" + kNl;
        }
    }

    void FlaggedPages() {
        std::vector<int> flagged;
        // Entries are numbered from 1; every photo entry with a flag in FlagMask counts.
        for (int e = 1; e <= run_.Db.NumEntries(); ++e) {
            const TGeoDBEntry rec = run_.Db.GetEntry(e);
            if (rec.Tag == btPhoto && (rec.StateFlags & s_.FlagMask) != 0) flagged.push_back(e);
        }
        for (size_t i = 0; i < flagged.size(); ++i) {
            auto photo = ReadAlbumPhoto(run_.Db, flagged[i]);
            if (!photo) continue;
            // Photos already in the album are matched by entry name and skipped, since their pages
            // exist; they still serve as neighbours of the flagged ones.
            const bool inAlbum = std::any_of(run_.Album.begin(), run_.Album.end(),
                                             [&](const TAlbumPhotoPtr& a) { return a->Record.Name == photo->Record.Name; });
            if (inAlbum) continue;
            // Neighbours among the flagged photos; itself at either end.
            auto prev = i > 0 ? ReadAlbumPhoto(run_.Db, flagged[i - 1]) : photo;
            auto next = i + 1 < flagged.size() ? ReadAlbumPhoto(run_.Db, flagged[i + 1]) : photo;
            // Thumbnails of these pages are fixed at 210 x 150, and the neighbours are separate
            // copies read from the database.
            if (!PhotoPage(*photo, prev.get(), next.get(), 210, 150)) return;
        }
    }

    void PaletteThumbnails() {
        // The pairs are copied and sorted so that each name and size pair is made once; a name at
        // two sizes is written to the same file twice, the larger last.
        auto rows = run_.Palette;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (const auto& [name, size] : rows) {
            const std::string n = AlbumBaseName(name);
            TBitmap image;
            const auto made = ConfinedPath(s_.DestDir, "imgs/" + n + ".jpg");
            std::error_code ec;
            // A page image made in this run is preferred over the stored photo.
            if (made && fs::is_regular_file(*made, ec)) {
                image = DecodeImage(*made, size, size);
            } else {
                // A neighbour outside the album has no page image: its stored photo serves.
                const int e = run_.Db.FindEntry("=" + name);
                auto photo = e > 0 ? ReadAlbumPhoto(run_.Db, e) : nullptr;
                if (!photo) continue;
                ReadPhotoImage(run_.Db, *photo);
                if (photo->Jpeg.empty()) continue;
                image = PhotoPixels(*photo, size, size);
            }
            // kPaletteJpegQuality applies here, kAlbumJpegQuality elsewhere.
            folder_.Write("thumbs/thumb_" + n + ".jpg", EncodeJpeg(PaletteThumbnail(image, size), kPaletteJpegQuality));
        }
    }

    void CopyWebEdit() {
        const fs::path engine = fs::path(o_.HomeDir) / "webedit_phpengine";
        std::error_code ec;
        // Without a home directory or an engine folder nothing is copied, and nothing is reported.
        if (o_.HomeDir.empty() || !fs::is_directory(engine, ec)) return;
        for (auto it = fs::recursive_directory_iterator(engine, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Symbolic links and entries that are not regular files are skipped; an iteration
            // error ends the copy without a message.
            if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
            // Paths keep their structure below edit/, with forward slashes.
            const std::string rel = "edit/" + fs::relative(it->path(), engine, ec).generic_string();
            folder_.Write(rel, ReadWholeFile(it->path().string()));
        }
    }
};

}  // namespace

TPublishResult PublishWebAlbum(TGeoDB& db, const TWebPubSettings& settings, IAlbumArtist& artist,
                               const TPublishOptions& options) {
    // The publisher lives only for this call, and its result is returned by value.
    return TPublisher(db, settings, artist, options).Run();
}

}  // namespace velmora
