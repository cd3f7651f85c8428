#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace his::templates {

// What the operator chose for one parameter: the text shown and the value the query gets.
struct ParamValue {
    QString displayText;
    QString sqlValue;
};

ParamValue dateValue(const QDate& date);                      // edit kind 4
ParamValue dateTimeValue(const QDate& date, const QTime& time); // edit kind 5
ParamValue choiceValue(const QStringList& codes, const QStringList& names, int index); // kinds 2 and 3
ParamValue lookupValue(const QString& name, const QString& code, bool chosen);          // kind 6

// A fixed list "codes||names", each part split at "|".
struct FixedList {
    QStringList codes;
    QStringList names;
};
FixedList parseFixedList(const QString& text);

// Whether a template's date parameters start at yesterday: the system parameter lists system
// code and template number run together ("412" for template 12 of system 4), comma-separated.
bool startsYesterday(const QString& listedTemplates, const QString& systemCode, int templateNo);

// Pages to print from a typed range: "a-b", "n", "a-" (a to the last page), empty (all). A bound
// that is not a number counts as 1; the range is kept within 1..pageCount. Empty when the end is
// before the start or there are no pages.
struct PageRange {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
};
PageRange pageRange(const QString& typed, int pageCount);

// A page number typed into the page box: not a number goes to page 1; kept within the pages.
int typedPage(const QString& typed, int pageCount);

// Template process values of the deposit slips.
struct TemplateValues {
    QString gDepositSlipReprint = QStringLiteral("N");
    QString gDepositReprintActive = QStringLiteral("N");
};
inline TemplateValues templateValues;
inline QString& gDepositSlipReprint = templateValues.gDepositSlipReprint;
inline QString& gDepositReprintActive = templateValues.gDepositReprintActive;
void resetTemplateValues();

// The SFBD00 mark a deposit slip's template shows: "稽核" for a marked reprint, "补打:" while the
// deposit query window reprints, else one blank.
QString depositSlipMark(const QString& slipReprint, const QString& auditMarkParam, const QString& reprintActive);

} // namespace his::templates
