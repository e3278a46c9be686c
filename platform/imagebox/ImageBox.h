#pragma once
// ImageBox: one image, its view geometry, every edit, load and save, metadata and printing.
//
// The box is a plain object without a window: the batch engine drives it directly, and an
// ImageBoxView paints it and raises its mouse events. Member names are those the rest of the
// program calls. Properties without side effects are public fields the caller sets before the
// operation that reads them (save options, edit options, merge and text settings, print options);
// the box keeps every value until the caller changes it, and nothing else changes them behind
// the caller's back.
//
// Pixels: the image is held in one 32-bit format through all edits: QImage::Format_RGB32 for
// opaque images, Format_ARGB32_Premultiplied for images with an alpha channel.
// Coordinates: edits and PixelColor take image pixels; DrawRectangle and the view's mouse
// events use displayed pixels (the image as shown at the current zoom).
// Colours: OLE colours (0x00BBGGRR, or a system colour with bit 31 set, resolved when used).
// Errors: operations that can fail return false (or a neutral value), never throw, and leave the
// reason in LastError(); the image is unchanged by a failed operation.
// Size bounds: no image larger than 65,535 pixels a side or 400 megapixels is ever allocated;
// loads, edits and handed-in bitmaps beyond that fail with a clear error.
#include "BoxSettings.h"
#include "MappedFile.h"
#include "metadata/ExifPartNames.h"
#include "modConvert.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

// Error numbers of LastError().number. UnexpectedFailure is the code a task run clears and
// steps over; every other failure ends the run that met it.
enum class ImageBoxErrorCode : long {
    None = 0,
    UnexpectedFailure = -2147418113, // 0x8000FFFF
    NoImage = 1001,
    FileNotFound = 1002,
    UnsupportedFormat = 1003,
    DecodeFailed = 1004,
    ImageTooLarge = 1005,
    WriteFailed = 1006,
    InvalidArgument = 1007,
    PageOutOfRange = 1008,
    MetadataFailed = 1009,
    PrintFailed = 1010,
    Cancelled = 1011,
    NotImplemented = 1012,
};

struct ImageBoxError {
    long number = 0;     // an ImageBoxErrorCode value
    QString description; // for the user, names the file where there is one
};

// Save colour formats (ColorFormat).
enum class ColorFormatCode : int {
    TrueColor24 = 0,
    Colors256 = 1,
    Greys256 = 2,
    Colors16 = 3,
    Greys16 = 4,
    Monochrome = 5,   // dithered
    MonochromeBW = 6, // thresholded
};

// Format codes of EncodedSize, in this order.
enum class ImageFormatCode : int { Bmp = 0, Gif, Jpg, Pcx, Png, Wbmp, Psd, Tif, Pdf };

// TiffCompression codes.
enum class TiffCompressionCode : int { None = 0, PackBits = 1, CcittGroup4 = 2 };

// Merge placement (MergeStyle).
enum class MergeStyleCode : int { Centred = 0, AtPoint = 1, Tiled = 2, Wrapped = 3 };

// Text alignment around the drawing point (TextLayout).
enum class TextLayoutCode : int { Left = 0, Centre = 1, Right = 2 };

// The font of DrawText, TextWidth and TextHeight. Size is in points, drawn as at 96 dots per inch
// (a 12-point font is 16 pixels high); a size of 0 or less draws at the default 10 points.
struct TextFontSpec {
    QString Name = QStringLiteral("Arial");
    double Size = 10.0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// A snapshot of the image (ImageData(7)); a cheap shared copy, restored by LoadImageData.
struct ImageSnapshot {
    QImage image;
    bool isNull() const { return image.isNull(); }
};

// One figure of the drawing overlay (DrawRectangle), in displayed pixels.
struct OverlayFigure {
    QRect rect;   // from (x1, y1) to (x2, y2), the second corner exclusive, normalised
    int mode = 1; // DrawMode when drawn: 1 outline (frame), 0 filled (handles)
    bool operator==(const OverlayFigure&) const = default;
};

// IPTC fields held by the box. Fields with an IPTC-IIM dataset are stored there; the others
// (ImageUrl, LocalCaption, ImageNotes, the custom fields) in XMP under our own namespace.
enum class IptcField {
    Caption,
    CaptionWriter,
    Headline,
    SpecialInstructions,
    Category,
    Byline,
    BylineTitle,
    Credit,
    Source,
    ObjectName,
    City,
    ProvinceState,
    CountryName,
    TransmissionReference,
    CopyrightNotice,
    ImageUrl,
    EditStatus,
    FixtureIdentifier,
    ReferenceService,
    ReferenceNumber,
    OriginatingProgram,
    ProgramVersion,
    ObjectCycle,
    Sublocation,
    CountryCode,
    LocalCaption,
    ImageNotes,
};

// The IPTC values that are no single text field.
enum class IptcValue {
    Keywords,
    SupplementalCategories,
    DateCreated,
    TimeCreated,
    DateReleased,
    TimeReleased,
    ReferenceDate,
};

namespace scanner {
class ScanSession;
}
struct MetadataStore; // EXIF, IPTC and XMP of the image (ImageMetadata.h)
namespace imageops {
struct ImageResult; // the outcome of a pixel operation (ops/ImageResult.h)
}

class ImageBox : public QObject {
    Q_OBJECT

  public:
    using OleColor = modConvert::OleColor;

    explicit ImageBox(QObject* parent = nullptr);
    ~ImageBox() override;
    ImageBox(const ImageBox&) = delete;
    ImageBox& operator=(const ImageBox&) = delete;

    // The error of the last operation that failed (number 0 after a success that cleared it).
    const ImageBoxError& LastError() const { return m_lastError; }

    // ---- Load --------------------------------------------------------------------------------
    // Loads the file as the image, its format found from its content (JPEG through libjpeg-turbo,
    // TIFF pages through libtiff, every other format through FreeImage), turned upright by the
    // file's orientation tag, with its EXIF, IPTC and XMP kept (the tag as stored) for the next
    // save. For a multi-page TIFF the page is PageIndex (1 = first). On
    // failure the box holds no image, LoadFailed is true and the result is false.
    bool LoadFile(const QString& path);
    // LoadFile in two halves, so that a window can decode away from its own thread:
    // PrepareFile reads and decodes page `page` of the file and turns it upright, touching no
    // box (any thread may run it); LoadPrepared takes the result into this box as LoadFile does.
    struct PreparedFile {
        QString path;
        QByteArray bytes;                                   // the whole file
        std::shared_ptr<const mappedfile::Mapping> mapping; // holds `bytes` of a large file
        QImage image; // upright; null when the file did not load
        int bitsPerPixel = 0;
        ImageBoxErrorCode error = ImageBoxErrorCode::None;
        QString why;
    };
    static PreparedFile PrepareFile(const QString& path, int page);
    bool LoadPrepared(PreparedFile prepared);
    // How pixels decoded elsewhere stand.
    enum class DecodedPixels {
        AsStored, // as the file stores them: the box turns them upright by the file's orientation
        Upright,  // laid out upright (or as the caller wants them) by the decode already
    };
    // Loads an image decoded elsewhere (at its full size or a reduced scale) as the image of the
    // file `path`, whose whole content is fileBytes; its metadata is read from those bytes and
    // kept as LoadFile keeps it. A null or oversized image fails as a failed LoadFile does.
    bool LoadDecoded(const QString& path, const QByteArray& fileBytes, QImage pixels,
                     DecodedPixels stand = DecodedPixels::AsStored);
    // Takes the metadata of a file, whose whole content is fileBytes, as LoadFile keeps it, and
    // no picture: for a photo whose pixels go from its decoder to the encoder in bands and are
    // never whole in the box (see EncodedWithMetadata).
    void LoadMetadataOnly(const QByteArray& fileBytes);
    // Number of pages of a TIFF file (1 for any other file, 0 when it cannot be read).
    int PageCount(const QString& path);
    // Page that the next LoadFile of a multi-page TIFF takes, from 1; other formats ignore it.
    int PageIndex = 1;
    // True when the last LoadFile or LoadDecoded failed; cleared by the next successful load or
    // ClearImage.
    bool LoadFailed() const { return m_loadFailed; }
    bool HasImage() const { return !m_image.isNull(); }
    // Drops the image and its metadata; the view shows nothing; options stay.
    void ClearImage();
    // Counts the pictures the box was handed or emptied of (loads, bitmaps, snapshots, ClearImage);
    // its own edits don't count. Work that lets events run in between tells by it whether someone
    // else has put another picture into the box meanwhile.
    quint64 PictureHandovers() const { return m_pictureHandovers; }

    // ---- Pictures and snapshots --------------------------------------------------------------
    // The image as a picture (a shared copy; null when there is none). BitmapHandle reads the same.
    QImage Picture() const { return m_image; }
    QImage BitmapHandle() const { return m_image; }
    // Takes a copy of the bitmap as the image (converted to the working format); the metadata of
    // the previous image is dropped. A null or oversized bitmap fails and changes nothing.
    bool setBitmapHandle(const QImage& bitmap);
    // ImageData(7): a snapshot of the image; any other format code gives a null snapshot.
    ImageSnapshot ImageData(int format) const;
    // LoadImageData(7, data): the snapshot becomes the image again; metadata is kept.
    bool LoadImageData(int format, const ImageSnapshot& data);
    // The image itself, read-only (the view paints it, tests inspect it).
    const QImage& image() const { return m_image; }
    // The colour profile the image's numbers are meant in (its file's, kept with its metadata, or
    // the one given for showing); empty when it has none. The view converts what it shows from it.
    QByteArray colourProfile() const;
    // The profile of the file a picture handed in as pixels came from, for showing it alone:
    // nothing saved carries it. The next picture handed in or loaded drops it.
    void setShownColourProfile(const QByteArray& profile);

    // ---- View geometry -----------------------------------------------------------------------
    int ImageWidth() const { return m_image.width(); }
    int ImageHeight() const { return m_image.height(); }
    // Bits per pixel of the file the image came from (24 for a colour JPEG, 8 for a grey one);
    // 32 for a bitmap with alpha handed in, 24 for an opaque one; 0 without an image.
    int BitsPerPixel() const { return HasImage() ? m_bitsPerPixel : 0; }
    // The box's size on its form in pixels (the view widget keeps it in step with its own size).
    int BoxWidth() const { return m_boxWidth; }
    int BoxHeight() const { return m_boxHeight; }
    void setBoxSize(int width, int height);
    // AutoZoom: the image is shown fitted into the box, keeping its proportions, shrunk when larger
    // than the box and shown at its own size when it fits. Off: shown at Zoom percent.
    bool AutoZoom() const { return m_autoZoom; }
    void setAutoZoom(bool on);
    // Zoom in percent (100 actual size). Read with AutoZoom on, it gives the fitted scale.
    double Zoom() const;
    void setZoom(double percent);
    // Displayed size of the image in pixels (0 without an image).
    int ViewWidth() const;
    int ViewHeight() const;
    // Repaints the view from the image and the overlay as they stand.
    void Redraw();
    // Colour of image pixel (x, y) as an OLE colour; positions outside the image are clamped to
    // its edge; 0 without an image.
    OleColor PixelColor(int x, int y) const;

    // ---- Drawing overlay and the box's own mouse tools ----------------------------------------
    // Toggles a rectangle figure over the displayed picture in displayed pixels, from (x1, y1) to
    // (x2, y2) exclusive, in the current DrawMode. The view shows it inverted over the picture;
    // drawing the identical figure again removes it. Never changes the image.
    bool DrawRectangle(int x1, int y1, int x2, int y2);
    // Figure style for DrawRectangle: 1 outline (frame), 0 filled (selection handles).
    int DrawMode = 1;
    // Mouse tool of the box; 15 is the plain tool (no tool of the box's own: the program draws
    // through DrawRectangle). The box's own selections are started by the Begin* members.
    int MouseToolValue = 15;
    // The figures drawn and not yet removed, in drawing order.
    const std::vector<OverlayFigure>& Overlay() const { return m_overlay; }
    // Starts the box's own rectangle selection: the view shows a rubber band from the next press
    // to the release, then the tool ends (RectSelectActive false). Selection in SelectedRect.
    void BeginRectSelect();
    // Starts the box's own red-eye region selection: as BeginRectSelect, and the region (in image
    // pixels) becomes RedEyeRegion for FixRedEye.
    void BeginRedEyeSelect();
    // Ends the box's own selection tool without a selection (a drag under way is dropped).
    void EndSelect();
    bool RectSelectActive() const { return m_selectTool != SelectTool::None; }
    // Last region chosen with the box's own rectangle tool, in displayed pixels.
    QRect SelectedRect;
    // Region FixRedEye works on, in image pixels (empty: nothing to fix).
    QRect RedEyeRegion;
    // Used by the view: the selection tool's rubber band while dragging, then its result.
    void selectionDragged(const QRect& displayedRect);
    void selectionFinished(const QRect& displayedRect);
    QRect SelectionBand() const { return m_selectionBand; }
    // Kept for callers that set it; the box draws its overlay the same either way.
    bool ViewFlag85 = false;
    // Set true for save transparency: GIF and PNG saves make BackColor transparent.
    bool TransparentFlag = false;
    // Set false by screen capture before a capture is assigned; the box needs no such switch.
    bool CaptureFlag210 = true;

    // ---- Saving ------------------------------------------------------------------------------
    // Writes the image to path in the format of its extension (bmp; gif; jpg, jpeg, jpe; pcx; png;
    // wbmp, wap, wbm; psd; tif, tiff; pdf) with the options below, replacing an existing file
    // atomically (a failed save leaves the old file whole). JPEG, TIFF, PNG and PSD carry the
    // image's EXIF, IPTC and XMP.
    bool SaveFile(const QString& path);
    // SaveFile in two halves, for a caller that encodes on one thread and writes on another:
    // the bytes SaveFile would write to `path` (empty on failure, with LastError set), and the
    // atomic write of such bytes (false with LastError set).
    QByteArray EncodedFile(const QString& path);
    bool WriteEncodedFile(const QString& path, const QByteArray& bytes);
    // What the last encode saved the image without of its metadata, named (a part of the maker
    // note the metadata library cannot write back); empty when it kept everything.
    const QString& MetadataLeftOut() const { return m_metadataLeftOut; }
    // How the messages of a save (MetadataLeftOut, a refused save's error) name an EXIF tag: as
    // the program names it ("XResolution") unless a caller that shows them sets the names its
    // reader sees, the metadata panel's.
    exifpartnames::TagNames MetadataTagNames = nullptr;
    // The JPEG `jpeg`, just encoded with the box's options from pixels of pixelSize that never
    // came into the box, with the box's metadata as EncodedFile writes it, its EXIF thumbnail
    // (when it carries one) `thumbnailJpeg`, made of those pixels by exifthumbnail::Rows; empty,
    // with LastError set, when the metadata cannot be written or needs a thumbnail not given.
    QByteArray EncodedWithMetadata(const QByteArray& jpeg, QSize pixelSize,
                                   const QByteArray& thumbnailJpeg = {});
    // True when the metadata EncodedFile writes is made from the pixels too (an EXIF thumbnail).
    bool MetadataNeedsPixels() const;
    // Asks for a file name through the installed save dialog and saves there, without save
    // transparency (the dialog has no such choice); false when cancelled (LastError Cancelled)
    // or failed.
    bool SaveWithDialog();
    // Bytes SaveFile would write in the given ImageFormatCode with the options set; -1 on failure.
    qint64 EncodedSize(int format);
    // Adds the image as a further page at the end of an existing TIFF / PDF file, or makes the
    // file with this page when there is none (the two trailing arguments are accepted and not
    // used); the file is replaced atomically and its earlier pages are kept as they are.
    bool AppendTiffPage(const QString& path, const QString& unused = {}, int unused2 = 0);
    bool AppendPdfPage(const QString& path, const QString& unused = {}, int unused2 = 0);
    // Writes the box's EXIF, IPTC and XMP into the existing file at path (JPEG, TIFF, PNG, PSD)
    // without touching its pixels; other pages and the maker note stay.
    bool WriteMetadata(const QString& path);
    // Replaces the box's EXIF, IPTC and XMP by what the file at path carries, leaving the pixels
    // alone: after a write of the metadata failed, the box agrees with the file again; an image
    // handed in as pixels gets its file's metadata. False, with the box unchanged, when the file
    // cannot be read.
    bool ReadMetadata(const QString& path);
    // The box's EXIF, IPTC, XMP, comments and ICC profile as they stand now, to hand to another box
    // (on any thread: the copy is never changed).
    std::shared_ptr<const MetadataStore> MetadataSnapshot() const;
    // Takes a snapshot's metadata in place of the box's own, for the next save; the pixels stay.
    void setMetadataSnapshot(const MetadataStore& metadata);

    // Save options, used by the next save and by EncodedSize.
    int JpegQuality = 75;         // 1 to 100 (clamped)
    bool JpegProgressive = false; // progressive JPEG
    int ColorFormat = 0;          // ColorFormatCode; JPEG takes 0 colour or 2 grey (one component)
    bool UseLZW = true;           // GIF: LZW-compressed (false: stored without compression)
    int TiffCompression = 0; // TiffCompressionCode; CCITT Group 4 stores the image black and white

    // ---- Edits (pixel operations; in place, in image pixels) -----------------------------------
    // Colour of areas an edit uncovers or adds (rotate corners, canvas, outside an ellipse crop);
    // with TransparentFlag, also the transparent colour of GIF and PNG saves.
    OleColor BackColor = 0x00FFFFFF;
    // Smooth (true) or nearest-neighbour (false) resampling for Rotate and ResizeResampled.
    bool Resample = true;
    // 0 mirrors left to right, 1 top to bottom.
    bool Flip(int direction);
    // Turns the image by degrees, positive counter-clockwise; the canvas grows to hold all of it,
    // uncovered corners in BackColor. Multiples of 90 are exact.
    bool Rotate(float degrees);
    // Resizes to exactly width x height, smooth or nearest by Resample.
    bool ResizeResampled(int width, int height);
    // Resizes to exactly width x height, always smooth (scales artwork and masks).
    bool ResizeTo(int width, int height);
    // Scales both sides by percent / 100, each rounded (halves to even), at least 1 pixel; smooth.
    bool ScalePercent(float percent);
    // Blur and sharpen of strength n, 1 to 10, growing with n (kernels in ops/Filters.h); n below
    // 1 leaves the image unchanged, above 10 acts as 10.
    bool Blur(int n);
    bool Sharpen(int n);
    // Amount 0 to 100, 50 leaves the image unchanged; only the flagged channels change.
    bool AdjustContrast(int amount, bool red, bool green, bool blue);
    bool AdjustBrightness(int amount, bool red, bool green, bool blue);
    bool Invert();
    // Keeps the pixels from (left, top) to (right, bottom) exclusive, corners in any order,
    // clipped to the image; an empty result fails.
    bool CropRect(int left, int top, int right, int bottom);
    // As CropRect, then everything outside the ellipse inscribed in the rectangle in BackColor.
    bool CropEllipse(int left, int top, int right, int bottom);
    // Completes a crop: refits the view to the new size and repaints.
    void AfterCrop();
    // The image becomes the area from (left, top) to (right, bottom) exclusive in the old image's
    // co-ordinates: negative margins cut, new area in BackColor. SetCanvasRect(-20, -20, W + 20,
    // H + 20) gives (W + 40) x (H + 40).
    bool SetCanvasRect(int left, int top, int right, int bottom);
    // Removes red eye within RedEyeRegion.
    bool FixRedEye();

    // Puts the edit settings named (BackColor, Resample, the merge and the text settings) back to
    // the values a new box starts with; the task engine does it before every row.
    void ResetEditSettings(BoxSettings which);

    // ---- Merging -----------------------------------------------------------------------------
    bool MergeTransparent = false; // MergeTransparentColor in the merged picture is clear
    OleColor MergeTransparentColor = 0;
    double MergeTransparency = 0.0; // 0 opaque .. 100 invisible merged picture
    int MergeStyle = 0;             // MergeStyleCode
    int MergeLeft = 0;              // image pixel of the merged picture's top-left corner
    int MergeTop = 0;               //   for MergeStyle 1
    // Blends the picture of the file (any format LoadFile reads) / the bitmap into the image.
    bool MergeFile(const QString& path);
    bool MergeBitmap(const QImage& bitmap);

    // ---- Text --------------------------------------------------------------------------------
    TextFontSpec TextFont;
    OleColor TextColor = 0;
    OleColor TextBackColor = 0x00FFFFFF;
    bool TextTransparent = true; // no background box behind the text
    bool TextAntiAlias = true;
    float TextAngle = 0.0F; // degrees, positive counter-clockwise (-90 runs top to bottom)
    int TextLayout = 0;     // TextLayoutCode
    // Size of the text's box in the current font, in pixels (one line).
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Draws the text with its box's anchor at (x, y): the top of the box, and its left end,
    // centre or right end by TextLayout; the box is turned by TextAngle about that point.
    bool DrawText(int x, int y, const QString& text);

    // ---- EXIF --------------------------------------------------------------------------------
    // Attributes of the primary image (IFD0, EXIF, GPS and interoperability directories) in file
    // order, by their tag names ("Make", "DateTimeOriginal", "ExifOffset"). Values: text as text,
    // integers in decimal, rationals as "n/d", UNDEFINED bytes as two-digit hex joined by ",";
    // several components joined by " ".
    int ExifCount() const;
    QString ExifName(int index) const;
    QString ExifValue(int index) const;
    // Value of the attribute of that name; empty text when the image has none.
    QString ExifValueByName(const QString& name) const;
    // Attributes of the EXIF thumbnail's directory (IFD1) in file order, by tag name, with values
    // as ExifValue gives them. None for a TIFF, whose second directory is a page of its own.
    struct ExifAttribute {
        QString name;
        QString value;
    };
    QList<ExifAttribute> ExifThumbnailAttributes() const;
    // "yyyy:MM:dd HH:mm:ss" (EXIF date text) to a plain date and time, held as UTC (the text
    // names no zone); invalid when it is no such text.
    QDateTime ExifTextDate(const QString& text) const;
    // A date-time as EXIF date text.
    QString ExifDateText(const QDateTime& dateTime) const;
    // Sets (adds or replaces) the attribute from text in the form ExifValue gives; false when the
    // name is no known EXIF tag or the text does not fit its type.
    bool ExifSetTag(const QString& name, const QString& value);
    // Removes the attribute; false when the image did not hold it.
    bool ExifDeleteTag(const QString& name);
    // Removes every attribute but an orientation that turns the picture, so the photo keeps
    // standing as it was taken.
    void ExifClearAll();
    // Trims the metadata the next save writes to what a picture made for the web needs: the
    // colour profile and the values chosen here, nothing else (no maker note, EXIF thumbnail,
    // GPS position unless named, other XMP or comments).
    struct WebMetadata {
        QStringList exifTags;        // attribute names, as ExifValueByName takes them
        QList<IptcField> iptcFields; // text fields
        QList<IptcValue> iptcValues; // lists, dates and times
        QList<int> customFields;     // IptcCustomField numbers
    };
    void KeepMetadataForWeb(const WebMetadata& keep);

    // ---- IPTC --------------------------------------------------------------------------------
    // True when the image carries any IPTC field (IIM datasets or our XMP fields).
    bool HasIptc() const;
    QString IptcText(IptcField field) const;
    void setIptcText(IptcField field, const QString& value);
#define QUILLOMAR_IPTC_TEXT(Name)                                                                  \
    QString Iptc##Name() const {                                                                   \
        return IptcText(IptcField::Name);                                                          \
    }                                                                                              \
    void setIptc##Name(const QString& value) {                                                     \
        setIptcText(IptcField::Name, value);                                                       \
    }
    QUILLOMAR_IPTC_TEXT(Caption)
    QUILLOMAR_IPTC_TEXT(CaptionWriter)
    QUILLOMAR_IPTC_TEXT(Headline)
    QUILLOMAR_IPTC_TEXT(SpecialInstructions)
    QUILLOMAR_IPTC_TEXT(Category)
    QUILLOMAR_IPTC_TEXT(Byline)
    QUILLOMAR_IPTC_TEXT(BylineTitle)
    QUILLOMAR_IPTC_TEXT(Credit)
    QUILLOMAR_IPTC_TEXT(Source)
    QUILLOMAR_IPTC_TEXT(ObjectName)
    QUILLOMAR_IPTC_TEXT(City)
    QUILLOMAR_IPTC_TEXT(ProvinceState)
    QUILLOMAR_IPTC_TEXT(CountryName)
    QUILLOMAR_IPTC_TEXT(TransmissionReference)
    QUILLOMAR_IPTC_TEXT(CopyrightNotice)
    QUILLOMAR_IPTC_TEXT(ImageUrl)
    QUILLOMAR_IPTC_TEXT(EditStatus)
    QUILLOMAR_IPTC_TEXT(FixtureIdentifier)
    QUILLOMAR_IPTC_TEXT(ReferenceService)
    QUILLOMAR_IPTC_TEXT(ReferenceNumber)
    QUILLOMAR_IPTC_TEXT(OriginatingProgram)
    QUILLOMAR_IPTC_TEXT(ProgramVersion)
    QUILLOMAR_IPTC_TEXT(ObjectCycle)
    QUILLOMAR_IPTC_TEXT(Sublocation)
    QUILLOMAR_IPTC_TEXT(CountryCode)
    QUILLOMAR_IPTC_TEXT(LocalCaption)
    QUILLOMAR_IPTC_TEXT(ImageNotes)
#undef QUILLOMAR_IPTC_TEXT
    // The author of naming tokens: the by-line.
    QString IptcAuthor() const {
        return IptcByline();
    }
    // Custom fields 1 to 20 (other numbers read empty and write nothing).
    QString IptcCustomField(int number) const;
    void setIptcCustomField(int number, const QString& value);
    // Date fields (null when absent) and time fields (invalid when absent).
    QDate IptcDateCreated() const;
    void setIptcDateCreated(const QDate& date);
    QDate IptcDateReleased() const;
    void setIptcDateReleased(const QDate& date);
    QDate IptcReferenceDate() const;
    void setIptcReferenceDate(const QDate& date);
    QTime IptcTimeCreated() const;
    void setIptcTimeCreated(const QTime& time);
    QTime IptcTimeReleased() const;
    void setIptcTimeReleased(const QTime& time);
    // Urgency 0 (none) to 9.
    int IptcUrgency() const;
    void setIptcUrgency(int urgency);
    // Keywords and supplemental categories, indexed from 0 (out of range: empty text).
    int IptcKeywordCount() const;
    QString IptcKeyword(int index) const;
    void IptcAddKeyword(const QString& keyword);
    void IptcClearKeywords();
    int IptcSupplementalCategoryCount() const;
    QString IptcSupplementalCategory(int index) const;
    void IptcAddSupplementalCategory(const QString& category);
    void IptcClearSupplementalCategories();
    void IptcClearAll();
    // An IPTC file (.ffo) is the raw IPTC-IIM record (datasets 0x1C record dataset length value).
    // Loading replaces all IPTC fields of the image; false (nothing changed) for a file that is
    // missing, larger than 1 MiB or not a valid record (an empty file is a record without
    // fields). Saving writes the IIM datasets; the fields kept in XMP have none and stay out.
    bool IptcLoadFile(const QString& path);
    bool IptcSaveFile(const QString& path);

    // ---- Printing ----------------------------------------------------------------------------
    // Print settings carried by the caller between runs (the box defines their meaning):
    bool PrintOption141 = false;   // fit the image to the printable area
    bool PrintOption140 = false;   // centre the image on the page
    int PrintOption138 = 1;        // copies
    int PrintOption135 = -1;       // orientation: -1 as the image's shape, 0 portrait, 1 landscape
    double PrintOption133 = 0.0;   // left offset in inches (when not centred)
    double PrintOption134 = 0.0;   // top offset in inches (when not centred)
    int PrintOption132 = 0;        // colour mode: 0 colour, 1 greyscale
    int PrintOption283 = 0;        // dots per inch; 0 = own size (96 dpi), shrunk to the page
    double PrintOption139 = 100.0; // scale in percent when not fitting
    int PrintOption136 = 0;        // page size: 0 the printer's, 1 A4, 2 Letter
    bool PrintOption137 = false;   // show the print dialog before the next PrintImage
    // When not empty, PrintImage writes a PDF file there instead of using a printer.
    QString PrintFileName;
    // Prints the image with the settings above; returns 1 when printed, 0 when the dialog was
    // cancelled or printing failed (LastError tells which).
    int PrintImage();

    // ---- Acquisition (scanners and cameras through SANE) -------------------------------------
    // True when SANE lists at least one device.
    bool TwainAvailable();
    // Kept for callers that set them before each acquisition; the acquisition needs no switches:
    // it always delivers every page, and always lets the user choose the device and its options.
    bool TwainOption267 = false;
    bool TwainOption266 = false;
    bool TwainOption195 = false;
    // Shows the acquisition dialog (device, source, mode, resolution), where the user starts the
    // scan and can cancel it, and returns when the dialog has closed. Every page becomes the image
    // in turn and raises ImageAcquired while the dialog is open, with TwainImageNumber counting
    // from 1 and ColorFormat set to what the page is: 6 for a black-and-white (one-bit) page, 2
    // for grey, 0 for colour. False when no page arrived: LastError is Cancelled when the user
    // closed the dialog (the dialog itself shows why a scan failed), else why the box could not
    // take the page.
    bool TwainAcquire();
    int TwainImageNumber() const {
        return m_twainImageNumber;
    }
    // Stops the acquisition under way: no further page arrives; the dialog closes once the
    // scanner has stopped. Does nothing when none runs.
    void TwainStop();

    // ---- Dialogs the box shows; replaceable so no test ever blocks on a window ----------------
    using PrintDialogHook = std::function<bool(QPrinter& printer)>;      // true: go ahead
    using SaveDialogHook = std::function<QString(const QString& title)>; // empty: cancelled
    static void setPrintDialog(PrintDialogHook hook);
    static void setSaveDialog(SaveDialogHook hook);

    // Tag text of the box (the caller's own use: a path, a size text).
    QString Tag;

  Q_SIGNALS:
    // The image or its geometry changed, or a repaint was asked for.
    void changed();
    // Only the overlay changed, within `area` (displayed pixels).
    void overlayChanged(const QRect& area);
    // A page of the acquisition under way is the image now (TwainAcquire).
    void ImageAcquired();

  private:
    enum class SelectTool { None, Rect, RedEye };

    bool fail(ImageBoxErrorCode code, const QString& description);
    // The steps every load shares: empty the box first, then either fail (the box stays empty)
    // or take the image, turned upright by the orientation of the file's page, with the metadata
    // read from the file's bytes.
    void beginLoad();
    bool failLoad(ImageBoxErrorCode code, const QString& description);
    bool finishLoad(QImage image, int bitsPerPixel, const QByteArray& fileBytes, int page);
    bool takeUpright(QImage image, int bitsPerPixel, const QByteArray& fileBytes);
    void clearError() {
        m_lastError = {};
    }
    // Replaces the pixels after an edit (converted to the working format), keeps the metadata,
    // refits the view and repaints; false (and unchanged) when the image is null or oversized.
    bool setEditedImage(QImage image);
    // Fails with NoImage when the box is empty.
    bool requireImage();
    // Takes the outcome of a pixel operation: its image through setEditedImage, or its error.
    bool commitEdit(const imageops::ImageResult& result);
    double viewScale() const;
    QByteArray encode(ImageFormatCode format, bool withMetadata);
    // The freshly encoded file with the metadata written into it; empty, with the error set, on
    // failure.
    QByteArray withFreshMetadata(const QByteArray& bytes, QSize pixelSize,
                                 const QByteArray& thumbnailJpeg);
    bool writeFileAtomically(const QString& path, const QByteArray& bytes);
    // The EXIF thumbnail of the pixels as they are saved (grey when the save is grey).
    QByteArray exifThumbnail() const;

    QImage m_image;
    quint64 m_pictureHandovers = 0;
    std::unique_ptr<MetadataStore> m_meta;
    QByteArray m_shownProfile; // see setShownColourProfile
    ImageBoxError m_lastError;
    QString m_metadataLeftOut;
    bool m_loadFailed = false;
    int m_bitsPerPixel = 0;
    int m_boxWidth = 0;
    int m_boxHeight = 0;
    bool m_autoZoom = false;
    double m_zoom = 100.0;
    std::vector<OverlayFigure> m_overlay;
    SelectTool m_selectTool = SelectTool::None;
    QRect m_selectionBand;
    int m_twainImageNumber = 0;
    scanner::ScanSession* m_twainSession = nullptr; // the acquisition under way
};
