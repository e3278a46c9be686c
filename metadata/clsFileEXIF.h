#pragma once
// clsFileEXIF: reads and writes one EXIF template file (.xiff), from open to close.
//
// The file is plain text, one line per attribute: the name and the value each between double
// quotes, joined by a comma, the line ended by CR LF ("Artist","Jane"). There is no escape: a
// double quote inside a name or value is written as a single quote and a line break as a blank, so
// every value reads back as one field.
//
// Reading takes two comma-separated fields per record: blanks before a field are skipped; a field
// that begins with a double quote runs to the next double quote (the quotes are dropped); any other
// field runs to the next comma or line end. Line ends may be CR LF, LF or CR. Each line is UTF-8
// where it is valid UTF-8 and Windows-1252 where it is not.
//
// Writing goes to a temporary file that replaces the named one only when closefile succeeds, so a
// failed write never leaves half a template nor destroys an older one.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>

class clsFileEXIF {
  public:
    clsFileEXIF();
    ~clsFileEXIF();
    clsFileEXIF(const clsFileEXIF&) = delete;
    clsFileEXIF& operator=(const clsFileEXIF&) = delete;

    // Largest template read; a larger file is refused (no template comes near it).
    static constexpr qint64 kMaxTemplateBytes = 1 << 20;

    // Opens the file for reading; false (and not open) when it cannot be read or is too large.
    bool OpenForRead(const QString& fileName);
    // True when not open for reading or nothing but blanks and line ends is left.
    bool fEof() const;
    // The next whole line without its line end; empty when not open.
    QString readLine();
    // Reads the next record into name and value; false when not open or the file ends before the
    // record's second field (the two texts then hold what was read).
    bool ReadEXIF(QString& name, QString& value);

    // Starts a new file of that name for writing; false when it cannot be created.
    bool OpenForWrite(const QString& fileName);
    // One line: "name","value" CR LF; nothing when not open for writing.
    void WriteEXIF(const QString& name, const QString& value);
    // The text between double quotes followed by CR LF; nothing when not open for writing.
    void writeline(const QString& text);
    // Ends reading, or completes the written file; false when the written file could not be
    // stored (the file named at open is then unchanged). Harmless when nothing is open.
    bool closefile();

    bool IsOpen() const { return m_open; }
    // The file read holds lines in UTF-8 and lines in Windows-1252 both (modTextCodec.h).
    bool fMixedCharsets() const { return m_mixedCharsets; }
    QString FileName() const { return m_fileName; }

  private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QString readField(bool* found);
    void skipLineEnd();
    void writeWhole(const QByteArray& line);

    QString m_fileName;
    bool m_open = false;
    bool m_mixedCharsets = false;
    QString m_text; // the whole file while reading
    qsizetype m_pos = 0;
    std::unique_ptr<QSaveFile> m_out;
};
