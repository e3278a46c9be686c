#include "FolderListing.h"

#include "BackgroundPool.h"
#include "EmbeddedProfile.h"
#include "FolderFilePatterns.h"
#include "ImageBox.h"
#include "ImageOrientation.h"
#include "RegularFile.h"
#include "ScreenColours.h"
#include "ScreenPixels.h"
#include "clsImageHeaderInfo.h"
#include "modConvert.h"
#include "modKindrel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace FolderListing {

namespace {

constexpr modConvert::OleColor kWhite = 0xFFFFFF;

QString lowerExtension(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// Qt's listing leaves out every entry whose name is not valid UTF-8; they are read here from the
// folder itself, by the patterns, folders excepted.
QStringList undecodableNames(const QString& folder) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView bytes(entry->d_name);
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString name = utf8(bytes);
        if (!utf8.hasError() || !folderpatterns::fncMatches(name))
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode))
            continue;
        names << name;
    }
    ::closedir(dir);
    return names;
}

} // namespace

QStringList fncListFiles(const QString& folder) {
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    QStringList names =
        dir.entryList(folderpatterns::fncPatterns(), QDir::Files | QDir::Hidden | QDir::System,
                      QDir::Name | QDir::IgnoreCase);
    const auto byName = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    for (const QString& name : undecodableNames(folder))
        names.insert(std::lower_bound(names.begin(), names.end(), name, byName), name);
    return names;
}

bool fncNameUndecodable(const QString& path) {
    const QFileInfo info(path);
    return info.fileName().contains(QChar::ReplacementCharacter) && !info.exists() &&
           !info.isSymLink();
}

QString fncBrokenLinkReason(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink() || info.exists())
        return {};
    return QStringLiteral("it is a link to %1, which is not there").arg(info.symLinkTarget());
}

QString fncFolderProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the folder is no longer there");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("the folder may not be read (permission denied)");
    return {};
}

QString fncFullPath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QImage fncLoadThumbnail(const QString& path, QSize thumbSize, double pixelRatio, int& width,
                        int& height) {
    const QSize pixels = screenpixels::fncScreenSize(thumbSize, pixelRatio);
    QImage thumbnail = modKindrel::LoadPic(path, LoadMode::Box, pixels.width(), pixels.height(),
                                           kWhite, width, height);
    if (thumbnail.isNull())
        return thumbnail;
    // Shown in the screen's colours, as the preview shows the photo.
    QFile file;
    if (regularfile::open(file, path))
        thumbnail = screencolours::toScreen(thumbnail, embeddedprofile::of(file));
    thumbnail.setDevicePixelRatio(pixelRatio);
    return thumbnail;
}

QImage fncScaleThumbnail(const QImage& picture, QSize thumbSize, double pixelRatio) {
    const QSize pixels = screenpixels::fncScreenSize(thumbSize, pixelRatio);
    // A thumbnail made for a box of this size already (the folder view's, when the basket's
    // thumbnails are of the same size) is that box: it is shared, not made again.
    if (picture.size() == pixels && picture.devicePixelRatio() == pixelRatio)
        return picture;
    // Scaled pixel for pixel: a picture that carries a ratio (a thumbnail of the folder view)
    // would otherwise be painted at its size in Qt's pixels, into a corner of the box.
    QImage source = picture;
    source.setDevicePixelRatio(1);
    QImage thumbnail =
        modKindrel::fncScalePicture(source, LoadMode::Box, pixels.width(), pixels.height(), kWhite);
    if (!thumbnail.isNull())
        thumbnail.setDevicePixelRatio(pixelRatio);
    return thumbnail;
}

QString fncStampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return QString::number(info.size()) + QLatin1Char(' ') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

FileFacts fncReadFacts(const QString& path, ViewMode mode, QSize thumbSize, double pixelRatio) {
    FileFacts facts;
    // Taken before the file is read: a write meanwhile leaves a stamp that differs from the next.
    facts.stamp = fncStampOf(path);
    facts.described = clsFileInfo::fncReadListedFacts(path, facts.file);
    const QString ext = lowerExtension(path);
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) {
        ImageBox pages;
        // A TIFF whose pages cannot be counted still lists, as one page.
        facts.pages = std::max(1, pages.PageCount(path));
    }
    if (mode == ViewMode::Thumbnail) {
        int width = -1;
        int height = -1;
        facts.thumbnail = fncLoadThumbnail(path, thumbSize, pixelRatio, width, height);
        if (facts.thumbnail.isNull())
            return facts;
        // A route that does not report the image's size leaves the text empty rather than
        // showing a size that belongs to no file.
        if (width > 0 && height > 0) {
            facts.width = width;
            facts.height = height;
            facts.resolution = modConvert::fncSizeText(width, height);
        }
        return facts;
    }
    clsImageHeaderInfo header;
    static const QStringList probed{QStringLiteral("tiff"), QStringLiteral("tif"),
                                    QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                    QStringLiteral("png")};
    if (probed.contains(ext))
        header.ReadJPEG_TIFF_PNG_Header(path);
    else if (ext == QLatin1String("bmp") || ext == QLatin1String("gif"))
        header.ReadGIF_BMP_Header(path);
    else
        return facts;
    // The size of the picture as every view shows it: upright.
    const QSize size = imageorientation::uprightSize(QSize(header.Width(), header.Height()),
                                                     imageorientation::readFile(path));
    facts.width = size.width();
    facts.height = size.height();
    facts.resolution =
        modConvert::fncSizeText(size.width(), size.height(), int(header.BitsPerPixel()));
    return facts;
}

} // namespace FolderListing

// The facts read so far, by index, shared with the reads under way; a run abandoned before a
// read starts skips it.
struct FolderListingRun::Shared {
    QMutex lock;
    QWaitCondition arrived;
    std::vector<std::optional<FolderListing::FileFacts>> read;
    std::atomic<bool> abandoned = false;
};

FolderListingRun::FolderListingRun(QString folder, QStringList names, FolderListing::ViewMode mode,
                                   QSize thumbSize, double pixelRatio)
    : mFolder(std::move(folder)), mNames(std::move(names)), mMode(mode), mThumbSize(thumbSize),
      mPixelRatio(pixelRatio), mAhead(std::max(2, QThread::idealThreadCount() * 8)),
      mShared(std::make_shared<Shared>()) {
    mShared->read.resize(mNames.size());
}

FolderListingRun::~FolderListingRun() {
    mShared->abandoned = true;
}

QString FolderListingRun::path(int index) const {
    return FolderListing::fncFullPath(mFolder, mNames[index]);
}

void FolderListingRun::subFillAhead() {
    while (mNextToStart < count() && mNextToStart - mNextToTake < mAhead) {
        const QString file = path(mNextToStart);
        const auto mode = mMode;
        const QSize size = mThumbSize;
        const double ratio = mPixelRatio;
        const size_t index = size_t(mNextToStart);
        backgroundpool::subStart([shared = mShared, index, file, mode, size, ratio] {
            if (shared->abandoned)
                return;
            FolderListing::FileFacts facts = FolderListing::fncReadFacts(file, mode, size, ratio);
            QMutexLocker locked(&shared->lock);
            shared->read[index] = std::move(facts);
            shared->arrived.wakeAll();
        });
        ++mNextToStart;
    }
}

std::optional<FolderListing::FileFacts> FolderListingRun::fncTakeWithin(int index, qint64 waitMs) {
    Q_ASSERT(index == mNextToTake);
    subFillAhead();
    std::optional<FolderListing::FileFacts> facts;
    {
        QMutexLocker locked(&mShared->lock);
        auto& slot = mShared->read[size_t(index)];
        if (!slot && waitMs > 0) {
            QDeadlineTimer deadline(waitMs);
            while (!slot && mShared->arrived.wait(&mShared->lock, deadline)) {
            }
        }
        if (!slot)
            return std::nullopt;
        facts = std::exchange(slot, std::nullopt);
    }
    ++mNextToTake;
    subFillAhead();
    return facts;
}

FolderListing::FileFacts FolderListingRun::take(int index) {
    constexpr qint64 kPumpEveryMs = 10;
    for (;;) {
        if (std::optional<FolderListing::FileFacts> facts = fncTakeWithin(index, kPumpEveryMs))
            return std::move(*facts);
        QCoreApplication::processEvents();
    }
}
