#include "PdfCodec.h"

// Only the current qpdf interface is used.
#define POINTERHOLDER_TRANSITION 4

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <map>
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
    return QPDFObjectHandle::newArray(
        {QPDFObjectHandle::newName("/Indexed"), QPDFObjectHandle::newName("/DeviceRGB"),
         QPDFObjectHandle::newInteger(std::max<qsizetype>(0, image.palette.size() - 1)),
         QPDFObjectHandle::newString(lookup)});
}

std::string pixelData(const colorreduction::ReducedImage& image) {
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

// The picture as a page of `pdf`, not yet in its page tree.
QPDFObjectHandle makeImagePage(QPDF& pdf, const colorreduction::ReducedImage& image) {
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
    const double width = image.width * kPointsPerInch / image.dotsPerInchX;
    const double height = image.height * kPointsPerInch / image.dotsPerInchY;
    const std::string content = "q\n" + QByteArray::number(width, 'f', 2).toStdString() + " 0 0 " +
                                QByteArray::number(height, 'f', 2).toStdString() +
                                " 0 0 cm\n/Im0 Do\nQ\n";
    QPDFObjectHandle contents = pdf.newStream(content);
    return pdf.makeIndirectObject(QPDFObjectHandle::newDictionary({
        {"/Type", QPDFObjectHandle::newName("/Page")},
        {"/MediaBox",
         QPDFObjectHandle::newArray(
             {QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
              QPDFObjectHandle::newReal(width, 2), QPDFObjectHandle::newReal(height, 2)})},
        {"/Resources", QPDFObjectHandle::newDictionary(
                           {{"/XObject", QPDFObjectHandle::newDictionary({{"/Im0", xobject}})}})},
        {"/Contents", contents},
    }));
}

void addImagePage(QPDF& pdf, const colorreduction::ReducedImage& image) {
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(makeImagePage(pdf, image)), false);
}

// Where the last cross-reference section starts, read from the end of the file; -1 when the file
// does not end as a PDF does.
qint64 lastXrefOffset(QFile& file) {
    const qint64 size = file.size();
    const qint64 tailStart = std::max<qint64>(0, size - 1024);
    if (!file.seek(tailStart))
        return -1;
    const QByteArray tail = file.read(size - tailStart);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    bool ok = false;
    const qint64 offset = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && offset >= 0 && offset < size ? offset : -1;
}

// Whether the section at `offset` is a classic table (not a cross-reference stream).
bool isXrefTable(QFile& file, qint64 offset) {
    return file.seek(offset) && file.read(4) == "xref";
}

// A page tree the new page can join by changing the root node alone: one flat level of pages and
// nothing the new page would inherit from its parent.
bool isFlatPageTree(QPDFObjectHandle pages) {
    if (!pages.isIndirect() || !pages.isDictionary())
        return false;
    for (const char* inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"})
        if (pages.hasKey(inherited))
            return false;
    QPDFObjectHandle kids = pages.getKey("/Kids");
    QPDFObjectHandle count = pages.getKey("/Count");
    if (!kids.isArray() || !count.isInteger() || count.getIntValue() != kids.getArrayNItems())
        return false;
    for (QPDFObjectHandle kid : kids.aitems())
        if (!kid.isDictionary() || !kid.getKey("/Type").isNameAndEquals("/Page"))
            return false;
    return true;
}

std::string objectText(QPDFObjectHandle object) {
    std::string text = std::to_string(object.getObjectID()) + " " +
                       std::to_string(object.getGeneration()) + " obj\n";
    if (object.isStream()) {
        // Compressed as a whole file's streams are when it is written, so a page costs the same
        // whichever way it joined the file.
        const std::shared_ptr<Buffer> raw = object.getRawStreamData();
        const QByteArray data = qCompress(reinterpret_cast<const uchar*>(raw->getBuffer()),
                                          qsizetype(raw->getSize()))
                                    .mid(4); // a zlib stream behind Qt's four-byte length
        QPDFObjectHandle dict = object.getDict();
        dict.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
        dict.replaceKey("/Length", QPDFObjectHandle::newInteger(data.size()));
        text += dict.unparse() + "\nstream\n";
        text.append(data.constData(), std::size_t(data.size()));
        text += "\nendstream";
    } else {
        text += object.unparseResolved();
    }
    return text + "\nendobj\n";
}

QByteArray write(QPDF& pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The same image and options give the same bytes, so a size asked for matches the file.
    writer.setDeterministicID(true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

} // namespace

QByteArray encode(const colorreduction::ReducedImage& image, QString* error) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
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
        pdf.processMemoryFile("existing file", file.constData(), std::size_t(file.size()));
        addImagePage(pdf, image);
        return write(pdf);
    } catch (const std::exception& e) {
        *error =
            tr("The page could not be added to the PDF file: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }
}

AppendResult appendPageToFile(const QString& path, const colorreduction::ReducedImage& image,
                              QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return AppendResult::Failed;
    }
    const qint64 originalSize = file.size();
    const qint64 previous = lastXrefOffset(file);
    if (previous < 0 || !isXrefTable(file, previous))
        return AppendResult::NotInPlace;
    std::string update;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
        if (pdf.isEncrypted() || trailer.hasKey("/XRefStm") || !isFlatPageTree(pages))
            return AppendResult::NotInPlace;
        // The new objects and the page tree's root node, which takes the page, follow the file
        // as an update of it: earlier pages are neither read nor written again.
        QPDFObjectHandle page = makeImagePage(pdf, image);
        page.replaceKey("/Parent", pages);
        pages.getKey("/Kids").appendItem(page);
        pages.replaceKey("/Count",
                         QPDFObjectHandle::newInteger(pages.getKey("/Count").getIntValue() + 1));
        QPDFObjectHandle xobject = page.getKey("/Resources").getKey("/XObject").getKey("/Im0");
        const std::vector<QPDFObjectHandle> written = {xobject, page.getKey("/Contents"), page,
                                                       pages};
        std::map<int, std::pair<qint64, int>> offsets; // object number: offset, generation
        update = "\n";
        for (const QPDFObjectHandle& object : written) {
            offsets[object.getObjectID()] = {originalSize + qint64(update.size()),
                                             object.getGeneration()};
            update += objectText(object);
        }
        const qint64 xrefAt = originalSize + qint64(update.size());
        update += "xref\n";
        for (const auto& [id, place] : offsets) {
            char entry[21];
            std::snprintf(entry, sizeof entry, "%010lld %05d n \n",
                          static_cast<long long>(place.first), place.second);
            update += std::to_string(id) + " 1\n" + entry;
        }
        const int size = std::max<int>(int(trailer.getKey("/Size").getIntValueAsInt()),
                                       offsets.rbegin()->first + 1);
        QPDFObjectHandle newTrailer = QPDFObjectHandle::newDictionary();
        for (const char* key : {"/Root", "/Info", "/ID"})
            if (trailer.hasKey(key))
                newTrailer.replaceKey(key, trailer.getKey(key));
        newTrailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
        newTrailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previous));
        update += "trailer\n" + newTrailer.unparse() + "\nstartxref\n" + std::to_string(xrefAt) +
                  "\n%%EOF\n";
    } catch (const std::exception& e) {
        *error =
            tr("The page could not be added to the PDF file: %1").arg(QString::fromUtf8(e.what()));
        return AppendResult::Failed;
    }
    // A write that fails leaves the file as it was: the update is cut off again.
    if (!file.seek(originalSize) ||
        file.write(update.data(), qint64(update.size())) != qint64(update.size()) ||
        !file.flush()) {
        *error = file.errorString();
        file.resize(originalSize);
        return AppendResult::Failed;
    }
    return AppendResult::Added;
}

} // namespace pdfcodec
