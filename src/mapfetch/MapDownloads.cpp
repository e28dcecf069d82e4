/*
 * Fetches maps over an IHttpTransport and turns every failure into EMapFetch. FetchBody collects a
 * whole answer in memory for CreateSatelliteMap, which checks that the answer is a picture, takes
 * its real size and writes it with a generated calibration file. FetchRepositoryMap instead
 * streams an archive to a ".part" file, renames it, unpacks it and imports the map's XML file.
 */
#include "MapDownloads.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CalibrationFile.h"
#include "GeneratedMapSources.h"
#include "KVL_Error.h"
#include "KVL_XmlTags.h"
#include "MapArchive.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

std::string FailureText(const TFetchResult& r) {
    switch (r.Error) {
        // With no transport error, a non-zero status becomes the text, such as "HTTP status 404";
        // status 0 gives empty text, and EMapFetch then shows just the address.
        case TFetchError::feNone: return r.Status != 0 ? "HTTP status " + std::to_string(r.Status) : std::string();
        case TFetchError::feTimeout: return "no answer in time";
        case TFetchError::feSocket: return r.Detail;
        case TFetchError::feAborted: return "cancelled";
        case TFetchError::feTooLarge: return "the answer is too large";
        case TFetchError::feAddress: return "only HTTPS addresses (or HTTP to this computer) are used";
        case TFetchError::feWrite: return "the answer could not be kept";
    }
    return {};
}

void RaiseFetchFailure(const TFetchResult& r, const std::string& address) {
    if (r.Error == TFetchError::feAborted) throw EMapFetch(TMapFetchFailure::mfCancelled, address, "cancelled");
    throw EMapFetch(TMapFetchFailure::mfServer, address, FailureText(r));
}

}  // namespace

std::string FetchBody(IHttpTransport& http, const std::string& address, uint64_t maxBytes,
                      const IHttpTransport::TProgress& progress, const std::string& named) {
    std::string body;
    // The sink never asks to stop, so the transfer is bounded by maxBytes.
    const TFetchResult r = http.Get(address, maxBytes,
                                    [&body](std::string_view bytes) {
                                        body.append(bytes);
                                        return true;
                                    },
                                    progress);
    // Even a transfer without error fails unless the status is exactly 200.
    if (r.Error != TFetchError::feNone || r.Status != 200) RaiseFetchFailure(r, named.empty() ? address : named);
    return body;
}

TGeneratedMapFiles CreateSatelliteMap(IHttpTransport& http, const std::string& base, const TSatelliteRequest& request,
                                      const IHttpTransport::TProgress& progress) {
    TBlankMapLayout s = NormalisedEarthMap(request.Layout);
    // A failure names the service's base address rather than the full request address.
    const std::string service = ServiceBaseAddress(request.Service);
    const std::string body =
        FetchBody(http, SatelliteMapUrl(request.Service, request.Layer, s), kMaxSatelliteMapBytes, progress, service);
    QByteArray bytes = QByteArray::fromStdString(body);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        // A map service tells its errors in a short text (an XML exception).
        std::string start = body.substr(0, 200);
        // Control characters, line breaks included, become spaces so the detail stays one line of
        // text.
        for (char& c : start)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        throw EMapFetch(TMapFetchFailure::mfNotImage, service, start);
    }
    // The points follow the picture as it came, should the service have
    // given another size than was asked.
    s.Width = size.width();
    s.Height = size.height();
    const std::string stem = StripExtension(base);
    const TGeneratedMapFiles files{stem + ".jpg", stem + ".xml", s.Width, s.Height};
    std::string calibration;
    // The calibration text is built in memory first, so no file is touched if building it fails.
    WriteCalibData(calibration, true, kCalibIdGenerated, cmBiquadraticPn,
                   GeneratedMapCalibration(s, files.Image, "", 0, 4));
    try {
        WriteFileReplacing(files.Image, body);
        WriteFileReplacing(files.Calibration, calibration);
    } catch (const EInOutError& e) {
        // A failure on either write removes the image file, so a picture is not left without its
        // calibration; the exception's file name becomes the address.
        std::remove(files.Image.c_str());
        throw EMapFetch(TMapFetchFailure::mfFile, e.FileName, e.what());
    }
    return files;
}

// Only quoted src values are captured, and duplicates are skipped: two tags with "a.png" and one
// with "b.png", with max 1, give just "a.png".
std::vector<std::string> PagePictureSources(const std::string& html, size_t max) {
    static const QRegularExpression source(R"(<img[^>]*\ssrc\s*=\s*["']([^"']+)["'])",
                                           QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> sources;
    auto matches = source.globalMatch(QString::fromUtf8(html.data(), qsizetype(html.size())));
    while (matches.hasNext() && sources.size() < max) {
        const std::string src = matches.next().captured(1).toStdString();
        if (std::find(sources.begin(), sources.end(), src) == sources.end()) sources.push_back(src);
    }
    return sources;
}

std::string RepositoryMapOfLink(const std::string& link) {
    static const std::string kMarker = "$getmap$";
    const size_t at = link.find(kMarker);
    // Only the first marker counts: "x$getmap$Alps" gives "Alps".
    return at == std::string::npos ? std::string() : link.substr(at + kMarker.size());
}

std::string RepositoryAddress(const std::string& repository, const std::string& relative) {
    return QUrl(QString::fromStdString(repository)).resolved(QUrl(QString::fromStdString(relative))).toString().toStdString();
}

std::string MapNameOfArchive(const std::string& address) {
    // fileName takes the path's last part without the query, and the suffix check ignores case:
    // ".../Alps.ZIP?x=1" gives "Alps".
    const QString file = QUrl(QString::fromStdString(address)).fileName();
    if (!file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) return {};
    const std::string name = file.left(file.size() - 4).toStdString();
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) return {};
    return name;
}

TRepositoryMapResult FetchRepositoryMap(IHttpTransport& http, TGeoDB& db, const std::string& address,
                                        const std::string& workDir, double now,
                                        const IHttpTransport::TProgress& progress) {
    TRepositoryMapResult result;
    result.MapName = MapNameOfArchive(address);
    if (result.MapName.empty())
        throw EMapFetch(TMapFetchFailure::mfArchive, address, "the address names no \".zip\" archive");
    // Names are joined to `dir` by plain concatenation, which needs its trailing separator.
    const std::string dir = WithTrailingSeparator(workDir);
    result.Archive = dir + result.MapName + ".zip";
    // Only a complete download with status 200 is renamed from "<archive>.part" to the archive
    // name.
    const std::string part = result.Archive + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) throw EMapFetch(TMapFetchFailure::mfFile, part, "cannot be written");
        const TFetchResult r = http.Get(address, kMaxMapArchiveDownload,
                                        [&out](std::string_view bytes) {
                                            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                                            // Returning false once the stream fails asks the
                                            // transport to stop; the stream is checked again after
                                            // close, where a failed final write shows.
                                            return static_cast<bool>(out);
                                        },
                                        progress);
        out.close();
        if (r.Error != TFetchError::feNone || r.Status != 200 || !out) {
            std::remove(part.c_str());
            RaiseFetchFailure(r, address);
        }
    }
    if (std::rename(part.c_str(), result.Archive.c_str()) != 0) {
        std::remove(part.c_str());
        throw EMapFetch(TMapFetchFailure::mfFile, result.Archive, "cannot be written");
    }
    try {
        // The archive is unpacked into the same folder it was saved in.
        result.Unpacked = UnpackMapArchive(result.Archive, dir);
    } catch (const EArchiveRefused& e) {
        throw EMapFetch(TMapFetchFailure::mfArchive, address, e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        throw EMapFetch(TMapFetchFailure::mfFile, address, e.what());
    }
    // The calibration must be "<map name>.xml"; other XML files from the archive are unpacked but
    // not imported.
    result.Import = ImportMapFile(db, dir + result.MapName + ".xml", now, dir);
    return result;
}

}  // namespace velmora
