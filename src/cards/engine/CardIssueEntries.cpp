/*
 * Turns single entries, settings and card data of a card issue into values and decisions: ages,
 * record numbers, card boxes, addresses, fee classes, sex and deposits. The functions are
 * free-standing, hold no state and need no call order; results go back to the caller, and nothing
 * here changes the form or writes to the database. Four of them run SELECTs through the given
 * connection, the rest work from their arguments alone. An empty optional tells the caller that
 * there is no answer, as opposed to an empty text.
 */
#include "CardIssueEntries.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <cmath>

namespace his::cards {

YearsMonths MonthsOfAge(const QDate& birth, const QDate& today)
{
    // Whole months come from the day count over an average month, cut toward zero: 400 days /
    // 30.4375 = 13.1, so 13 months, returned as 1 year 1 month.
    const qint64 months = qint64(std::trunc(double(birth.daysTo(today)) / 30.4375));
    return {int(months / 12), int(months % 12)};
}

QDate BirthDateOfAge(const QDate& shownBirth, const QString& years, const QString& months, const QDate& today)
{
    // Keeps the day of the shown birth date, since an age in years and months can't give one. With
    // today 2024-05-10, a shown day of 20 and an age of 2 years 3 months, the start is 2024-05-20
    // and 27 months back gives 2022-02-20. Texts that are no number count as 0.
    const QDate start = today.addDays(shownBirth.day() - today.day());
    const int back = years.trimmed().toInt() * 12 + months.trimmed().toInt();
    return start.addMonths(-back);
}

bool WantsNewRecordNo(const QString& typed, bool autoRecordNo)
{
    // A typed "*" asks for a new number whatever the setting; a blank entry does so only with
    // autoRecordNo.
    const QString text = typed.trimmed();
    return text == u"*" || (text.isEmpty() && autoRecordNo);
}

bool NewCardOffered(qint64 feeClassId, qint64 cardlessFeeClass) { return feeClassId != cardlessFeeClass; }

std::optional<bool> PairedCardBox(bool ticked, qint64 feeClassId, qint64 cardlessFeeClass)
{
    // Nothing is returned for the cardless fee class, which differs from false: there is no paired
    // value to set.
    if (!NewCardOffered(feeClassId, cardlessFeeClass))
        return std::nullopt;
    return !ticked;
}

std::optional<QString> SelfPaySexDefault(const QString& setting)
{
    const QString code = setting.trimmed();
    if (code == u"0")
        return S("男");
    if (code == u"1")
        return S("女");
    return std::nullopt;
}

bool RecordBookFeeTicked(const QString& setting, bool locked) { return setting.trimmed() == u"Y" || locked; }

bool InsuranceCardIsVisitCard(const QString& setting) { return setting.trimmed() == u"Y"; }

bool RecordNoTaken(db::Connection& db, const QString& recordNo, StoredRecordNo compare)
{
    // Only the stored column is trimmed in SQL; recordNo is bound as given, so surrounding blanks
    // in it count in the comparison.
    const QString sql = compare == StoredRecordNo::Trimmed ? S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE TRIM(BRBLH0) = :blh")
                                                           : S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 = :blh");
    return db.queryValue(sql, {{S("blh"), recordNo}}).toInt() > 0;
}

std::optional<AddressEntry> DefaultAddress(db::Connection& db, int level)
{
    // Should several rows of a level carry the default mark, the lowest XXZDID wins, which keeps
    // the choice stable.
    const db::ResultSet rows = db.query(S("SELECT MC0000, XXZDID FROM BM_BRXXZD WHERE ZDLB00 = :lb AND SFMRZ0 = '0' ORDER BY XXZDID LIMIT 1"),
                                        {{S("lb"), QString::number(level)}});
    if (rows.empty())
        return std::nullopt;
    return AddressEntry{rows.first().str(u"MC0000").trimmed(), QString::number(rows.first().integer(u"XXZDID"))};
}

QString AddressLookupFilter(int level, const QString& parentId)
{
    // Level 2 with parent "15" gives " SFYX00='Y' and ZDLB00=2 and (FJDID0=0 OR FJDID0=15)".
    // Entries with parent 0 stay in the list under each parent, and a parent text that is no
    // number counts as 0.
    QString filter = S(" SFYX00='Y' and ZDLB00=") + QString::number(level);
    // The parent goes in as a number, never as the text typed.
    if (level >= 2)
        filter += S(" and (FJDID0=0 OR FJDID0=") + QString::number(parentId.trimmed().toLongLong()) + u')';
    return filter;
}

bool RecordBookFeeLocked(db::Connection& db, bool hasRight, qint64 operatorId)
{
    if (!hasRight)
        return false;
    // With the right, the fee is locked unless the operator's row has a 5 somewhere in YGXZ00; an
    // operator without a row is locked too.
    return db.query(S("SELECT 1 FROM BM_YGBM00 WHERE YGBH00 = :ygbh AND YGXZ00 LIKE '%5%'"), {{S("ygbh"), operatorId}}).empty();
}

std::optional<FeeClassInsurance> InsuranceOfFeeClass(db::Connection& db, const QString& feeClassName)
{
    // A fee class may join several insurance rows; the one with the highest YBLB00 is taken.
    const db::ResultSet rows = db.query(S("SELECT A.YBMC00, A.FBBH00 FROM IC_YBBRLB A JOIN BM_BRFBB0 B ON A.FBBH00 = B.FBBH00 "
                                          "WHERE B.FBMC00 = :fbmc ORDER BY A.YBLB00 DESC"),
                                        {{S("fbmc"), feeClassName}});
    if (rows.empty())
        return std::nullopt;
    return FeeClassInsurance{rows.first().str(u"YBMC00").trimmed(), rows.first().integer(u"FBBH00")};
}

IdCardEntries EntriesOfIdCard(const interfaces::TIcdInfo& card)
{
    IdCardEntries e;
    e.name = card.name.trimmed();
    const QString sex = card.sex.trimmed();
    // Any other text, a blank one included, gives 男.
    e.sex = sex == u"女" || sex == u"2" ? S("女") : S("男");
    e.birth = QDate::fromString(card.birthDate.trimmed().left(8), S("yyyyMMdd"));
    e.nation = card.nation.trimmed();
    // Adds the suffix only where it is lacking: "汉" becomes "汉族", while a blank nation stays
    // blank.
    if (!e.nation.isEmpty() && !e.nation.endsWith(u'族'))
        e.nation += u'族';
    e.idNo = card.idNo.trimmed();
    e.address = card.address.trimmed();
    return e;
}

QStringList MissingBeforeConfirm(const CardIssueForm& form)
{
    QStringList missing;
    // The captions come back in this order, and an entry of blanks alone counts as missing.
    for (const auto& [text, caption] : std::initializer_list<std::pair<QString, const char*>>{
             {form.name, "姓名"},
             {form.sex, "性别"},
             {form.recordNo, "病历号(输入*回车自动生成)"},
             {form.feeClass, "费别"},
             {form.receiptSerial, "票据序号"}})
        if (text.trimmed().isEmpty())
            missing << S(caption);
    return missing;
}

bool CardFeeWaiverOffered(const QString& setting, const QString& site, int kind)
{
    return setting.trimmed() == u"Y" && site.trimmed() == u"970458" && kind == 1;
}

ExchangeChoice ChooseInsuranceExchange(bool railwayDir, bool plainDir, bool railwayCategory)
{
    // With both directories present the category decides: a railway one needs a question, any
    // other keeps the present choice.
    if (railwayDir && plainDir)
        return railwayCategory ? ExchangeChoice::Ask : ExchangeChoice::Keep;
    if (railwayDir)
        return ExchangeChoice::Railway;
    return plainDir ? ExchangeChoice::Plain : ExchangeChoice::None;
}

UnitDeposit UnitPatientDeposit(const QString& unitPatientsDeposit, const QString& feeClass, const QString& unitName)
{
    // The setting acts on self-pay patients only, and only when it is exactly "N"; then a named
    // unit waives the deposit and a blank one opens it.
    if (unitPatientsDeposit != u"N" || feeClass.trimmed() != u"自费")
        return UnitDeposit::Untouched;
    return unitName.trimmed().isEmpty() ? UnitDeposit::Open : UnitDeposit::Waived;
}

QString InsuredPatientSex(const QString& replySex, bool railway, const QString& maleCode)
{
    // The two exchanges code sex differently, and unknown replies fall opposite ways: male for
    // railway, female otherwise.
    if (railway)
        return replySex.trimmed() == u"2" ? S("女") : S("男");
    return replySex.trimmed() == maleCode.trimmed() ? S("男") : S("女");
}

OtherPlaceCard ParseOtherPlaceCard(const QString& data)
{
    const QStringList f = data.split(u'#');
    // Fields count from 1. A reply too short for a field leaves it unset, while a field present
    // but blank gives an empty text: "a#b#c#123" sets only the insurance card number.
    const auto field = [&](int i) -> std::optional<QString> {
        if (f.size() < i)
            return std::nullopt;
        return f.value(i - 1).trimmed();
    };
    OtherPlaceCard c;
    c.insuranceCardNo = field(4);
    c.insuredId = field(6);
    c.name = field(7);
    if (const std::optional<QString> sex = field(8))
        c.sex = *sex == u"1" ? S("男") : S("女");
    if (const std::optional<QString> birth = field(9)) {
        const QDate date = QDate::fromString(*birth, S("yyyyMMdd"));
        // A birth date that doesn't parse stays unset, so the caller never gets an invalid date.
        if (date.isValid())
            c.birth = date;
    }
    c.unitName = field(10);
    c.contactAddress = field(11);
    c.phone = field(12);
    return c;
}

} // namespace his::cards
