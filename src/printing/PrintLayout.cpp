/*
 * Turns a print setup and a map image rectangle into a page plan. PlanPrintout clips the source
 * and derives the map area from the margins. It then picks device-pixels-per-image-pixel factors,
 * by scale or by fitting, and counts the pages across and down. AskPrintPlan and ConfirmPrintPages
 * put that plan to the user through message boxes, retrying once as fitted when the map has no
 * resolution; AskPrintout runs them in turn. For one page's corner from the plan, MapPartGeometry
 * gives the image rectangle and device size to draw, and PartX/PartY place landmarks on it.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <cmath>

#include "Prompt.h"
#include "TBabelfish2000.h"

namespace velmora {

namespace {

// llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t Round(double v) {
    return static_cast<int64_t>(std::llround(v));
}

// Each edge is clamped on its own, so a rectangle wholly outside the image collapses to zero width
// or height, which PlanPrintout reports as ppEmptySource.
TImageRect Clipped(TImageRect r, int imageWidth, int imageHeight) {
    r.Left = std::clamp(r.Left, 0, imageWidth);
    r.Right = std::clamp(r.Right, 0, imageWidth);
    r.Top = std::clamp(r.Top, 0, imageHeight);
    r.Bottom = std::clamp(r.Bottom, 0, imageHeight);
    return r;
}

}  // namespace

int64_t MmToDeviceX(const TPrinterGeometry& g, double mm) {
    return Round(mm * g.DpiX / 25.4);
}
int64_t MmToDeviceY(const TPrinterGeometry& g, double mm) {
    return Round(mm * g.DpiY / 25.4);
}

TPrintFactors ScaleFactors(double resolution, int scale, const TPrinterGeometry& g) {
    // Metres per pixel / 0.0254 is inches of ground per pixel; times dpi and over the scale this
    // is device pixels per pixel. Example: resolution 10, 600 dpi, 1:50000 gives 10 / 0.0254 * 600
    // / 50000 = 4.724.
    return {resolution / 0.0254 * g.DpiX / scale, resolution / 0.0254 * g.DpiY / scale};
}

void CalcPrintSize(int64_t width, int64_t height, TPrintFactors factors, int64_t& printedWidth,
                   int64_t& printedHeight) {
    printedWidth = Round(static_cast<double>(width) * factors.X);
    printedHeight = Round(static_cast<double>(height) * factors.Y);
}

TMapArea MapAreaOf(const TPrintParams& p, const TPrinterGeometry& g) {
    // Left is the side margin; the top sits below title and subtitle space. Example: HorzSizeMm
    // 200 with SideMargin 15 gives a width of 170 mm.
    return {p.SideMargin, p.TitSpace + p.SubTitSpace,
            static_cast<int>(Round(g.HorzSizeMm - 2.0 * p.SideMargin)),
            static_cast<int>(Round(g.VertSizeMm - p.TitSpace - p.SubTitSpace - p.FootNoteHeight))};
}

TPrintPlan PlanPrintout(const TPrintParams& params, TImageRect source, int imageWidth, int imageHeight,
                        double resolution, const TPrinterGeometry& g, bool fit) {
    TPrintPlan plan;
    plan.Fitted = fit;
    plan.Source = Clipped(source, imageWidth, imageHeight);
    plan.Area = MapAreaOf(params, g);
    // The empty source is checked before the room, so an empty part is reported even on a page
    // without room.
    if (plan.Source.Width() <= 0 || plan.Source.Height() <= 0) {
        plan.Problem = ppEmptySource;
        return plan;
    }
    const int64_t areaW = MmToDeviceX(g, plan.Area.Width), areaH = MmToDeviceY(g, plan.Area.Height);
    if (areaW <= 0 || areaH <= 0 || g.DpiX <= 0 || g.DpiY <= 0) {
        plan.Problem = ppNoRoom;
        return plan;
    }
    if (fit) {
        // The largest paper size that keeps the map's proportions.
        const double mmPerPixel = std::min(double(plan.Area.Width) / plan.Source.Width(),
                                           double(plan.Area.Height) / plan.Source.Height());
        plan.Factors = {mmPerPixel * g.DpiX / 25.4, mmPerPixel * g.DpiY / 25.4};
        CalcPrintSize(plan.Source.Width(), plan.Source.Height(), plan.Factors, plan.Width, plan.Height);
        // One fitted page uses the whole map area, with no overlap.
        plan.UsableX = areaW, plan.UsableY = areaH;
        plan.Across = plan.Down = 1;
    } else {
        plan.Scale = PrintScaleDenominator(params);
        // Resolution is tested before the scale, so a map without resolution gets ppNoResolution
        // even with a bad scale, and AskPrintPlan can offer fitting.
        if (!(resolution > 0)) {
            plan.Problem = ppNoResolution;
            return plan;
        }
        if (plan.Scale <= 0) {
            plan.Problem = ppBadScale;
            return plan;
        }
        plan.Factors = ScaleFactors(resolution, plan.Scale, g);
        CalcPrintSize(plan.Source.Width(), plan.Source.Height(), plan.Factors, plan.Width, plan.Height);
        // The overlap is a percentage of the area. Example: area 4000 px at overlap 10 leaves 3600
        // usable; an overlap of 100 or more leaves nothing and gives ppNoRoom.
        plan.UsableX = areaW - Round(params.PageOverlap * double(areaW) / 100);
        plan.UsableY = areaH - Round(params.PageOverlap * double(areaH) / 100);
        if (plan.UsableX <= 0 || plan.UsableY <= 0) {
            plan.Problem = ppNoRoom;
            return plan;
        }
        // Integer division plus one: a printed width of 7200 over 3600 usable gives 3 pages, and
        // 3599 gives 1.
        plan.Across = plan.Width / plan.UsableX + 1;
        plan.Down = plan.Height / plan.UsableY + 1;
    }
    // The source is split evenly by integer division: 1000 px over 3 pages gives a step of 333.
    plan.StepX = static_cast<int>(plan.Source.Width() / plan.Across);
    plan.StepY = static_cast<int>(plan.Source.Height() / plan.Down);
    return plan;
}

std::optional<TPrintPlan> AskPrintPlan(IPrompt& prompt, TBabelfish2000& bf, const TPrintParams& params,
                                       TImageRect source, int imageWidth, int imageHeight, double resolution,
                                       const TPrinterGeometry& g, bool fit) {
    TPrintPlan plan = PlanPrintout(params, source, imageWidth, imageHeight, resolution, g, fit);
    if (plan.Problem == ppNoResolution) {
        if (ShowMessageBox(prompt, bf.Translate("MSG_PRINT_NORESOLUTION"), mtConfirmation,
                           {mbYes, mbCancel}) != mrYes)
            return std::nullopt;
        // The retry is fitted, and the fitted branch never sets ppNoResolution, so the switch
        // below sees the fitted plan's own problem.
        plan = PlanPrintout(params, source, imageWidth, imageHeight, resolution, g, true);
    }
    // Shows the translated error and yields nothing, so each refusal is one return.
    const auto refuse = [&](const char* key, std::vector<std::string> parameters) {
        ShowMessageBox(prompt, bf.Translate(key, parameters), mtError, {mbOK});
        return std::nullopt;
    };
    switch (plan.Problem) {
        case ppNone:
            return plan;
        case ppBadScale:
            return refuse("MSG_PRINT_BADSCALE", {std::to_string(plan.Scale)});
        case ppEmptySource:
            return refuse("MSG_PRINT_EMPTYPART", {});
        case ppNoResolution:
        case ppNoRoom:
            break;
    }
    return refuse("MSG_PRINT_NOROOM", {});
}

bool ConfirmPrintPages(IPrompt& prompt, TBabelfish2000& bf, const TPrintPlan& plan) {
    // A single page needs no question.
    if (plan.Pages() <= 1) return true;
    const std::vector<std::string> counts{std::to_string(plan.Across), std::to_string(plan.Down),
                                          std::to_string(plan.Pages())};
    return ShowMessageBox(prompt, bf.Translate("MSG_SEVERALMAPPARTS", counts), mtConfirmation,
                          {mbYes, mbCancel}) == mrYes;
}

std::optional<TPrintPlan> AskPrintout(IPrompt& prompt, TBabelfish2000& bf, const TPrintParams& params,
                                      TImageRect source, int imageWidth, int imageHeight, double resolution,
                                      const TPrinterGeometry& g, bool fit) {
    auto plan = AskPrintPlan(prompt, bf, params, source, imageWidth, imageHeight, resolution, g, fit);
    // A refused plan passes on as nullopt without the page question.
    if (plan && !ConfirmPrintPages(prompt, bf, *plan)) return std::nullopt;
    return plan;
}

int64_t TMapPartGeometry::PartX(int px) const {
    // Scales the offset from X0 by device pixels per image pixel. Example: Dw 3600, X0 100, X1
    // 1000 and px 550 give 3600 / 900 * 450 = 1800. Meaningful only for a part that is not Empty.
    return Round(static_cast<double>(Dw) / (X1 - X0) * (px - X0));
}

int64_t TMapPartGeometry::PartY(int py) const {
    return Round(static_cast<double>(Dh) / (Y1 - Y0) * (py - Y0));
}

TMapPartGeometry MapPartGeometry(const TPrinterGeometry& g, int x0, int y0, TPrintFactors f,
                                 const TMapArea& area, int imageWidth, int imageHeight) {
    TMapPartGeometry part;
    part.OriginX = MmToDeviceX(g, area.Left);
    part.OriginY = MmToDeviceY(g, area.Top);
    part.X0 = x0, part.Y0 = y0;
    part.Dw = MmToDeviceX(g, area.Width);
    part.Dh = MmToDeviceY(g, area.Height);
    // Without positive factors the part is left empty (X1 = X0, Y1 = Y0).
    if (!(f.X > 0 && f.Y > 0)) {
        part.X1 = x0, part.Y1 = y0;
        return part;
    }
    // The image pixels that the device size covers from start. When they pass the image edge, the
    // part stops there and the device size shrinks to match. Example: x0 900, Dw 3600, factor 4
    // reach 1800; an image 1200 wide stops at 1200 and sets Dw to round(300 * 4) = 1200.
    const auto end = [](int start, int64_t device, double factor, int limit, int64_t& size) {
        const double reach = std::min(device / factor, 4.0e9);  // far beyond any image
        int64_t stop = start + Round(reach);
        if (stop > limit) {
            stop = limit;
            size = Round((stop - start) * factor);
        }
        return static_cast<int>(stop);
    };
    part.X1 = end(x0, part.Dw, f.X, imageWidth, part.Dw);
    part.Y1 = end(y0, part.Dh, f.Y, imageHeight, part.Dh);
    return part;
}

std::string PrintedTitle(const std::string& title, const std::string& mapName) {
    static const std::string kPlaceholder = "<%MAPTITLE%>";
    std::string out;
    size_t start = 0;
    // The search runs over the title only, resuming after each placeholder, so a map name that
    // holds the placeholder is not expanded again.
    for (size_t at; (at = title.find(kPlaceholder, start)) != std::string::npos;
         start = at + kPlaceholder.size())
        out += title.substr(start, at - start) + mapName;
    return out + title.substr(start);
}

std::string PageNumberText(int64_t page, int64_t pages) {
    return std::to_string(page) + " [" + std::to_string(pages) + "]";
}

}  // namespace velmora
