// Display names of EXIF tag names, as the EXIF list shows them.
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

namespace modMetadata {

namespace {

struct DisplayName {
    const char* tag;
    const char* shown;
};

// A fixed lookup, not a rule: names without an entry are shown as they are named.
constexpr DisplayName kDisplayNames[] = {
    {"CFARepeatPatternDim", "CFA Repeat Pattern Dimension"},
    {"CFAPattern", "CFA Pattern"},
    {"BatteryLevel", "Battery Level"},
    {"ExposureTime", "Exposure Time"},
    {"FNumber", "F-Number"},
    {"ExifOffset", "Exif Offset"},
    {"InterColorProfile", "Inter Color Profile"},
    {"ExposureProgram", "Exposure Program"},
    {"SpectralSensitivity", "Spectral Sensitivity"},
    {"ISOSpeedRatings", "ISO Speed Ratings"},
    {"ExifVersion", "Exif Version"},
    {"DateTimeOriginal", "Date/Time Original"},
    {"DateTimeDigitized", "Date/Time Digitized"},
    {"ComponentsConfiguration", "Components Configuration"},
    {"CompressedBitsPerPixel", "Compressed BPP"},
    {"ShutterSpeedValue", "Shutter Speed Value"},
    {"ApertureValue", "Aperture Value"},
    {"BrightnessValue", "Brightness Value"},
    {"ExposureBiasValue", "Exposure Bias Value"},
    {"MaxApertureValue", "Max. Aperture Value"},
    {"SubjectDistance", "Subject Distance"},
    {"MeteringMode", "Metering Mode"},
    {"LightSource", "Light Source"},
    {"FocalLength", "Focal Length"},
    {"SubjectArea", "Subject Area"},
    {"MakerNote", "Maker Note"},
    {"UserComment", "User Comment"},
    {"SubSecTime", "Sub-Second Time"},
    {"SubSecTimeOriginal", "Sub-Second Time Original"},
    {"SubSecTimeDigitized", "Sub-Second Time Digitized"},
    {"FlashPixVersion", "Flash Pix Version"},
    {"ColorSpace", "Color Space"},
    {"ExifImageWidth", "Exif Image Width"},
    {"ExifImageLength", "Exif Image Length"},
    {"RelatedAudioFile", "Related Audio File"},
    {"InteroperabilityOffset", "Interoperability Offset"},
    {"FlashEnergy", "Flash Energy"},
    {"SpatialFrequencyResponse", "Spatial Frequency Response"},
    {"FocalPlaneXResolution", "Focal Plane X Resolution"},
    {"FocalPlaneYResolution", "Focal Plane Y Resolution"},
    {"FocalPlaneResolutionUnit", "Focal Plane Resolution Unit"},
    {"SubjectLocation", "Subject Location"},
    {"ExposureIndex", "Exposure Index"},
    {"SensingMethod", "Sensing Method"},
    {"FileSource", "File Source"},
    {"SceneType", "Scene Type"},
    {"CustomRendered", "Custom Rendered"},
    {"ExposureMode", "Exposure Mode"},
    {"WhiteBalance", "White Balance"},
    {"DigitalZoomRatio", "Digital Zoom Ratio"},
    {"FocalLengthIn35mmFilm", "Focal Length In 35mm Film"},
    {"SceneCaptureType", "Scene Capture Type"},
    {"GainControl", "Gain Control"},
    {"DeviceSettingDescription", "Device Setting Description"},
    {"SubjectDistanceRange", "Subject Distance Range"},
    {"ImageUniqueID", "Image Unique ID"},
    {"NewSubfileType", "New Subfile Type"},
    {"SubfileType", "Subfile Type"},
    {"BitsPerSample", "Bits Per Sample"},
    {"PhotometricInterpretation", "Photometric Interpretation"},
    {"FillOrder", "Fill Order"},
    {"ImageDescription", "Image Description"},
    {"StripOffsets", "Strip Offsets"},
    {"SamplesPerPixel", "Samples Per Pixel"},
    {"RowsPerStrip", "Rows Per Strip"},
    {"StripByteCounts", "Strip Byte Counts"},
    {"XResolution", "X Resolution"},
    {"YResolution", "Y Resolution"},
    {"PlanarConfiguration", "Planar Configuration"},
    {"ResolutionUnit", "Resolution Unit"},
    {"PageNumber", "Page Number"},
    {"TransferFunction", "Transfer Function"},
    {"DateTime", "Date/Time"},
    {"WhitePoint", "White Point"},
    {"PrimaryChromaticities", "Primary Chromaticities"},
    {"ColorMap", "Color Map"},
    {"JPEGInterchangeFormat", "JPEG Interchange Format"},
    {"JPEGInterchangeFormatLength", "JPEG Interchange Format Length"},
    {"YCbCrCoefficients", "YCbCr Coefficients"},
    {"YCbCrSubSampling", "YCbCr Subsampling"},
    {"YCbCrPositioning", "YCbCr Positioning"},
    {"ReferenceBlackWhite", "Reference Black/White"},
    {"GPSInfo", "GPS Info"},
    {"PixelXDimension", "Pixel X Dimension"},
    {"PixelYDimension", "Pixel Y Dimension"},
    // Names the rule below would split where their words do not part.
    {"TIFFEPStandardID", "TIFF-EP Standard ID"},
    {"GPSDOP", "GPS DOP"},
    {"GPSHPositioningError", "GPS Horizontal Positioning Error"},
};

// A tag name split into its words: before a capital that follows a small letter, before the last
// capital of a run that a small letter follows ("GPSVersionID" gives "GPS Version ID"), and before
// a number ("ColorMatrix1" gives "Color Matrix 1"). A tag known only by its number ("0x9286")
// stays as it is.
QString spacedName(const QString& name) {
    if (name.startsWith(QLatin1String("0x")))
        return name;
    QString spaced;
    spaced.reserve(name.size() + 4);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0) {
            const QChar before = name[i - 1];
            const QChar after = i + 1 < name.size() ? name[i + 1] : QChar();
            const bool wordStarts = (c.isUpper() && (before.isLower() || before.isDigit())) ||
                                    (c.isUpper() && before.isUpper() && after.isLower()) ||
                                    (c.isDigit() && before.isLetter());
            if (wordStarts)
                spaced += QLatin1Char(' ');
        }
        spaced += c;
    }
    return spaced;
}

} // namespace

QString fncFormattedAttributed(const QString& name) {
    modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Formatting Exif Attribute name");
    for (const DisplayName& entry : kDisplayNames)
        if (name == QLatin1String(entry.tag))
            return QString::fromLatin1(entry.shown);
    return {};
}

QString fncExifDisplayName(const QString& name) {
    const QString listed = fncFormattedAttributed(name);
    return listed.isEmpty() ? spacedName(name) : listed;
}

} // namespace modMetadata
