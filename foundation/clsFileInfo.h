#pragma once
// What the system knows about one file, kept as ready-made display values.
//
// A caller sets FilePath and reads the values at once; nothing is fetched lazily. Setting a path
// that cannot be opened for reading changes nothing: the object keeps the previous file's values.
// The program shares one instance, gFileInfo (modMain), so a caller reads what it needs before
// anything else re-targets it.
//
// Where the desktop this was designed for had no counterpart here, the values are the nearest
// Linux meaning: there are no 8.3 names, so the "16-bit" path is the full path in upper case (the
// extension therefore in upper case too); the type name is the MIME comment of the file; hidden
// means a name starting with "."; read-only means the owner may not write the file; files carry no
// version resource, so the version texts stay empty and the target system reads
// "Undefined or Unknown"; nothing is compressed. Sizes are 64-bit, so large files show truly.
#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QtGlobal>

class QPainter;
class QFileInfo;
class QMimeType;

class clsFileInfo {
  public:
    QString FilePath() const { return mFilePath; }
    void setFilePath(const QString& path);

    bool fATTR_Archive() const { return mArchive; }
    bool fATTR_Compressed() const { return mCompressed; }
    bool fATTR_Hidden() const { return mHidden; }
    bool fATTR_Normal() const { return mNormal; }
    bool fATTR_ReadOnly() const { return mReadOnly; }
    bool fATTR_System() const { return mSystem; }
    bool fATTR_Temporary() const { return mTemporary; }
    // Setting ReadOnly changes the file's write permission; Normal true makes the file writable
    // and clears every other flag. The other flags have no counterpart in the file and are only
    // held. Each returns false when the file could not be changed.
    bool setfATTR_Archive(bool value);
    bool setfATTR_Compressed(bool value);
    bool setfATTR_Hidden(bool value);
    bool setfATTR_Normal(bool value);
    bool setfATTR_ReadOnly(bool value);
    bool setfATTR_System(bool value);
    bool setfATTR_Temporary(bool value);

    QString fFileExtention() const { return mFileExtention; }
    qint64 fSize() const { return mSize; }
    // The size text in style sz (0 short "1.50KB", 1 long "1.50KB (1,536 bytes)"); the style is
    // kept for the next refresh.
    QString fSizeFormated(quint8 sz = 0);
    QString fPath32bit() const { return mFilePath; }
    QString fPath16bit() const { return mPath16bit; }
    QString fName32bit() const { return mName32bit; }
    QString fName16bit() const { return mName16bit; }
    QString fType() const { return mType; }
    QString fTargetOS() const { return mTargetOS; }
    QString fDateCreated() const { return mDateCreated; }
    QString fDateModified() const { return mDateModified; }
    QString fDateAccessed() const { return mDateAccessed; }
    // The same three dates as values, for lists that sort by them.
    QDateTime fWhenCreated() const { return mWhenCreated; }
    QDateTime fWhenModified() const { return mWhenModified; }
    QDateTime fWhenAccessed() const { return mWhenAccessed; }
    QString fVersion() const { return mVersion; }
    QString fVersion_Major() const { return QString::number(mVersionMajor); }
    QString fVersion_Minor() const { return QString::number(mVersionMinor); }
    QString fVersion_Rev() const { return QString::number(mVersionRev, 'g', 7); }
    QString fDecription() const { return mDescription; }
    QString fCopyright() const { return mCopyright; }
    QString fCompanyName() const { return mCompanyName; }
    qint64 fSizeCompressed() const { return mSizeCompressed; }
    QString fSizeCompressedFormated() const { return mSizeCompressedFormated; }
    // The file's icon from the desktop's icon theme (null when the theme has none).
    QIcon fIcon() const { return mIcon; }
    QString fInternalName() const { return mInternalName; }
    QString fLanguage() const { return mLanguage; }
    QString fLegalTrademark() const { return mLegalTrademark; }
    QString fLocation() const { return mLocation; }
    QString fOriginalFileName() const { return mOriginalFileName; }
    QString fProductName() const { return mProductName; }
    QString fProductVersion() const { return mProductVersion; }

    // Every flag false, every text empty, every number 0; the size style is kept.
    void ClearFileInfo();
    // Fills the values from the file named by FilePath.
    void RefreshInfo();
    // The date ("m/d/yyyy" numerically, as written) or the time ("hh:mm:ss AM") out of a long
    // English date text such as "Monday, January 05, 2004 10:23:45 PM"; empty when not accepted.
    QString Strip_DateTime(const QString& FullDateTime, bool StripOutTime = false,
                           bool StripOutDate = false, bool FourDigitYear = false) const;
    // True when the path names a file that can be opened for reading (not a folder).
    static bool CheckIfFileExists(const QString& path);
    // The upper-case full path; for a missing file a message ("  File Not Found") and "".
    static QString ConvertLong2Short(const QString& path);
    // The text after the last "/"; a text without one comes back whole.
    static QString StripFileFromPath(const QString& path);
    // The text after the last "."; empty when there is none.
    static QString StripFileExtention(const QString& name);
    // The type text of a file of this content type and name: the type's description, or the
    // extension in capitals followed by " File" when the type is unknown. Safe on any thread.
    static QString fncTypeName(const QMimeType& mime, const QString& fileName);
    // Draws the file's icon at (x, y) when `draw` is true.
    void GetFileIcon(QPainter& painter, int x, int y, bool draw) const;

    // The size text of a byte count: "0 bytes", "1,023 bytes", "1.50KB", "0.98MB", "1.00GB"; the
    // long style adds " (1,536 bytes)" from 1024 bytes on. Number marks follow the locale.
    static QString fncFormatSize(qint64 bytes, quint8 style);
    // The month number "01".."12" (or its name with `asName`) when the text ends with an English
    // month name, in any letter case; empty otherwise.
    static QString fncMonthToNumber(const QString& text, bool asName);

    // What a file list shows of one file (the object's size, type and date values), read without
    // the shared object: safe on any thread, so lists of thousands read them on workers.
    struct ListedFacts {
        qint64 size = 0;
        QString type;
        QDateTime whenCreated, whenModified, whenAccessed;
        QString dateCreated, dateModified, dateAccessed;
    };
    // False, leaving `facts` as it was, when the path names no file that can be opened for
    // reading.
    static bool fncReadListedFacts(const QString& path, ListedFacts& facts);

  private:
    static QString fncFormatDateTime(const QDateTime& when);
    static void subReadListedFacts(const QFileInfo& info, const QMimeType& mime,
                                   ListedFacts& facts);

    QString mFilePath;
    bool mArchive = false, mCompressed = false, mHidden = false, mNormal = false;
    bool mReadOnly = false, mSystem = false, mTemporary = false;
    quint8 mSizeStyle = 0;
    QString mFileExtention, mSizeText, mPath16bit, mName32bit, mName16bit, mType, mTargetOS;
    QString mDateCreated, mDateModified, mDateAccessed;
    QDateTime mWhenCreated, mWhenModified, mWhenAccessed;
    QString mVersion, mDescription, mCopyright, mCompanyName, mInternalName, mLanguage;
    QString mLegalTrademark, mLocation, mOriginalFileName, mProductName, mProductVersion;
    qint64 mSize = 0, mSizeCompressed = 0;
    QString mSizeCompressedFormated;
    qint16 mVersionMajor = 0, mVersionMinor = 0;
    float mVersionRev = 0;
    QIcon mIcon;
};

namespace modMain {
// The one shared file-information object, created on first use.
clsFileInfo& gFileInfo();
} // namespace modMain
