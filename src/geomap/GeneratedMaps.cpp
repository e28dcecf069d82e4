/*
 * Converts a map extent between 21 degree-minute-second fields and a decimal-degree blank map
 * layout, and derives from it what a generated map needs: graticule lines, a grid of calibration
 * points and a time-stamped file stem. TDmsField carries one angle. TExtentFields holds four
 * angles plus the grid and pixel size, and EachField reads and writes them in one shared order so
 * that parsing and formatting round-trip. CheckGridDensity, SetSquareAspect and MoveExtentCorner
 * edit the fields in place. BlankMapOfFields and FieldsOfBlankMap move between the two forms, and
 * NormalisedBlankMap gives a layout a minimum size, positive spacings and ordered edges.
 */
#include "GeneratedMaps.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

#include "KVL_GeoDB.h"

namespace velmora {

// The signs of the parts are ignored and only Hemisphere 1 makes the angle negative, so 12° 45' 0"
// with Hemisphere 1 gives −12.75.
double TDmsField::Value() const {
    const double v = std::fabs(Deg) + std::fabs(Min) / 60 + std::fabs(Sec) / 3600;
    return Hemisphere == 1 ? -v : v;
}

// Splits by truncation, so fractions of a second are dropped: −12.75 gives Hemisphere 1, 12°, 45',
// 0", and Value() of a result can come out slightly below the input.
TDmsField TDmsField::FromValue(double value) {
    TDmsField f;
    f.Hemisphere = value < 0 ? 1 : 0;
    double a = std::fabs(value);
    f.Deg = std::trunc(a);
    a = (a - f.Deg) * 60;
    f.Min = std::trunc(a);
    f.Sec = std::trunc((a - f.Min) * 60);
    return f;
}

namespace {

// The 21 fields in their stored order.
template <class Fields, class Visit>
void EachField(Fields& f, Visit visit) {
    for (auto* d : {&f.MinLat, &f.MaxLat, &f.MinLong, &f.MaxLong}) {
        visit(d->Deg);
        visit(d->Min);
        visit(d->Sec);
        visit(d->Hemisphere);
    }
    visit(f.GridDeg);
    visit(f.GridMin);
    visit(f.GridSec);
    visit(f.Width);
    visit(f.Height);
}

// The classic locale keeps a point as decimal separator whatever the global locale is, so
// ParseExtentFields reads the text back.
std::string Number(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

// A grid of `value` degrees, split into whole degrees, minutes and seconds
// by truncation, rounded up to the next value of the table.
TDmsField RoundUpGrid(double value) {
    TDmsField f = TDmsField::FromValue(value);
    f.Min = std::clamp(f.Min, 0.0, 59.0);
    f.Sec = std::clamp(f.Sec, 0.0, 59.0);
    const double seconds = f.Deg * 3600 + f.Min * 60 + f.Sec;
    const auto smallest = [](std::initializer_list<double> steps, double at) {
        for (double s : steps)
            if (s >= at) return s;
        // -1 marks a value beyond the table's last step; each branch below then uses the next
        // larger unit, so over 30 seconds becomes 1', over 30' becomes 1° and over 360° stays
        // 360°.
        return -1.0;
    };
    // Example: 0.25° truncates to 0° 15' 0", 900 seconds; with no whole degree the minute table
    // gives the first step at least 15, a 15-minute grid.
    if (f.Deg >= 1) {
        const double deg = smallest({1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360}, seconds / 3600);
        return {deg < 0 ? 360 : deg, 0, 0, 0};
    }
    if (f.Min >= 1) {
        const double min = smallest({1, 2, 3, 5, 10, 15, 20, 30}, seconds / 60);
        return min < 0 ? TDmsField{1, 0, 0, 0} : TDmsField{0, min, 0, 0};
    }
    // The max with 1 turns a zero or tiny grid into at least one second.
    const double sec = smallest({1, 2, 3, 5, 10, 15, 20, 30}, std::max(seconds, 1.0));
    return sec < 0 ? TDmsField{0, 1, 0, 0} : TDmsField{0, 0, sec, 0};
}

}  // namespace

TExtentFields ParseExtentFields(std::string_view text) {
    TExtentFields fields;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    // Each whitespace-separated word goes to the next field in EachField's order. A word that does
    // not parse whole as that field's type leaves the field as a default-constructed TExtentFields
    // has it, and once the words run out all remaining fields keep their defaults.
    EachField(fields, [&](auto& value) {
        std::string word;
        if (!(in >> word)) return;
        std::istringstream number(word);
        number.imbue(std::locale::classic());
        std::remove_reference_t<decltype(value)> v{};
        if (number >> v && number.eof()) value = v;
    });
    return fields;
}

std::string FormatExtentFields(const TExtentFields& fields) {
    std::string text;
    EachField(fields, [&](const auto& value) { text += (text.empty() ? "" : " ") + Number(value); });
    return text;
}

bool CheckGridDensity(TExtentFields& f) {
    // A non-positive grid becomes 1e-9 so that the divisions stay finite and always exceed 20,
    // forcing a new grid.
    const double grid = f.Grid() > 0 ? f.Grid() : 1e-9;
    const double dLat = std::fabs(f.MaxLat.Value() - f.MinLat.Value());
    const double dLong = std::fabs(f.MaxLong.Value() - f.MinLong.Value());
    // More than 20 grid steps across either extent count as too dense; false means the fields are
    // unchanged.
    if (dLat / grid <= 20 && dLong / grid <= 20) return false;
    // Example: 3° by 5° with a 0.1° grid gives 50 steps; RoundUpGrid(5 / 20 = 0.25) yields a
    // 15-minute grid and true is returned.
    const TDmsField rounded = RoundUpGrid(std::max(dLat, dLong) / 20);
    f.GridDeg = rounded.Deg;
    f.GridMin = rounded.Min;
    f.GridSec = rounded.Sec;
    return true;
}

void SetSquareAspect(TExtentFields& f) {
    const double dLat = std::fabs(f.MaxLat.Value() - f.MinLat.Value());
    const double dLong = std::fabs(f.MaxLong.Value() - f.MinLong.Value());
    // Without a longitude extent there is no ratio, and Height is left as it was.
    if (dLong == 0) return;
    double c = std::cos(std::fabs(f.MinLat.Value() + f.MaxLat.Value()) / 2 * M_PI / 180);
    // The cosine of the mean latitude is the ground length of a longitude degree relative to a
    // latitude degree; the floor of 0.2 (about 78.5°) bounds the height near the poles.
    if (c < 0.2) c = 0.2;
    // Example: Width 1000, 1° of latitude by 2° of longitude around 60° gives c = 0.5 and Height
    // 1000.
    f.Height = static_cast<int>(std::lround(f.Width * dLat / dLong / c));
}

TBlankMapLayout NormalisedBlankMap(TBlankMapLayout s) {
    s.Width = std::max(s.Width, 100);
    s.Height = std::max(s.Height, 100);
    // The negated test also replaces a NaN spacing, which compares false with everything.
    if (!(s.LatSpacing > 0)) s.LatSpacing = 1;
    if (!(s.LongSpacing > 0)) s.LongSpacing = 1;
    // The swaps let later code rely on Top ≥ Bottom and Right ≥ Left.
    if (s.Top < s.Bottom) std::swap(s.Top, s.Bottom);
    if (s.Right < s.Left) std::swap(s.Right, s.Left);
    return s;
}

TBlankMapLayout BlankMapOfFields(const TExtentFields& f) {
    return {f.MinLat.Value(), f.MinLong.Value(), f.MaxLat.Value(), f.MaxLong.Value(),
            f.Grid(),         f.Grid(),          f.Width,          f.Height};
}

TExtentFields FieldsOfBlankMap(const TBlankMapLayout& s, double grid) {
    TExtentFields f;
    // min and max keep each Min field at or below its Max whichever way the layout's edges lie.
    f.MinLat = TDmsField::FromValue(std::min(s.Bottom, s.Top));
    f.MaxLat = TDmsField::FromValue(std::max(s.Bottom, s.Top));
    f.MinLong = TDmsField::FromValue(std::min(s.Left, s.Right));
    f.MaxLong = TDmsField::FromValue(std::max(s.Left, s.Right));
    // The grid goes into GridDeg alone, possibly fractional, with minutes and seconds zeroed.
    f.GridDeg = grid;
    f.GridMin = f.GridSec = 0;
    f.Width = s.Width;
    f.Height = s.Height;
    return f;
}

std::vector<TBlankMapLine> BlankMapLines(const TBlankMapLayout& s) {
    std::vector<TBlankMapLine> lines;
    const int f = kBlankMapFrame;
    // Degrees, minutes and seconds for close lines, else degrees and minutes.
    const auto label = [](double v, double spacing, bool parallel) {
        const int format = spacing <= 0.06 ? 2 : 1;
        return " " + (parallel ? LatToText(format, 0, v) : LongToText(format, 0, v)) + " ";
    };
    if (s.Top > s.Bottom) {
        // Counted from the first value so that no rounding error builds up.
        const double first = std::trunc(s.Bottom / s.LatSpacing);
        for (double k = 0;; ++k) {
            const double v = (first + k) * s.LatSpacing;
            if (v >= s.Top) break;
            const int y = (s.Height - f) - static_cast<int>(std::lround((v - s.Bottom) / (s.Top - s.Bottom) * (s.Height - 2 * f)));
            if (y > f && y < s.Height - f) lines.push_back({true, y, label(v, s.LatSpacing, true)});
        }
    }
    if (s.Right > s.Left) {
        const double first = std::trunc(s.Left / s.LongSpacing);
        for (double k = 0;; ++k) {
            const double v = (first + k) * s.LongSpacing;
            if (v >= s.Right) break;
            // Columns grow left to right, Left at x = f and Right at Width − f, with the same
            // strict bounds as the rows.
            const int x = static_cast<int>(std::lround((v - s.Left) / (s.Right - s.Left) * (s.Width - 2 * f))) + f;
            if (x > f && x < s.Width - f) lines.push_back({false, x, label(v, s.LongSpacing, false)});
        }
    }
    return lines;
}

TCalibData GeneratedMapCalibration(const TBlankMapLayout& s, const std::string& mapName, const std::string& caption,
                                   int frame, int perSide) {
    TCalibData d;
    d.MapName = mapName;
    d.Caption = caption;
    // The corners go top-left, bottom-left, bottom-right, top-right.
    d.Corners = {TLatLong{s.Top, s.Left}, TLatLong{s.Bottom, s.Left}, TLatLong{s.Bottom, s.Right},
                 TLatLong{s.Top, s.Right}};
    d.Resolution = 0;
    d.NumGratLines = 0;
    // perSide must be at least 2, since steps divides, and CalPoints needs room for perSide²
    // points after NumCalPoints. Points run in rows from the bottom (i) and columns from the left
    // (j), with pixels mapped as in BlankMapLines. Example: perSide 3 puts i = 1 on the middle
    // latitude at Y = Height / 2.
    const double steps = perSide - 1;
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j) {
            TCalibPoint& p = d.CalPoints[static_cast<size_t>(d.NumCalPoints++)];
            p.Lat = s.Bottom + (s.Top - s.Bottom) * i / steps;
            p.Long = s.Left + (s.Right - s.Left) * j / steps;
            p.X = static_cast<int32_t>(std::lround(j * (s.Width - 2.0 * frame) / steps + frame));
            p.Y = static_cast<int32_t>(std::lround((s.Height - frame) - (s.Height - 2.0 * frame) * i / steps));
        }
    return d;
}

int ExtentCornerNear(const std::array<TPixel, 4>& corners, TPixel at, double radius) {
    int best = ecNone;
    double bestDistance = radius;
    // A corner within radius that is no farther than the best so far wins, so a tie goes to the
    // later index; ecNone stays when all lie beyond radius. The array order must match the ec
    // values, as i is returned as it is.
    for (int i = 0; i < 4; ++i) {
        const double d = std::hypot(corners[size_t(i)].X - at.X, corners[size_t(i)].Y - at.Y);
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void MoveExtentCorner(TExtentFields& f, int corner, double lat, double lon) {
    if (corner == ecNone) return;
    // Upper corners move MaxLat and right corners MaxLong; nothing is reordered, so moving a
    // corner past the opposite edge leaves a Min field above its Max.
    const bool upper = corner == ecUpperLeft || corner == ecUpperRight;
    const bool right = corner == ecUpperRight || corner == ecLowerRight;
    (upper ? f.MaxLat : f.MinLat) = TDmsField::FromValue(lat);
    (right ? f.MaxLong : f.MinLong) = TDmsField::FromValue(lon);
}

std::string GeneratedMapFileStem(std::string_view prefix) {
    char text[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // yymmddHHMMSS takes 12 characters plus the terminator, within the 16-byte buffer; two calls
    // within one second give the same stem.
    std::strftime(text, sizeof text, "%y%m%d%H%M%S", &local);
    return std::string(prefix) + text;
}

}  // namespace velmora
