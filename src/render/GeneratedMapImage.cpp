/*
 * Generates a blank map. PaintBlankMap draws a frame and dashed, labelled graticule lines on white
 * and converts the result to a 16-colour palette. EncodeBmp4 turns that into 4-bit BMP bytes.
 * CreateBlankMap normalises the layout once, so the image and its calibration use the same sizes.
 * It then writes the BMP and an XML calibration under one stem.
 */
#include "GeneratedMapImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "CalibrationFile.h"
#include "KVL_XmlTags.h"
#include "ShellFiles.h"

namespace velmora {

// The sixteen-entry palette; a pixel's index is its position in this list, and EncodeBmp4 copies
// it as the colour table.
QVector<QRgb> SixteenColours() {
    return {qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage PaintBlankMap(const TBlankMapLayout& s) {
    // Painted in true colour without smoothing, so that every pixel keeps one
    // of the sixteen colours, then turned into the palette's indices.
    QImage image(s.Width, s.Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // With antialiasing off for shapes and text, every pixel is painted in white, black or
        // grey 192. All three are palette entries, so the conversion below is exact.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = p.font();
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        const int f = kBlankMapFrame, w = s.Width, h = s.Height;
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        // A solid frame kBlankMapFrame pixels in from each edge, with a dotted one 4 pixels
        // outside it.
        p.drawPolygon(QPolygon({QPoint(f, f), QPoint(w - f, f), QPoint(w - f, h - f), QPoint(f, h - f)}));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawPolygon(QPolygon({QPoint(f - 4, f - 4), QPoint(w - f + 4, f - 4), QPoint(w - f + 4, h - f + 4),
                                QPoint(f - 4, h - f + 4)}));
        const QFontMetrics metrics(font);
        for (const TBlankMapLine& line : BlankMapLines(s)) {
            const QString label = QString::fromStdString(line.Label);
            const int width = metrics.horizontalAdvance(label);
            p.setPen(QPen(QColor(192, 192, 192), 1, Qt::DashLine));
            if (line.Parallel) {
                p.drawLine(f, line.Pos, w - f, line.Pos);
                p.setPen(Qt::black);
                // Half of ascent minus descent below the line centres the label vertically on it.
                const int baseline = line.Pos + (metrics.ascent() - metrics.descent()) / 2;
                // Parallels are labelled at both ends, 36 pixels in from the left and right edges.
                p.drawText(36, baseline, label);
                p.drawText(w - width - 36, baseline, label);
            } else {
                p.drawLine(line.Pos, f, line.Pos, h - f);
                p.setPen(Qt::black);
                // Meridian labels are centred on the line, above a baseline 24 pixels from the top
                // and below one 24 pixels from the bottom.
                p.drawText(line.Pos - width / 2, 24 - metrics.descent(), label);
                p.drawText(line.Pos - width / 2, h - 24 + metrics.ascent(), label);
            }
        }
    }
    // Threshold dithering maps each pixel to one palette index without spreading error to its
    // neighbours.
    return image.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

namespace {

// BMP fields are little-endian: low byte first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp4(const QImage& indexed) {
    const uint32_t w = static_cast<uint32_t>(indexed.width()), h = static_cast<uint32_t>(indexed.height());
    // Two pixels per byte, rows padded to 4 bytes: width 101 gives (51 + 3) / 4 * 4 = 52.
    const uint32_t rowBytes = ((w + 1) / 2 + 3) / 4 * 4;
    // 14 bytes of file header, 40 of info header and 16 four-byte colour entries make 118.
    const uint32_t headers = 14 + 40 + 16 * 4;
    std::vector<uint8_t> out;
    out.reserve(headers + rowBytes * h);
    out.push_back('B');
    out.push_back('M');
    Put32(out, headers + rowBytes * h);  // file size
    Put32(out, 0);                       // reserved
    Put32(out, headers);                 // offset of the pixels
    Put32(out, 40);                      // BITMAPINFOHEADER
    Put32(out, w);
    Put32(out, h);                       // positive: bottom-up rows
    Put16(out, 1);                       // planes
    Put16(out, 4);                       // bits per pixel
    Put32(out, 0);                       // no compression
    Put32(out, rowBytes * h);
    Put32(out, 2835);                    // 72 dpi
    Put32(out, 2835);
    Put32(out, 16);                      // colours used
    Put32(out, 0);
    const QVector<QRgb> table = indexed.colorTable();
    for (int i = 0; i < 16; ++i) {
        // Missing palette entries are written as black, so the table always has 16 entries.
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.insert(out.end(), {uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0});
    }
    // Rows go last to first because the positive height marks a bottom-up bitmap.
    for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
        const uchar* row = indexed.constScanLine(y);
        const size_t start = out.size();
        for (uint32_t x = 0; x < w; x += 2) {
            // The first pixel goes in the high nibble. An odd width leaves the last byte's low
            // nibble 0, and masking keeps each index below 16.
            const uint8_t hi = row[x] & 0x0F, lo = x + 1 < w ? row[x + 1] & 0x0F : 0;
            out.push_back(uint8_t(hi << 4 | lo));
        }
        // Pads the row with zeros up to rowBytes.
        out.resize(start + rowBytes, 0);
    }
    return out;
}

TGeneratedMapFiles CreateBlankMap(const std::string& base, const TBlankMapLayout& layout) {
    const TBlankMapLayout s = NormalisedBlankMap(layout);
    const std::string stem = StripExtension(base);
    // Both files share the base name's stem, with .bmp and .xml endings.
    TGeneratedMapFiles files{stem + ".bmp", stem + ".xml", s.Width, s.Height};
    const std::vector<uint8_t> bmp = EncodeBmp4(PaintBlankMap(s));
    WriteFileReplacing(files.Image, std::string(bmp.begin(), bmp.end()));
    std::string calibration;
    // The calibration is written with the generated id and the biquadratic model from the same
    // normalised layout and frame width used for painting.
    WriteCalibData(calibration, true, kCalibIdGenerated, cmBiquadraticPn,
                   GeneratedMapCalibration(s, files.Image, std::string(kBlankMapCaption), kBlankMapFrame));
    WriteFileReplacing(files.Calibration, calibration);
    return files;
}

}  // namespace velmora
