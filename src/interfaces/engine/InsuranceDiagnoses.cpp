/*
 * Finds diagnosis codes for rural-scheme patients and passes a visit's diagnoses to the insurance
 * client. The two code lookups replace a blank code only, and only when a setting and the
 * patient's rural flag allow it. For the client, LoadVisitDiagnoses fills a VisitDiagnoses,
 * DiagnosisRequestLines lays it out as numbered lines, and WriteDiagnosisRequest saves these to
 * the exchange folder.
 */
#include "InsuranceDiagnoses.h"

#include "InsuranceExchange.h"
#include "platform/db/Connection.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

#include <QStringList>

namespace his::interfaces {

namespace {


// Without a gParameter object the answer is no, so both lookups then return the caller's code
// unchanged.
bool ruralDiagnosisWanted()
{
    const QString v = session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_NHBRFSZDBM"), QStringLiteral("N"))
                                          : QStringLiteral("N");
    return v.trimmed() == u"Y";
}

// The patient's latest registration between the dates and his rural-scheme flag.
std::pair<QString, QString> latestRegistration(const QString& fromDate, const QString& toDate, qint64 patientId)
{
    // MAX picks the highest registration number as the latest. Being an aggregate without
    // grouping, the query gives one row even when nothing matches, so callers must check for an
    // empty number and not rely on the row count.
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT MAX(c.GHH000) AS GHH000, MAX(b.SFXNH0) AS SFXNH0 FROM SF_BRXXB0 c "
                       "JOIN BM_BRXXB0 a ON c.BRID00 = a.BRID00 JOIN IC_YBBRLB b ON a.FBBH00 = b.FBBH00 AND a.YBLB00 = b.YBLB00 "
                       "WHERE a.BRID00 = :brid AND c.GHRQ00 >= :from AND c.GHRQ00 <= :to"),
        {{QStringLiteral("brid"), patientId}, {QStringLiteral("from"), fromDate}, {QStringLiteral("to"), toDate}});
    if (rows.empty())
        return {};
    return {rows.first().str(u"GHH000").trimmed(), rows.first().str(u"SFXNH0").trimmed()};
}

// Takes the entry marked '3' with the lowest ZDXXID. The fallback is used only when there is no
// such row; a row with a blank ICD900 returns blank.
QString mainDiagnosis(const QString& registrationNo, const QString& fallback)
{
    const db::ResultSet rows =
        hisDb().query(QStringLiteral("SELECT ICD900 FROM YS_BRZDXX WHERE ZZDBZ0 = '3' AND GHH000 = :ghh ORDER BY ZDXXID LIMIT 1"),
                      {{QStringLiteral("ghh"), registrationNo}});
    return rows.empty() ? fallback : rows.first().str(u"ICD900");
}

QString twoDigits(int k)
{
    return QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
}

} // namespace

QString GetRuralCoopDiagnosisCode(const QString& registrationNo, const QString& code, qint64 patientId)
{
    // Tested before the patient is queried, so a code already entered wins and costs no patient
    // lookup.
    if (!ruralDiagnosisWanted() || !code.trimmed().isEmpty())
        return code;
    const QString flag = hisDb()
                             .queryValue(QStringLiteral("SELECT b.SFXNH0 FROM BM_BRXXB0 a JOIN IC_YBBRLB b "
                                                        "ON a.FBBH00 = b.FBBH00 AND a.YBLB00 = b.YBLB00 WHERE a.BRID00 = :brid"),
                                         {{QStringLiteral("brid"), patientId}})
                             .toString()
                             .trimmed();
    return flag == u"1" ? mainDiagnosis(registrationNo, code) : code;
}

QString GetRuralCoopDiagnosisCodeByDates(const QString& code, const QString& fromDate, const QString& toDate,
                                         qint64 patientId)
{
    if (!ruralDiagnosisWanted() || !code.trimmed().isEmpty())
        return code;
    const auto [registration, flag] = latestRegistration(fromDate, toDate, patientId);
    // Both are needed: the flag says the patient belongs to the rural scheme, and the number is
    // the key for the diagnosis lookup.
    if (flag != u"1" || registration.isEmpty())
        return code;
    return mainDiagnosis(registration, code);
}

VisitDiagnoses LoadVisitDiagnoses(const QString& registrationNo, const QString& fromDate, const QString& toDate,
                                  qint64 patientId)
{
    VisitDiagnoses d;
    QString registration = registrationNo.trimmed();
    // A blank or "0" number means the visit is not known, so the latest registration between the
    // dates stands in; the dates are ignored otherwise.
    if (registration.isEmpty() || registration == u"0")
        registration = latestRegistration(fromDate, toDate, patientId).first;
    const db::ResultSet rows =
        hisDb().query(QStringLiteral("SELECT FSZDBM, FSZDMC FROM VW_SF_BRMZZZ WHERE GHH000 = :ghh ORDER BY ZDXXID LIMIT 10"),
                      {{QStringLiteral("ghh"), registration}});
    size_t k = 0;
    for (const db::Row& row : rows) {
        // Keeps the writes inside the fixed array even if the query's limit is raised. With fewer
        // rows, the remaining entries stay as VisitDiagnoses created them.
        if (k == d.codes.size())
            break;
        d.codes[k] = row.str(u"FSZDBM");
        d.names[k] = row.str(u"FSZDMC");
        ++k;
    }
    return d;
}

// The layout has a fixed length of 4 + 10 * 2 + 5 * 2 = 34 lines. Unused entries are written too,
// with nothing after the "=", as in "mzzd10=". Numbers start at 01 while the arrays start at 0,
// hence k - 1.
QStringList DiagnosisRequestLines(const VisitDiagnoses& d, const QString& insuranceVisitNo, const QString& insCardNo)
{
    QStringList lines{QStringLiteral("[mzzdxx]"), QStringLiteral("request=TRUE"), QStringLiteral("mzlsh0=") + insuranceVisitNo,
                      QStringLiteral("cardno=") + insCardNo};
    for (int k = 1; k <= 10; ++k)
        lines << QStringLiteral("mzzd") + twoDigits(k) + u'=' + d.codes[size_t(k - 1)]
              << QStringLiteral("zdmc") + twoDigits(k) + u'=' + d.names[size_t(k - 1)];
    for (int k = 1; k <= 5; ++k)
        lines << QStringLiteral("mzzz") + twoDigits(k) + u'=' + d.symptomTexts[size_t(k - 1)]
              << QStringLiteral("zzmc") + twoDigits(k) + u'=' + d.symptomNames[size_t(k - 1)];
    return lines;
}

bool WriteDiagnosisRequest(Ask& ask, const VisitDiagnoses& d, const QString& insuranceVisitNo, const QString& insCardNo,
                           bool ownCardNotRural)
{
    // The rural folder is used only for a card that is not an own one, and only when that folder
    // is set; otherwise the normal exchange folder serves.
    const QString folder = ownCardNotRural || session::gRuralCoopExchangeDir.isEmpty() ? session::loginIni.insuranceClient.exchangeDir
                                                                                       : session::gRuralCoopExchangeDir;
    return SaveInsuranceRequest(ask, DiagnosisRequestLines(d, insuranceVisitNo, insCardNo), folder);
}

} // namespace his::interfaces
