/*
 * Reads map images in two passes. ReadMapImage asks the reader for the header's size and rejects
 * it through CheckMapPixelLimit before any pixel is decoded. It then decodes the image, checks the
 * decoded size again and converts the result to Format_RGB32. DecodeMapImage wraps stored bytes in
 * a read-only buffer, chooses the BMP or JPEG reader from the first two bytes and goes through the
 * same path.
 */
#include "MapImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "Calibration.h"
#include "KVL_Error.h"

namespace velmora {

void CheckMapPixelLimit(const std::string& component, int64_t width, int64_t height) {
    // The product is taken in 64 bits, so 40000 x 40000 = 1,600,000,000 exceeds 38000000 without
    // overflowing an int.
    if (width * height <= kMaxMapImagePixels) return;
    throw EKVLGeoMapError("Component \"" + component + "\": Cannot use map image, maximum of " +
                          std::to_string(kMaxMapImagePixels) + " pixels exceeded (size of map is " +
                          std::to_string(width) + " x " + std::to_string(height) + ")");
}

QImage ReadMapImage(QImageReader& reader, const std::string& fileName, const std::string& component,
                    const std::function<void()>& sized) {
    // The caller sets the format; with detection off, the reader decodes only as that format.
    reader.setAutoDetectImageFormat(false);
    // The pixel limit is ours; Qt's default allocation limit would refuse
    // maps well inside it.
    reader.setAllocationLimit(0);
    const QSize size = reader.size();
    if (!size.isValid())
        throw EInOutError(fileName, "Cannot read map image: " + reader.errorString().toStdString());
    CheckMapPixelLimit(component, size.width(), size.height());
    if (sized) sized();
    QImage image;
    if (!reader.read(&image))
        throw EInOutError(fileName, "Cannot read map image: " + reader.errorString().toStdString());
    // Checked again because the decoded image need not have the size the header reported.
    CheckMapPixelLimit(component, image.width(), image.height());
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
    return image;
}

QImage DecodeMapImage(const std::vector<uint8_t>& bytes, const std::string& name,
                      const std::string& component) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Stored map images are JPEG or BMP whatever their names say.
    const bool bmp = data.startsWith("BM");
    // Any content not starting with "BM" goes to the JPEG reader, so bytes that are neither JPEG
    // nor BMP end in EInOutError naming `name`.
    QImageReader reader(&buffer, bmp ? "bmp" : "jpeg");
    return ReadMapImage(reader, name, component);
}

}  // namespace velmora
