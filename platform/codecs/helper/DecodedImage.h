#pragma once
// What a decoder hands the image box: the image in the box's working format, or why not.
#include <QImage>
#include <QString>

struct DecodedImage {
    QImage image;          // null on failure
    int bitsPerPixel = 0;  // of the file
    QString error;         // for the user, on failure
    bool tooLarge = false; // the failure was the size bound

    bool ok() const { return !image.isNull(); }
    static DecodedImage failure(QString why, bool tooLarge = false) {
        DecodedImage d;
        d.error = std::move(why);
        d.tooLarge = tooLarge;
        return d;
    }
};
