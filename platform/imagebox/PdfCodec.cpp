/*
 * Makes PDF data from a reduced-colour image with qpdf, either a new one-page file or an existing
 * file with one more page. addImagePage turns the image into an image XObject in a matching colour
 * space, drawn by a content stream onto a page of its printed size, and write serialises the
 * document into memory. Both entry points catch any std::exception thrown on the way and report it
 * through *error with an empty result.
 */
#include "PdfCodec.h"

// Only the current qpdf interface is used.
#define POINTERHOLDER_TRANSITION 4

#include <QCoreApplication>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace pdfcodec {

namespace {

using Kind = colorreduction::ReducedImage::Kind;

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// RGB kinds take DeviceRGB and grey or black-and-white images DeviceGray; any other becomes an
// Indexed space with three lookup bytes per palette entry, so 16 entries give a 48-byte string and
// a highest index of 15.
QPDFObjectHandle colorSpace(const colorreduction::ReducedImage& image) {
    if (image.kind == Kind::Rgb24 || image.kind == Kind::Rgba32)
        return QPDFObjectHandle::newName("/DeviceRGB");
    if (image.kind == Kind::Gray8 || image.isBlackWhite())
        return QPDFObjectHandle::newName("/DeviceGray");
    std::string lookup;
    for (const QRgb c : image.palette) {
        lookup.push_back(char(qRed(c)));
        lookup.push_back(char(qGreen(c)));
        lookup.push_back(char(qBlue(c)));
    }
    // The highest index is held at 0 or more, so an empty palette does not give -1.
    return QPDFObjectHandle::newArray(
        {QPDFObjectHandle::newName("/Indexed"), QPDFObjectHandle::newName("/DeviceRGB"),
         QPDFObjectHandle::newInteger(std::max<qsizetype>(0, image.palette.size() - 1)),
         QPDFObjectHandle::newString(lookup)});
}

std::string pixelData(const colorreduction::ReducedImage& image) {
    // Buffers other than RGBA go out as they are; RGBA rows keep the first three of each four
    // bytes, since the colour space chosen for them has three components.
    if (image.kind != Kind::Rgba32)
        return std::string(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
    std::string rgb;
    rgb.reserve(std::size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.row(y);
        for (int x = 0; x < image.width; ++x)
            rgb.append(reinterpret_cast<const char*>(src + 4 * x), 3);
    }
    return rgb;
}

void addImagePage(QPDF& pdf, const colorreduction::ReducedImage& image) {
    // RGB kinds are written at 8 bits per component, all others at the image's own bit depth.
    const bool rgb = image.kind == Kind::Rgb24 || image.kind == Kind::Rgba32;
    QPDFObjectHandle xobject = pdf.newStream(pixelData(image));
    xobject.replaceDict(QPDFObjectHandle::newDictionary({
        {"/Type", QPDFObjectHandle::newName("/XObject")},
        {"/Subtype", QPDFObjectHandle::newName("/Image")},
        {"/Width", QPDFObjectHandle::newInteger(image.width)},
        {"/Height", QPDFObjectHandle::newInteger(image.height)},
        {"/ColorSpace", colorSpace(image)},
        {"/BitsPerComponent", QPDFObjectHandle::newInteger(rgb ? 8 : image.bits)},
    }));

    // The page has the picture's printed size: its pixels at its resolution, 72 points an inch.
    constexpr double kPointsPerInch = 72.0;
    // Printed size in points: 600 pixels at 300 dots per inch gives 600 * 72 / 300 = 144 points,
    // two inches.
    const double width = image.width * kPointsPerInch / image.dotsPerInchX;
    const double height = image.height * kPointsPerInch / image.dotsPerInchY;
    // The cm operator scales the unit square, where an image is drawn, to width by height points,
    // so the picture fills the page; q and Q keep that change within this stream.
    const std::string content = "q\n" + QByteArray::number(width, 'f', 2).toStdString() + " 0 0 " +
                                QByteArray::number(height, 'f', 2).toStdString() +
                                " 0 0 cm\n/Im0 Do\nQ\n";
    QPDFObjectHandle contents = pdf.newStream(content);
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary({
        {"/Type", QPDFObjectHandle::newName("/Page")},
        {"/MediaBox",
         QPDFObjectHandle::newArray(
             {QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
              QPDFObjectHandle::newReal(width, 2), QPDFObjectHandle::newReal(height, 2)})},
        {"/Resources", QPDFObjectHandle::newDictionary(
                           {{"/XObject", QPDFObjectHandle::newDictionary({{"/Im0", xobject}})}})},
        {"/Contents", contents},
    }));
    // The false flag puts the page after any pages already in the document.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
}

QByteArray write(QPDF& pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The same image and options give the same bytes, so a size asked for matches the file.
    writer.setDeterministicID(true);
    writer.write();
    // The writer's buffer is copied into the returned QByteArray.
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

} // namespace

QByteArray encode(const colorreduction::ReducedImage& image, QString* error) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // The document starts with no pages, so the added page is its only one.
        pdf.emptyPDF();
        addImagePage(pdf, image);
        return write(pdf);
    } catch (const std::exception& e) {
        *error = tr("The PDF file could not be made: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }
}

QByteArray appendPage(const QByteArray& file, const colorreduction::ReducedImage& image,
                      QString* error) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // The name only labels the data in qpdf's messages; data qpdf cannot read throws here and
        // ends in the catch below.
        pdf.processMemoryFile("existing file", file.constData(), std::size_t(file.size()));
        addImagePage(pdf, image);
        return write(pdf);
    } catch (const std::exception& e) {
        *error =
            tr("The page could not be added to the PDF file: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace pdfcodec
