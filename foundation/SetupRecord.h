/*
 * Declares every stored setting as one aggregate of per-area structs, together with
 * forEachSetupField, a template that walks those fields in file order and hands over a dotted name
 * and a default for each. A loader, a saver or a defaulter supplies the visitor. Passing const
 * SetupRecord lets a saver read the fields without being able to write them. Defaults that depend
 * on the machine (program folder, screen density, the start folder) come in through
 * SetupDefaultsContext, so the same walk yields different defaults on different screens.
 */
#pragma once
// The settings record of the main program: every setting that outlives a run.
//
// The record is stored as its packed binary image: the fields below in declaration order,
// little-endian, without padding or header. Field types and their widths in the file:
//   Byte   quint8   1   check boxes 0/1, option groups and lists their index
//   Integer qint16  2
//   Boolean bool    2   0 false, -1 true
//   Long   qint32   4
//   Colour OleColor 4   0x00BBGGRR, or 0x800000nn for system colour nn
//   Double double   8
//   Text   QString  2+n a 16-bit byte count n, then n bytes of UTF-8
// forEachSetupField is the one declaration of that layout and of the defaults: loading, saving
// and filling the defaults all walk it, so a field added there is added everywhere.
#include "modConvert.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace setup {

using Byte = quint8;
using Integer = qint16;
using Long = qint32;
using Colour = modConvert::OleColor;

// System colours in the 0x800000nn form from the table above: the low byte is an index into the
// system colours and must be resolved before it can be used as RGB.
constexpr Colour kWindowText = 0x80000008u;
constexpr Colour kCaptionText = 0x80000009u;
constexpr Colour kHighlightText = 0x8000000Eu;

// Six bytes in the file: Compression 2, then ColorFormat 4, with no padding between them whatever
// sizeof says.
struct SaveTIFFOptions {
    Integer Compression = 0; // 0 none, 1 Packbits, 2 CCITT group 4
    Long ColorFormat = 0;
};
// Ten bytes in the file: LZW 1, Transparent 1, TransparentColor 4, ColorFormat 4.
struct SaveGIFOptions {
    Byte LZW = 0;
    Byte Transparent = 0;
    Colour TransparentColor = 0;
    Long ColorFormat = 0;
};
// Holds the same kinds of member as GIF's in another order. The file keeps this order, so the
// members cannot be reordered to match.
struct SavePNGOptions {
    Long ColorFormat = 0;
    Byte Transparent = 0;
    Colour TransparentColor = 0;
};
// Seven bytes in the file: ColorFormat 4, Quality 2, Progressive 1.
struct SaveJPGOptions {
    Long ColorFormat = 0;
    Integer Quality = 0;
    Byte Progressive = 0;
};

// In the file: 2 + 2 for the first two fields, then TIFF 6, GIF 10, PNG 9 and JPG 7, then 4 + 4 +
// 1, for 45 bytes in all.
struct InteractiveSaveSettings {
    // An index into that list, so the default 2 is JPG.
    Integer FormatIndex = 0; // BMP, GIF, JPG, PCX, PNG, WBMP, PSD, TIF, PDF
    Integer BMPColorFormat = 0;
    SaveTIFFOptions TIFF;
    SaveGIFOptions GIF;
    SavePNGOptions PNG;
    SaveJPGOptions JPG;
    // Twips, 1440 to the inch. The default 9500 is about 633 pixels at 15 twips per pixel.
    Long FormWidth = 0; // twips
    Long FormHeight = 0;
    Byte PreviewZoom = 0; // 0 best fit, 1 actual size
};

struct BatchSaveSettings {
    Integer JPEGQuality = 0;
    Byte Progressive = 0;
    Byte Grayscale = 0;
    QString SuffixToken;
    QString PrefixToken;
    QString Separator1;
    QString Separator2;
    Integer NamingMode = 0; // 0 original name, 1 hybrid, 2 generic
    QString GenericName;
    QString CounterStart;
    Byte UseDestinationFolder = 0;
    QString DestinationFolder;
    Byte Overwrite = 0;
    // The only bool in this group: two bytes in the file, 0 or -1, unlike C++'s single byte.
    bool Proceed = false;
    Byte ImportIPTC = 0;
    Byte ImportEXIF = 0;
    QString IPTCTemplate;
    QString EXIFTemplate;
    Byte ProcessTasks = 0;
};

struct GeneralSettings {
    Byte ShowTips = 0;
};

struct WindowSizeSettings {
    Long Width = 0; // twips
    Long Height = 0;
    // Reserved fields are still written, so the fields after them keep their offsets in the file.
    Byte Reserved = 0;
};

// Each splitter has its own Integer, and they are not parts of one total: the defaults 70, 30, 50
// and 50 do not add up to 100.
struct SplitterSettings { // percentages
    Integer Main = 0;
    Integer Right = 0;
    Integer Left = 0;
    Integer View = 0;
};

struct FolderTreeSettings {
    QString LastFolder;
};

struct PreviewMenuSettings {
    Byte FitMode = 0;     // 0 best fit, 1 actual size
    Byte PreviewType = 0; // 0 original, 1 optimized
};

struct FolderViewSettings {
    // A Long, 4 bytes, although it holds only a small view code.
    Long ViewMode = 0; // 0 thumbnails, 3 details
    // File Name, Resolution, Size, Pages, Type, Date Created, Date Modified, Date Accessed
    std::array<Integer, 8> ColumnWidths{};
    bool FullRowSelect = false;
    Integer ThumbWidth = 0;
    Integer ThumbHeight = 0;
    Byte FileSizeStyle = 0; // 0 short, 1 long
};

struct BasketViewSettings {
    // Same column order as BasketItem::Column up to Path; the Description column has no stored
    // width.
    std::array<Integer, 5> ColumnWidths{}; // File Name, Resolution, Size, Type, Path
    bool FullRowSelect = false;
    Integer ThumbWidth = 0;
    Integer ThumbHeight = 0;
    Long Reserved1 = 0;
    Long Reserved2 = 0;
    QString LastBasketPath;
};

// Each array is one field of two Integers, 4 bytes.
struct MetadataViewSettings {
    std::array<Integer, 2> ExifColumns{}; // Attribute, Value
    std::array<Integer, 2> IptcColumns{};
};

struct TwainSettings {
    Byte AcquireMode = 0; // 0 to the basket, 1 to disk
    Byte FileMode = 0;    // 0 single-page files, 1 one multi-page file
    QString GenericName;
    // An index into the listed formats; MultiPageFormat indexes only its own list of two.
    Integer SinglePageFormat = 0; // BMP, JPG, TIF, PDF, PSD, GIF
    Integer MultiPageFormat = 0;  // TIF, PDF
    Byte Overwrite = 0;
    QString Folder;
};

struct ResizeOptions {
    Byte Mode = 0; // 0 to a size, 1 scale
    Byte KeepRatio = 0;
    Byte Resample = 0;
    Integer Scale = 0;
};
struct CanvasOptions {
    Colour BackColor = 0;
    // Four Integers written as one field, 8 bytes, each defaulting to 10.
    std::array<Integer, 4> Sizes{};
};
struct RotateOptions {
    Integer Degrees = 0;
    Byte Resample = 0;
    Colour BackColor = 0;
};
// A slider value and the three channel check boxes (contrast and brightness panels).
struct ChannelAdjustOptions {
    // One struct serves both panels through the aliases below, so a change here changes the stored
    // layout of Contrast and Brightness alike.
    Integer Value = 0;
    Byte Red = 0;
    Byte Green = 0;
    Byte Blue = 0;
};
using ContrastOptions = ChannelAdjustOptions;
using BrightnessOptions = ChannelAdjustOptions;
// Blur's value is an Integer of 2 bytes and Sharpen's is a Byte of 1; their defaults I(1) and B(1)
// are typed to match.
struct BlurOptions {
    Integer Value = 0;
};
struct SharpenOptions {
    Byte Value = 0;
};
struct CropOptions {
    Byte Mode = 0;  // 0 mouse, 1 key-in
    Byte Shape = 0; // 0 rectangle, 1 ellipse
};
// Mixes Texts, Bytes, Integers and two Colours; its size in the file depends on the length of
// Text.
struct TextOptions {
    QString Text;
    Byte Transparent = 0;
    Colour BackColor = 0;
    Integer Filter = 0;
    Integer Position = 0; // 0..8 the 3 x 3 grid, 9 a picked point
    Integer FontIndex = 0;
    Integer FontSize = 0;
    Colour ForeColor = 0;
    Byte Bold = 0;
    Byte Reserved1 = 0;
    Byte Reserved2 = 0;
    Integer Angle = 0;
    Byte Alignment = 0;
    Byte Orientation = 0;
};
struct FlipOptions {
    Byte Direction = 0; // 0 horizontal, 1 vertical
};
struct WatermarkOptions {
    Byte Transparent = 0;
    Integer MergeStyle = 0;
    Colour TransparentColor = 0;
    Integer Transparency = 0;
    QString ImageFile;
};
struct FrameOptions {
    Byte Style = 0; // 0 image frame, 1 colour frame
    Integer Size = 0;
    Colour Color = 0;
    Integer ImageIndex = 0;
    Byte ResizeCanvas = 0;
};
struct MaskOptions {
    Integer MaskIndex = 0;
    Byte Transparent = 0;
    Integer Level = 0;
};
struct ShadowOptions {
    Integer Style = 0;
};

// The fourteen task option groups, which forEachSetupField writes one after another in this order.
struct TaskOptionSettings {
    ResizeOptions Resize;
    CanvasOptions Canvas;
    RotateOptions Rotate;
    ContrastOptions Contrast;
    BrightnessOptions Brightness;
    BlurOptions Blur;
    SharpenOptions Sharpen;
    CropOptions Crop;
    TextOptions Text;
    FlipOptions Flip;
    WatermarkOptions Watermark;
    FrameOptions Frame;
    MaskOptions Mask;
    ShadowOptions Shadow;
};

// The options of the screensaver and greeting builders.
struct PackageBuildSettings {
    // Both builders share this struct through the aliases, so each stores a Byte and then an
    // Integer, 3 bytes.
    Byte ProcessTasks = 0; // apply the task list to the images
    Integer Quality = 0;   // JPEG quality of the packed images
};
using ScreensaverSettings = PackageBuildSettings;
using GreetingSettings = PackageBuildSettings;

struct SlideShowSettings {
    Colour BackColor = 0;
    Integer Interval = 0; // seconds per image
    Byte ProcessTasks = 0;
    Integer Quality = 0;
};

struct CaptureSettings {
    // An Integer code, 2 bytes, for three values, where other codes in the record are Bytes.
    Integer Mode = 0; // 0 desktop, 1 foreground window, 2 background
    QString GenericName;
    QString Folder;
};

// AlbumSettings writes the thumbnail, page, container, font, output and metadata options in that
// order.
struct AlbumThumbnailOptions {
    Integer Width = 0;
    Integer Height = 0;
    Byte Resample = 0;
    Integer BorderSize = 0;
    Colour BorderColor = 0;
    Integer PerRow = 0;
    Byte ShowFileName = 0;
    Byte ShowResolution = 0;
};
struct AlbumPageOptions {
    Byte Style = 0; // 0 gradient picture, 1 plain colour
    Integer Image = 0;
    Colour Color = 0;
};
struct AlbumContainerOptions {
    // Background is an Integer code; Image and Color are both kept whichever background is chosen.
    Integer Background = 0; // 0 gradient, 1 transparent, 2 colour
    Integer Image = 0;
    Colour Color = 0;
    Integer TableBorder = 0;
    Colour BorderColor = 0;
};
struct AlbumFontOptions {
    QString Name;
    Integer Size = 0; // index in the size list
    Colour Color = 0;
};
struct AlbumOutputOptions {
    QString Title;
    QString Folder;
    Integer Quality = 0;
    Byte Progressive = 0;
    Byte ProcessTasks = 0;
    Byte OpenWhenDone = 0;
};
struct AlbumMetadataOptions {
    Colour FontColor = 0;
};

struct AlbumSettings {
    AlbumThumbnailOptions Thumbnail;
    AlbumPageOptions Page;
    AlbumContainerOptions Container;
    AlbumFontOptions Font;
    AlbumOutputOptions Output;
    AlbumMetadataOptions Metadata;
};

// Print options of the image box, copied to its members before printing and back afterwards.
struct PrintSettings {
    // Each option keeps the width given here. The stored order is the one listed, not the order of
    // the numbers in the names.
    Long PrintOption135 = 0;
    Long PrintOption283 = 0;
    Byte PrintOption136 = 0;
    // Doubles take 8 bytes each in the file.
    double PrintOption133 = 0.0;
    double PrintOption134 = 0.0;
    Long PrintOption138 = 0;
    double PrintOption139 = 0.0;
    Byte PrintOption132 = 0;
    bool PrintOption140 = false;
    bool PrintOption141 = false;
};

} // namespace setup

// A freshly constructed record is all zero, false and empty; the defaults come from
// modINI::fncDefaultSetup.
struct SetupRecord {
    // forEachSetupField visits the top-level members in this same order. That walk, not this
    // struct, fixes the order in the file.
    setup::InteractiveSaveSettings InteractiveSaveSettings;
    setup::BatchSaveSettings BatchSaveSettings;
    setup::GeneralSettings GeneralSettings;
    setup::WindowSizeSettings WindowSizeSettings;
    setup::SplitterSettings SplitterSettings;
    setup::FolderTreeSettings FolderTreeSettings;
    setup::PreviewMenuSettings PreviewMenuSettings;
    setup::FolderViewSettings FolderViewSettings;
    setup::BasketViewSettings BasketViewSettings;
    setup::MetadataViewSettings MetadataViewSettings;
    setup::TwainSettings TwainSettings;
    setup::TaskOptionSettings TaskOptionSettings;
    setup::ScreensaverSettings ScreensaverSettings;
    setup::SlideShowSettings SlideShowSettings;
    setup::CaptureSettings CaptureSettings;
    setup::GreetingSettings GreetingSettings;
    setup::AlbumSettings AlbumSettings;
    setup::PrintSettings PrintSettings;
};

// What the defaults depend on at run time.
struct SetupDefaultsContext {
    QString programFolder;        // no trailing separator unless it is the root
    // 15 is 1440 / 96, the value at 96 dots per inch; at 120 dots per inch it would be 12.
    double twipsPerPixelX = 15.0; // 1440 / logical dots per inch
    double twipsPerPixelY = 15.0;
    // Where the folder tree opens before a folder was stored: the user's pictures, else home.
    // Empty: the program's folder.
    QString startFolder;
};

// The layout of the record: calls visit(name, field, defaultValue) for every field in file order.
// Record is SetupRecord or const SetupRecord; arrays are one field each.
template <class Record, class Visitor>
void forEachSetupField(Record& r, const SetupDefaultsContext& c, Visitor&& visit) {
    using namespace setup;
    using I = Integer;
    using B = Byte;
    using L = Long;
    // A copy of the program folder. It is used bare for the folder defaults and, through below, as
    // the parent of the Acquired and Captured folders.
    const QString folder = c.programFolder;
    // Example: "/opt/app" gives below "/opt/app/". A root "/" already ends with '/' and stays as
    // it is, so the separator is not doubled.
    const QString below = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');

    auto& is = r.InteractiveSaveSettings;
    // Each default is written in the field's own type (I, B, L, Colour, QString, bool, double,
    // std::array), so the visitor gets the same type for the field and its default.
    visit("InteractiveSaveSettings.FormatIndex", is.FormatIndex, I(2));
    visit("InteractiveSaveSettings.BMPColorFormat", is.BMPColorFormat, I(0));
    visit("InteractiveSaveSettings.TIFF.Compression", is.TIFF.Compression, I(0));
    visit("InteractiveSaveSettings.TIFF.ColorFormat", is.TIFF.ColorFormat, L(0));
    visit("InteractiveSaveSettings.GIF.LZW", is.GIF.LZW, B(1));
    visit("InteractiveSaveSettings.GIF.Transparent", is.GIF.Transparent, B(0));
    visit("InteractiveSaveSettings.GIF.TransparentColor", is.GIF.TransparentColor, kHighlightText);
    visit("InteractiveSaveSettings.GIF.ColorFormat", is.GIF.ColorFormat, L(0));
    visit("InteractiveSaveSettings.PNG.ColorFormat", is.PNG.ColorFormat, L(0));
    visit("InteractiveSaveSettings.PNG.Transparent", is.PNG.Transparent, B(0));
    visit("InteractiveSaveSettings.PNG.TransparentColor", is.PNG.TransparentColor, kHighlightText);
    visit("InteractiveSaveSettings.JPG.ColorFormat", is.JPG.ColorFormat, L(0));
    // JPEG quality defaults to 80 here and for batch saving, screensaver, slide show and greeting,
    // but to 75 for album output.
    visit("InteractiveSaveSettings.JPG.Quality", is.JPG.Quality, I(80));
    visit("InteractiveSaveSettings.JPG.Progressive", is.JPG.Progressive, B(0));
    // 9500 by 6000 twips is about 633 by 400 pixels at 15 twips per pixel.
    visit("InteractiveSaveSettings.FormWidth", is.FormWidth, L(9500));
    visit("InteractiveSaveSettings.FormHeight", is.FormHeight, L(6000));
    visit("InteractiveSaveSettings.PreviewZoom", is.PreviewZoom, B(0));

    auto& bs = r.BatchSaveSettings;
    visit("BatchSaveSettings.JPEGQuality", bs.JPEGQuality, I(80));
    visit("BatchSaveSettings.Progressive", bs.Progressive, B(0));
    visit("BatchSaveSettings.Grayscale", bs.Grayscale, B(0));
    visit("BatchSaveSettings.SuffixToken", bs.SuffixToken, QString());
    visit("BatchSaveSettings.PrefixToken", bs.PrefixToken, QString());
    visit("BatchSaveSettings.Separator1", bs.Separator1, QStringLiteral("_"));
    visit("BatchSaveSettings.Separator2", bs.Separator2, QStringLiteral("_"));
    visit("BatchSaveSettings.NamingMode", bs.NamingMode, I(0));
    // Stored as 2 + 6 bytes: the count 6, then the UTF-8 of "Sample". A name with non-ASCII
    // letters takes more bytes than characters, and the 16-bit count caps it at 65535 bytes.
    visit("BatchSaveSettings.GenericName", bs.GenericName, QStringLiteral("Sample"));
    visit("BatchSaveSettings.CounterStart", bs.CounterStart, QStringLiteral("[Starting 1]"));
    visit("BatchSaveSettings.UseDestinationFolder", bs.UseDestinationFolder, B(0));
    visit("BatchSaveSettings.DestinationFolder", bs.DestinationFolder, folder);
    visit("BatchSaveSettings.Overwrite", bs.Overwrite, B(1));
    visit("BatchSaveSettings.Proceed", bs.Proceed, false);
    visit("BatchSaveSettings.ImportIPTC", bs.ImportIPTC, B(0));
    visit("BatchSaveSettings.ImportEXIF", bs.ImportEXIF, B(0));
    visit("BatchSaveSettings.IPTCTemplate", bs.IPTCTemplate, QString());
    visit("BatchSaveSettings.EXIFTemplate", bs.EXIFTemplate, QString());
    visit("BatchSaveSettings.ProcessTasks", bs.ProcessTasks, B(1));

    visit("GeneralSettings.ShowTips", r.GeneralSettings.ShowTips, B(1));

    auto& ws = r.WindowSizeSettings;
    // Worked: at 15 twips per pixel the width is 640 * 15 = 9600 twips and the height 480 * 15 =
    // 7200; at 12 they are 7680 and 5760. The product is a double, so it passes through
    // fncRoundClamped before it becomes a Long.
    visit("WindowSizeSettings.Width", ws.Width,
          L(modConvert::fncRoundClamped(640 * c.twipsPerPixelX)));
    visit("WindowSizeSettings.Height", ws.Height,
          L(modConvert::fncRoundClamped(480 * c.twipsPerPixelY)));
    visit("WindowSizeSettings.Reserved", ws.Reserved, B(0));

    auto& sp = r.SplitterSettings;
    visit("SplitterSettings.Main", sp.Main, I(70));
    visit("SplitterSettings.Right", sp.Right, I(30));
    visit("SplitterSettings.Left", sp.Left, I(50));
    visit("SplitterSettings.View", sp.View, I(50));

    // An empty startFolder falls back to the program folder itself.
    visit("FolderTreeSettings.LastFolder", r.FolderTreeSettings.LastFolder,
          c.startFolder.isEmpty() ? folder : c.startFolder);

    // FitMode 0 is best fit and PreviewType 1 is optimized, by the codes on PreviewMenuSettings.
    visit("PreviewMenuSettings.FitMode", r.PreviewMenuSettings.FitMode, B(0));
    visit("PreviewMenuSettings.PreviewType", r.PreviewMenuSettings.PreviewType, B(1));

    auto& fv = r.FolderViewSettings;
    visit("FolderViewSettings.ViewMode", fv.ViewMode, L(0));
    // The whole array is one visit: eight Integers, 16 bytes, each defaulting to 100.
    visit("FolderViewSettings.ColumnWidths", fv.ColumnWidths,
          std::array<I, 8>{100, 100, 100, 100, 100, 100, 100, 100});
    visit("FolderViewSettings.FullRowSelect", fv.FullRowSelect, false);
    visit("FolderViewSettings.ThumbWidth", fv.ThumbWidth, I(40));
    visit("FolderViewSettings.ThumbHeight", fv.ThumbHeight, I(40));
    visit("FolderViewSettings.FileSizeStyle", fv.FileSizeStyle, B(0));

    auto& bv = r.BasketViewSettings;
    visit("BasketViewSettings.ColumnWidths", bv.ColumnWidths,
          std::array<I, 5>{100, 100, 100, 100, 100});
    visit("BasketViewSettings.FullRowSelect", bv.FullRowSelect, false);
    visit("BasketViewSettings.ThumbWidth", bv.ThumbWidth, I(40));
    visit("BasketViewSettings.ThumbHeight", bv.ThumbHeight, I(40));
    visit("BasketViewSettings.Reserved1", bv.Reserved1, L(0));
    visit("BasketViewSettings.Reserved2", bv.Reserved2, L(0));
    visit("BasketViewSettings.LastBasketPath", bv.LastBasketPath, folder);

    auto& mv = r.MetadataViewSettings;
    visit("MetadataViewSettings.ExifColumns", mv.ExifColumns, std::array<I, 2>{100, 200});
    visit("MetadataViewSettings.IptcColumns", mv.IptcColumns, std::array<I, 2>{100, 200});

    auto& tw = r.TwainSettings;
    visit("TwainSettings.AcquireMode", tw.AcquireMode, B(0));
    visit("TwainSettings.FileMode", tw.FileMode, B(0));
    visit("TwainSettings.GenericName", tw.GenericName, QStringLiteral("Twain"));
    visit("TwainSettings.SinglePageFormat", tw.SinglePageFormat, I(0));
    visit("TwainSettings.MultiPageFormat", tw.MultiPageFormat, I(0));
    visit("TwainSettings.Overwrite", tw.Overwrite, B(0));
    // With program folder "/opt/app" the default is "/opt/app/Acquired/", which ends in a
    // separator.
    visit("TwainSettings.Folder", tw.Folder, below + QStringLiteral("Acquired/"));

    auto& to = r.TaskOptionSettings;
    visit("TaskOptionSettings.Resize.Mode", to.Resize.Mode, B(0));
    visit("TaskOptionSettings.Resize.KeepRatio", to.Resize.KeepRatio, B(1));
    visit("TaskOptionSettings.Resize.Resample", to.Resize.Resample, B(0));
    visit("TaskOptionSettings.Resize.Scale", to.Resize.Scale, I(50));
    visit("TaskOptionSettings.Canvas.BackColor", to.Canvas.BackColor, kHighlightText);
    visit("TaskOptionSettings.Canvas.Sizes", to.Canvas.Sizes, std::array<I, 4>{10, 10, 10, 10});
    visit("TaskOptionSettings.Rotate.Degrees", to.Rotate.Degrees, I(0));
    visit("TaskOptionSettings.Rotate.Resample", to.Rotate.Resample, B(0));
    visit("TaskOptionSettings.Rotate.BackColor", to.Rotate.BackColor, kHighlightText);
    visit("TaskOptionSettings.Contrast.Value", to.Contrast.Value, I(50));
    visit("TaskOptionSettings.Contrast.Red", to.Contrast.Red, B(1));
    visit("TaskOptionSettings.Contrast.Green", to.Contrast.Green, B(1));
    visit("TaskOptionSettings.Contrast.Blue", to.Contrast.Blue, B(1));
    visit("TaskOptionSettings.Brightness.Value", to.Brightness.Value, I(50));
    visit("TaskOptionSettings.Brightness.Red", to.Brightness.Red, B(1));
    visit("TaskOptionSettings.Brightness.Green", to.Brightness.Green, B(1));
    visit("TaskOptionSettings.Brightness.Blue", to.Brightness.Blue, B(1));
    visit("TaskOptionSettings.Blur.Value", to.Blur.Value, I(1));
    visit("TaskOptionSettings.Sharpen.Value", to.Sharpen.Value, B(1));
    // Crop starts in key-in mode (1), not mouse mode.
    visit("TaskOptionSettings.Crop.Mode", to.Crop.Mode, B(1));
    visit("TaskOptionSettings.Crop.Shape", to.Crop.Shape, B(0));
    visit("TaskOptionSettings.Text.Text", to.Text.Text, QStringLiteral("Sample"));
    visit("TaskOptionSettings.Text.Transparent", to.Text.Transparent, B(1));
    visit("TaskOptionSettings.Text.BackColor", to.Text.BackColor, kHighlightText);
    visit("TaskOptionSettings.Text.Filter", to.Text.Filter, I(0));
    visit("TaskOptionSettings.Text.Position", to.Text.Position, I(0));
    visit("TaskOptionSettings.Text.FontIndex", to.Text.FontIndex, I(0));
    visit("TaskOptionSettings.Text.FontSize", to.Text.FontSize, I(14));
    visit("TaskOptionSettings.Text.ForeColor", to.Text.ForeColor, kWindowText);
    visit("TaskOptionSettings.Text.Bold", to.Text.Bold, B(0));
    visit("TaskOptionSettings.Text.Reserved1", to.Text.Reserved1, B(0));
    visit("TaskOptionSettings.Text.Reserved2", to.Text.Reserved2, B(0));
    visit("TaskOptionSettings.Text.Angle", to.Text.Angle, I(0));
    visit("TaskOptionSettings.Text.Alignment", to.Text.Alignment, B(0));
    visit("TaskOptionSettings.Text.Orientation", to.Text.Orientation, B(0));
    visit("TaskOptionSettings.Flip.Direction", to.Flip.Direction, B(0));
    visit("TaskOptionSettings.Watermark.Transparent", to.Watermark.Transparent, B(1));
    visit("TaskOptionSettings.Watermark.MergeStyle", to.Watermark.MergeStyle, I(0));
    visit("TaskOptionSettings.Watermark.TransparentColor", to.Watermark.TransparentColor,
          kCaptionText);
    visit("TaskOptionSettings.Watermark.Transparency", to.Watermark.Transparency, I(50));
    visit("TaskOptionSettings.Watermark.ImageFile", to.Watermark.ImageFile, QString());
    visit("TaskOptionSettings.Frame.Style", to.Frame.Style, B(0));
    visit("TaskOptionSettings.Frame.Size", to.Frame.Size, I(20));
    visit("TaskOptionSettings.Frame.Color", to.Frame.Color, kHighlightText);
    visit("TaskOptionSettings.Frame.ImageIndex", to.Frame.ImageIndex, I(0));
    visit("TaskOptionSettings.Frame.ResizeCanvas", to.Frame.ResizeCanvas, B(1));
    visit("TaskOptionSettings.Mask.MaskIndex", to.Mask.MaskIndex, I(0));
    visit("TaskOptionSettings.Mask.Transparent", to.Mask.Transparent, B(1));
    visit("TaskOptionSettings.Mask.Level", to.Mask.Level, I(0));
    visit("TaskOptionSettings.Shadow.Style", to.Shadow.Style, I(0));

    // The screensaver and greeting defaults match field for field: ProcessTasks 1 and Quality 80.
    visit("ScreensaverSettings.ProcessTasks", r.ScreensaverSettings.ProcessTasks, B(1));
    visit("ScreensaverSettings.Quality", r.ScreensaverSettings.Quality, I(80));

    auto& ss = r.SlideShowSettings;
    // Colour 0 in the 0x00BBGGRR form is black, not a system colour.
    visit("SlideShowSettings.BackColor", ss.BackColor, Colour(0));
    visit("SlideShowSettings.Interval", ss.Interval, I(3));
    visit("SlideShowSettings.ProcessTasks", ss.ProcessTasks, B(1));
    visit("SlideShowSettings.Quality", ss.Quality, I(80));

    auto& cs = r.CaptureSettings;
    visit("CaptureSettings.Mode", cs.Mode, I(0));
    visit("CaptureSettings.GenericName", cs.GenericName, QStringLiteral("Captured"));
    // With "/opt/app" this gives "/opt/app/Captured", with no separator at the end.
    visit("CaptureSettings.Folder", cs.Folder, below + QStringLiteral("Captured"));

    visit("GreetingSettings.ProcessTasks", r.GreetingSettings.ProcessTasks, B(1));
    visit("GreetingSettings.Quality", r.GreetingSettings.Quality, I(80));

    auto& al = r.AlbumSettings;
    visit("AlbumSettings.Thumbnail.Width", al.Thumbnail.Width, I(150));
    visit("AlbumSettings.Thumbnail.Height", al.Thumbnail.Height, I(150));
    visit("AlbumSettings.Thumbnail.Resample", al.Thumbnail.Resample, B(1));
    visit("AlbumSettings.Thumbnail.BorderSize", al.Thumbnail.BorderSize, I(1));
    visit("AlbumSettings.Thumbnail.BorderColor", al.Thumbnail.BorderColor, Colour(0));
    visit("AlbumSettings.Thumbnail.PerRow", al.Thumbnail.PerRow, I(5));
    visit("AlbumSettings.Thumbnail.ShowFileName", al.Thumbnail.ShowFileName, B(1));
    visit("AlbumSettings.Thumbnail.ShowResolution", al.Thumbnail.ShowResolution, B(1));
    visit("AlbumSettings.Page.Style", al.Page.Style, B(0));
    visit("AlbumSettings.Page.Image", al.Page.Image, I(0));
    visit("AlbumSettings.Page.Color", al.Page.Color, kHighlightText);
    visit("AlbumSettings.Container.Background", al.Container.Background, I(0));
    visit("AlbumSettings.Container.Image", al.Container.Image, I(0));
    visit("AlbumSettings.Container.Color", al.Container.Color, kHighlightText);
    visit("AlbumSettings.Container.TableBorder", al.Container.TableBorder, I(1));
    visit("AlbumSettings.Container.BorderColor", al.Container.BorderColor, Colour(0));
    // The font is stored by name, while its size is an index into the size list (default 2), not
    // points.
    visit("AlbumSettings.Font.Name", al.Font.Name, QStringLiteral("Arial"));
    visit("AlbumSettings.Font.Size", al.Font.Size, I(2));
    visit("AlbumSettings.Font.Color", al.Font.Color, Colour(0));
    visit("AlbumSettings.Output.Title", al.Output.Title, QStringLiteral("My Album"));
    visit("AlbumSettings.Output.Folder", al.Output.Folder, folder);
    visit("AlbumSettings.Output.Quality", al.Output.Quality, I(75));
    visit("AlbumSettings.Output.Progressive", al.Output.Progressive, B(0));
    visit("AlbumSettings.Output.ProcessTasks", al.Output.ProcessTasks, B(1));
    visit("AlbumSettings.Output.OpenWhenDone", al.Output.OpenWhenDone, B(0));
    visit("AlbumSettings.Metadata.FontColor", al.Metadata.FontColor, Colour(0));

    auto& pr = r.PrintSettings;
    // -1 is the only negative default in the walk.
    visit("PrintSettings.PrintOption135", pr.PrintOption135, L(-1));
    visit("PrintSettings.PrintOption283", pr.PrintOption283, L(0));
    visit("PrintSettings.PrintOption136", pr.PrintOption136, B(0));
    visit("PrintSettings.PrintOption133", pr.PrintOption133, 0.0);
    visit("PrintSettings.PrintOption134", pr.PrintOption134, 0.0);
    visit("PrintSettings.PrintOption138", pr.PrintOption138, L(1));
    // 100.0, while the other two doubles default to 0.0.
    visit("PrintSettings.PrintOption139", pr.PrintOption139, 100.0);
    visit("PrintSettings.PrintOption132", pr.PrintOption132, B(0));
    visit("PrintSettings.PrintOption140", pr.PrintOption140, false);
    visit("PrintSettings.PrintOption141", pr.PrintOption141, false);
}
