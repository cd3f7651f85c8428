/*
 * Holds a settings file as a list of lines without their line ends and searches that list afresh
 * on each lookup, with no index to keep in step. Reading decodes the bytes, notes encoding, line
 * end and whether the last line was closed, then splits. Two small parsers decide whether a line
 * is a section header or a key, and both lookups and edits rely on them. Edits touch single lines,
 * so the rest goes back as it was read once the lines are joined and encoded again on saving.
 */
#include "IniFile.h"

#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

namespace his::ini {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    // decodeText strips the mark from the text, so it has to be put back here.
    case Encoding::Utf8Bom: return Utf8Bom + text.toUtf8();
    case Encoding::Utf8: return text.toUtf8();
    case Encoding::Gbk: break;
    }
    return text::toGbk(text);
}

// On Linux the exact name may differ in case from the one the program asks for.
QString resolveWithoutCase(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return path;
    // Reached only when the exact name is absent. With several names differing only in case, the
    // first in the listing wins; with none, the path comes back unchanged, so save() creates the
    // file under the name asked for.
    const QDir dir = info.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return path;
}

// The section name, or nothing when the line is no header. "[ Main ] ; x" gives "Main", a header
// without its closing bracket gives the rest of the line, and "[]" is a header with an empty name,
// which still ends the section before it.
std::optional<QString> sectionOf(QStringView line)
{
    line = line.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    return line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
}

struct KeyLine {
    QString key;
    QString value;
};

// Splits at the first "=", so a value may hold more of them: Path = "a=b" gives Path and a=b. A
// line without "=" or with nothing before it is no key, so it is skipped by lookups yet kept in
// the file.
std::optional<KeyLine> keyOf(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    QStringView value = line.mid(eq + 1).trimmed();
    // The length check keeps a value that is one lone quote from counting as its own closing
    // quote.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return KeyLine{line.left(eq).trimmed().toString(), value.toString()};
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

// The order of the tests matters: the mark is certain, plain ASCII fits every encoding and so
// takes the default, and UTF-8 is tried before GBK because its strict byte patterns rarely occur
// in GBK text. Empty input counts as plain ASCII.
QString decodeText(const QByteArray& bytes, Encoding* read)
{
    Encoding encoding = DefaultEncoding;
    QString text;
    if (bytes.startsWith(Utf8Bom)) {
        encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(Utf8Bom.size()));
    } else if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; })) {
        text = QString::fromLatin1(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work when the result is turned into a QString, so hasError() means
        // something only after this assignment.
        text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            encoding = Encoding::Utf8;
        } else {
            encoding = Encoding::Gbk;
            text = text::fromGbk(bytes);
        }
    }
    if (read)
        *read = encoding;
    return text;
}

// "$" or "0x" alone gives nothing, as does "12 " with its trailing blank, since after the prefix
// each character must be a digit.
std::optional<int> parseInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = base == 16 ? hexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        // The decimal limit is one above the largest int to let -2147483648 through; the same
        // digits without a minus are refused after the loop.
        if (value > (base == 16 ? qint64(0xFFFFFFFF) : qint64(0x80000000)))
            return std::nullopt;
    }
    // "$FFFFFFFF" becomes -1 and "$7FFFFFFF" stays 2147483647.
    if (base == 16)
        value = qint64(qint32(quint32(value)));   // hexadecimal spells the 32 bits
    else if (!negative && value > 0x7FFFFFFF)
        return std::nullopt;
    return int(negative ? -value : value);
}

// A file that cannot be opened, for whatever reason, leaves the object empty with existed() false
// and the default encoding and line end.
IniFile::IniFile(const QString& path) : m_path(resolveWithoutCase(path))
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_existed = true;
    const QString text = decodeText(f.readAll(), &m_encoding);
    if (text.isEmpty())
        return;
    // One CRLF anywhere makes the whole file CRLF when saved; text without any line end gets CRLF
    // too.
    m_eol = text.contains(u"\r\n") || !text.contains(u'\n') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_lines = text.split(u'\n');
    // "a\n" splits into "a" and an empty piece. That piece is no line of the file, so it is
    // dropped and remembered as the closing line end.
    m_finalEol = m_lines.last().isEmpty();
    if (m_finalEol)
        m_lines.removeLast();
    for (QString& line : m_lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

// The index of the first matching key line, valid until m_lines changes. A later section of the
// same name is searched as well when the earlier one lacks the key.
std::optional<qsizetype> IniFile::findKey(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const auto name = sectionOf(m_lines[i])) {
            inSection = same(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(m_lines[i]); k && same(k->key, key))
            return i;
    }
    return std::nullopt;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto at = findKey(section, key);
    // keyOf can be dereferenced unchecked because findKey returns only lines it has parsed as
    // keys.
    return at ? keyOf(m_lines[*at])->value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto at = findKey(section, key);
    if (!at)
        return defaultValue;
    return parseInteger(keyOf(m_lines[*at])->value).value_or(defaultValue);
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key).has_value();
}

// Unlike readString, this returns a key that stands twice both times.
std::vector<std::pair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    std::vector<std::pair<QString, QString>> values;
    bool inSection = false;
    for (const QString& line : m_lines) {
        if (const auto name = sectionOf(line)) {
            inSection = same(*name, section);
            continue;
        }
        if (inSection)
            if (const auto k = keyOf(line))
                values.emplace_back(k->key, k->value);
    }
    return values;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (const auto at = findKey(section, key)) {
        // Keeps the key's spelling from the file, but blanks around "=" and old quotes go: writing
        // 2 over Port = "1" gives Port=2.
        m_lines[*at] = keyOf(m_lines[*at])->key + u'=' + value;
        return;
    }
    const QString line = key + u'=' + value;
    // No section of this name has the key, so it goes into the first one; a section without keys
    // gets it right under its header.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionOf(m_lines[i]);
        if (!name || !same(*name, section))
            continue;
        // After the section's last key, so blank lines and comments before the next section stay there.
        qsizetype insertAt = i + 1;
        for (qsizetype j = i + 1; j < m_lines.size() && !sectionOf(m_lines[j]); ++j)
            if (keyOf(m_lines[j]))
                insertAt = j + 1;
        m_lines.insert(insertAt, line);
        return;
    }
    // Sets the new section off with one blank line, unless the file is empty or already ends in
    // one.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QString());
    m_lines.append(u'[' + section + u']');
    m_lines.append(line);
}

void IniFile::save() const
{
    QString text = m_lines.join(m_eol);
    if (m_finalEol && !m_lines.isEmpty())
        text += m_eol;
    // QSaveFile writes a temporary file and replaces the target on commit(), so a failed write
    // leaves the old file whole. The fallback writes straight into the target where the folder
    // allows no temporary file, and gives up that protection.
    QSaveFile f(m_path);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly) || f.write(encode(text, m_encoding)) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_path)).toStdString());
}

} // namespace his::ini
