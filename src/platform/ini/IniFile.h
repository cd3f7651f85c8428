#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace his::ini {

// The bytes an INI file was read as, and so the bytes it is written back in.
enum class Encoding { Gbk, Utf8, Utf8Bom };

// Files that carry no sign of their encoding (new files and files of plain ASCII) are written in
// GBK: the workstation's outside clients and older tools read the Chinese Windows code page.
inline constexpr Encoding DefaultEncoding = Encoding::Gbk;

// Text of a settings or exchange file: UTF-8 when it has a BOM or is valid UTF-8, else GBK; plain
// ASCII reads as the default encoding. `read` gets the encoding found.
QString decodeText(const QByteArray& bytes, Encoding* read = nullptr);

// An integer as the settings files write one: optional leading blanks, a sign, decimal digits or
// hexadecimal after "$" or "0x"; nothing after it; 32 bits. Nothing for any other text.
std::optional<int> parseInteger(QStringView text);

// A Windows-kind INI file: sections in brackets, "key=value" lines, section and key names matched
// without case, comments, blank lines and order kept when the file is written back. Values read as
// the Windows profile calls give them: the text after the first "=", surrounding blanks trimmed and
// one pair of enclosing quotes removed. Where a section or key stands twice the first one counts.
// A missing file reads as empty. Writes change the text in memory until save().
class IniFile {
public:
    // Reads the file; the name is matched without case when no file has it exactly, as on the
    // Windows workstations these files come from.
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool existed() const { return m_existed; }
    Encoding encoding() const { return m_encoding; }

    // The value, or the default when the key is missing (an empty value stays empty).
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The value as an integer; the default when the key is missing or the value is no integer.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Every key of the section with its value, in file order (every section of that name).
    std::vector<std::pair<QString, QString>> sectionValues(const QString& section) const;

    // Sets the value of the first such key, adding the key at the end of its section and the
    // section at the end of the file when missing.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Writes the file in the encoding it was read in. Throws std::runtime_error when it cannot.
    void save() const;

private:
    std::optional<qsizetype> findKey(const QString& section, const QString& key) const;

    QString m_path;
    bool m_existed = false;
    Encoding m_encoding = DefaultEncoding;
    QStringList m_lines;
    QString m_eol = QStringLiteral("\r\n");
    bool m_finalEol = true;
};

} // namespace his::ini
