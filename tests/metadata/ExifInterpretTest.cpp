#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <gtest/gtest.h>

using namespace modMetadata;

namespace {

struct Case {
    const char* name;
    const char* raw;
    const char* shown; // "" when the raw value is shown instead
};

// Computed values, coded values and the values that cannot be decoded.
const Case kCases[] = {
    {"ExposureTime", "10/1250", "1/125 s"},
    {"ExposureTime", "1/3", "1/3 s"},
    {"ExposureTime", "3/10", "0.3 s"},
    {"ExposureTime", "2/1", "2 s"},
    {"ExposureTime", "8/1", "8 s"},
    {"ExposureTime", "10/1300", "1/130 s"},
    {"ExposureTime", "3/1000", "1/333 s"},
    {"ExposureTime", "0/1", "0 s"},
    // A zero denominator is no number: the value is unknown.
    {"ExposureTime", "0/0", "Unknown"},
    {"ExposureTime", "1/0", "Unknown"},
    {"FNumber", "28/10", "f/2.8"},
    {"FNumber", "4", "Unknown"}, // no "/": numerator 0, as a lens that tells nothing leaves it
    {"FNumber", "0/1", "Unknown"},
    {"FNumber", "28/0", "Unknown"},
    {"FNumber", "2/1", "f/2.0"},
    {"FNumber", "9227469/4194304", "f/2.2"},
    {"FNumber", "11/1", "f/11.0"},
    {"FNumber", "19/20", "f/0.95"},
    {"FocalLength", "63/10", "6.3 mm"},
    {"FocalLength", "673500/65536", "10.3 mm"},
    {"FocalLength", "50/1", "50.0 mm"},
    {"FocalLength", "0/1", "Unknown"},
    {"FocalLengthIn35mmFilm", "35", "35 mm"},
    {"FocalLengthIn35mmFilm", "0", "Unknown"},
    {"ExposureBiasValue", "-2/3", "-0.67 EV"},
    {"ExposureBiasValue", "0/1", "0.00 EV"},
    {"ExposureBiasValue", "-1/1000", "0.00 EV"},
    {"ApertureValue", "3/1", "f/2.8"},
    {"MaxApertureValue", "3/1", "f/2.8"},
    {"ApertureValue", "95/32", "f/2.8"},
    {"ShutterSpeedValue", "7/1", "1/128 s"},
    {"ShutterSpeedValue", "-3/1", "8 s"},
    {"ShutterSpeedValue", "2000/1", "Unknown"},   // 2 to the 2000th is beyond a double
    {"ApertureValue", "2147483648/1", "Unknown"}, // a camera's mark of a lens that said nothing
    {"DigitalZoomRatio", "2/1", "2:1"},
    {"DigitalZoomRatio", "200/100", "2:1"},
    {"DigitalZoomRatio", "0/10", "No digital zoom"},
    {"DigitalZoomRatio", "3/0", "Unknown"},
    {"DigitalZoomRatio", "153/100", "1.53:1"},
    {"DigitalZoomRatio", "234894133/16777216", "14:1"},
    {"ExposureIndex", "5/2", "2.5"},
    {"CompressedBitsPerPixel", "5/2", "2.5"},
    {"CompressedBitsPerPixel", "3/1", "3"},
    {"FNumber", "99999999999/10", ""}, // a part beyond 32 bits
    // RATIONAL parts are unsigned 32-bit numbers, SRATIONAL parts signed ones.
    {"ExposureTime", "4000000000/1000000000", "4 s"},
    {"FocalLength", "4294967295/100000000", "42.9 mm"},
    {"FocalLength", "4294967296/1", ""},
    {"FNumber", "-28/10", ""},
    {"ShutterSpeedValue", "3000000000/1", ""},
    {"ExposureBiasValue", "3000000000/1", ""},
    {"ExposureBiasValue", "-2147483648/2147483647", "-1.00 EV"},
    {"Flash", "24", "Flash did not fire, auto mode"},
    {"Flash", "95", "Flash fired, auto mode, return light detected, red-eye reduction mode"},
    {"Flash", "2", ""},   // a reserved pattern of the return light bits
    {"Flash", "128", ""}, // a bit the standard does not define
    {"Flash", "-1", ""},
    {"MeteringMode", "255", "Other"},
    {"MeteringMode", "254", ""},
    {"MeteringMode", "-1", ""},
    {"MeteringMode", " 2 ", "Center weighted average"},
    {"MeteringMode", "2.5", "Center weighted average"}, // halves to even
    {"MeteringMode", "3.5", "Multi-spot"},
    {"SceneType", "0", "Unknown"},
    {"SceneType", "01", "Directly photographed image"},
    {"FileSource", "3", "DSC (Digital Still Camera)"},
    {"FileSource", "0", "Other"},
    {"FileSource", "1", "Film scanner"},
    {"FileSource", "2", "Reflection print scanner"},
    {"FileSource", "4", "Other"},
    {"Compression", "1", "Uncompressed"},
    {"Compression", "6", "JPEG (old-style)"},
    {"Compression", "7", "JPEG"},
    {"Compression", "32773", "PackBits"},
    {"ExposureMode", "0", "Auto exposure"},
    {"ExposureMode", "1", "Manual exposure"},
    {"ExposureMode", "2", "Auto bracket"},
    {"ExposureMode", "3", ""},
    {"WhiteBalance", "0", "Auto white balance"},
    {"WhiteBalance", "1", "Manual white balance"},
    {"WhiteBalance", "2", ""},
    {"ExposureProgram", "0", "Not defined"},
    {"ExposureProgram", "2", "Normal program"},
    {"NewSubfileType", "0", "Full Resolution"},
    {"NewSubfileType", "3", ""}, // two flags
    {"FocalPlaneResolutionUnit", "1", "No unit"},
    {"FocalPlaneResolutionUnit", "2", "dpi"},
    {"Threshholding", "2", "Ordered Dither"},
    {"Threshholding", "3", "Randomized"},
    {"Orientation", "1", "Upper Left"},
    {"Orientation", "3", "Bottom Right"},
    {"Orientation", "8", "Left bottom"},
    {"Orientation", "", ""},
    {"Orientation", "abc", ""},
    {"ColorSpace", "65535", "Uncalibrated"},
    {"LightSource", "16", "Warm white fluorescent (L 2600-3250K)"},
    {"LightSource", "24", "ISO studio tungsten"},
    {"ISOSpeedRatings", "17", ""}, // the speed itself, shown as stored
    {"ISOSpeedRatings", "100", ""},
    {"ComponentsConfiguration", "01,02,03,00", "YCbCr"},
    {"ComponentsConfiguration", "  01,02,03,00 ", "YCbCr"},
    {"ComponentsConfiguration", "02", "Cb"},
    {"ComponentsConfiguration", "03", "Cr"},
    {"ComponentsConfiguration", "04,05,06,00", "RGB"},
    {"ComponentsConfiguration", "05", "Green"},
    {"ComponentsConfiguration", "01,02,03,04", ""},
    {"ExifVersion", "30,32,32,30", "2.2"},
    {"ExifVersion", "30,32,33,31", "2.31"},
    {"ExifVersion", "30,33,30,30", "3.0"},
    {"ExifVersion", "30,32", ""},
    {"ExifVersion", "30,32,33,41", ""},
    {"SceneCaptureType", "3", "Night Scene"},
    {"SceneCaptureType", "4", "Other"},
    {"FlashPixVersion", "30,31,30,30", "1.0"},
    {"FlashPixVersion", "30,31,31,30", "1.1"},
    {"InteroperabilityVersion", "30,31,30,30", "1.0"},
    {"GPSVersionID", "2 2 0 0", "2.2.0.0"},
    {"GPSVersionID", "2 2 0", ""},
    // Rationals read as numbers at the precision they carry.
    {"BrightnessValue", "13844/2560", "5.41"},
    {"BrightnessValue", "-183/100", "-1.83"},
    {"BrightnessValue", "-1/1", "Unknown"}, // the standard's all-ones numerator
    {"XResolution", "300/1", "300"},
    {"FocalPlaneXResolution", "3456000/874", "3954.23"},
    {"WhitePoint", "313/1000 329/1000", "0.313 0.329"},
    {"ExposureIndex", "0/0", "Unknown"},
    {"XResolution", "300", ""},
    {"ImageDescription", "1/2", ""}, // a text, not a rational
    {"SubjectDistance", "3350/100", "33.5 m"},
    {"SubjectDistance", "0/1", "Unknown"},
    {"SubjectDistance", "4294967295/1", "Infinity"},
    {"LensSpecification", "50/1 50/1 0/0 0/0", "50mm f/?"},
    {"LensSpecification", "18/1 55/1 35/10 56/10", "18-55mm f/3.5-5.6"},
    {"LensSpecification", "83/20 83/20 11/5 11/5", "4.15mm f/2.2"},
    {"LensSpecification", "18/1 55/1 35/10", ""},
    {"GPSLatitude", "51/1 289797/10000 0/1", "51° 28' 58.78\""},
    {"GPSLongitude", "12/1 28/1 3785295/65536", "12° 28' 57.76\""},
    {"GPSLatitude", "59/1 59/1 59999/1000", "60° 0' 0.00\""},
    {"GPSLatitude", "538976288/1 0/1 0/1", "Unknown"},
    {"GPSTimeStamp", "13/1 32/1 37/1", "13:32:37 UTC"},
    {"GPSTimeStamp", "13/1 52/1 3425/100", "13:52:34.25 UTC"},
    {"GPSAltitude", "38750/233", "166.31 m"},
    {"GPSImgDirection", "31467/1945", "16.18°"},
    // Codes of the later standards and of the GPS directory.
    {"SensitivityType", "2", "Recommended Exposure Index"},
    {"SensitivityType", "8", ""},
    {"GPSLatitudeRef", "N", "North"},
    {"GPSLongitudeRef", "W", "West"},
    {"GPSAltitudeRef", "1", "Below sea level"},
    {"GPSImgDirectionRef", "M", "Magnetic direction"},
    {"GPSSpeedRef", "K", "km/h"},
    {"InteroperabilityIndex", "R98", "R98 (DCF basic file, sRGB)"},
    {"CalibrationIlluminant1", "21", "D65"},
    {"FileSource", "03,00,00,00", "DSC (Digital Still Camera)"},
    {"FileSource", "03,01,00,00", ""},
    // Texts and patterns stored as bytes.
    {"XPTitle", "84 0 105 0 116 0 228 0 108 0 0 0", "Titäl"},
    {"XPTitle", "2 0 50 1", ""}, // control codes, no text
    {"GPSProcessingMethod", "41,53,43,49,49,00,00,00,47,50,53", "GPS"},
    {"GPSProcessingMethod", "55,4E,49,43,4F,44,45,00,47,00,50,00,53,00", "GPS"},
    {"GPSProcessingMethod", "55,4E,49,43,4F,44,45,00,00,47,00,50,00,53", "GPS"},
    {"GPSProcessingMethod", "4A,49,53,00,00,00,00,00,47,50,53", ""},
    {"CFAPattern", "00,02,00,02,00,01,01,02", "[Red,Green][Green,Blue]"},
    {"CFAPattern", "02,00,02,00,01,02,00,01", "[Green,Blue][Red,Green]"},
    {"CFAPattern", "00,00,F8,00,00,00,00,00", ""},
    {"Make", "Canon", ""},
    {"exposuretime", "10/1250", ""}, // names compare exactly
};

} // namespace

TEST(ExifInterpret, RawValuesIntoWords) {
    for (const Case& c : kCases)
        EXPECT_EQ(fncEXIFInterpret(c.name, c.raw), QString::fromUtf8(c.shown))
            << c.name << " " << c.raw;
}

TEST(ExifInterpret, UndecodableValuesAreNotReportedAsErrors) {
    int reports = 0;
    const auto previous = modGlobalErrorHandling::subSetErrorSink(
        [&](const modGlobalErrorHandling::ErrorReport&) { ++reports; });
    for (const char* raw : {"", "x", "99999999999"})
        for (const char* name : {"Orientation", "FNumber", "ExposureTime", "ShutterSpeedValue"})
            EXPECT_EQ(fncEXIFInterpret(name, raw), QString()) << name << " " << raw;
    // A zero denominator is a number no camera means: unknown, where a rational is read.
    for (const char* raw : {"1/0", "0/0"}) {
        EXPECT_EQ(fncEXIFInterpret("Orientation", raw), QString());
        for (const char* name : {"FNumber", "ExposureTime", "ShutterSpeedValue"})
            EXPECT_EQ(fncEXIFInterpret(name, raw), "Unknown") << name << " " << raw;
    }
    modGlobalErrorHandling::subSetErrorSink(previous);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(modGlobalErrorHandling::gCurrentActivity.startsWith("Read exif attribute - '"));
}

TEST(ExifInterpret, RationalParts) {
    struct Parts {
        const char* raw;
        std::int32_t n, d;
    };
    const Parts cases[] = {{"10/1250", 10, 1250},  {"-2/3", -2, 3}, {"4", 0, 4},
                           {"a/b", 0, 0},          {"1/2/3", 0, 3}, {"", 0, 0},
                           {"99999999999/5", 0, 5}};
    for (const Parts& c : cases) {
        EXPECT_EQ(fncRationalNumerator(c.raw), c.n) << c.raw;
        EXPECT_EQ(fncRationalDenominator(c.raw), c.d) << c.raw;
    }
}

TEST(ExifInterpret, DisplayNames) {
    EXPECT_EQ(fncFormattedAttributed("ExposureTime"), "Exposure Time");
    EXPECT_EQ(fncFormattedAttributed("MaxApertureValue"), "Max. Aperture Value");
    EXPECT_EQ(fncFormattedAttributed("ReferenceBlackWhite"), "Reference Black/White");
    EXPECT_EQ(fncFormattedAttributed("PixelYDimension"), "Pixel Y Dimension");
    EXPECT_EQ(fncFormattedAttributed("exposuretime"), "");
    EXPECT_EQ(fncFormattedAttributed("Make"), "");
    EXPECT_EQ(fncFormattedAttributed("Orientation"), "");
}

// The list names a tag as the table does, else by its words spaced; a tag known only by its
// number stays as it is.
TEST(ExifInterpret, NamesTheListShows) {
    const struct {
        const char* tag;
        const char* shown;
    } names[] = {
        {"ExposureTime", "Exposure Time"},
        {"FocalLengthIn35mmFilm", "Focal Length In 35mm Film"},
        {"Make", "Make"},
        {"SensitivityType", "Sensitivity Type"},
        {"GPSVersionID", "GPS Version ID"},
        {"XPTitle", "XP Title"},
        {"ColorMatrix1", "Color Matrix 1"},
        {"TIFFEPStandardID", "TIFF-EP Standard ID"},
        {"0x9286", "0x9286"},
    };
    for (const auto& n : names)
        EXPECT_EQ(fncExifDisplayName(n.tag), n.shown) << n.tag;
}
