#pragma once
// A stored map for the main-window tests: a 400 x 300 map of 48..46 N,
// 10..13 E (Miller) stored as "Alps.xml" with its image "Alps.jpg".
#include <filesystem>
#include <fstream>
#include <string>

#include "CalibrationFile.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "StoredMaps.h"

namespace velmora::test {

// The image is written to `dir` (with a trailing separator) for the store
// and removed again. Returns the calibration entry.
inline int StoreAlps(TGeoDB& db, const std::string& dir) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(400, 300, 3), 85);
    const std::string image = dir + "Alps.jpg";
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    TCalibData d;
    d.MapName = "Alps.jpg";
    d.Caption = "Alps";
    d.Corners = {{{48, 10}, {46, 10}, {46, 13}, {48, 13}}};
    d.NumCalPoints = 4;
    d.CalPoints[0] = {48, 10, 0, 0};
    d.CalPoints[1] = {46, 10, 0, 300};
    d.CalPoints[2] = {46, 13, 400, 300};
    d.CalPoints[3] = {48, 13, 400, 0};
    std::string text;
    WriteCalibData(text, true, kCalibIdStored, cmMillerCylindrical, d);
    const int entry = StoreMap(db, "Alps.xml", text, image, d.Corners, 45000).CalEntry;
    std::filesystem::remove(image);
    return entry;
}

}  // namespace velmora::test
