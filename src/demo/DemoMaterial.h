#pragma once
// What the demo database is made of, generated rather than shipped: landscape
// pictures with their capture time in an EXIF block, a GPS track around a
// lake as an NMEA log, and a map of the track's area with its calibration.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The area of the track and the map, in degrees.
struct TDemoArea {
    double South = 60.200, North = 60.260;
    double West = 24.600, East = 24.760;
    double LakeLat = 60.2300, LakeLong = 24.6800;
};

// One fix of the track, `Seconds` after its start.
struct TDemoFix {
    int Seconds = 0;
    double Lat = 0, Long = 0, Height = 0;
};

// A loop around the lake, one fix every 10 seconds for two hours.
std::vector<TDemoFix> DemoTrack(const TDemoArea& area = {});

// The track as $GPRMC and $GPGGA sentences, the first fix at `startUtc`
// ("yyyy-MM-dd HH:mm:ss").
std::string DemoNmea(const std::vector<TDemoFix>& track, const std::string& startUtc);

// Picture `index` of `count` (a landscape that changes from dawn to noon
// along the series) as a JPEG of `width` x `height`.
std::vector<uint8_t> DemoPhoto(int index, int count, int width = 1200, int height = 900);

// `jpeg` with an EXIF block that holds `captureTime` ("yyyy:MM:dd HH:mm:ss")
// as DateTime and DateTimeOriginal.
std::vector<uint8_t> WithExifCaptureTime(const std::vector<uint8_t>& jpeg, const std::string& captureTime);

// The map of the area: land, forest, the lake, a grid every 0.01 degree of
// latitude and 0.02 of longitude, and the track in red. Plate carree.
inline constexpr int kDemoMapWidth = 1600, kDemoMapHeight = 1200;
std::vector<uint8_t> DemoMapImage(const std::vector<TDemoFix>& track, const TDemoArea& area = {});

// The map's calibration in the stored form (identifier "myDataID"): twelve
// points on grid crossings, biquadratic model, `imageName` as its map.
std::string DemoMapCalibration(const std::string& imageName, const std::string& caption,
                               const TDemoArea& area = {});

}  // namespace velmora
