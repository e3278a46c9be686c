#pragma once
// Helpers of the metadata tests: fixture files and a second reader for what the writer stores.
#include "ImageBox.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"
#include "modUserMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace metadatatest {

// Standard output of a program run with these arguments (no shell); empty when it cannot run.
QString run(const QString& program, const QStringList& arguments);
// One value as the exiv2 command reads it from the file (empty when absent).
QString exiv2Value(const QString& path, const QString& key);
// The decoded maker-note entries of the file, as the exiv2 command lists them.
QString makerNoteEntries(const QString& path);
QByteArray readAll(const QString& path);
// The bytes of a JPEG after its APPn and COM segments: tables, frame and compressed scans.
QByteArray afterMetadataSegments(const QByteArray& jpeg);
// Copies the checked-in camera JPEG to path (writable).
bool copyCameraJpeg(const QString& path);
// Writes a small photo with the given EXIF attributes (name, value pairs) to path.
bool makePhotoFile(const QString& path, const QList<QPair<QString, QString>>& exif = {});
// Writes a TIFF of two pages (40 x 30 pixels, then `secondPage`) to path through the box.
bool makeTwoPageTiff(ImageBox& box, const QString& path, QSize secondPage);

// A test that records the error reports and the user messages instead of showing them.
struct RecordingTest : ::testing::Test {
    QStringList reports; // descriptions
    QStringList messages;
    modGlobalErrorHandling::ErrorSink previousSink;
    modUserMessage::MessageSink previousMessages;

    void SetUp() override {
        modMetadata::subInitMetadata();
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) { reports << r.description; });
        previousMessages = modUserMessage::subSetMessageSink(
            [this](const modUserMessage::UserMessage& m) { messages << m.text; });
    }
    void TearDown() override {
        modGlobalErrorHandling::subSetErrorSink(previousSink);
        modUserMessage::subSetMessageSink(previousMessages);
    }
};

} // namespace metadatatest
