/*
 * Parses the split setting text and checks the page sizes before a split print lays out. The parse
 * is all or nothing: parts are read into a second FixedSplit, so one bad part returns the
 * untouched defaults.
 */
#include "SplitSettings.h"

namespace his::reports {

namespace {

bool wholeNumber(const QString& text, int& out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

} // namespace

FixedSplit readFixedSplit(const QString& value)
{
    FixedSplit s;
    const QString v = value.trimmed();
    if (v == u"N" || !v.contains(u','))
        return s;
    // "3,9" gives 3 columns, size 9 and switch 0. "3,9,1,2" is refused, because "1,2" is no whole
    // number.
    const int comma = int(v.indexOf(u','));
    const QString rest = v.mid(comma + 1);
    const int second = int(rest.indexOf(u','));
    const QString size = second < 0 ? rest : rest.left(second);
    const QString flag = second < 0 ? QStringLiteral("0") : rest.mid(second + 1);
    FixedSplit read;
    if (!wholeNumber(v.left(comma), read.fixedColumns) || !wholeNumber(size, read.fontSize) || !wholeNumber(flag, read.pageSwitch))
        return s;
    read.valid = true;
    return read;
}

bool splitSettingsUsable(int rowsPerPage, int columnsPerPage, const FixedSplit* fixed)
{
    if (rowsPerPage < 1 || columnsPerPage < 1)
        return false;
    return !fixed || (fixed->fixedColumns >= 0 && fixed->fixedColumns < columnsPerPage);
}

} // namespace his::reports
