#pragma once
// A map calibration: the calibration data of one map image, the four models
// fitted from it, and the conversions between image pixels (x right, y down,
// origin at the top-left pixel) and latitude/longitude in degrees. The map
// view holds one; the math is here, without Qt.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KVL_Error.h"

namespace velmora {

class EKVLGeoMapError : public EKVLError {
public:
    using EKVLError::EKVLError;
};

enum TCalibModel : uint8_t {
    cmParabolicIp = 0,        // from digitized graticule lines
    cmBiquadraticPn = 1,      // from calibration points
    cmConicConformal = 2,     // from calibration points
    cmMillerCylindrical = 3,  // from calibration points
};

// The model's name in calibration files ("parabolicip", ...).
const char* CalibModelFileName(TCalibModel model);

struct TPixel {
    int32_t X = 0, Y = 0;
    bool operator==(const TPixel&) const = default;
};

struct TLatLong {
    double Lat = 0, Long = 0;
    bool operator==(const TLatLong&) const = default;
};

enum TGratKind : uint8_t { gkMeridian = 0, gkParallel = 1 };

constexpr int kMaxGratLines = 25;
constexpr int kMaxGratLinePoints = 10;
constexpr int kMaxCalPoints = 200;

struct TGratLine {
    uint8_t Kind = gkMeridian;
    double Value = 0;  // longitude of a meridian, latitude of a parallel
    int32_t NumPoints = 0;
    std::array<TPixel, kMaxGratLinePoints> Points{};
};

struct TCalibPoint {
    double Lat = 0, Long = 0;
    int32_t X = 0, Y = 0;
};

// Corners in the order top-left, bottom-left, bottom-right, top-right.
struct TCalibData {
    std::string MapName;
    std::string Caption;
    std::array<TLatLong, 4> Corners{};
    double Resolution = 0;  // metres per pixel
    int32_t NumGratLines = 0;
    std::array<TGratLine, kMaxGratLines> GratLines{};
    int32_t NumCalPoints = 0;
    std::array<TCalibPoint, kMaxCalPoints> CalPoints{};
};

// One row of the parabola table: a0 + a1·t + a2·t², t = x for a parallel
// (giving y), t = y for a meridian (giving x).
struct TParabola {
    uint8_t Kind = gkMeridian;
    double Value = 0, A0 = 0, A1 = 0, A2 = 0;
    double At(double t) const { return A0 + A1 * t + A2 * t * t; }
};

struct TConicParams {
    double X0 = 0, Y0 = 0, Kr = 0, Cr = 0, Ka = 0, Ca = 0;
};

struct TMillerParams {
    double Sx = 0, X0 = 0, Sy = 0, Y0 = 0;
};

// Longitudes of a map that crosses 180°: fits and conversions work on them
// unwrapped around the map's own centre, and report them in -180..180.
// Inactive on every other map, so that those keep their results exactly.
struct TLongWrap {
    bool Active = false;
    double Centre = 0;
    // Into Centre-180 .. Centre+180.
    double Unwrap(double lon) const;
    // Into -180 .. 180.
    double Report(double lon) const;
};

// Decides from longitudes at pixels (lon, x, y): active when the points'
// longitudes jump across 180° (a straight line through them fits much
// better unwrapped) or already run beyond ±180.
TLongWrap DecideLongWrap(const std::vector<std::array<double, 3>>& samples);

// The corners (top-left, bottom-left, bottom-right, top-right) of a map
// whose east edge lies west of its west edge in -180..180 (it crosses 180°)
// with their longitudes made continuous; other corners as they are.
std::array<TLatLong, 4> ContinuousCorners(const std::array<TLatLong, 4>& corners);
// A longitude in the range of ContinuousCorners(corners).
double LongNearCorners(const std::array<TLatLong, 4>& corners, double lon);

// One graticule line as drawn: a meridian (Value = longitude) or a parallel
// (Value = latitude) as a polyline in image pixels.
struct TGraticuleLine {
    TGratKind Kind = gkMeridian;
    double Value = 0;
    std::vector<TPixel> Points;
};

class TCalibration {
public:
    // `componentName` begins the messages of EKVLGeoMapError.
    explicit TCalibration(std::string componentName = "GeoMap1");

    // Called after every change that needs a repaint.
    std::function<void()> OnChanged;

    const TCalibData& Data() const { return data_; }
    // Replaces the data and the model (a loaded calibration): the parabola
    // table and all fits are rebuilt; corners and resolution are kept as
    // given.
    void SetData(const TCalibData& data, TCalibModel model);
    // The same fitting only `model` and without telling OnChanged (corners
    // untouched): a quick trial fit, such as one with a point left out.
    void TrialFit(const TCalibData& data, TCalibModel model);
    const std::string& ComponentName() const { return name_; }
    // Map name and caption do not take part in any fit.
    void SetNames(std::string mapName, std::string caption);

    void SetImageSize(int width, int height);
    int ImageWidth() const { return width_; }
    int ImageHeight() const { return height_; }

    TCalibModel CalibModel() const { return model_; }
    // Stores the model and recalculates everything.
    void SetCalibModel(TCalibModel model);

    // Conversions never raise; `valid` tells whether the result means
    // anything.
    double PixelToLat(double x, double y, bool& valid) const;
    double PixelToLong(double x, double y, bool& valid) const;
    bool LatLongToPixel(double lat, double lon, int& x, int& y) const;
    // The same without rounding (for residuals); conic y is not rounded
    // before x either.
    bool LatLongToImage(double lat, double lon, double& x, double& y) const;
    // The longitude handling of the current model.
    const TLongWrap& LongWrap() const { return model_ == cmParabolicIp ? lineWrap_ : pointWrap_; }

    // Point form (models 1 to 3): false when the table is full.
    bool AddCalibPoint(int x, int y, double lat, double lon);
    // Graticule form (model 0): a full line table or line drops the point.
    void AddCalibPoint(TGratKind kind, double value, int x, int y);
    bool RemoveCalibPoint(int x, int y);
    bool UndoRemoveCalibPoint();

    // Rebuilds the parabola table, fits the three point models, recomputes
    // corners and resolution.
    void RecalcCalibration();
    void ClearCalibration();
    void CalcMapCorners();
    void CalcCalibQuality(double& horizontal, double& vertical) const;
    // More than two points that cover less than half the image's width or
    // height: the calibration procedure warns.
    bool PoorlySpread() const;

    // Graticule for display as polylines in image pixels. `gratLineDist` is
    // degrees between lines (0: chosen from the span); `visibleFrom` and
    // `visibleTo` bound the image pixels the digitized lines of model 0 are
    // drawn across.
    std::vector<std::vector<TPixel>> GraticuleLines(double gratLineDist, TPixel visibleFrom, TPixel visibleTo) const;
    // The same lines with the meridian or parallel each one draws, so that
    // pictures can label them.
    std::vector<TGraticuleLine> LabelledGraticuleLines(double gratLineDist, TPixel visibleFrom,
                                                       TPixel visibleTo) const;
    // The markers' positions: calibration points, or graticule points in
    // model 0.
    std::vector<TPixel> MarkerPoints() const;

    // The fitted parameters, for tests and display.
    const std::vector<TParabola>& ParabolaTable() const { return parabolas_; }
    bool ParabolaTableUsable() const { return tableUsable_; }
    const std::array<std::vector<double>, 4>& Biquadratic() const { return biquad_; }
    const TConicParams& Conic() const { return conic_; }
    const TMillerParams& Miller() const { return miller_; }

private:
    void Raise(const char* text) const;
    void Assign(const TCalibData& data, TCalibModel model);
    double PixelToAxis(int axis, double x, double y) const;
    static double Checked(double value, bool& valid);
    bool Project(double lat, double lon, double& px, double& py, bool wholeY) const;
    void DecidePointWrap();
    bool PointsDegenerate() const;
    void Changed();
    bool BuildGraticuleMatrix();
    void FitBiquadratic();
    void FitConic();
    void FitMiller();
    void FitCurrentModel();
    void FitAll();

    std::string name_;
    TCalibData data_;
    TCalibModel model_ = cmBiquadraticPn;
    int width_ = 0, height_ = 0;

    std::vector<TParabola> parabolas_{TParabola{}};
    bool tableUsable_ = false;
    // Latitude and longitude from (x, y); x and y from (lat, long).
    std::array<std::vector<double>, 4> biquad_;
    TConicParams conic_;
    TMillerParams miller_;
    TLongWrap pointWrap_, lineWrap_;

    TCalibPoint undoPoint_;
    bool undoPointFilled_ = false;
    TGratKind undoGratKind_ = gkMeridian;
    double undoGratValue_ = 0;
    TPixel undoGratPixel_;
    bool undoGratFilled_ = false;
};

}  // namespace velmora
