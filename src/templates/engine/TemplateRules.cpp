/*
 * Turns what an operator picks or types for a print template into display text, query values and
 * page numbers. Each function works from its arguments alone, except resetTemplateValues(), which
 * writes the shared templateValues. The deposit slip flags are passed to depositSlipMark() by its
 * caller.
 */
#include "templates/engine/TemplateRules.h"

#include <algorithm>

namespace his::templates {

ParamValue dateValue(const QDate& date)
{
    return {date.toString(QStringLiteral("yyyy年MM月dd日")), date.toString(QStringLiteral("yyyyMMdd"))};
}

ParamValue dateTimeValue(const QDate& date, const QTime& time)
{
    const QString t = time.toString(QStringLiteral("hh:mm:ss"));
    const ParamValue d = dateValue(date);
    // Only the shown text gets a space: 08:09:10 on 5 March 2024 gives the query value
    // "2024030508:09:10".
    return {d.displayText + u' ' + t, d.sqlValue + t};
}

ParamValue choiceValue(const QStringList& codes, const QStringList& names, int index)
{
    if (index < 0)
        return {};
    // value() yields an empty string past the end, so lists of unequal length are harmless.
    return {names.value(index), codes.value(index)};
}

ParamValue lookupValue(const QString& name, const QString& code, bool chosen)
{
    return chosen ? ParamValue{name, code} : ParamValue{QString(), QStringLiteral("0")};
}

FixedList parseFixedList(const QString& text)
{
    const qsizetype at = text.indexOf(QStringLiteral("||"));
    FixedList list;
    const QString codes = at < 0 ? QString() : text.left(at);
    // Without "||" the names start after the first character, as the original's copy did.
    const QString names = at < 0 ? text.mid(1) : text.mid(at + 2);
    // Splitting an empty string would give one empty entry, not an empty list.
    if (!codes.isEmpty())
        list.codes = codes.split(u'|');
    if (!names.isEmpty())
        list.names = names.split(u'|');
    return list;
}

bool startsYesterday(const QString& listedTemplates, const QString& systemCode, int templateNo)
{
    // The added commas force whole-entry matches: "412" is not found in "1412,4123".
    return (u',' + listedTemplates + u',').contains(u',' + systemCode + QString::number(templateNo) + u',');
}

namespace {

int boundOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1;
}

} // namespace

PageRange pageRange(const QString& typed, int pageCount)
{
    if (pageCount <= 0)
        return {};
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {1, pageCount};
    PageRange r;
    const qsizetype dash = t.indexOf(u'-');
    if (dash < 0) {
        r.first = r.last = boundOf(t);
    } else {
        r.first = boundOf(t.left(dash));
        // "5-" runs to the last page.
        r.last = t.mid(dash + 1).trimmed().isEmpty() ? pageCount : boundOf(t.mid(dash + 1));
    }
    // Each bound is limited on one side only, so "12" of 10 pages becomes 12..10, which is
    // empty().
    r.first = std::max(r.first, 1);
    r.last = std::min(r.last, pageCount);
    return r;
}

int typedPage(const QString& typed, int pageCount)
{
    bool ok = false;
    int n = typed.trimmed().toInt(&ok);
    if (!ok || n < 1)
        n = 1;
    // With no pages the result is still 1.
    return std::max(1, std::min(n, pageCount));
}

void resetTemplateValues()
{
    // Assigning in place keeps the global references bound to these members.
    templateValues = TemplateValues();
}

QString depositSlipMark(const QString& slipReprint, const QString& auditMarkParam, const QString& reprintActive)
{
    if (slipReprint == u"Y" && auditMarkParam.trimmed() == u"Y")
        return QStringLiteral("稽核");
    if (reprintActive == u"Y")
        return QStringLiteral("补打:");
    return QStringLiteral(" ");
}

} // namespace his::templates
