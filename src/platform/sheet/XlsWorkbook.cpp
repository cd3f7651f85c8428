/*
 * Reads .xls workbooks into rows of text and writes simple ones. Reading goes through the FreeXL
 * library, sheet by sheet, and gives each cell as a string; SheetTable then treats the first row
 * as column names. Writing works in two layers: workbookStream builds the records for the shared
 * strings, formats and cells, and WriteXlsWorkbook wraps that stream in a compound file with its
 * directory and sector table. Both layers hold positions that must match the bytes actually laid
 * out, so the order in which records and sectors are appended is part of the format.
 */
#include "XlsWorkbook.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <freexl.h>

namespace his::sheet {

namespace {

// Whole numbers below 1e15 print without a decimal part, so 5.0 reads as "5". Others get 15
// significant digits, which hides binary rounding: 0.1 + 0.2 gives "0.3". NaN and infinity give an
// empty text.
QString numberText(double d)
{
    if (!std::isfinite(d))
        return {};
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // fromUtf8 copies the characters, so the text does not depend on the workbook staying
        // open.
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

// Closes the workbook on every return path of ReadXlsWorkbook. A copy would close the same handle
// twice, so keep it a plain local.
struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

// On failure `error` is set and no sheets are returned; a sheet that cannot be read also discards
// those read before it, so the caller does not take part of a workbook for the whole.
XlsReadResult ReadXlsWorkbook(const QString& path)
{
    XlsReadResult out;
    if (!QFile::exists(path)) {
        out.error = QStringLiteral("文件不存在: ") + path;
        return out;
    }
    Handle book;
    int rc = freexl_open(QFile::encodeName(path).constData(), &book.h);
    if (rc != FREEXL_OK || !book.h) {
        out.error = QStringLiteral("不是可读的Excel 97-2003工作簿 (错误 %1)").arg(rc);
        return out;
    }
    unsigned int info = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        out.error = QStringLiteral("工作簿有密码保护");
        return out;
    }
    unsigned int count = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        out.error = QStringLiteral("工作簿没有工作表");
        return out;
    }
    for (unsigned short s = 0; s < count; ++s) {
        XlsSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(book.h, s, &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short cols = 0;
        // FreeXL's size and cell calls refer to the active worksheet, so it must be selected
        // before either. The name is fetched earlier so that the error text can show it.
        if (freexl_select_active_worksheet(book.h, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(book.h, &rows, &cols) != FREEXL_OK) {
            out.error = QStringLiteral("工作表无法读取: ") + sheet.name;
            out.sheets.clear();
            return out;
        }
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                // A cell that cannot be read becomes an empty text instead of being skipped, which
                // keeps later cells in their columns and gives each row of the sheet the same
                // length.
                row << (freexl_get_cell_value(book.h, r, c, &cell) == FREEXL_OK ? cellText(cell) : QString());
            }
            sheet.rows << row;
        }
        out.sheets.push_back(std::move(sheet));
    }
    return out;
}

// The match is exact, including letter case. The result points into `book`, so it must not outlive
// it.
const XlsSheet* FindSheet(const XlsReadResult& book, const QString& name)
{
    for (const XlsSheet& s : book.sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Data rows count from 0 after the heading, so row 0 here is the second row of the sheet. An empty
// sheet leaves no columns and no rows, and each lookup then finds nothing.
SheetTable::SheetTable(const XlsSheet& sheet)
{
    if (sheet.rows.isEmpty())
        return;
    for (const QString& c : sheet.rows.first())
        m_columns << c.trimmed();
    m_rows = sheet.rows.mid(1);
}

// An exact match anywhere wins over an earlier one that differs in letter case, so with "ID" and
// "id" as headings each finds its own. Headings were trimmed on loading; the name asked for is
// not.
int SheetTable::column(const QString& name) const
{
    const int exact = int(m_columns.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column gives -1, which at() answers with an empty text, so a missing column and an
// empty cell look the same here.
QString SheetTable::value(int row, const QString& name) const { return at(row, column(name)); }

QString SheetTable::at(int row, int col) const
{
    // The column is checked against the length of its own row, as rows may differ in length.
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_rows[row].size())
        return {};
    return m_rows[row][col];
}

// ---- writing: one BIFF8 workbook stream in a compound file of 512-byte sectors ----

namespace {

void put16(QByteArray& b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
// The length counts the body only, not the four bytes of type and length before it; sheetNameAt
// relies on that header size.
void record(QByteArray& b, quint16 type, const QByteArray& body)
{
    put16(b, type);
    put16(b, quint16(body.size()));
    b.append(body);
}
QByteArray bof(quint16 kind)
{
    QByteArray r;
    put16(r, 0x0600);
    put16(r, kind);
    put16(r, 0x0DBB);
    put16(r, 0x07CC);
    put32(r, 0);
    put32(r, 0x06);
    return r;
}
// A string of the SST: 16-bit length, flags (UTF-16), the characters.
QByteArray unicodeString(const QString& s, bool shortLength)
{
    // The count and the text are cut at the same limit, since a reader finds the end of the string
    // by the count. "ab" takes 7 bytes with the long count (2 + 1 + 4) and 6 with the short one.
    // Characters are UTF-16 units, so one outside the basic plane counts as two.
    QByteArray r;
    if (shortLength)
        r.append(char(qMin<qsizetype>(s.size(), 255)));
    else
        put16(r, quint16(qMin<qsizetype>(s.size(), 32767)));
    r.append(char(0x01));
    const QString text = s.left(shortLength ? 255 : 32767);
    for (QChar c : text)
        put16(r, c.unicode());
    return r;
}

// Styles and cell formats share one numbered list, in the order in which workbookStream writes
// them.
QByteArray xfRecord(bool style)
{
    QByteArray r;
    put16(r, 0);                          // font
    put16(r, 0);                          // general format
    put16(r, style ? 0xFFF5 : 0x0001);    // style / cell of style 0, locked
    put16(r, 0x0020);
    put16(r, 0);
    put32(r, 0);
    put32(r, 0);
    put16(r, 0x20C0);
    return r;
}

QByteArray fontRecord()
{
    QByteArray r;
    // A twip is a twentieth of a point, so this is 10 points.
    put16(r, 200);     // height in twips
    put16(r, 0);
    put16(r, 0x7FFF);  // colour: automatic
    put16(r, 400);     // weight
    put16(r, 0);
    r.append(char(0));
    r.append(char(0));
    r.append(char(0));
    r.append(char(0));
    r.append(unicodeString(QStringLiteral("Arial"), true));
    return r;
}

QByteArray workbookStream(const std::vector<XlsSheetOut>& sheets)
{
    // The first pass gives each distinct text its number in order of appearance. Double, int and
    // long long values are left out as they are stored as numbers; other types are written as
    // their toString text. The same test is repeated for the total and for the cells, and all
    // three must agree or cells point at wrong strings.
    QStringList strings;
    QHash<QString, int> index;
    for (const XlsSheetOut& s : sheets)
        for (const QVariantList& row : s.rows)
            for (const QVariant& v : row) {
                const int t = v.typeId();
                if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
                    continue;
                const QString text = v.toString();
                if (text.isEmpty())
                    continue;
                if (!index.contains(text)) {
                    index.insert(text, int(strings.size()));
                    strings << text;
                }
            }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray cp;
        put16(cp, 1200);
        record(globals, 0x0042, cp);
    }
    for (int i = 0; i < 5; ++i)       // font 4 is never used; Excel skips it
        record(globals, 0x0031, fontRecord());
    // These take format numbers 0 to 14, so the cell format after them is 15, the number written
    // into each cell below. Changing the count here means changing it there.
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xfRecord(true));
    record(globals, 0x00E0, xfRecord(false));
    // The sheets' offsets are known once the globals' length is.
    QList<int> sheetNameAt;
    for (const XlsSheetOut& s : sheets) {
        QByteArray bs;
        put32(bs, 0);
        put16(bs, 0);
        bs.append(unicodeString(s.name, true));
        // Remembers where the four zero bytes at the start of the body will lie, just past the
        // record's header, so that the sheet's offset can be filled in later.
        sheetNameAt << int(globals.size()) + 4;
        record(globals, 0x0085, bs);
    }
    // The shared strings, continued at string boundaries.
    {
        QByteArray head;
        int total = 0;
        for (const XlsSheetOut& s : sheets)
            for (const QVariantList& row : s.rows)
                for (const QVariant& v : row)
                    total += index.contains(v.toString()) && v.typeId() != QMetaType::Double &&
                             v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong;
        put32(head, quint32(total));
        put32(head, quint32(strings.size()));
        QByteArray current = head;
        quint16 type = 0x00FC;
        for (const QString& text : strings) {
            const QByteArray one = unicodeString(text, false);
            // A string that would take the body past 8224 bytes moves whole to the next record.
            // The two counts at the head appear only in the first record, and later ones carry the
            // continuation type.
            if (current.size() + one.size() > 8224) {
                record(globals, type, current);
                current.clear();
                type = 0x003C;
            }
            current.append(one);
        }
        record(globals, type, current);
    }
    record(globals, 0x000A, {});

    QByteArray stream = globals;
    for (size_t si = 0; si < sheets.size(); ++si) {
        const XlsSheetOut& s = sheets[si];
        // The sheet starts at the present end of the stream, so this has to run before its first
        // record is appended. The globals are the front of the stream, which keeps the remembered
        // positions valid.
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetNameAt[int(si)]);
        record(stream, 0x0809, bof(0x0010));
        int cols = 0;
        for (const QVariantList& row : s.rows)
            cols = qMax(cols, int(row.size()));
        QByteArray dim;
        // Rows and columns are given as first and one past the last, so the plain counts serve;
        // the widest row sets the column count.
        put32(dim, 0);
        put32(dim, quint32(s.rows.size()));
        put16(dim, 0);
        put16(dim, quint16(cols));
        put16(dim, 0);
        record(stream, 0x0200, dim);
        for (int r = 0; r < s.rows.size(); ++r)
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                // An empty cell is left out: the reader gives it as "".
                if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Int &&
                    v.typeId() != QMetaType::LongLong && v.toString().isEmpty())
                    continue;
                QByteArray cell;
                put16(cell, quint16(r));
                put16(cell, quint16(c));
                put16(cell, 15);
                const int t = v.typeId();
                if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong) {
                    // Integers are stored as doubles too, so a long long beyond 2^53 may lose its
                    // last digits.
                    const double d = v.toDouble();
                    char x[8];
                    memcpy(x, &d, 8);
                    cell.append(x, 8);
                    record(stream, 0x0203, cell);
                } else {
                    // The text is in the index, because the first pass took each non-empty,
                    // non-numeric value.
                    put32(cell, quint32(index.value(v.toString())));
                    record(stream, 0x00FD, cell);
                }
            }
        record(stream, 0x000A, {});
    }
    return stream;
}

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 FatSector = 0xFFFFFFFD;

// An entry is 128 bytes, so the four written by WriteXlsWorkbook fill one sector. The name field
// is 64 bytes with its closing zero, which limits a name to 31 characters. Its length is stored in
// bytes including that zero: "Workbook" gives (8 + 1) * 2 = 18.
QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    for (QChar c : name)
        put16(e, c.unicode());
    e.append(QByteArray(64 - e.size(), '\0'));
    put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    e.append(char(type));
    e.append(char(name.isEmpty() ? 0 : 1));
    put32(e, FreeSector);
    put32(e, FreeSector);
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

} // namespace

// The file is a header, the stream, one directory sector and the sector table, in that order.
// Sector numbers start after the header, so sector 0 is the first of the stream. A stream of 5000
// bytes is padded to 5120 and takes sectors 0 to 9; the directory is then sector 10 and the table
// sector 11.
bool WriteXlsWorkbook(const QString& path, const std::vector<XlsSheetOut>& sheets)
{
    QByteArray stream = workbookStream(sheets);
    // At least the small-stream cut-off, so the stream lies in ordinary sectors.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Taken before the padding to whole sectors, as the directory holds the length of the stream
    // and not of the space it takes.
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % 512)
        stream.append(QByteArray(512 - stream.size() % 512, '\0'));
    const quint32 dataSectors = quint32(stream.size() / 512);
    quint32 fatSectors = 1;
    // The table also has to list the directory and itself, at 128 entries a sector, so its size
    // depends on itself. 126 data sectors need 126 + 1 + 1 = 128 entries and one sector; 127 need
    // a second.
    while ((dataSectors + 1 + fatSectors) > fatSectors * 128)
        ++fatSectors;
    // The header has room for 109 table sectors, which limits the stream to 13842 sectors, about 7
    // MB. A larger one is refused before the target file is touched.
    if (fatSectors > 109)
        return false;
    const quint32 dirSector = dataSectors;
    const quint32 firstFat = dataSectors + 1;

    QByteArray header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);
    put32(header, fatSectors);
    put32(header, dirSector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, EndOfChain);
    put32(header, 0);
    put32(header, EndOfChain);
    put32(header, 0);
    // The fields above take 76 bytes, and these 109 numbers of four bytes bring the header to
    // exactly 512.
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? firstFat + i : FreeSector);

    QByteArray dir;
    // The root's child is 1, the position of the Workbook entry in this list, so the order of the
    // entries matters. The two empty entries fill up the sector.
    dir.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    dir.append(dirEntry(QStringLiteral("Workbook"), 2, FreeSector, 0, streamSize));
    dir.append(dirEntry(QString(), 0, FreeSector, 0, 0));
    dir.append(dirEntry(QString(), 0, FreeSector, 0, 0));

    QByteArray fat;
    // Each entry names the sector that follows it in its chain. With ten data sectors, entries 0
    // to 8 hold 1 to 9 and entry 9 ends the chain; the directory, a single sector, ends its own at
    // once.
    for (quint32 i = 0; i < dataSectors; ++i)
        put32(fat, i + 1 == dataSectors ? EndOfChain : i + 1);
    put32(fat, EndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, FatSector);
    while (fat.size() < qsizetype(fatSectors) * 512)
        put32(fat, FreeSector);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    file.write(stream);
    file.write(dir);
    file.write(fat);
    // The writes above need no checks of their own: QSaveFile remembers a failed write, and commit
    // then returns false and leaves an existing file as it was.
    return file.commit();
}

} // namespace his::sheet
