/*
 * Writes a calibration as a small XML text and reads it back line by line and tag by tag.
 * WriteCalibData emits one geomap element holding corners, resolution, graticule lines and
 * calibration points, with every count clamped to its table's capacity. Both readers share
 * FindElement and ReadTags. FindElement locates the element's start line and leaves the text
 * source just behind it. ReadTags then fills a TCalibData tag by tag until the element ends, and
 * TReadRules carries the differences between the two readers. ParseCalibData hands back the raw
 * data and a model index, while LoadCalibration clears a TCalibration, fills it and stores the
 * result through SetData, even when reading throws.
 */
#include "CalibrationFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "KVL_XmlTags.h"
#include "ShellFiles.h"

namespace velmora {

// ---------------------------------------------------------------- writing

namespace {

// Fixed notation with `decimals` digits after the point, and std::to_chars ignores the locale, so
// the separator is always a point. On failure the range buf..buf is empty and nothing is appended.
// Example: 47.123456 with 5 decimals gives 47.12346.
void AppendFixed(std::string& out, double v, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

// Shortest general form up to 15 significant digits, exponent form for very
// large or small values, the given decimal separator.
void AppendGeneral(std::string& out, double v, char separator) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    // Only graticule line values pass through here, so only they take the caller's separator. A
    // value in exponent form keeps its exponent, so 1.5e-07 with a comma becomes 1,5e-07.
    std::replace(text.begin(), text.end(), '.', separator);
    out += text;
}

// Appends a space-led name="value" pair, with the value inserted unchanged.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

}  // namespace

void WriteCalibData(std::string& out, bool withDeclaration, std::string_view identifier, TCalibModel model,
                    const TCalibData& data, char decimalSeparator) {
    // Every line ends in CRLF, and the declaration line is written only when asked for.
    if (withDeclaration) out += "<?xml version=\"1.0\"?>\r\n";
    out += "\r\n<!-- TGeoMap Calibration / KVL Component Suite -->\r\n<geomap";
    AppendAttribute(out, "sig", "KVLCSuite");
    AppendAttribute(out, "vers", "1.0");
    AppendAttribute(out, "id", identifier);
    AppendAttribute(out, "model", CalibModelFileName(model));
    AppendAttribute(out, "map", data.MapName);
    AppendAttribute(out, "caption", data.Caption);
    out += ">\r\n<corners>\r\n";
    // Each corner is written as [lat,long] followed by a space. The reader's Items splits only on
    // the brackets, so the text between items does not matter.
    for (const TLatLong& c : data.Corners) {
        out += '[';
        AppendFixed(out, c.Lat, 5);
        out += ',';
        AppendFixed(out, c.Long, 5);
        out += "] ";
    }
    out += "\r\n</corners>\r\n<resolution>";
    AppendFixed(out, data.Resolution, 3);
    out += "</resolution>\r\n";
    // Counts are clamped to 0..capacity so that a negative or oversized count never indexes past
    // the fixed tables. The npoints attribute written below is this clamped count, so it always
    // equals the number of items written, which the readers check.
    const int lines = std::clamp(data.NumGratLines, 0, kMaxGratLines);
    for (int i = 0; i < lines; ++i) {
        const TGratLine& line = data.GratLines[static_cast<size_t>(i)];
        const int points = std::clamp(line.NumPoints, 0, kMaxGratLinePoints);
        out += "<calline";
        // Any kind other than gkParallel is written as meridian.
        AppendAttribute(out, "type", line.Kind == gkParallel ? "parallel" : "meridian");
        std::string value;
        AppendGeneral(value, line.Value, decimalSeparator);
        AppendAttribute(out, "value", value);
        AppendAttribute(out, "npoints", std::to_string(points));
        out += ">\r\n";
        for (int k = 0; k < points; ++k) {
            const TPixel& p = line.Points[static_cast<size_t>(k)];
            out += '[' + std::to_string(p.X) + ',' + std::to_string(p.Y) + "] ";
        }
        out += "\r\n</calline>\r\n";
    }
    // The calquads element is always written; with no points it carries npoints="0" and no items.
    const int n = std::clamp(data.NumCalPoints, 0, kMaxCalPoints);
    out += "<calquads";
    AppendAttribute(out, "npoints", std::to_string(n));
    out += ">\r\n";
    for (int i = 0; i < n; ++i) {
        const TCalibPoint& p = data.CalPoints[static_cast<size_t>(i)];
        out += '[';
        AppendFixed(out, p.Lat, 5);
        out += ',';
        AppendFixed(out, p.Long, 5);
        // The item format is [lat,long,x,y] with a point separator, which ReadTags reads back with
        // smPoint.
        out += ',' + std::to_string(p.X) + ',' + std::to_string(p.Y) + "] ";
    }
    out += "\r\n</calquads>\r\n</geomap>\r\n";
}

// ---------------------------------------------------------------- reading

namespace {

// Lower-cases ASCII letters only; every other byte, including non-ASCII ones, is left as is, so
// matching does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Gives an empty string both when the attribute is missing and when it is empty. FindElement calls
// GetAttributeValue directly for the model because it must tell these two cases apart.
std::string Attribute(std::string_view attributes, std::string_view name, bool trimmed = true) {
    const auto value = GetAttributeValue(attributes, name);
    if (!value) return {};
    return trimmed ? TrimWhitespace(*value) : std::string(*value);
}

// The texts between "[" and the next "]".
std::vector<std::string_view> Items(std::string_view content) {
    // An unclosed '[' ends the scan, and a '[' inside an item stays part of that item. Example:
    // "[1,2] [3,4] [5" gives "1,2" and "3,4".
    std::vector<std::string_view> items;
    size_t pos = 0;
    while ((pos = content.find('[', pos)) != std::string_view::npos) {
        const size_t end = content.find(']', pos + 1);
        if (end == std::string_view::npos) break;
        items.push_back(content.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return items;
}

// What differs between loading into a calibration and parsing into a record.
struct TReadRules {
    std::string ErrorPrefix;
    bool DropShortLines = false;
};

struct TElementStart {
    std::string ModelName;  // lower case; empty when the attribute is missing
    bool HasModel = false;
    std::string MapName, Caption;
};

// Finds the start line of the element with `identifier` (lower case; empty:
// the first) and leaves `source` behind it.
bool FindElement(TTextSource& source, std::string_view identifier, TElementStart& start) {
    const std::string wanted = Lower(identifier);
    std::string line;
    while (source.ReadLine(line)) {
        const std::string lower = Lower(line);
        // A start line must hold both "<geomap" and the signature, in any letter case. The whole
        // start tag must therefore sit on one line, as WriteCalibData writes it.
        if (lower.find("<geomap") == std::string::npos || lower.find("kvlcsuite") == std::string::npos) continue;
        // Both the line and the wanted identifier are lower case here, so ids match regardless of
        // letter case.
        if (!wanted.empty() && Attribute(lower, "id") != wanted) continue;
        // Presence is recorded on its own because an empty ModelName cannot tell a missing
        // attribute from an empty one.
        start.HasModel = GetAttributeValue(lower, "model").has_value();
        start.ModelName = Attribute(lower, "model");
        start.MapName = Attribute(lower, "map");
        // The caption is read from the original line so its letter case survives. Model and map
        // name come from the lowered line and are therefore lower case.
        start.Caption = Attribute(line, "caption");
        return true;
    }
    return false;
}

// Reads the element's tags into `data` up to its end.
void ReadTags(TTextSource& source, TCalibData& data, const TReadRules& rules) {
    auto mismatch = [&] {
        throw EKVLGeoMapError(rules.ErrorPrefix +
                              "specified number of calibration points and actual number does not match");
    };
    std::string content, attributes;
    for (;;) {
        const int tag = ReadNextTag(source, content, attributes);
        // Reading stops on the element's end or on anything ReadNextTag cannot read. A truncated
        // element therefore ends silently with what was gathered so far.
        if (tag == xtGeomapEnd || tag == xtInvalid) return;
        if (tag == xtCorners) {
            const auto items = Items(content);
            // Items beyond the corner table are ignored, and corners the file lacks keep their
            // previous values.
            for (size_t i = 0; i < items.size() && i < data.Corners.size(); ++i) {
                const std::string_view item = items[i];
                // Without a comma the whole item is the latitude, and the longitude is scanned
                // from an empty view.
                const size_t comma = std::min(item.find(','), item.size());
                size_t pos = 0;
                data.Corners[i].Lat = ScanFloat(item.substr(0, comma), true, smBoth, pos);
                pos = 0;
                data.Corners[i].Long = ScanFloat(item.substr(std::min(comma + 1, item.size())), true, smBoth, pos);
            }
        } else if (tag == xtResolution) {
            size_t pos = 0;
            data.Resolution = ScanFloat(content, true, smBoth, pos);
        } else if (tag == xtCalline) {
            // The type is lower-cased but not trimmed, so a value with surrounding spaces is
            // rejected.
            const std::string type = Lower(Attribute(attributes, "type", false));
            if (type != "parallel" && type != "meridian")
                throw EKVLGeoMapError(rules.ErrorPrefix + "invalid type of graticule line: type=\"" + type + "\"");
            size_t pos = 0;
            const std::string valueText = Attribute(attributes, "value");
            const double value = ScanFloat(valueText, true, smBoth, pos);
            const std::string countText = Attribute(attributes, "npoints");
            pos = 0;
            const int32_t count = ScanInteger(countText, pos);
            const auto items = Items(content);
            // The count is checked against the items actually in the file, before any capacity
            // limit applies. A wrong npoints therefore fails even for a line that would be
            // dropped.
            if (static_cast<int64_t>(items.size()) != count) mismatch();
            // A short or surplus line is skipped only after it has passed the count check.
            // Example: npoints="2" with two items is kept by ParseCalibData but skipped by
            // LoadCalibration.
            if ((rules.DropShortLines && count < 3) || data.NumGratLines >= kMaxGratLines) continue;
            TGratLine& line = data.GratLines[static_cast<size_t>(data.NumGratLines++)];
            // Resets the reused slot so that no points of an earlier line remain.
            line = TGratLine{};
            line.Kind = type == "parallel" ? gkParallel : gkMeridian;
            line.Value = value;
            // Points beyond kMaxGratLinePoints are ignored, so NumPoints counts only the points
            // stored.
            for (size_t k = 0; k < items.size() && line.NumPoints < kMaxGratLinePoints; ++k) {
                const std::string_view item = items[k];
                size_t p = 0;
                const int32_t x = ScanInteger(item, p);
                const size_t comma = item.find(',');
                // Without a comma, the y scan starts at the item's end.
                p = comma == std::string_view::npos ? item.size() : comma + 1;
                line.Points[static_cast<size_t>(line.NumPoints++)] = {x, ScanInteger(item, p)};
            }
        } else if (tag == xtCalquads) {
            const std::string countText = Attribute(attributes, "npoints");
            size_t pos = 0;
            const int32_t count = ScanInteger(countText, pos);
            const auto items = Items(content);
            if (static_cast<int64_t>(items.size()) != count) mismatch();
            // Items beyond kMaxCalPoints passed the count check but are not read.
            data.NumCalPoints = std::min<int32_t>(count, kMaxCalPoints);
            for (int i = 0; i < data.NumCalPoints; ++i) {
                const std::string_view item = items[static_cast<size_t>(i)];
                TCalibPoint& p = data.CalPoints[static_cast<size_t>(i)];
                size_t at = 0;
                // Each ++at skips the comma after a field, and smPoint accepts only a point as the
                // separator. Example: "47.5,8.25,120,340" yields Lat 47.5, Long 8.25, X 120, Y
                // 340.
                p.Lat = ScanFloat(item, false, smPoint, at);
                ++at;
                p.Long = ScanFloat(item, false, smPoint, at);
                ++at;
                p.X = ScanInteger(item, at);
                ++at;
                p.Y = ScanInteger(item, at);
            }
        }
    }
}

}  // namespace

// Only MapName, Caption and the graticule line count are reset here. Corners, resolution and
// calibration points keep the caller's values unless their tags appear.
bool ParseCalibData(std::string_view text, std::string_view identifier, TCalibData& data, int& model) {
    TTextSource source(text);
    TElementStart start;
    if (!FindElement(source, identifier, start)) return false;
    model = 1;
    if (start.HasModel) {
        model = -1;
        // An index wins when its file name equals the lower-cased name; if none matches, model
        // stays -1.
        for (int m = 0; m <= 3; ++m)
            if (start.ModelName == CalibModelFileName(static_cast<TCalibModel>(m))) model = m;
    }
    data.MapName = start.MapName;
    data.Caption = start.Caption;
    data.NumGratLines = 0;
    ReadTags(source, data, {"ParseCalibData: ", false});
    return true;
}

bool ParseCalibDataFile(const std::string& fileName, std::string_view identifier, TCalibData& data, int& model) {
    std::string text;
    try {
        // Only an EInOutError from reading the file becomes false; errors from parsing still
        // propagate.
        text = ReadWholeFile(fileName);
    } catch (const EInOutError&) {
        return false;
    }
    return ParseCalibData(text, identifier, data, model);
}

bool LoadCalibration(TCalibration& calibration, std::string_view text, std::string_view identifier,
                     const std::function<void(const std::string&)>& loadImage) {
    TTextSource source(text);
    TElementStart start;
    if (!FindElement(source, identifier, start)) return false;
    // Any other name, including a missing or unrecognised one, loads as the biquadratic model.
    TCalibModel model = cmBiquadraticPn;
    if (start.ModelName == "conicconformal") model = cmConicConformal;
    if (start.ModelName == "millercylindrical") model = cmMillerCylindrical;
    // The calibration is cleared only after an element was found, so a failed search leaves it
    // untouched. The data below then starts from the cleared state.
    calibration.ClearCalibration();
    TCalibData data = calibration.Data();
    data.MapName = start.MapName;
    data.Caption = start.Caption;
    try {
        ReadTags(source, data, {"Component \"" + calibration.ComponentName() + "\": ", true});
    } catch (const EKVLGeoMapError&) {
        calibration.SetData(data, model);
        throw;
    }
    // The image is loaded before SetData stores the data.
    if (!data.MapName.empty() && loadImage) loadImage(data.MapName);
    calibration.SetData(data, model);
    return calibration.ParabolaTableUsable();
}

}  // namespace velmora
