/*
 * Renders a calibrated map into a picture. RenderProblem checks the scale, the clip and the
 * picture size. RenderFrameFor turns the clip and scale into a view and a size. RenderMap paints
 * in layers: the image, the graticule, the calibration markers, the symbol hook, then the photo
 * marks. The view pans to the clip's corner, so every overlay is placed relative to the clip.
 */
#include "RenderMap.h"

#include <QPainter>
#include <algorithm>

#include "DrawGraticule.h"
#include "DrawMapImage.h"
#include "KVL_Error.h"
#include "MapImageFile.h"

namespace velmora {
namespace {

QRect ClipOf(QSize imageSize, const TMapRenderOptions& options) {
    // An empty clip stands for the whole image; RenderFrameFor, RenderProblem and RenderMap all
    // resolve it through this function, so they agree.
    return options.Clip.isEmpty() ? QRect(QPoint(0, 0), imageSize) : options.Clip;
}

void DrawImagePart(QPainter& p, const QImage& image, const QRect& clip, const TRenderFrame& frame,
                   bool smooth) {
    // Far below full size the painter's filter would drop detail; the
    // view's zoom cache scales the same way.
    if (frame.View.Magnification < kDefaultCacheMagLimit)
        p.drawImage(QPoint(0, 0), ScaleMapImage(image.copy(clip), frame.View.Magnification, smooth));
    else
        DrawMapImage(p, image, frame.View, frame.Size, smooth);
}

}  // namespace

TRenderFrame RenderFrameFor(QSize imageSize, const TMapRenderOptions& options) {
    const QRect clip = ClipOf(imageSize, options);
    TRenderFrame frame;
    frame.View = {clip.x(), clip.y(), options.Scale};
    // Each side is rounded and held to at least 1, so a tiny clip at a small scale still gives a
    // valid picture size.
    frame.Size = QSize(std::max(1, RoundEven(clip.width() * options.Scale)),
                       std::max(1, RoundEven(clip.height() * options.Scale)));
    return frame;
}

std::string RenderProblem(QSize imageSize, const TMapRenderOptions& options) {
    // The range test is negated, so a NaN scale is rejected as well.
    if (!(options.Scale > 0 && options.Scale <= kMaxRenderScale))
        return "the scale must be above 0 and at most " + std::to_string(static_cast<int>(kMaxRenderScale));
    const QRect clip = ClipOf(imageSize, options);
    // The clip must be non-empty and lie wholly inside the image; a clip reaching past an edge is
    // refused, not trimmed.
    if (clip.isEmpty() || !QRect(QPoint(0, 0), imageSize).contains(clip))
        return "the clip " + std::to_string(clip.x()) + "," + std::to_string(clip.y()) + "," +
               std::to_string(clip.width()) + "," + std::to_string(clip.height()) +
               " does not lie inside the map image of " + std::to_string(imageSize.width()) + " x " +
               std::to_string(imageSize.height()) + " pixels";
    const QSize size = RenderFrameFor(imageSize, options).Size;
    // Multiplied in 64 bits so that a large scale cannot overflow an int before the comparison.
    if (int64_t{size.width()} * size.height() > kMaxMapImagePixels)
        return "the picture would have more than " + std::to_string(kMaxMapImagePixels) +
               " pixels; choose a smaller scale or clip";
    return {};
}

QImage RenderMap(const TRenderMap& map, const TMapRenderOptions& options, int* photosMarked) {
    if (map.Image.isNull()) throw EKVLGeoMapError("the map has no image to render");
    if (const std::string problem = RenderProblem(map.Image.size(), options); !problem.empty())
        throw EKVLGeoMapError(problem);
    const TRenderFrame frame = RenderFrameFor(map.Image.size(), options);
    QImage picture(frame.Size, QImage::Format_RGB32);
    picture.fill(options.Background);
    QPainter p(&picture);
    DrawImagePart(p, map.Image, ClipOf(map.Image.size(), options), frame, options.Smooth);
    if (options.Graticule)
        DrawGraticuleLines(p, map.Calibration, frame.View, frame.Size, options.GratLineDist,
                           options.GraticuleColour, options.GraticuleLabels);
    if (options.CalibrationMarkers)
        DrawCalibrationMarkers(p, map.Calibration, frame.View, options.CalibrationColour);
    if (options.DrawSymbols) options.DrawSymbols(p, map.Calibration, frame.View);
    std::vector<TPixel> marks;
    if (!options.Photos.empty())
        marks = DrawPhotoMarks(p, map.Calibration, frame.View, options.Photos, options.PhotoMarks);
    // Only marks centred inside the picture are counted; with no photos, `marks` stays empty and
    // the count is 0.
    if (photosMarked)
        *photosMarked = static_cast<int>(std::count_if(marks.begin(), marks.end(), [&](TPixel m) {
            return m.X >= 0 && m.Y >= 0 && m.X < frame.Size.width() && m.Y < frame.Size.height();
        }));
    return picture;
}

}  // namespace velmora
