/*
 * Builds the inputs for generating a map of a layout's bounding box. These are a WMS GetMap query
 * and address for a satellite image, the local whole-earth tiles that cover the box with their
 * pixel rectangles, and the place-name files and lines that fall inside it. Pixel positions use
 * one linear scale from degrees to the layout's width and height, with y growing southward.
 * NormalisedEarthMap orders the bounds and makes the size at least one by one pixel.
 */
#include "GeneratedMapSources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

std::string Fixed6(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// Zero-padded to `width` digits; for example, Digits(7, 4) gives "0007".
std::string Digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// A decimal number with point or comma, without exponent.
bool ScanNumber(std::string_view text, double& value) {
    // Accepts an optional sign, digits and at most one point or comma; any other character gives
    // false. Example: "-12,5" yields -12.5, while "1e5" and " 3" are rejected.
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    double v = 0, scale = 1;
    bool digits = false, fraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (fraction) {
                scale /= 10;
                v += (c - '0') * scale;
            } else {
                v = v * 10 + (c - '0');
            }
        } else if ((c == '.' || c == ',') && !fraction) {
            fraction = true;
        } else {
            return false;
        }
    }
    value = negative ? -v : v;
    return digits;
}

// Treats every byte up to and including a space as whitespace, control characters included.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string SatelliteMapQuery(const TBlankMapLayout& s, const std::string& layer) {
    // The bbox order is left, bottom, right, top, with percent-encoded commas between the values.
    return "request=GetMap&height=" + std::to_string(s.Height) + "&width=" + std::to_string(s.Width) +
           "&layers=" + layer + "&styles=&srs=EPSG%3A4326&format=image%2Fjpeg" + "&bbox=" + Fixed6(s.Left) + "%2C" +
           Fixed6(s.Bottom) + "%2C" + Fixed6(s.Right) + "%2C" + Fixed6(s.Top);
}

std::string SatelliteMapUrl(const std::string& service, const std::string& layer, const TBlankMapLayout& layout) {
    // With no '?' in the service, a '?' starts the query. A service that already ends in '?' or
    // '&' gets nothing added, and any other service with a query gets '&'.
    const char joint = service.find('?') == std::string::npos ? '?'
                       : (service.back() == '?' || service.back() == '&') ? '\0'
                                                                          : '&';
    return service + (joint != '\0' ? std::string(1, joint) : std::string()) + SatelliteMapQuery(layout, layer);
}

std::string ServiceBaseAddress(const std::string& service) {
    // Without a '?', this is the whole address.
    return service.substr(0, service.find('?'));
}

TBlankMapLayout NormalisedEarthMap(TBlankMapLayout s) {
    if (s.Top < s.Bottom) std::swap(s.Top, s.Bottom);
    if (s.Right < s.Left) std::swap(s.Right, s.Left);
    s.Width = std::max(s.Width, 1);
    s.Height = std::max(s.Height, 1);
    return s;
}

std::vector<TEarthTile> WholeEarthTiles(const TBlankMapLayout& s, const std::string& folder) {
    std::vector<TEarthTile> tiles;
    if (!(s.Right > s.Left && s.Top > s.Bottom)) return tiles;
    // ky is negative because pixel rows grow downward while latitude grows upward.
    const double kx = s.Width / (s.Right - s.Left), ky = s.Height / (s.Bottom - s.Top);
    const double t = kEarthTileDegrees;
    // A bound on the edge of the earth would name a row or column past the
    // last; the folder has none, and the last one covers that edge. A north
    // bound on a tile edge would start with a row wholly above the map.
    int firstRow = std::clamp(static_cast<int>(std::trunc((s.Top + 90) / t)), 0, kEarthTileRows - 1);
    // Example, taking t as 10: a Top of 40 gives trunc(130 / 10) = 13. Row 13 starts at 40, not
    // above it, so firstRow drops to 12.
    if (firstRow > 0 && firstRow * t - 90 >= s.Top) --firstRow;
    const int firstCol = std::clamp(static_cast<int>(std::trunc((s.Left + 180) / t)), 0, kEarthTileColumns - 1);
    // Rows run north to south until a row's north edge is no longer above Bottom. Columns run west
    // to east until a column starts at or past Right.
    for (int row = firstRow; row >= 0 && (row + 1) * t - 90 > s.Bottom; --row) {
        const double north = (row + 1) * t - 90;
        for (int col = firstCol; col < kEarthTileColumns && col * t - 180 < s.Right; ++col) {
            const double west = col * t - 180;
            TEarthTile tile;
            tile.Row = row;
            tile.Col = col;
            tile.File = folder + "/level3/" + Digits(row, 4) + "/" + Digits(row, 4) + "_" + Digits(col, 4) + ".jpg";
            // Each corner is rounded on its own, so neighbouring tiles share edges. Tiles on the
            // border may extend past the map, to negative pixels or past Width and Height.
            tile.X0 = static_cast<int>(std::lround(kx * (west - s.Left)));
            tile.Y0 = static_cast<int>(std::lround(ky * (north - s.Top)));
            tile.X1 = static_cast<int>(std::lround(kx * (west + t - s.Left)));
            tile.Y1 = static_cast<int>(std::lround(ky * (north - t - s.Top)));
            tiles.push_back(tile);
        }
    }
    return tiles;
}

std::vector<std::string> PlaceNameFiles(const TBlankMapLayout& s, const std::string& folder) {
    std::vector<std::string> files;
    // Bands -90..89 exist; the band above a map reaching the pole does not.
    const int first = std::clamp(static_cast<int>(std::trunc(s.Bottom)), -90, 89);
    const int last = std::clamp(static_cast<int>(std::trunc(s.Top)) + 1, -90, 89);
    for (int band = first; band <= last; ++band)
        files.push_back(folder + "/features/topodat_" + Digits(band + 90, 3) + ".txt");
    return files;
}

bool PlaceNameOnMap(std::string_view line, const TBlankMapLayout& s, TPlaceName& place) {
    std::string_view fields[7];
    // Needs at least six tabs to fill seven fields; text after a seventh tab is ignored.
    for (int i = 0; i < 7; ++i) {
        const size_t tab = line.find('\t');
        fields[i] = Trimmed(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            if (i < 6) return false;
            line = {};
        } else {
            line.remove_prefix(tab + 1);
        }
    }
    // Field 4 is the feature code, fields 1 and 2 hold latitude and longitude, and field 6 holds
    // the name.
    if (fields[4] != "PPL" && fields[4] != "PPLA") return false;
    double lat = 0, lon = 0;
    if (!ScanNumber(fields[1], lat) || !ScanNumber(fields[2], lon)) return false;
    // The bounds are strict, so a place exactly on the map's edge is left out.
    if (!(lat > s.Bottom && lat < s.Top && lon > s.Left && lon < s.Right)) return false;
    const double kx = s.Width / (s.Right - s.Left), ky = s.Height / (s.Bottom - s.Top);
    // This equals kx * (lon - Left), the same mapping the tiles use.
    place.X = static_cast<int>(std::lround(lon * kx - kx * s.Left));
    place.Y = static_cast<int>(std::lround(lat * ky - ky * s.Top));
    place.Name = std::string(fields[6]);
    return true;
}

}  // namespace velmora
