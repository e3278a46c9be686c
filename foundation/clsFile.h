#pragma once
// The small text-file object behind the list files (.ibf, .ibd, .tbf, .mbf).
//
// Line form: every field is a double quote, the value, a double quote; fields are separated by
// one comma; every line ends with CR LF. Values are written as they are, without escapes, except
// in task lists and basket descriptions (see fncFormatEscapedLine).
// Reading is done line by line: a line is one record, CR LF, LF and CR alone each end a line, the
// last line may lack its line end, and a UTF-8 byte-order mark is skipped; a file with a UTF-16
// byte-order mark is read as UTF-16. Each field is UTF-8 where it is valid UTF-8 and Windows-1252
// where it is not (modTextCodec::fncDecodeField), so a stray byte changes its own field alone. A
// quoted field ends at a quote that is followed by the next comma or the line end, so commas and
// quotes inside values survive; a basket line's description, its last field, runs to the line's
// last quote. The whole file is read at open, and a file larger than kMaxListFileBytes is refused;
// its lines are then split and decoded as they are read, so a list of a million lines costs
// little more than its bytes.
// Writing goes to a temporary file that replaces the target only when closefile succeeds.
#include "modTextCodec.h"

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class clsFile {
  public:
    static constexpr qint64 kMaxListFileBytes = 64 * 1024 * 1024;

    clsFile();
    ~clsFile();

    // Opens the file and reads it whole; false (error flag and text set) when that fails.
    bool OpenForRead(const QString& fileName);
    // True at the end of the lines, and when not open for reading.
    bool fEof() const;
    // The next line without its line end; empty when not open or at the end.
    QString readLine();
    // Moves past blank lines, so that fEof tells whether a record follows.
    void subSkipBlankLines();
    // 1-based number of the line read last (0 before the first).
    int fLineNumber() const { return mNext.line; }
    // A task-list line of exactly 19 fields (false otherwise; the line is consumed all the same,
    // so reading can go on with the next one). A quote inside a value is written doubled, and a
    // value holding a line break runs on over the next lines: a break written as CR LF comes back
    // as LF, a CR alone as CR. Plain files of earlier versions read as before.
    bool read_EditingList(std::array<QString, 19>& fields);
    // Reads a path and a description; a line holding only the path gives an empty description.
    // Quotes and line breaks come back as the task-list line has them; a line of an earlier
    // version, whose description runs raw to the line's last quote, reads as before.
    bool read_ImageBasket(QString& strFilePath, QString& strDescription);

    // Opens a temporary file that closefile puts in place of `fileName`.
    bool OpenForWrite(const QString& fileName);
    void writeline(const QString& text);
    void write_EditingList(const std::array<QString, 19>& fields);
    void write_ImageBasket(const QString& strFilePath, const QString& strDescription);
    void writeFields(const QStringList& fields);
    // Ends reading, or puts the written file in place; false when the write failed.
    bool closefile();

    bool fIsOpen() const { return mOpen; }
    // Of the fields read so far: some were UTF-8 with letters beyond ASCII and others
    // Windows-1252.
    bool fMixedCharsets() const { return mCharsets.mixed(); }
    // Of the texts read so far (a basket line's path is not one): some held a byte that
    // Windows-1252 does not define, read as U+FFFD.
    bool fUndefinedBytes() const { return mCharsets.undefined; }
    bool fError() const { return mError; }
    QString fLastError() const { return mLastError; }

    // One task-list or basket line: quotes doubled, line breaks as CR LF inside the quoted value.
    static QByteArray fncFormatEscapedLine(const QStringList& fields);
    // One line of the list form for these values, with its CR LF.
    static QByteArray fncFormatLine(const QStringList& fields);

  private:
    // Where reading stands: the byte the next line starts at, and the lines read before it.
    struct Cursor {
        qsizetype at = 0;
        int line = 0;
    };
    bool fail(const QString& text);
    // The next line's bytes without its line end (a view into mBytes), and moves past it.
    QByteArrayView rawLine();
    QString decode(QByteArrayView raw);
    // Splits the next record of an escaped file into mFields, undecoded; `unclosed` tells whether
    // its last value still had no closing quote when the lines or the fields ran out.
    void readEscapedFields(int fieldCount, bool* unclosed);
    void writeEscapedFields(const QStringList& fields);

    bool mOpen = false;
    bool mError = false;
    modTextCodec::FieldCharsets mCharsets;
    QString mFileName;
    QString mLastError;
    QByteArray mBytes; // the file's text, UTF-16 made UTF-8 and without a byte-order mark
    Cursor mNext;
    // The first LF at or after `from` (the end when there is none), once looked for.
    struct NextLf {
        qsizetype from = -1;
        qsizetype at = -1;
    };
    NextLf mLf;
    bool mLastEndedInLoneCr = false; // the line read last ended in a CR alone
    QList<QByteArray> mFields;       // the record read last, undecoded; may refer to mBytes
    std::unique_ptr<QSaveFile> mWriter;
};
