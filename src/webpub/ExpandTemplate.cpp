/*
 * Expands album templates line by line. TExpander finds each known tag in a line, builds its
 * replacement from the shared TAlbumRun and from the page's current, previous and next photos, and
 * splices it in. Passes repeat until no "[#" remains or the pass limit is reached. Image and thumb
 * tags write JPEG files through the run's folder, once per file and size; map tags only queue a
 * request in the run, and overview tags hand off to the map code, so those pictures come later.
 * The variable budget is kept per line across passes, so StartLine must run before each line's
 * first pass.
 */
#include "ExpandTemplate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "AlbumImages.h"
#include "AlbumMaps.h"
#include "AlbumNeighbours.h"
#include "AlbumRun.h"
#include "AlbumText.h"
#include "Crc32.h"
#include "KVL_GeoDB.h"
#include "MetaText.h"
#include "GeoDBTypes.h"
#include "PhotoPositions.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

struct TTag {
    // Params is ParamText split at every ':'; for the "[#name#]" form HasParams is false and both
    // stay empty.
    size_t Begin = 0, End = 0;  // End: after "#]"
    bool HasParams = false;
    std::string ParamText;
    std::vector<std::string> Params;
};

// The first tag `name` ("[#" + name followed by ":" or "#]") at or after
// `from`, with its parameters; false when there is none or it never ends.
bool FindTag(const std::string& line, std::string_view name, size_t from, TTag& tag) {
    // The name is searched in a lower-cased copy so tags match in any case. The indexes found are
    // used on the original line, and `name` must be given in lower case.
    const std::string lower = LowerAscii(line);
    const std::string key = "[#" + std::string(name);
    for (size_t at = lower.find(key, from); at != std::string::npos; at = lower.find(key, at + 1)) {
        const size_t after = at + key.size();
        // The name must be followed directly by ':' or '#', so a search for "var" skips "[#varlc:"
        // and one for "image" skips "[#imageurl".
        if (after >= line.size() || (line[after] != ':' && line[after] != '#')) continue;
        const size_t end = line.find("#]", after);
        // Without a closing "#]" after the name the search gives up, later occurrences included.
        if (end == std::string::npos) return false;
        tag = {};
        tag.Begin = at;
        tag.End = end + 2;
        tag.HasParams = line[after] == ':';
        if (tag.HasParams) {
            tag.ParamText = line.substr(after + 1, end - after - 1);
            size_t start = 0;
            while (true) {
                const size_t colon = tag.ParamText.find(':', start);
                // colon is npos for the last piece, and substr then takes the rest: "a:2::x"
                // yields "a", "2", "", "x", and "[#x:#]" yields one empty parameter.
                tag.Params.push_back(tag.ParamText.substr(start, colon - start));
                if (colon == std::string::npos) break;
                start = colon + 1;
            }
        }
        return true;
    }
    return false;
}

std::string Colons(std::string text) {
    // The text is lower-cased again each round because the replacement shortens it. This runs
    // after the split, so a colon written as "&colon;" stays inside one parameter.
    for (size_t at = LowerAscii(text).find("&colon;"); at != std::string::npos; at = LowerAscii(text).find("&colon;", at + 1))
        text.replace(at, 7, ":");
    return text;
}

std::string Param(const TTag& tag, size_t i) { return i < tag.Params.size() ? tag.Params[i] : std::string(); }

int IntParam(const TTag& tag, size_t i, int fallback) {
    std::string t = TrimWhitespace(Param(tag, i));
    int v = 0;
    // from_chars takes no leading '+' and stops at the first non-digit, so "400px" gives 400,
    // while "px" or "+4" give the fallback.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return t.empty() || r.ec != std::errc() ? fallback : v;
}

double NumberParam(const TTag& tag, size_t i) {
    const std::string t = TrimWhitespace(Param(tag, i));
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Anything unreadable gives 0, which Map then rejects as a scale.
    return r.ec == std::errc() ? v : 0;
}

class TExpander {
public:
    TExpander(TAlbumRun& run, const TExpandEntries& entries) : run_(run), e_(entries) {}

    // Restores the per-line variable budget; it is called before the first pass of each line.
    void StartLine() { variableRounds_ = kMaxVariableRounds; }

    // One pass over the line; false when an error result was set.
    bool Pass(std::string& line) {
        // Variables go first, so tags inside their texts are found in this same pass.
        ReplaceVariables(line);
        static constexpr std::string_view kTags[] = {
            "varlc", "imageurl", "image", "thumb", "vicpalette", "viclist", "title", "author", "fnameprev",
            "fnamenext", "date", "randominsert", "now", "toclist", "longitude", "latitude", "geolong", "geolat",
            "titlenext", "titleprev", "linknext", "linkprev", "map", "comment", "indexkwd", "overview"};
        // Each name replaces only its first occurrence per pass, so two [#title#] on one line need
        // two passes. Tags inside a replacement are expanded later in this pass if their name
        // comes later in the list, otherwise in the next pass.
        for (std::string_view name : kTags) {
            TTag tag;
            if (!FindTag(line, name, 0, tag)) continue;
            bool ok = true;
            const std::string text = Replace(name, tag, ok);
            // The failing tag stays in the line, and the caller writes the line out as it is.
            if (!ok) return false;
            line.replace(tag.Begin, tag.End - tag.Begin, text);
        }
        return true;
    }

private:
    TAlbumRun& run_;
    const TExpandEntries& e_;
    int variableRounds_ = kMaxVariableRounds;  // left for the current line, over all its passes

    std::string Text(std::string_view s) const {
        // Captions, keywords, comments and authors pass raw when the settings say they hold HTML;
        // Attr escapes attribute values in every case.
        return run_.Settings.CaptionsHoldHtml ? std::string(s) : HtmlEscape(s);
    }
    static std::string Attr(std::string_view s) { return HtmlEscape(s); }
    static std::string Page(const TAlbumPhoto& p) { return p.N + ".html"; }
    static std::string TitleText(const TAlbumPhoto& p) {
        return TitleOf(p.Fields.Caption, p.Fields.Keywords, p.Record.Name);
    }
    std::string Link(const std::string& target, const std::string& inner) const {
        return "<a href=\"" + Attr(target) + "\">" + inner + "</a>";
    }
    std::string Author() const {
        // Pages without a current photo always get the default author.
        const std::string a = e_.Current ? ReadMetaField(e_.Current->Fields.MetaText, kAuthorField) : "";
        return a.empty() ? run_.DefaultAuthor : a;
    }

    void ReplaceVariables(std::string& line) {
        TTag tag;
        // Each round replaces the first var tag, so a variable whose text holds another var tag
        // expands in the next round. A variable that names itself uses up the shared budget, and
        // its tag then stays. Rounds also stop once the line is longer than kMaxExpandedLine.
        while (variableRounds_ > 0 && line.size() <= kMaxExpandedLine && FindTag(line, "var", 0, tag)) {
            --variableRounds_;
            line.replace(tag.Begin, tag.End - tag.Begin, run_.Variable(TrimWhitespace(tag.ParamText)));
        }
    }

    std::string Replace(std::string_view name, const TTag& tag, bool& ok) {
        const TAlbumPhoto* cur = e_.Current;
        if (name == "varlc") return LowerAscii(run_.Variable(TrimWhitespace(tag.ParamText)));
        if (name == "image" || name == "imageurl") return Image(tag, name == "imageurl", ok);
        if (name == "thumb") return Thumb(tag, ok);
        if (name == "vicpalette" || name == "viclist") return Neighbours(tag, name == "vicpalette");
        if (name == "title") return cur ? ApplyTitleCodes(Text(TitleText(*cur))) : "";
        if (name == "author") return Text(Author());
        if (name == "fnameprev" || name == "fnamenext") {
            const TAlbumPhoto* p = name == "fnameprev" ? e_.Prev : e_.Next;
            // At the first or last photo the link points to the current page itself.
            p = p ? p : cur;
            return p ? Attr(Page(*p)) : "";
        }
        if (name == "date")
            return cur ? FormatAlbumDate(cur->Record.DateTime, tag.HasParams ? Colons(tag.ParamText) : "YYYY-MM-DD") : "unknown";
        if (name == "now") return FormatAlbumDate(run_.Now, tag.HasParams ? Colons(tag.ParamText) : "YYYY-MM-DD");
        if (name == "randominsert") return RandomInsert(tag);
        if (name == "toclist") return TocList(Colons(tag.ParamText));
        if (name == "longitude" || name == "latitude" || name == "geolong" || name == "geolat") return Position(name, tag);
        if (name == "titlenext" || name == "titleprev") {
            const TAlbumPhoto* p = name == "titlenext" ? e_.Next : e_.Prev;
            return p ? Text(TitleText(*p)) : "";
        }
        if (name == "linknext" || name == "linkprev") {
            const TAlbumPhoto* p = name == "linknext" ? e_.Next : e_.Prev;
            // Parameter 0 is the picture linked to the neighbour; parameter 1 is the unlinked
            // picture shown when there is no neighbour.
            if (p) return Link(Page(*p), "<img src=\"" + Attr(Param(tag, 0)) + "\" border=0>");
            return "<img src=\"" + Attr(Param(tag, 1)) + "\" border=0>";
        }
        if (name == "map") return Map(tag, ok);
        if (name == "comment") return cur ? Text(cur->Fields.Comment) : "";
        if (name == "indexkwd") {
            std::string k = cur ? cur->Fields.Keywords : "";
            // Semicolons between keywords become commas.
            std::replace(k.begin(), k.end(), ';', ',');
            return Text(k);
        }
        if (name == "overview") return Overview(tag, ok);
        return "";
    }

    // w and h of an image or thumb tag; false for an invalid one.
    bool ImageSpec(const TTag& tag, TAlbumPhoto& photo, int& w, int& h) {
        const int pw = IntParam(tag, 0, 0), ph = IntParam(tag, 1, 0);
        // The width must be 1 to 9999. The height may be 0, as it is when only one parameter is
        // given. ReadPhotoImage supplies the upright size that AlbumImageSize scales from.
        if (!tag.HasParams || pw <= 0 || ph < 0 || pw > 9999 || ph > 9999) return false;
        ReadPhotoImage(run_.Db, photo);
        AlbumImageSize(photo.Width, photo.Height, pw, ph, w, h);
        return true;
    }

    std::string Image(const TTag& tag, bool url, bool& ok) {
        if (!e_.Current) return "";
        // The entries hold const pointers, but reading and decoding cache the image in the photo,
        // so the photo is written through this reference.
        auto& photo = const_cast<TAlbumPhoto&>(*e_.Current);
        int w = 0, h = 0;
        if (!ImageSpec(tag, photo, w, h)) return ok = false, "";
        const std::string file = "imgs/" + photo.N + ".jpg";
        // A photo that is no JPEG writes no file, yet the tag still yields its <img> element. The
        // same file asked for at another size is made again.
        if (!photo.Jpeg.empty() && MarkMade(file, w, h)) {
            std::string notice = run_.Variable("COPYRIGHT");
            TTag author;
            while (FindTag(notice, "author", 0, author))
                notice.replace(author.Begin, author.End - author.Begin, Author());
            const TBitmap image = NoticeImage(PhotoPixels(photo, w, h), w, h, notice, run_.Artist);
            // ImagesMade counts only the writes the folder accepted.
            if (run_.Folder.Write(file, EncodeJpeg(image, kAlbumJpegQuality))) ++run_.ImagesMade;
        }
        if (url) return Attr(file);
        const std::string caption = Text(photo.Fields.Caption);
        return "<img src=\"" + Attr(file) + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
               "\" alt=\"" + caption + "\" title=\"" + caption + "\">";
    }

    std::string Thumb(const TTag& tag, bool& ok) {
        if (!e_.Current) return "";
        auto& photo = const_cast<TAlbumPhoto&>(*e_.Current);
        int w = 0, h = 0;
        if (!ImageSpec(tag, photo, w, h)) return ok = false, "";
        // Thumbs go to the album root as N.jpg, while images go to imgs/.
        const std::string file = photo.N + ".jpg";
        if (!photo.Jpeg.empty() && MarkMade(file, w, h))
            run_.Folder.Write(file, EncodeJpeg(FitImage(PhotoPixels(photo, w, h), w, h, true, false), kAlbumJpegQuality));
        return Attr(file);
    }

    // False when the file was made at that size in this run already.
    bool MarkMade(const std::string& file, int w, int h) {
        // The key joins file and size, such as "imgs/a.jpg:300x400"; insert's second is false when
        // the key is already present.
        return run_.Made.insert(file + ":" + std::to_string(w) + "x" + std::to_string(h)).second;
    }

    std::string Neighbours(const TTag& tag, bool palette) {
        if (!e_.Current) return "";
        // count is clamped to 1 to 100 (default 1), and only the exact text "1" turns distances
        // on. Palette sizes are 20 to 200 pixels, default 20.
        const int count = std::clamp(IntParam(tag, 0, 1), 1, 100);
        const bool distance = Param(tag, 1) == "1";
        const int size = palette ? std::clamp(IntParam(tag, 2, 20), 20, 200) : 0;
        // The palette has a size parameter at 2, so its prefix, suffix and tail start one later:
        // viclist is count:distance:pre:post:tail, vicpalette is
        // count:distance:size:pre:post:tail.
        const size_t first = palette ? 3 : 2;
        const std::string pre = Colons(Param(tag, first)), post = Colons(Param(tag, first + 1)),
                          tail = Colons(Param(tag, first + 2));
        std::vector<const TAlbumPhoto*> album;
        for (const auto& p : run_.Album) album.push_back(p.get());
        const auto rows = AlbumNeighbours(run_.Db, *e_.Current, count, e_.RestrictToAlbum, album, run_.Settings.FlagMask);
        std::string out;
        for (const TAlbumNeighbour& row : rows) {
            const std::string n = AlbumBaseName(row.Name);
            const std::string title = Text(row.Title);
            std::string inner = title;
            if (palette) {
                inner = "<img src=\"thumbs/thumb_" + Attr(n) + ".jpg\" border=0 alt=\"" + title + "\">";
                // Each palette row is remembered, so that PaletteThumbnails later makes
                // thumbs/thumb_N.jpg at this size.
                run_.Palette.emplace_back(row.Name, size);
            }
            out += pre + Link(n + ".html", inner) + post;
            if (distance) out += TrimWhitespace(row.Distance) + tail;
            out += "\r\n";
        }
        if (palette)
            for (size_t k = rows.size(); k < static_cast<size_t>(count); ++k) out += "<td class=thumblist>&nbsp;</td>\r\n";
        return out;
    }

    std::string RandomInsert(const TTag& tag) {
        if (!tag.HasParams) throw ETVError("[#randominsert#] tag refers to invalid file");
        // The file must lie inside the source folder; otherwise, as when no name is given, the
        // publication stops with ETVError.
        const auto path = ConfinedPath(run_.Settings.SourceDir, TrimWhitespace(tag.ParamText));
        if (!path) throw ETVError("[#randominsert#] tag refers to invalid file");
        auto& lines = run_.InsertFiles[*path];
        // Lines are read once per run and kept by path. A missing or empty file is looked for
        // again at each tag and gives an empty insert.
        if (lines.empty() && FileExists(*path))
            for (const std::string& l : TextLines(ReadWholeFile(*path))) lines.push_back(DecodeText(l));
        if (lines.empty()) return "";
        int count = 0;
        const std::string first = TrimWhitespace(lines[0]);
        // The first line says how many lines follow to choose from; an unreadable or non-positive
        // count gives nothing.
        std::from_chars(first.data(), first.data() + first.size(), count);
        if (count <= 0) return "";
        const size_t k = std::uniform_int_distribution<int>(0, count - 1)(run_.Random) + 1;
        return k < lines.size() ? lines[k] : "";
    }

    std::string TocList(const std::string& separator) {
        std::string out;
        for (size_t i = 0; i < run_.Album.size(); ++i) {
            const TAlbumPhoto& p = *run_.Album[i];
            const std::string& text = !p.Fields.Caption.empty() ? p.Fields.Caption
                                      : !p.Fields.Keywords.empty() ? p.Fields.Keywords : Page(p);
            out += Link(Page(p), Text(text));
            // The separator goes between links, not after the last one.
            if (i + 1 < run_.Album.size()) out += separator;
        }
        return out;
    }

    std::string Position(std::string_view name, const TTag& tag) {
        if (!e_.Current) return "unknown";
        const bool lat = name == "latitude" || name == "geolat";
        const double v = lat ? e_.Current->Record.LowLat : e_.Current->Record.LowLong;
        // A coordinate of exactly 0 is shown as unknown.
        if (v == 0) return "unknown";
        // mode is clamped to 0 to 3 (default 0) and decimals to 0 to 6 (default 4). latitude and
        // longitude give a plain angle, while geolat and geolong use the latitude or longitude
        // form.
        const int mode = std::clamp(IntParam(tag, 0, 0), 0, 3), decimals = std::clamp(IntParam(tag, 1, 4), 0, 6);
        if (name == "latitude" || name == "longitude") return AngleToText(mode, decimals, v);
        return lat ? LatToText(mode, decimals, v) : LongToText(mode, decimals, v);
    }

    bool Marker(const TTag& tag, size_t first, TAlbumMarker& marker) {
        marker.Symbol = IntParam(tag, first, marker.Symbol);
        // The symbol must stay within 0 to 255. An empty colour keeps the marker's default, and an
        // unreadable one makes the tag invalid.
        if (marker.Symbol < 0 || marker.Symbol > 255) return false;
        for (size_t k = 0; k < 2; ++k) {
            const std::string c = TrimWhitespace(Param(tag, first + 1 + k));
            if (!c.empty() && !ParseTagColour(c, k == 0 ? marker.Colour1 : marker.Colour2)) return false;
        }
        return true;
    }

    std::string Map(const TTag& tag, bool& ok) {
        TMapRequest r;
        r.Maps = Param(tag, 0);
        r.Scale = NumberParam(tag, 1);
        r.Width = IntParam(tag, 2, 0), r.Height = IntParam(tag, 3, 0);
        // The flag is optional between the symbol and the colours.
        const bool flagged = tag.Params.size() >= 8;
        // With eight or more parameters, parameter 5 is the flag, set when it is not blank. It is
        // removed from a copy so the colours are read at 5 and 6 either way:
        // "Alps:2:300:200:3:x:0000FF:00FF00" flags the map, while "Alps:2:300:200:3:0000FF:00FF00"
        // does not.
        r.Flag = flagged && !TrimWhitespace(Param(tag, 5)).empty();
        TAlbumMarker marker;
        marker.Symbol = IntParam(tag, 4, marker.Symbol);
        TTag colours = tag;
        if (flagged) colours.Params.erase(colours.Params.begin() + 5);
        // The scale must lie in (0, 16], and each side must be 1 to 4000 pixels.
        if (!tag.HasParams || r.Maps.empty() || !(r.Scale > 0 && r.Scale <= 16) || r.Width <= 0 || r.Height <= 0 ||
            r.Width > 4000 || r.Height > 4000 || !Marker(colours, 4, marker))
            return ok = false, "";
        r.Marker = marker;
        const std::string n = e_.Current ? e_.Current->N : "";
        // The file name joins the CRC of the map list with the photo's N, so each photo gets its
        // own picture, and additional pages share one picture per list.
        r.File = "maps/map_" + CrcText(Crc32Of(r.Maps)) + n + ".jpg";
        if (e_.Current) r.Position = {e_.Current->Record.LowLat, e_.Current->Record.LowLong};
        // Only queued here: the picture is drawn after the pages, when RenderAlbumMaps runs, but
        // the tag yields the file's path now.
        QueueMapRequest(run_, r);
        return Attr(r.File);
    }

    std::string Overview(const TTag& tag, bool& ok) {
        TOverviewRequest r;
        r.Maps = Param(tag, 0);
        // Defaults are 800 x 600, and each side must be 50 to 4000 pixels; the marker parameters
        // start at 3.
        r.Width = IntParam(tag, 1, r.Width), r.Height = IntParam(tag, 2, r.Height);
        if (r.Width < 50 || r.Height < 50 || r.Width > 4000 || r.Height > 4000 || !Marker(tag, 3, r.Marker))
            return ok = false, "";
        // The CRC covers the whole parameter text, so overview tags that differ in any parameter
        // get different files.
        r.File = "maps/overview_" + CrcText(Crc32Of(tag.ParamText)) + ".jpg";
        return OverviewHtml(run_, r);
    }
};

}  // namespace

TExpandResult ExpandTemplate(TAlbumRun& run, std::string_view templ, const TExpandEntries& entries,
                             std::string& output) {
    TExpander expander(run, entries);
    size_t start = 0;
    for (int lineNo = 1; start < templ.size(); ++lineNo) {
        size_t end = templ.find('\n', start);
        if (end == std::string_view::npos) end = templ.size();
        std::string line;
        for (char c : templ.substr(start, end - start))
            if (static_cast<unsigned char>(c) >= 32 || c == '\t') line += c;
        // A template that ends in LF makes no extra empty line, because start then equals the
        // size.
        start = end + 1;
        expander.StartLine();
        for (int pass = 0; pass < kMaxTagPasses; ++pass) {
            if (!expander.Pass(line)) {
                // The failing line is still written, with that tag unexpanded, before the error is
                // returned.
                output += line + "\r\n";
                return {-1, lineNo};
            }
            // Passes continue while "[#" remains, even as the text of an unknown tag, up to
            // kMaxTagPasses.
            if (line.find("[#") == std::string::npos) break;
        }
        output += line + "\r\n";
    }
    return {};
}

}  // namespace velmora
