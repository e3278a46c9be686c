#pragma once
// The weighers of the table of readers, one a kind (see imageclaim::Weigher and ReaderTable.h),
// and the header tests of the kinds that have no signature of fixed bytes.
#include "ImageClaim.h"

#include <QByteArrayView>

namespace imageclaim {

// The common kinds, whose weighers look deep into a file (ImageClaim.cpp).
std::optional<Claim> weighJpeg(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighPng(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighTiff(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighBmp(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighWbmp(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighJp2(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighJ2k(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighWebp(QIODevice&, qint64, const QByteArray&, QString*);

// The simpler kinds (SimpleClaims.cpp).
std::optional<Claim> weighGif(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighPsd(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighPcx(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighDcx(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighTga(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighNetpbm(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighIco(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighXpm(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighSunRaster(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighIff(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighSgi(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighKoala(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighPhotoCd(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighCut(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighMng(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighJng(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighMetafile(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighAliasPix(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighPixar(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighDevilRaw(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighLif(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighWal(QIODevice&, qint64, const QByteArray&, QString*);
std::optional<Claim> weighMdl(QIODevice&, qint64, const QByteArray&, QString*);

// Header tests of kinds known by more than fixed bytes.
bool isWebp(QByteArrayView head);
bool isIff(QByteArrayView head);
bool isMetafile(QByteArrayView head);
bool isEnhancedMetafile(QByteArrayView head);
bool isIco(QByteArrayView head);
bool isKoala(QByteArrayView head);
bool isBitmapArray(QByteArrayView head);
bool isHalfLifeModel(QByteArrayView head);
bool isRiffPalette(QByteArrayView head);

} // namespace imageclaim
