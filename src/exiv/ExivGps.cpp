/*
 * Writes a position into a photo's EXIF GPS tags or into a new XMP sidecar through exiv2. Both run
 * inside exiv::Guard, which initialises exiv2 once and turns any exception into a false result
 * with its message. The formatting helpers take absolute values; the sign is carried only by the
 * reference letters and the altitude reference.
 */
#include "ExivGps.h"

#include "ExivGuard.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velmora {
namespace {

// "d/1 m/1 s/10000": degrees, minutes and seconds to a ten-thousandth.
std::string Rationals(double degrees) {
    const double a = std::fabs(degrees);
    // Rounding the whole angle to ten-thousandths of a second once, before splitting, keeps
    // minutes and seconds below 60: 60.23° becomes 2,168,280,000, which gives "60/1 13/1
    // 480000/10000", that is 60° 13′ 48″.
    int64_t tenThousandths = std::llround(a * 3600 * 10000);
    const int64_t d = tenThousandths / (3600 * 10000);
    tenThousandths -= d * 3600 * 10000;
    const int64_t m = tenThousandths / (60 * 10000);
    tenThousandths -= m * 60 * 10000;
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(tenThousandths) + "/10000";
}

// Centimetre precision: 24.5 m gives "2450/100".
std::string AltitudeRational(double metres) { return std::to_string(std::llround(std::fabs(metres) * 100)) + "/100"; }

}  // namespace

bool WriteExifGps(const std::string& file, const TGpsTags& gps, std::string* error) {
    return exiv::Guard(
        [&] {
            auto image = Exiv2::ImageFactory::open(file);
            // Existing metadata is read first, so the assignments below replace only the GPS tags
            // and everything else is written back as read.
            image->readMetadata();
            Exiv2::ExifData& exif = image->exifData();
            const auto bytes = [](const char* text) {
                Exiv2::DataValue v(Exiv2::unsignedByte);
                v.read(text);
                return v;
            };
            const auto rationals = [](const std::string& text) {
                Exiv2::URationalValue v;
                v.read(text);
                return v;
            };
            exif["Exif.GPSInfo.GPSVersionID"] = bytes("2 3 0 0");
            exif["Exif.GPSInfo.GPSLatitudeRef"] = gps.Lat < 0 ? "S" : "N";
            exif["Exif.GPSInfo.GPSLatitude"] = rationals(Rationals(gps.Lat));
            exif["Exif.GPSInfo.GPSLongitudeRef"] = gps.Long < 0 ? "W" : "E";
            exif["Exif.GPSInfo.GPSLongitude"] = rationals(Rationals(gps.Long));
            if (gps.Altitude) {
                exif["Exif.GPSInfo.GPSAltitudeRef"] = bytes(*gps.Altitude < 0 ? "1" : "0");
                exif["Exif.GPSInfo.GPSAltitude"] = rationals(AltitudeRational(*gps.Altitude));
            }
            image->writeMetadata();
        },
        error);
}

bool WriteXmpSidecarGps(const std::string& sidecar, const TGpsTags& gps, std::string* error) {
    return exiv::Guard(
        [&] {
            // create starts an empty XMP image, so nothing from an earlier sidecar is kept; 60.23
            // N becomes "60,13.80000000N".
            auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::xmp, sidecar);
            Exiv2::XmpData& xmp = image->xmpData();
            // XMP writes GPS angles as "DDD,MM.mmmmmmK".
            const auto angle = [](double v, char positive, char negative) {
                const double a = std::fabs(v);
                const int d = static_cast<int>(a);
                char text[48];
                std::snprintf(text, sizeof text, "%d,%.8f%c", d, (a - d) * 60, v < 0 ? negative : positive);
                return std::string(text);
            };
            xmp["Xmp.exif.GPSVersionID"] = "2.3.0.0";
            xmp["Xmp.exif.GPSLatitude"] = angle(gps.Lat, 'N', 'S');
            xmp["Xmp.exif.GPSLongitude"] = angle(gps.Long, 'E', 'W');
            if (gps.Altitude) {
                xmp["Xmp.exif.GPSAltitudeRef"] = *gps.Altitude < 0 ? "1" : "0";
                xmp["Xmp.exif.GPSAltitude"] = AltitudeRational(*gps.Altitude);
            }
            image->writeMetadata();
        },
        error);
}

}  // namespace velmora
