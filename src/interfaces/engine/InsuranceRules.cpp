/*
 * Decides, from session settings and the patient's class row, how an insured visit is handled and
 * which codes its request carries. Settings that answer for everybody are tested first, so those
 * calls return without a query. The others go through classRow, whose result ruralCoopFlag,
 * insuredRow and classKind interpret. Nothing is cached here: each call reads the settings and
 * rows again. The special-disease counts follow one path, from the SpecialDiseasesOff test through
 * a filter builder to CountPendingDiseaseDocuments.
 */
#include "InsuranceRules.h"

#include "InsuranceReply.h"
#include "DiseaseQueries.h"
#include "session/ChargeParameters.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "session/Parameter.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

namespace his::interfaces {


namespace {


// Falls back to the default given when no parameter object exists yet, so callers get a usable
// value either way.
QString insuranceParameter(const char* name, const char* def)
{
    const QString d = QString::fromLatin1(def);
    return session::gParameter ? session::gParameter->GetCS(QString::fromLatin1(name), d) : d;
}

const QString RuralCoop = QStringLiteral("1");

// The patient's class row.
struct ClassRow {
    QString ruralCoopFlag;   // SFXNH0, trimmed
    QString feeClass;        // FBBH00
    QString centreClass;     // YBZXLB, trimmed
    QString className;       // YBMC00, trimmed
    QString cardNo;          // YBKH00, trimmed
    QString personId;        // YBID00, trimmed
};

// The inner join needs both the fee class and the insurance class to match, so a patient lacking
// either gives no row. The sort makes the pick repeatable when several rows match: the lowest
// YBZXLB wins.
std::optional<ClassRow> classRow(qint64 patientId)
{
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT b.SFXNH0, a.FBBH00, b.YBZXLB, b.YBMC00, a.YBKH00, a.YBID00 FROM BM_BRXXB0 a "
                       "JOIN IC_YBBRLB b ON a.FBBH00 = b.FBBH00 AND a.YBLB00 = b.YBLB00 WHERE a.BRID00 = :lvBRID00 "
                       "ORDER BY b.YBZXLB LIMIT 1"),
        {{QStringLiteral("lvBRID00"), patientId}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    return ClassRow{r.str(u"SFXNH0").trimmed(), r.str(u"FBBH00").trimmed(), r.str(u"YBZXLB").trimmed(),
                    r.str(u"YBMC00").trimmed(), r.str(u"YBKH00").trimmed(), r.str(u"YBID00").trimmed()};
}

// The rural-coop flag; a patient without a class row counts as "0".
QString ruralCoopFlag(qint64 patientId)
{
    const std::optional<ClassRow> row = classRow(patientId);
    return row ? row->ruralCoopFlag : QStringLiteral("0");
}

// Fee class "3" is the insured one, the same number CanPreSettleInsurance tests. A patient without
// a class row is not insured.
bool insuredRow(const std::optional<ClassRow>& row)
{
    return row && row->feeClass == u"3";
}

// The kind of a class by its name: "2" provincial, "3" city, "4" rural-coop, else "0"; a
// later match wins.
QString classKind(const QString& name)
{
    // The tests are deliberately not exclusive: a name holding both 省医保 and 农合 ends as "4".
    QString kind = QStringLiteral("0");
    if (name.contains(u"省医保"))
        kind = QStringLiteral("2");
    if (name.contains(u"市医保"))
        kind = QStringLiteral("3");
    if (name.contains(u"农合"))
        kind = QStringLiteral("4");
    return kind;
}

// Trims the list's entries but not the entry sought, so a setting written "2, 3" still matches
// "3".
bool listHas(const QStringList& list, const QString& entry)
{
    return std::any_of(list.begin(), list.end(), [&](const QString& e) { return e.trimmed() == entry; });
}

} // namespace

bool CanPreSettleInsurance(qint64 feeClassNo, qint64 patientId)
{
    if (feeClassNo != 3)
        return false;
    const QString excluded = session::chargeParameters.interfaces.preSettleExcludedKinds;
    if (excluded == u"-1")
        return true;
    // The commas on both sides make whole entries match: flag "1" is found in ",1,2," but not in
    // ",11,2,". A patient without a class row is looked up as "0", so listing "0" excludes him
    // too.
    return !(u',' + excluded + u',').contains(u',' + ruralCoopFlag(patientId) + u',');
}

bool SendsInsuranceDeptCode(qint64 patientId)
{
    const QString value = insuranceParameter("SF_YBSFFSYYTS", "0").trimmed();
    if (value == u"0")
        return false;
    if (value == u"1")
        return true;
    const QStringList kinds = value.split(u',');
    // classKind never yields "1", so a "1" among other entries can only mean all patients, as the
    // single value does.
    if (listHas(kinds, QStringLiteral("1")))
        return true;
    const std::optional<ClassRow> row = classRow(patientId);
    if (!row)
        return false;
    // The patient's own class name is tried first, then the name of its centre class. With "2,4"
    // set, a class named 市医保 is kind "3" and fails here, yet still passes if its centre's name
    // contains 省医保.
    if (listHas(kinds, classKind(row->className)))
        return true;
    // The centre class's own row names the scheme the class belongs to.
    const db::ResultSet centre = hisDb().query(
        QStringLiteral("SELECT YBMC00 FROM IC_YBBRLB WHERE YBZXLB = :lvybzxlb AND YBLB00 = YBZXLB ORDER BY YBMC00 LIMIT 1"),
        {{QStringLiteral("lvybzxlb"), row->centreClass}});
    if (centre.empty())
        return false;
    return listHas(kinds, classKind(centre.first().str(u"YBMC00").trimmed()));
}

bool SettlesPerRegistration(qint64 patientId)
{
    const QString mode = insuranceParameter("SF_YBSFAGHDJS", "N").trimmed().toUpper();
    if (mode == u"N")
        return false;
    if (mode == u"Y")
        return true;
    // "P" settles per registration for rural-coop patients only, "M" for everyone else, including
    // a patient without a class row. Any other value means no.
    return ruralCoopFlag(patientId) == RuralCoop ? mode == u"P" : mode == u"M";
}

// Every mode but "0" also requires an insured class row. Modes "2" and "3" split patients by the
// rural-coop flag, "4" and "5" by words in the class name; an unknown mode answers no.
bool MaternityInsuranceApplies(qint64 patientId)
{
    const QString mode = session::chargeParameters.interfaces.maternityInsMode;
    if (mode == u"0")
        return false;
    const std::optional<ClassRow> row = classRow(patientId);
    if (!insuredRow(row))
        return false;
    if (mode == u"1")
        return true;
    if (mode == u"2")
        return row->ruralCoopFlag != RuralCoop;
    if (mode == u"3")
        return row->ruralCoopFlag == RuralCoop;
    if (mode == u"4")
        return row->className.contains(u"省医保");
    if (mode == u"5")
        return row->className.contains(u"市医保");
    return false;
}

bool UsesSingleDiseaseKeys(qint64 patientId)
{
    const QString mode = session::chargeParameters.interfaces.singleDiseaseKeysMode;
    if (mode == u"N")
        return false;
    const std::optional<ClassRow> row = classRow(patientId);
    if (!insuredRow(row))
        return false;
    if (mode == u"Y")
        return true;
    if (mode == u"M")
        return row->ruralCoopFlag != RuralCoop;
    // "Q" takes rural-coop patients and also those whose card number equals their person id; "M"
    // is the plain opposite of rural-coop.
    if (mode == u"Q")
        return row->ruralCoopFlag == RuralCoop || row->cardNo == row->personId;
    return false;
}

bool InsuranceClientSkipsInvoice(qint64 patientId)
{
    const QString mode = session::chargeParameters.insurance.printInsuranceInvoice;
    if (mode == u"1")
        return true;
    if (mode == u"2") {
        const std::optional<ClassRow> row = classRow(patientId);
        // Only the rural-coop flag counts here; unlike the maternity and disease-key rules, the
        // fee class is not tested.
        return row && row->ruralCoopFlag == RuralCoop;
    }
    return false;
}

bool IsMaternityDisease(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return false;
    // BM_TYZD00 is narrowed to one list by its ZDMC00 name, so that text must match the stored
    // name exactly. A code entered twice still counts as listed.
    return hisDb()
               .queryValue(QStringLiteral("SELECT COUNT(1) AS NUM FROM BM_TYZD00 WHERE ZDMC00 = :zdmc AND TRIM(BH0000) = :lvBH0000"),
                           {{QStringLiteral("zdmc"), QStringLiteral("生育病种名称维护")}, {QStringLiteral("lvBH0000"), trimmed}})
               .toInt() >= 1;
}

// AppendDiseaseKeys branches on these results, so "-1" for a blank code and "0" for an unlisted
// one must stay distinct from a stored class. If a code has several classes, the first in sort
// order is returned.
QString GetSpecialDiseaseClass(const QString& code, const QString& centreClass)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("-1");
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT TSBZFL FROM BM_TSBZB0 WHERE TRIM(BH0000) = :lvBH0000 AND TRIM(YBZXLB) = :lvYBZXLB "
                       "ORDER BY TSBZFL LIMIT 1"),
        {{QStringLiteral("lvBH0000"), trimmed}, {QStringLiteral("lvYBZXLB"), centreClass.trimmed()}});
    return rows.empty() ? QStringLiteral("0") : rows.first().str(u"TSBZFL").trimmed();
}

QString NormalizeChargeCount(const QString& text)
{
    bool ok = false;
    const double count = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(count) || count <= 0)
        return QStringLiteral("1");
    return QLocale::c().toString(count, 'f', QLocale::FloatingPointShortest);
}

VisitKindCodes LoadVisitKindCodes(const QString& registrationNo, qint64 patientId)
{
    // The left join keeps the registration even when its class has no row in BM_GHLBB0, so the
    // visit kind is still read and only the grade falls back to "111".
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT a.SFLG00, a.SFJZLB, g.YSZJDJ FROM SF_BRXXB0 a LEFT JOIN BM_GHLBB0 g ON g.LBBH00 = a.GHLB00 "
                       "WHERE a.BRID00 = :PBRID00 AND TRIM(a.GHH000) = :pGHH000 ORDER BY a.GHID00 LIMIT 1"),
        {{QStringLiteral("PBRID00"), patientId}, {QStringLiteral("pGHH000"), registrationNo.trimmed()}});
    if (rows.empty())
        return {QStringLiteral("101"), QStringLiteral("111")};
    VisitKindCodes out;
    const db::Row& r = rows.first();
    // The green channel is tested before the emergency flag, so a visit marked as both is sent as
    // "103".
    if (r.str(u"SFLG00").trimmed().toUpper() == u"Y")
        out.kind = QStringLiteral("103");
    else if (r.str(u"SFJZLB").trimmed() == u"1")
        out.kind = QStringLiteral("102");
    else
        out.kind = QStringLiteral("101");
    out.doctorGrade = r.str(u"YSZJDJ").trimmed();
    if (out.doctorGrade.isEmpty())
        out.doctorGrade = QStringLiteral("111");
    return out;
}

QString GetVisitReferralFlag(const QString& registrationNo, qint64 patientId)
{
    // A blank number is answered before the query, which would otherwise look for registrations
    // whose GHH000 is blank.
    if (registrationNo.trimmed().isEmpty())
        return QStringLiteral("N");
    const QString flag = hisDb()
                             .queryValue(QStringLiteral("SELECT SFZRZY FROM SF_BRXXB0 WHERE BRID00 = :lvbrid00 "
                                                        "AND TRIM(GHH000) = :lvGHH000 ORDER BY GHID00 LIMIT 1"),
                                         {{QStringLiteral("lvbrid00"), patientId},
                                          {QStringLiteral("lvGHH000"), registrationNo.trimmed()}})
                             .toString()
                             .trimmed();
    return flag.isEmpty() ? QStringLiteral("N") : flag;
}

int CountVisitSpecialDiseases(const QString& registrationNo, qint64 patientId)
{
    if (SpecialDiseasesOff())
        return 0;
    return CountPendingDiseaseDocuments(hisDb(), VisitDiseaseFilter(registrationNo, patientId));
}

int CountBillSpecialDiseases(const QString& outpatientNo, const QString& fromDate, const QString& toDate,
                             qint64 patientId)
{
    if (SpecialDiseasesOff())
        return 0;
    return CountPendingDiseaseDocuments(hisDb(), BillDiseaseFilter(outpatientNo, fromDate, toDate, patientId));
}

bool SpecialDiseasesOff()
{
    // Either setting is enough to switch the feature off: with SF_YBJSSAZTSBZ at "Y" and slip type
    // "9" it is still off. The filter builders below do not test this, so a caller using them
    // directly has to ask first.
    return session::chargeParameters.insurance.settleBySpecialDisease != u"Y" || session::chargeParameters.regSlip.regSlipType == u"9";
}

PendingDiseaseFilter VisitDiseaseFilter(const QString& registrationNo, qint64 patientId)
{
    PendingDiseaseFilter f;
    // Scope "0" selects a visit's unbilled items, so the two date fields are left unset.
    f.billScope = QStringLiteral("0");
    f.registrationNo = registrationNo.trimmed();
    f.patientId = patientId;
    return f;
}

PendingDiseaseFilter BillDiseaseFilter(const QString& outpatientNo, const QString& fromDate, const QString& toDate, qint64 patientId)
{
    PendingDiseaseFilter f;
    f.billScope = QStringLiteral("1");
    // Under scope "1" the registrationNo field carries the outpatient number instead. The dates
    // are passed on as given, in the "YYYYMMDD" form.
    f.registrationNo = outpatientNo.trimmed();
    f.fromDate = fromDate;
    f.toDate = toDate;
    f.patientId = patientId;
    return f;
}

} // namespace his::interfaces
