/*
 * Unpacks the first worksheet and the shared strings from an .xlsx archive and turns their XML
 * into maps that tests can query. Strings are loaded first, because a sheet cell may hold only an
 * index into them. The sheet is then read in one forward pass, in which a cell's reference and
 * type are remembered until its value element follows.
 */
#include "XlsxReader.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <optional>
#include <stdexcept>
#include <unzip.h>
#include <vector>

namespace his::test {

namespace {

// One member of the zip, or nothing when the archive has no such member.
std::optional<QByteArray> readMember(const QString& path, const char* member)
{
    unzFile zip = unzOpen64(path.toUtf8().constData());
    if (!zip)
        throw std::runtime_error("not a zip archive: " + path.toStdString());
    std::optional<QByteArray> out;
    // A member that is missing or cannot be opened gives nothing, while a failure during reading
    // throws. The archive is closed on each of these ways out.
    if (unzLocateFile(zip, member, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        QByteArray data;
        char buffer[16384];
        int n = 0;
        // The read gives the byte count, 0 at the end and a negative number on error: 40000 bytes
        // arrive as 16384, 16384 and 7232.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        unzCloseCurrentFile(zip);
        if (n < 0) {
            unzClose(zip);
            throw std::runtime_error(std::string("cannot read ") + member);
        }
        out = data;
    }
    unzClose(zip);
    return out;
}

std::vector<QString> sharedStrings(const QByteArray& xml)
{
    std::vector<QString> strings;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inItem) {
            // Formatted text is split over several "t" elements in one item, so "AB" and "C" are
            // joined to "ABC".
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            // An empty item is added too, since cells refer to strings by position and skipping
            // one would shift all later ones.
            strings.push_back(current);
            inItem = false;
        }
    }
    return strings;
}

} // namespace

QString XlsxSheet::text(const QString& ref) const
{
    const auto it = cells.find(ref);
    return it == cells.end() ? QString() : it->second;
}

double XlsxSheet::number(const QString& ref) const
{
    bool ok = false;
    // A cell that is absent reads as empty text, which does not convert, so it throws as well.
    const double d = text(ref).toDouble(&ok);
    if (!ok)
        throw std::runtime_error("cell " + ref.toStdString() + " holds no number");
    return d;
}

XlsxSheet readXlsx(const QString& path)
{
    const auto sheetXml = readMember(path, "xl/worksheets/sheet1.xml");
    if (!sheetXml)
        throw std::runtime_error("no first sheet in " + path.toStdString());
    const auto stringsXml = readMember(path, "xl/sharedStrings.xml");
    const std::vector<QString> strings = stringsXml ? sharedStrings(*stringsXml) : std::vector<QString>{};

    XlsxSheet sheet;
    QXmlStreamReader r(*sheetXml);
    QString ref;
    QString type;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == u"c") {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            if (type == u"s" || type == u"inlineStr" || type == u"str")
                sheet.textCells[ref] = true;
        } else if (r.name() == u"v") {
            const QString v = r.readElementText();
            if (type == u"s") {
                // A negative index turns into a very large unsigned value and is caught by the
                // same range check.
                const auto i = size_t(v.toLongLong());
                if (i >= strings.size())
                    throw std::runtime_error("shared string out of range in " + ref.toStdString());
                sheet.cells[ref] = strings[i];
            } else {
                sheet.cells[ref] = v;
            }
        } else if (r.name() == u"t" && type == u"inlineStr") {
            // Inline text may also come in several pieces, so it is appended.
            sheet.cells[ref] += r.readElementText();
        } else if (r.name() == u"brk" && a.hasAttribute(QLatin1String("id"))) {
            sheet.pageBreaks.push_back(a.value(QLatin1String("id")).toInt());
        } else if (r.name() == u"mergeCell") {
            sheet.merges << a.value(QLatin1String("ref")).toString();
        } else if (r.name() == u"col") {
            const int min = a.value(QLatin1String("min")).toInt();
            const int max = a.value(QLatin1String("max")).toInt();
            // One element can cover a range: min 2, max 4 gives columns 2, 3 and 4 the same width.
            for (int c = min; c <= max; ++c)
                sheet.columnWidths[c] = a.value(QLatin1String("width")).toDouble();
        }
    }
    // The loop also ends on malformed XML, so without this check a half-read sheet would be
    // returned.
    if (r.hasError())
        throw std::runtime_error("bad sheet XML: " + r.errorString().toStdString());
    return sheet;
}

} // namespace his::test
