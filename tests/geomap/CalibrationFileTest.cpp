// The calibration file: the writer byte for byte, both readers and their
// differences, and the limits of what a file may ask for.
#include <gtest/gtest.h>

#include <string>

#include "CalibrationFile.h"

using namespace velmora;

namespace {

// The sample gives a negative corner longitude, a resolution with more than three decimals, a
// graticule point with a negative Y, and a tiny negative latitude that prints as -0.00000.
TCalibData Sample() {
    TCalibData d;
    d.MapName = "Alps.jpg";
    d.Caption = "Alps 1:200000";
    d.Corners = {{{48.5, 10}, {46.25, 10}, {46.25, 13.125}, {48.5, -0.5}}};
    d.Resolution = 48.12345;
    d.NumGratLines = 1;
    d.GratLines[0].Kind = gkParallel;
    d.GratLines[0].Value = 47.25;
    d.GratLines[0].NumPoints = 2;
    d.GratLines[0].Points[0] = {10, 20};
    d.GratLines[0].Points[1] = {30, -4};
    d.NumCalPoints = 2;
    d.CalPoints[0] = {47.5, -122.25, 10, 20};
    d.CalPoints[1] = {-0.000001, 11.123456, 0, 7};
    return d;
}

TEST(CalibrationFile, WriterProducesTheStoredFormByteForByte) {
    std::string out;
    WriteCalibData(out, true, "myDataID", cmConicConformal, Sample());
    // The writer's form: CRLF line ends, corners and calibration points with five decimals, the
    // resolution with three, pixel pairs as integers, and each bracketed item followed by a space.
    EXPECT_EQ(out,
              "<?xml version=\"1.0\"?>\r\n"
              "\r\n"
              "<!-- TGeoMap Calibration / KVL Component Suite -->\r\n"
              "<geomap sig=\"KVLCSuite\" vers=\"1.0\" id=\"myDataID\" model=\"conicconformal\" map=\"Alps.jpg\" "
              "caption=\"Alps 1:200000\">\r\n"
              "<corners>\r\n"
              "[48.50000,10.00000] [46.25000,10.00000] [46.25000,13.12500] [48.50000,-0.50000] \r\n"
              "</corners>\r\n"
              "<resolution>48.123</resolution>\r\n"
              "<calline type=\"parallel\" value=\"47.25\" npoints=\"2\">\r\n"
              "[10,20] [30,-4] \r\n"
              "</calline>\r\n"
              "<calquads npoints=\"2\">\r\n"
              "[47.50000,-122.25000,10,20] [-0.00000,11.12346,0,7] \r\n"
              "</calquads>\r\n"
              "</geomap>\r\n");
    std::string bare;
    TCalibData empty;
    // Without the header flag there is no XML declaration and the text starts with a bare CRLF. An
    // empty point table is still written, with npoints 0 and an empty line.
    WriteCalibData(bare, false, "tvcalmap", cmBiquadraticPn, empty);
    EXPECT_EQ(bare.substr(0, 2), "\r\n");
    EXPECT_NE(bare.find("<calquads npoints=\"0\">\r\n\r\n</calquads>"), std::string::npos);
}

TEST(CalibrationFile, ParseReadsBackWhatTheWriterWrote) {
    TCalibData d = Sample();
    d.GratLines[0].Value = 1.5e-7;  // exponent form, and a decimal comma
    std::string text;
    // The last argument sets the decimal separator, so the value is written as "1,5e-07" and the
    // reader must accept the comma.
    WriteCalibData(text, true, "myDataID", cmMillerCylindrical, d, ',');
    EXPECT_NE(text.find("value=\"1,5e-07\""), std::string::npos);
    TCalibData back;
    int model = -2;
    // The id is asked for in upper case and still found, so the match ignores case.
    ASSERT_TRUE(ParseCalibData(text, "MYDATAID", back, model));
    EXPECT_EQ(model, cmMillerCylindrical);
    EXPECT_EQ(back.MapName, "alps.jpg");  // names of images are compared in lower case
    EXPECT_EQ(back.Caption, "Alps 1:200000");
    // The corners come back exactly because none of them has more than the five decimals written.
    EXPECT_EQ(back.Corners, d.Corners);
    // The resolution comes back as 48.123, not 48.12345, because the writer kept three decimals.
    EXPECT_EQ(back.Resolution, 48.123);
    ASSERT_EQ(back.NumGratLines, 1);  // two points: kept by the parser
    EXPECT_EQ(back.GratLines[0].Value, 1.5e-7);
    EXPECT_EQ(back.GratLines[0].Points[1], (TPixel{30, -4}));
    ASSERT_EQ(back.NumCalPoints, 2);
    EXPECT_EQ(back.CalPoints[0].Lat, 47.5);
    EXPECT_EQ(back.CalPoints[0].Long, -122.25);
    EXPECT_EQ(back.CalPoints[0].X, 10);
    EXPECT_EQ(back.CalPoints[0].Y, 20);
}

// The element has no vers attribute and its caption repeats the id, so a test can tell from the
// caption which element was read.
std::string Element(std::string_view id, std::string_view model, std::string_view body) {
    return "<geomap sig=\"KVLCSuite\" id=\"" + std::string(id) + "\" model=\"" + std::string(model) +
           "\" map=\"\" caption=\"" + std::string(id) + "\">\r\n" + std::string(body) + "</geomap>\r\n";
}

// std::to_string writes six decimals, so a value of 11 appears as "11.000000".
std::string Line(const char* type, double value, int npoints, const char* items) {
    return "<calline type=\"" + std::string(type) + "\" value=\"" + std::to_string(value) + "\" npoints=\"" +
           std::to_string(npoints) + "\">\r\n" + items + "\r\n</calline>\r\n";
}

TEST(CalibrationFile, ParabolicMapsLoadAsBiquadraticAndReportTheirTable) {
    const std::string lines = Line("meridian", 11, 3, "[100,0] [101,400] [100,800]") +
                              Line("meridian", 12, 3, "[200,0] [201,400] [200,800]") +
                              Line("parallel", 48, 3, "[0,100] [500,101] [1000,100]") +
                              Line("parallel", 47, 3, "[0,200] [500,201] [1000,200]") +
                              Line("parallel", 46, 2, "[0,300] [1000,300]");
    const std::string text = Element("x", "parabolicip", lines);
    TCalibration c;
    std::string imageAsked = "none";
    // The map name is empty, so the image callback must not be called.
    EXPECT_TRUE(LoadCalibration(c, text, "", [&](const std::string& name) { imageAsked = name; }));
    EXPECT_EQ(c.CalibModel(), cmBiquadraticPn);
    EXPECT_EQ(c.Data().NumGratLines, 4);  // the two-point line is dropped
    EXPECT_EQ(imageAsked, "none");        // no map name, no image
    TCalibData parsed;
    int model = -2;
    // ParseCalibData reports the stored model and keeps all five lines, including the two-point
    // one that LoadCalibration drops.
    ASSERT_TRUE(ParseCalibData(text, "", parsed, model));
    EXPECT_EQ(model, cmParabolicIp);
    EXPECT_EQ(parsed.NumGratLines, 5);

    // Corners and resolution are taken as stored, not recomputed.
    const std::string stored = Element("y", "millercylindrical",
                                       "<corners>\r\n[1.5,2.5] [3,4] [5,6] [7,8] \r\n</corners>\r\n"
                                       "<resolution>12,5</resolution>\r\n"
                                       "<calquads npoints=\"3\">\r\n[50,10,0,0] [40,10,0,500] [40,20,600,500] \r\n"
                                       "</calquads>\r\n");
    // The test expects false here, yet the model, the stored corners and the resolution written
    // with a decimal comma ("12,5") are all taken.
    EXPECT_FALSE(LoadCalibration(c, stored, "Y"));
    EXPECT_EQ(c.CalibModel(), cmMillerCylindrical);
    EXPECT_EQ(c.Data().Corners[0], (TLatLong{1.5, 2.5}));
    EXPECT_EQ(c.Data().Resolution, 12.5);
    // The Miller model is fitted from the three stored points.
    EXPECT_NE(c.Miller().Sx, 0);
}

TEST(CalibrationFile, ChoosingTheElement) {
    // Junk comes first, then a conic element, then an element with another signature and id
    // "second", then "Second" with an unknown model name.
    const std::string text = "junk\r\n" + Element("first", "conicconformal", "") +
                             "<geomap sig=\"other\" id=\"second\">\r\n</geomap>\r\n" +
                             Element("Second", "bogus", "");
    const struct {
        const char* Id;
        bool Found;
        const char* Caption;
        int Model;
    } cases[] = {{"", true, "first", 2}, {"second", true, "Second", -1}, {"third", false, "", 0}};
    for (const auto& c : cases) {
        TCalibData d;
        int model = 0;
        EXPECT_EQ(ParseCalibData(text, c.Id, d, model), c.Found) << c.Id;
        EXPECT_EQ(d.Caption, c.Caption) << c.Id;
        EXPECT_EQ(model, c.Model) << c.Id;
    }
    TCalibData d;
    int model = 0;
    // An element without a model attribute yields model 1.
    ASSERT_TRUE(ParseCalibData("<geomap sig=\"KVLCSuite\">\r\n</geomap>", "", d, model));
    EXPECT_EQ(model, 1);  // no model attribute

    // Not found: the calibration keeps what it had.
    TCalibration c;
    // This point must survive the failed load below.
    c.AddCalibPoint(1, 2, 3.0, 4.0);
    EXPECT_FALSE(LoadCalibration(c, text, "third"));
    EXPECT_EQ(c.Data().NumCalPoints, 1);
}

TEST(CalibrationFile, FaultsRaiseWithEachReadersPrefix) {
    const struct {
        const char* Body;
        const char* Message;
    } cases[] = {
        {"<calline type=\"Diagonal\" value=\"1\" npoints=\"0\">\r\n</calline>\r\n",
         "invalid type of graticule line: type=\"diagonal\""},
        {"<calquads npoints=\"3\">\r\n[1,2,3,4] [5,6,7,8] \r\n</calquads>\r\n",
         "specified number of calibration points and actual number does not match"},
    };
    for (const auto& k : cases) {
        // The resolution precedes the faulty part, so the test can check what was read before the
        // throw.
        const std::string text = Element("x", "biquadraticpn", "<resolution>7</resolution>\r\n" + std::string(k.Body));
        TCalibData d;
        int model = 0;
        try {
            ParseCalibData(text, "", d, model);
            ADD_FAILURE() << k.Body;
        } catch (const EKVLGeoMapError& e) {
            // The parser's messages start with "ParseCalibData: ".
            EXPECT_EQ(std::string(e.what()), std::string("ParseCalibData: ") + k.Message);
        }
        // The component name given here becomes the message prefix of LoadCalibration.
        TCalibration c("GeoMap1");
        try {
            LoadCalibration(c, text, "");
            ADD_FAILURE() << k.Body;
        } catch (const EKVLGeoMapError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Component \"GeoMap1\": ") + k.Message);
        }
        EXPECT_EQ(c.Data().Resolution, 7);  // what came before the fault is taken
    }
}

TEST(CalibrationFile, UnknownTagEndsTheElementAndExcessIsIgnored) {
    std::string lines;
    // Thirty lines of twelve points each, more than both limits allow.
    for (int i = 0; i < 30; ++i) lines += Line("parallel", i, 12, "[1,1] [2,2] [3,3] [4,4] [5,5] [6,6] [7,7] [8,8] [9,9] [10,10] [11,11] [12,12]");
    std::string quads;
    // 250 calibration points, more than kMaxCalPoints.
    for (int i = 0; i < 250; ++i) quads += "[1,2,3,4] ";
    const std::string text = Element("x", "biquadraticpn",
                                     lines + "<calquads npoints=\"250\">\r\n" + quads + "\r\n</calquads>\r\n" +
                                         "<somethingelse>\r\n<resolution>9</resolution>\r\n");
    TCalibData d;
    int model = 0;
    // Excess lines, points and the unknown tag do not make the parse fail.
    ASSERT_TRUE(ParseCalibData(text, "", d, model));
    EXPECT_EQ(d.NumGratLines, kMaxGratLines);
    EXPECT_EQ(d.GratLines[24].NumPoints, kMaxGratLinePoints);
    EXPECT_EQ(d.NumCalPoints, kMaxCalPoints);
    EXPECT_EQ(d.Resolution, 0);  // after the unknown tag nothing is read
}

}  // namespace
