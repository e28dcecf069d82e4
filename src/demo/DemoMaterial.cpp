/*
 * Generates every piece of the demo's material in code: landscape JPEGs, an EXIF block that
 * carries a capture time, a closed GPS loop around a lake, its NMEA log, and a map image with a
 * matching calibration. All randomness comes from the integer Hash, so each output is the same on
 * every run and machine. DemoTrack's fixes feed both DemoNmea and DemoMapImage. The map functions
 * share the TMapFrame projection, so the red track, the grid and the twelve calibration points
 * land on the same pixels. WithExifCaptureTime prepends a capture time to any JPEG, such as
 * DemoPhoto's.
 */
#include "DemoMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "Calibration.h"
#include "CalibrationFile.h"
#include "Imaging.h"

namespace velmora {

namespace {

constexpr double kPi = std::numbers::pi;

struct TRgb {
    double R = 0, G = 0, B = 0;
};

// Linear blend from a (t = 0) to b (t = 1); t is clamped, so callers may pass factors that fall
// outside [0, 1], such as the ripple-shifted water blend.
TRgb Mix(TRgb a, TRgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

void Put(TBitmap& b, int x, int y, TRgb c) {
    if (x < 0 || y < 0 || x >= b.Width || y >= b.Height) return;
    uint8_t* p = b.Row(y) + static_cast<size_t>(x) * 3;
    p[0] = static_cast<uint8_t>(std::clamp(c.R, 0.0, 255.0));
    p[1] = static_cast<uint8_t>(std::clamp(c.G, 0.0, 255.0));
    p[2] = static_cast<uint8_t>(std::clamp(c.B, 0.0, 255.0));
}

// Deterministic noise in [0, 1): the pictures are the same on every machine.
double Hash(int x, int y, int seed) {
    // The three coordinates are mixed with unsigned 32-bit multiplications that wrap, so negative
    // x or y are fine; the low 24 bits of the final value divided by 2^24 give a result in [0, 1).
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0;
}

// Smooth noise: the hash on a grid of `cell` pixels, interpolated.
double ValueNoise(double x, double y, int cell, int seed) {
    // Hashes the four grid corners around the point and blends them with the smoothstep weight 3f²
    // − 2f³, giving continuous noise without seams at cell edges; for x = 27 and cell = 18, gx =
    // 1.5, so ix = 1 and fx = sx = 0.5, the midpoint between corners 1 and 2.
    const double gx = x / cell, gy = y / cell;
    const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
    const double bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// The height of a mountain ridge above the horizon at column x, in pixels.
double Ridge(int x, int width, int layer, int seed, double scale) {
    // Four sine harmonics with amplitudes 1/(1.4k) keep h within about ±1.49 and the result within
    // about 0.03 to 1.07 times scale, so the ridge always rises above the horizon; layer and seed
    // shift frequency and phase, giving each layer and each photo its own skyline.
    const double u = static_cast<double>(x) / width;
    double h = 0;
    for (int k = 1; k <= 4; ++k)
        h += std::sin(u * kPi * (1.3 + layer) * k + seed * 0.7 * k + layer) / (k * 1.4);
    return scale * (0.55 + 0.35 * h);
}

// ------------------------------------------------------------------ NMEA

std::string WithChecksum(const std::string& body) {
    // The checksum is the XOR of every character between '$' and '*', written as two upper-case
    // hex digits, and CR LF ends the sentence.
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// Formats the absolute value as zero-padded degrees followed by minutes with four decimals,
// leaving the sign to the N/S or E/W letter the caller appends; 60.23 with two degree digits gives
// "6013.8000", and 24.68 with three gives "02440.8000".
std::string NmeaAngle(double value, int degreeDigits) {
    const double a = std::fabs(value);
    const int degrees = static_cast<int>(a);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, degrees, (a - degrees) * 60.0);
    return text;
}

// Flat-earth approximation with 111320 m per degree and longitude shrunk by the cosine of a's
// latitude; 0.001° of latitude comes out at about 111 m.
double MetresBetween(const TDemoFix& a, const TDemoFix& b) {
    const double dLat = (b.Lat - a.Lat) * 111320.0;
    const double dLong = (b.Long - a.Long) * 111320.0 * std::cos(a.Lat * kPi / 180);
    return std::hypot(dLat, dLong);
}

// ------------------------------------------------------------------ map

struct TMapFrame {
    TDemoArea Area;
    // Linear plate-carrée projection: West maps to x 0 and East to kDemoMapWidth, North to y 0 and
    // South to kDemoMapHeight. With the default area the lake centre at 24.68 E, 60.23 N lands at
    // pixel (800, 600).
    double X(double lon) const { return (lon - Area.West) / (Area.East - Area.West) * kDemoMapWidth; }
    double Y(double lat) const { return (Area.North - lat) / (Area.North - Area.South) * kDemoMapHeight; }
};

// The lake's shore as a radius factor around its centre, by angle.
double ShoreRadius(double angle) {
    // Ranges from 0.77 to 1.23, which gives a lobed shore rather than a circle.
    return 1 + 0.15 * std::sin(3 * angle + 1) + 0.08 * std::sin(5 * angle);
}

bool InLake(const TDemoArea& area, double lat, double lon, double grow = 0) {
    // Offsets are normalised by semi-axes of 0.011° of latitude and 0.030° of longitude and
    // compared with the shore radius at that angle; `grow` widens the test in those normalised
    // units, which DemoMapImage uses for the darker rim around the water.
    const double dy = (lat - area.LakeLat) / 0.011;
    const double dx = (lon - area.LakeLong) / 0.030;
    return std::hypot(dx, dy) < ShoreRadius(std::atan2(dy, dx)) + grow;
}

void Disc(TBitmap& b, double cx, double cy, double r, TRgb c) {
    // Scans the bounding square and fills the integer positions within r of the centre; the +1
    // covers truncation at the far edge, and Put drops anything off the bitmap.
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Put(b, x, y, c);
}

void Line(TBitmap& b, double x0, double y0, double x1, double y1, double width, TRgb c) {
    // Stamps a disc of half the width at about one-pixel intervals; steps is at least 1, so even a
    // zero-length segment draws a disc at its end points.
    const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0)));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        Disc(b, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
    }
}

}  // namespace

// ------------------------------------------------------------------ track

std::vector<TDemoFix> DemoTrack(const TDemoArea& area) {
    // The 721 fixes, i = 0..720, cover the angle 0..2π, so the last fix repeats the first position
    // and the loop closes after 7200 s. With r within 0.91..1.09 the track stays at least 1.65
    // from the centre in the lake's normalised units, outside even the 1.27 of the rim. Its
    // extremes, about 60.208..60.252 N and 24.620..24.740 E, stay inside the default area. Height
    // runs from 9 to 39 m.
    constexpr int kFixes = 720, kStep = 10;
    std::vector<TDemoFix> track;
    track.reserve(kFixes + 1);
    for (int i = 0; i <= kFixes; ++i) {
        const double angle = 2 * kPi * i / kFixes;
        const double r = 1 + 0.06 * std::sin(7 * angle) + 0.03 * std::sin(13 * angle + 0.5);
        TDemoFix fix;
        fix.Seconds = i * kStep;
        fix.Lat = area.LakeLat + 0.020 * r * std::sin(angle);
        fix.Long = area.LakeLong + 0.055 * r * std::cos(angle);
        fix.Height = 24 + 12 * std::sin(3 * angle) + 3 * std::sin(17 * angle);
        track.push_back(fix);
    }
    return track;
}

std::string DemoNmea(const std::vector<TDemoFix>& track, const std::string& startUtc) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six fields must parse or the call throws; every sentence reuses the start date, and only
    // the hour wraps through % 24.
    if (std::sscanf(startUtc.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        throw std::invalid_argument("DemoNmea: start time is not yyyy-MM-dd HH:mm:ss");
    std::string out;
    for (size_t i = 0; i < track.size(); ++i) {
        const TDemoFix& fix = track[i];
        const int t = hour * 3600 + minute * 60 + second + fix.Seconds;  // the track stays within its day
        char time[16], date[8];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600 % 24, t / 60 % 60, t % 60);
        std::snprintf(date, sizeof date, "%02d%02d%02d", day, month, year % 100);
        // Speed and course use the neighbours on both sides; at the first and last fix the missing
        // side is the fix itself, giving a one-sided difference. With a single fix, prev and next
        // coincide, and max(1, …) keeps the division defined, giving 0 knots.
        const TDemoFix& next = track[std::min(i + 1, track.size() - 1)];
        const TDemoFix& prev = track[i > 0 ? i - 1 : 0];
        // Metres per second times 1.943844 gives knots: neighbours 20 s and 100 m apart give 5
        // m/s, about 9.7 knots.
        const double knots = MetresBetween(prev, next) / std::max(1, next.Seconds - prev.Seconds) * 1.943844;
        // atan2 of the eastward (cosine-scaled) and northward differences is a bearing clockwise
        // from north: due east gives +90°, and due west gives −90°, which the next line turns into
        // 270°.
        double course = std::atan2((next.Long - prev.Long) * std::cos(fix.Lat * kPi / 180), next.Lat - prev.Lat) *
                        180 / kPi;
        if (course < 0) course += 360;
        const std::string lat = NmeaAngle(fix.Lat, 2) + (fix.Lat < 0 ? ",S" : ",N");
        const std::string lon = NmeaAngle(fix.Long, 3) + (fix.Long < 0 ? ",W" : ",E");
        char rest[96];
        std::snprintf(rest, sizeof rest, ",%.1f,%.1f,%s,,,A", knots, course, date);
        // Each fix yields an RMC sentence with time, position, speed, course and date, then a GGA
        // sentence with the same time and position carrying the fix's height in metres.
        out += WithChecksum(std::string("GPRMC,") + time + ",A," + lat + "," + lon + rest);
        std::snprintf(rest, sizeof rest, ",1,08,0.9,%.1f,M,19.0,M,,", fix.Height);
        out += WithChecksum(std::string("GPGGA,") + time + "," + lat + "," + lon + rest);
    }
    return out;
}

// ------------------------------------------------------------------ photos

std::vector<uint8_t> DemoPhoto(int index, int count, int width, int height) {
    // t runs from 0 for the first picture to 1 for the last and drives every colour from the dawn
    // to the noon palette, along with the sun's height; a single picture takes 0.5. The seed
    // varies horizon, ridges, ripples and trees per index.
    const double t = count > 1 ? static_cast<double>(index) / (count - 1) : 0.5;
    const int seed = index * 7 + 3;
    const TRgb skyTop = Mix({40, 60, 120}, {60, 120, 215}, t);
    const TRgb skyLow = Mix({250, 165, 105}, {190, 220, 250}, t);
    const TRgb sun = Mix({255, 190, 110}, {255, 250, 225}, t);
    // The horizon lies between 0.46 and 0.58 of the height. The sun's x uses the fractional part
    // of index × 0.37, spreading suns over 0.15..0.85 of the width, and the sun rises from 0.06 to
    // 0.44 of the height above the horizon as t grows.
    const double horizon = height * (0.52 + 0.06 * std::sin(seed * 1.7));
    const double sunX = width * (0.15 + 0.7 * std::fmod(index * 0.37, 1.0));
    const double sunY = horizon - height * (0.06 + 0.38 * t);
    const double sunR = height * 0.045;
    const TRgb ridges[3] = {Mix(skyLow, {95, 105, 140}, 0.55), Mix(skyLow, {60, 85, 85}, 0.75), {38, 70, 45}};
    const TRgb water = Mix(skyLow, {30, 70, 110}, 0.55);
    const double shore = height * 0.86;

    TBitmap b(width, height, 3);
    // Ridge tops are computed once per column and layer; layer 0 is the tallest (0.22 of the
    // height) and most sky-tinted, and layer 2 is the lowest and dark green.
    std::vector<double> ridgeTop[3];
    for (int layer = 0; layer < 3; ++layer) {
        ridgeTop[layer].resize(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            ridgeTop[layer][static_cast<size_t>(x)] =
                horizon - Ridge(x, width, layer, seed, height * (0.22 - 0.06 * layer));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            TRgb c;
            if (y < horizon) {
                c = Mix(skyTop, skyLow, y / horizon);
                const double d = std::hypot(x - sunX, y - sunY);
                c = d < sunR ? sun : Mix(c, sun, 0.5 * std::exp(-(d - sunR) / (sunR * 1.5)));
                // Layers are tested in order and a later one overwrites, so the nearer, lower
                // ridges cover the farther ones where they overlap.
                for (int layer = 0; layer < 3; ++layer)
                    if (y >= ridgeTop[layer][static_cast<size_t>(x)]) c = ridges[layer];
            } else if (y < shore) {
                // Water fades from sky colour at the horizon to water colour at the shore line,
                // 0.86 of the height, with a sine ripple. The sun's reflection is a column that
                // widens downwards, broken up by keeping only hash values below 0.35 in
                // 3-pixel-wide strips.
                const double ripple = 0.08 * std::sin(y * 0.9 + std::sin(x * 0.02 + seed) * 3);
                c = Mix(water, skyLow, 0.25 * (1 - (y - horizon) / (shore - horizon)) + ripple);
                if (std::fabs(x - sunX) < sunR * (1 + (y - horizon) / height * 4) && Hash(x / 3, y, seed) < 0.35)
                    c = Mix(c, sun, 0.6);
            } else {
                // Grass below the shore mixes smooth 18-pixel noise with per-pixel grain.
                const double n = ValueNoise(x, y, 18, seed) * 0.6 + Hash(x, y, seed) * 0.4;
                c = Mix({70, 110, 45}, {125, 150, 70}, n);
            }
            Put(b, x, y, c);
        }
    }
    // A few trees on the near shore.
    for (int k = 0; k < 5; ++k) {
        // Each tree's position, height (0.18..0.28 of the picture) and base depend only on k and
        // the seed, so every run draws the same five trees. Each is a triangle whose half-width
        // grows 0.22 px per row below its tip, and Put clips what falls beyond the bottom or
        // sides.
        const double tx = width * Hash(k, seed, 11);
        const double th = height * (0.18 + 0.1 * Hash(k, seed, 12));
        const double base = shore + height * 0.05 * Hash(k, seed, 13);
        for (int y = static_cast<int>(base - th); y < base; ++y) {
            const double half = (y - (base - th)) / th * th * 0.22;
            for (int x = static_cast<int>(tx - half); x <= tx + half; ++x)
                Put(b, x, y, Mix({20, 55, 30}, {35, 80, 40}, Hash(x, y, seed)));
        }
    }
    return EncodeJpeg(b, 88, TJpegColour::Colour24);
}

std::vector<uint8_t> WithExifCaptureTime(const std::vector<uint8_t>& jpeg, const std::string& captureTime) {
    // Only the SOI marker is checked, and the time only by its length of 19 characters; its format
    // is not parsed.
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        throw std::invalid_argument("WithExifCaptureTime: not a JPEG");
    if (captureTime.size() != 19) throw std::invalid_argument("WithExifCaptureTime: time is not yyyy:MM:dd HH:mm:ss");
    std::vector<uint8_t> tiff;
    // u16 and u32 append little-endian values, matching the "II" byte order of the header.
    const auto u16 = [&](unsigned v) {
        tiff.push_back(static_cast<uint8_t>(v));
        tiff.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Little-endian TIFF: IFD0 (DateTime, the EXIF pointer) at 8, the EXIF
    // directory (DateTimeOriginal) at 38, the two texts at 56 and 76.
    tiff = {'I', 'I', 42, 0};
    // Offsets count from the start of the TIFF header. IFD0 with 2 entries (2 + 24 + 4 bytes) ends
    // at 38, and the EXIF directory with 1 entry (2 + 12 + 4) ends at 56. Two 20-byte texts
    // follow, for 96 bytes in all.
    u32(8);
    u16(2);
    // Each entry is tag, type, count, then value or offset. Type 2 is ASCII with count 20 for 19
    // characters plus NUL, stored at 56. Type 4 is one LONG holding the EXIF directory's offset
    // 38. Tags appear in ascending order.
    u16(0x0132), u16(2), u32(20), u32(56);
    u16(0x8769), u16(4), u32(1), u32(38);
    // A zero next-directory offset ends the chain.
    u32(0);
    u16(1);
    u16(0x9003), u16(2), u32(20), u32(76);
    u32(0);
    // The same text is stored twice: at 56 for DateTime and at 76 for DateTimeOriginal.
    for (int k = 0; k < 2; ++k) {
        tiff.insert(tiff.end(), captureTime.begin(), captureTime.end());
        tiff.push_back(0);
    }
    const std::string exif("Exif\0\0", 6);
    // The APP1 length counts its own two bytes, the six-byte "Exif\0\0" and the TIFF data: 2 + 6 +
    // 96 = 104, written big-endian.
    const size_t length = 2 + exif.size() + tiff.size();
    std::vector<uint8_t> out{0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length & 0xFF)};
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), tiff.begin(), tiff.end());
    // The input follows without its own SOI, so the new APP1 segment comes right after the
    // output's SOI and every segment of the input is kept.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// ------------------------------------------------------------------ map

std::vector<uint8_t> DemoMapImage(const std::vector<TDemoFix>& track, const TDemoArea& area) {
    // Each pixel is classified at its centre's coordinates (+0.5), and later tests overwrite
    // earlier ones: land, then forest where the blended noise exceeds 0.58, then the dark rim
    // within 0.04 of the shore, then the lake itself.
    const TMapFrame f{area};
    TBitmap b(kDemoMapWidth, kDemoMapHeight, 3);
    const double latPerPixel = (area.North - area.South) / kDemoMapHeight;
    const double longPerPixel = (area.East - area.West) / kDemoMapWidth;
    for (int y = 0; y < kDemoMapHeight; ++y) {
        const double lat = area.North - (y + 0.5) * latPerPixel;
        for (int x = 0; x < kDemoMapWidth; ++x) {
            const double lon = area.West + (x + 0.5) * longPerPixel;
            TRgb c{238, 232, 210};
            if (ValueNoise(x, y, 90, 5) * 0.8 + ValueNoise(x, y, 23, 6) * 0.2 > 0.58) c = {196, 222, 176};
            if (InLake(area, lat, lon, 0.04)) c = {90, 130, 170};
            if (InLake(area, lat, lon)) c = Mix({165, 205, 235}, {140, 185, 225}, ValueNoise(x, y, 40, 7));
            Put(b, x, y, c);
        }
    }
    const TRgb grid{150, 150, 150};
    // Lines start one step in from the South and West edges. The 1e-9 margin keeps an accumulated
    // value just below North or East from drawing a line on the edge. The default area gives five
    // latitude lines, 60.21..60.25, and seven longitude lines, 24.62..24.74.
    for (double lat = area.South + 0.01; lat < area.North - 1e-9; lat += 0.01)
        Line(b, 0, f.Y(lat), kDemoMapWidth, f.Y(lat), 1, grid);
    for (double lon = area.West + 0.02; lon < area.East - 1e-9; lon += 0.02)
        Line(b, f.X(lon), 0, f.X(lon), kDemoMapHeight, 1, grid);
    // The track is drawn last, 4 px wide, so it lies over lake, rim and grid.
    for (size_t i = 1; i < track.size(); ++i)
        Line(b, f.X(track[i - 1].Long), f.Y(track[i - 1].Lat), f.X(track[i].Long), f.Y(track[i].Lat), 4,
             {210, 35, 35});
    return EncodeJpeg(b, 85, TJpegColour::Colour24);
}

std::string DemoMapCalibration(const std::string& imageName, const std::string& caption, const TDemoArea& area) {
    // The twelve points, three latitudes by four longitudes, are all crossings of the drawn grid,
    // with pixel positions rounded to the nearest integer; with the default area, South + 0.01 and
    // West + 0.02 give pixel (200, 1000).
    const TMapFrame f{area};
    TCalibration calibration;
    calibration.SetImageSize(kDemoMapWidth, kDemoMapHeight);
    calibration.SetCalibModel(cmBiquadraticPn);
    for (double lat : {area.South + 0.01, area.South + 0.03, area.South + 0.05})
        for (double lon : {area.West + 0.02, area.West + 0.06, area.West + 0.10, area.West + 0.14})
            calibration.AddCalibPoint(static_cast<int>(std::lround(f.X(lon))), static_cast<int>(std::lround(f.Y(lat))),
                                      lat, lon);
    calibration.RecalcCalibration();
    calibration.SetNames(imageName, caption);
    calibration.CalcMapCorners();
    std::string text;
    // The finished calibration is serialised into `text` in the stored form with the biquadratic
    // model.
    WriteCalibData(text, true, kCalibIdStored, cmBiquadraticPn, calibration.Data());
    return text;
}

}  // namespace velmora
