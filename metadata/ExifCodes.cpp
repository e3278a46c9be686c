// Coded EXIF values in the words of the standards that define their codes: EXIF, TIFF, DCF.
#include "ExifReadings.h"

#include <QStringList>
#include <span>

namespace exifreadings {

namespace {

struct CodeText {
    std::int32_t code;
    const char* text;
};

// Meanings as the EXIF standard and TIFF 6.0 define them for each code.
constexpr CodeText kOrientation[] = {{1, "Upper Left"},   {2, "Upper Right"}, {3, "Bottom Right"},
                                     {4, "Bottom Left"},  {5, "Left Upper"},  {6, "Right Upper"},
                                     {7, "Right bottom"}, {8, "Left bottom"}};
constexpr CodeText kResolutionUnit[] = {{1, "No unit"}, {2, "Inches"}, {3, "Centimeters"}};
constexpr CodeText kYCbCrPositioning[] = {{1, "Center of pixel array"},
                                          {2, "Datum point(co-sited)"}};
constexpr CodeText kExposureProgram[] = {{0, "Not defined"},
                                         {1, "Manual control"},
                                         {2, "Normal program"},
                                         {3, "Aperture priority"},
                                         {4, "Shutter priority"},
                                         {5, "Program creative (slow program)"},
                                         {6, "Program action(high-speed program)"},
                                         {7, "Portrait mode"},
                                         {8, "Landscape mode"}};
constexpr CodeText kMeteringMode[] = {
    {0, "Unknown"}, {1, "Average"},    {2, "Center weighted average"},
    {3, "Spot"},    {4, "Multi-spot"}, {5, "Multi-segment"},
    {6, "Partial"}, {255, "Other"}};
constexpr CodeText kColorSpace[] = {{1, "sRGB"}, {65535, "Uncalibrated"}};
constexpr CodeText kSceneType[] = {{1, "Directly photographed image"}};
constexpr CodeText kCustomRendered[] = {{0, "Normal process"}, {1, "Custom process"}};
constexpr CodeText kExposureMode[] = {
    {0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}};
constexpr CodeText kWhiteBalance[] = {{0, "Auto white balance"}, {1, "Manual white balance"}};
constexpr CodeText kSceneCaptureType[] = {
    {0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night Scene"}, {4, "Other"}};
constexpr CodeText kContrastOrSharpness[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr CodeText kSaturation[] = {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}};
constexpr CodeText kSensingMethod[] = {{1, "Not defined"},
                                       {2, "One-chip color area sensor"},
                                       {3, "Two-chip color area sensor"},
                                       {4, "Three-chip color area sensor"},
                                       {5, "Color sequential area sensor"},
                                       {7, "Trilinear sensor"},
                                       {8, "Color sequential linear sensor"}};
constexpr CodeText kGainControl[] = {{0, "None"},
                                     {1, "Low gain up"},
                                     {2, "High gain up"},
                                     {3, "Low gain down"},
                                     {4, "High gain down"}};
constexpr CodeText kSubjectDistanceRange[] = {
    {0, "Unknown"}, {1, "Macro"}, {2, "Close view"}, {3, "Distant view"}};
constexpr CodeText kFocalPlaneResolutionUnit[] = {{1, "No unit"}, {2, "dpi"}, {3, "dpcm"}};
constexpr CodeText kFileSource[] = {
    {1, "Film scanner"}, {2, "Reflection print scanner"}, {3, "DSC (Digital Still Camera)"}};
// Flags: a value that combines several is shown raw.
constexpr CodeText kNewSubfileType[] = {{0, "Full Resolution"},
                                        {1, "Reduced Resolution"},
                                        {2, "Single Page"},
                                        {4, "Transparency Mask"}};
constexpr CodeText kSubfileType[] = {
    {1, "Full Resolution"}, {2, "Reduced Resolution"}, {3, "Single Page"}};
constexpr CodeText kCompression[] = {
    {1, "Uncompressed"}, {2, "CCITT Modified Huffman RLE"}, {3, "CCITT T4"}, {4, "CCITT T6"},
    {5, "LZW"},          {6, "JPEG (old-style)"},           {7, "JPEG"},     {8, "Deflate"},
    {32773, "PackBits"}};
constexpr CodeText kPhotometricInterpretation[] = {
    {0, "WhiteIsZero"},       {1, "BlackIsZero"}, {2, "RGB"},   {3, "RGB Palette"},
    {4, "Transparency Mask"}, {5, "CMYK"},        {6, "YCbCr"}, {8, "CIELab"}};
constexpr CodeText kThresholding[] = {
    {1, "No Dithering"}, {2, "Ordered Dither"}, {3, "Randomized"}};
constexpr CodeText kFillOrder[] = {{1, "Low in High"}, {2, "High in Low"}};
constexpr CodeText kPlanarConfiguration[] = {{1, "Chunky"}, {2, "Planar"}};
constexpr CodeText kLightSource[] = {{0, "Unknown"},
                                     {1, "Daylight"},
                                     {2, "Fluorescent"},
                                     {3, "Tungsten"},
                                     {4, "Flash"},
                                     {9, "Fine weather"},
                                     {10, "Cloudy weather"},
                                     {11, "Shade"},
                                     {12, "Daylight fluorescent (D 5700-7100K)"},
                                     {13, "Day white fluorescent (N 4600-5500K)"},
                                     {14, "Cool white fluorescent (W 3800-4500K)"},
                                     {15, "White fluorescent (WW 3250-3800K)"},
                                     {16, "Warm white fluorescent (L 2600-3250K)"},
                                     {17, "Standard light A"},
                                     {18, "Standard light B"},
                                     {19, "Standard light C"},
                                     {20, "D55"},
                                     {21, "D65"},
                                     {22, "D75"},
                                     {23, "D50"},
                                     {24, "ISO studio tungsten"},
                                     {255, "Other light source"}};
constexpr CodeText kSensitivityType[] = {
    {0, "Unknown"},
    {1, "Standard Output Sensitivity"},
    {2, "Recommended Exposure Index"},
    {3, "ISO Speed"},
    {4, "Standard Output Sensitivity and Recommended Exposure Index"},
    {5, "Standard Output Sensitivity and ISO Speed"},
    {6, "Recommended Exposure Index and ISO Speed"},
    {7, "Standard Output Sensitivity, Recommended Exposure Index and ISO Speed"}};
constexpr CodeText kCompositeImage[] = {{0, "Unknown"},
                                        {1, "Not a composite image"},
                                        {2, "General composite image"},
                                        {3, "Composite image captured while shooting"}};
constexpr CodeText kGpsAltitudeRef[] = {{0, "Above sea level"}, {1, "Below sea level"}};
constexpr CodeText kGpsDifferential[] = {{0, "Measurement without differential correction"},
                                         {1, "Differential correction applied"}};

struct CodeRule {
    const char* name;
    std::span<const CodeText> codes;
    const char* otherwise = nullptr; // text of every code the list does not name
    // A code of one UNDEFINED byte, which some cameras store with zero bytes after it.
    bool undefinedByte = false;
};

const CodeRule kCodeRules[] = {
    {"Orientation", kOrientation},
    {"ResolutionUnit", kResolutionUnit},
    {"YCbCrPositioning", kYCbCrPositioning},
    {"ExposureProgram", kExposureProgram},
    {"MeteringMode", kMeteringMode},
    {"ColorSpace", kColorSpace},
    {"SceneType", kSceneType, "Unknown", true},
    {"CustomRendered", kCustomRendered},
    {"ExposureMode", kExposureMode},
    {"WhiteBalance", kWhiteBalance},
    {"SceneCaptureType", kSceneCaptureType},
    {"Contrast", kContrastOrSharpness},
    {"Saturation", kSaturation},
    {"Sharpness", kContrastOrSharpness},
    {"SensingMethod", kSensingMethod},
    {"GainControl", kGainControl},
    {"SubjectDistanceRange", kSubjectDistanceRange},
    {"FocalPlaneResolutionUnit", kFocalPlaneResolutionUnit},
    {"FileSource", kFileSource, "Other", true},
    {"NewSubfileType", kNewSubfileType},
    {"SubfileType", kSubfileType},
    {"Compression", kCompression},
    {"PhotometricInterpretation", kPhotometricInterpretation},
    {"Threshholding", kThresholding},
    {"FillOrder", kFillOrder},
    {"PlanarConfiguration", kPlanarConfiguration},
    {"LightSource", kLightSource},
    {"CalibrationIlluminant1", kLightSource},
    {"CalibrationIlluminant2", kLightSource},
    {"SensitivityType", kSensitivityType},
    {"CompositeImage", kCompositeImage},
    {"GPSAltitudeRef", kGpsAltitudeRef},
    {"GPSDifferential", kGpsDifferential},
};

// Codes stored as text: the GPS directory's letters and the DCF rule sets.
struct TextCode {
    const char* code;
    const char* text;
};
constexpr TextCode kNorthSouth[] = {{"N", "North"}, {"S", "South"}};
constexpr TextCode kEastWest[] = {{"E", "East"}, {"W", "West"}};
constexpr TextCode kGpsStatus[] = {{"A", "Measurement in progress"},
                                   {"V", "Measurement interrupted"}};
constexpr TextCode kGpsMeasureMode[] = {{"2", "Two-dimensional measurement"},
                                        {"3", "Three-dimensional measurement"}};
constexpr TextCode kGpsSpeedRef[] = {{"K", "km/h"}, {"M", "mph"}, {"N", "knots"}};
constexpr TextCode kGpsDirectionRef[] = {{"T", "True direction"}, {"M", "Magnetic direction"}};
constexpr TextCode kGpsDistanceRef[] = {
    {"K", "Kilometers"}, {"M", "Miles"}, {"N", "Nautical miles"}};
constexpr TextCode kInteroperabilityIndex[] = {{"R98", "R98 (DCF basic file, sRGB)"},
                                               {"R03", "R03 (DCF option file, Adobe RGB)"},
                                               {"THM", "THM (DCF thumbnail file)"}};
// Channel codes: 1 Y, 2 Cb, 3 Cr, 4 R, 5 G, 6 B, 0 none.
constexpr TextCode kComponentsConfiguration[] = {{"04,05,06,00", "RGB"},
                                                 {"00,06,05,04", "RGB"},
                                                 {"00,04,05,06", "RGB"},
                                                 {"04,05,06", "RGB"},
                                                 {"06,05,04", "RGB"},
                                                 {"01,02,03,00", "YCbCr"},
                                                 {"00,03,02,01", "YCbCr"},
                                                 {"00,01,02,03", "YCbCr"},
                                                 {"01,02,03", "YCbCr"},
                                                 {"03,02,01", "YCbCr"},
                                                 {"00", "Does not exist"},
                                                 {"01", "Y"},
                                                 {"02", "Cb"},
                                                 {"03", "Cr"},
                                                 {"04", "Red"},
                                                 {"05", "Green"},
                                                 {"06", "Blue"}};
// How many luma samples share one chroma sample, across and down.
constexpr TextCode kYCbCrSubSampling[] = {{"1 1", "4:4:4 (1 1)"}, {"2 1", "4:2:2 (2 1)"},
                                          {"2 2", "4:2:0 (2 2)"}, {"4 1", "4:1:1 (4 1)"},
                                          {"1 2", "4:4:0 (1 2)"}, {"4 2", "4:1:0 (4 2)"}};

struct TextRule {
    const char* name;
    std::span<const TextCode> codes;
};

const TextRule kTextRules[] = {
    {"GPSLatitudeRef", kNorthSouth},
    {"GPSDestLatitudeRef", kNorthSouth},
    {"GPSLongitudeRef", kEastWest},
    {"GPSDestLongitudeRef", kEastWest},
    {"GPSStatus", kGpsStatus},
    {"GPSMeasureMode", kGpsMeasureMode},
    {"GPSSpeedRef", kGpsSpeedRef},
    {"GPSTrackRef", kGpsDirectionRef},
    {"GPSImgDirectionRef", kGpsDirectionRef},
    {"GPSDestBearingRef", kGpsDirectionRef},
    {"GPSDestDistanceRef", kGpsDistanceRef},
    {"InteroperabilityIndex", kInteroperabilityIndex},
    {"ComponentsConfiguration", kComponentsConfiguration},
    {"YCbCrSubSampling", kYCbCrSubSampling},
};

// The code of a value of one UNDEFINED byte stored with zero bytes after it ("03,00,00,00").
QString firstOfPaddedBytes(const QString& raw) {
    const QStringList bytes = raw.trimmed().split(QLatin1Char(','));
    for (qsizetype i = 1; i < bytes.size(); ++i)
        if (bytes[i].trimmed() != QLatin1String("00"))
            return raw;
    return bytes.front();
}

QString numberedText(const CodeRule& rule, const QString& raw) {
    const Whole code = fncWholeOf(rule.undefinedByte ? firstOfPaddedBytes(raw) : raw);
    if (code.status != WholeStatus::Ok)
        return {};
    for (const CodeText& entry : rule.codes)
        if (entry.code == code.value)
            return QString::fromLatin1(entry.text);
    return rule.otherwise ? QString::fromLatin1(rule.otherwise) : QString();
}

QString lettersText(const TextRule& rule, const QString& raw) {
    const QString code = raw.simplified();
    for (const TextCode& entry : rule.codes)
        if (code == QLatin1String(entry.code))
            return QString::fromLatin1(entry.text);
    return {};
}

} // namespace

std::optional<QString> fncCodeReading(const QString& name, const QString& raw) {
    if (name == QLatin1String("Flash")) {
        const Whole code = fncWholeOf(raw);
        return code.status == WholeStatus::Ok ? fncFlash(std::int32_t(code.value)) : QString();
    }
    for (const CodeRule& rule : kCodeRules)
        if (name == QLatin1String(rule.name))
            return numberedText(rule, raw);
    for (const TextRule& rule : kTextRules)
        if (name == QLatin1String(rule.name))
            return lettersText(rule, raw);
    return std::nullopt;
}

} // namespace exifreadings
