/*
 * Turns a typed number or a card read into a patient id, lists that patient's refundable
 * prescriptions and files a request for one of them. lookUp() resolves the number and goes through
 * the card check in loadPatient(), while loadByCard() skips that check; both end in
 * LoadPatientPrescriptions(), which fills the header and then m_prescriptions. drugLines() and
 * file() take an index into that list, so they need a successful load first. cardFlag records how
 * the patient came in and steers both the list's filters and the card comparison in file().
 */
#include "PrescriptionRefundRequest.h"

#include "common/engine/DateConversions.h"
#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/CardReading.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

namespace his::refunds {

namespace {

void requestInfo(Ask& ask, const QString& text) { ask.message(session::appTitle(), text, Icon::Information); }

} // namespace

// The connection and the message boxes are kept as references, so both must outlive this object.
PrescriptionRefundRequest::PrescriptionRefundRequest(db::Connection& db, Ask& ask, session::Operator op)
    : m_db(db), m_ask(ask), m_op(std::move(op))
{
}

void PrescriptionRefundRequest::ClearPatient()
{
    registrationNo.clear();
    // The prescription number survives while the patient id is blank or zero. For a prescription
    // without BRID00, lookUp() sets the id to "0"; if the header query then finds no visit and
    // clears the patient, the number is still there for the list query to filter by.
    if (!text::isBlankOrZero(patientIdText))
        prescriptionNo.clear();
    name.clear(), sex.clear(), age.clear(), feeClass.clear(), department.clear();
    m_prescriptions.clear();
}

bool PrescriptionRefundRequest::lookUp(RequestLookup by, const QString& number)
{
    // A typed number ends card mode: the list is then narrowed by the numbers, and file() skips
    // the card comparison.
    cardFlag = 0;
    const QString typed = number.trimmed();
    if (typed.isEmpty())
        return false;
    if (by == RequestLookup::Registration) {
        registrationNo = typed;
        const db::ResultSet r = m_db.query(S("SELECT BRID00 FROM SF_BRXXB0 WHERE TRIM(GHH000) = :no"), {{S("no"), typed}});
        if (r.empty()) {
            requestInfo(m_ask, S("该挂号号不存在！"));
            ClearPatient();
            return false;
        }
        patientIdText = r.first().str(u"BRID00").trimmed();
        return loadPatient(typed, false);
    }
    if (by == RequestLookup::Prescription) {
        prescriptionNo = typed;
        // A missing patient becomes 0, which LoadPatientPrescriptions() takes as "no patient
        // filter".
        const db::ResultSet r =
            m_db.query(S("SELECT COALESCE(BRID00, 0) AS BRID00, GHH000 FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no"), {{S("no"), typed}});
        if (r.empty()) {
            requestInfo(m_ask, S("该处方号不存在！"));
            ClearPatient();
            return false;
        }
        patientIdText = r.first().str(u"BRID00").trimmed();
        registrationNo = r.first().str(u"GHH000").trimmed();
        return loadPatient(registrationNo, false);
    }
    // The typed number is matched against PJXH00, and of several matches the one with the lowest
    // PJH000 counts. Its FZPJH0 selects the SF_JZB000 row, and JZDH00 leads from there to
    // SF_BRFY00, whose first row supplies the patient and the registration number.
    const db::ResultSet r = m_db.query(S("SELECT a.* FROM SF_BRFY00 a, SF_JZB000 b WHERE a.JZDH00 = b.JZDH00 AND b.PJH000 = "
                                         "(SELECT FZPJH0 FROM SF_PJSYQK WHERE TRIM(PJXH00) = :no ORDER BY PJH000 LIMIT 1)"),
                                       {{S("no"), typed}});
    if (r.empty()) {
        requestInfo(m_ask, S("该发票号不存在！"));
        ClearPatient();
        return false;
    }
    patientIdText = r.first().str(u"BRID00").trimmed();
    registrationNo = r.first().str(u"MZH000").trimmed();
    return loadPatient(registrationNo, true);
}

bool PrescriptionRefundRequest::loadPatient(const QString& regNo, bool letCardHolderThrough)
{
    if (interfaces::PatientHasValidCard(patientIdText)) {
        const bool classZero =
            !m_db.query(S("SELECT 1 FROM SF_BRXXB0 WHERE TRIM(GHH000) = :no AND LBBH00 = 0"), {{S("no"), regNo.trimmed()}}).empty();
        // A patient with a valid card has to come in by card, with two exceptions: a registration
        // whose LBBH00 is 0, and an invoice whose registration number is blank or zero. An invoice
        // with MZH000 "0" therefore passes here, while a prescription with GHH000 "0" gets no such
        // exception.
        if (!classZero && !(letCardHolderThrough && text::isBlankOrZero(regNo))) {
            m_ask.message(session::appTitle(), S("该病人是持卡病人,只能读卡操作!"), Icon::Warning);
            return false;
        }
    }
    return LoadPatientPrescriptions(patientIdText.toLongLong());
}

bool PrescriptionRefundRequest::loadByCard(qint64 patientId)
{
    patientIdText = QString::number(patientId);
    // Set before loading because the list query reads it: with 1 it ignores the registration and
    // prescription numbers, so prescriptions from several registrations can appear.
    cardFlag = 1;
    return LoadPatientPrescriptions(patientId);
}

void PrescriptionRefundRequest::LoadPatientHeader(qint64 patientId)
{
    // Sorting by GHID00 descending puts the latest visit first, and only that row is read. A visit
    // whose department is not in BM_BMBM00 drops out of the join and counts as not found.
    const db::ResultSet h = m_db.query(S("SELECT X.XM0000, X.XB0000, X.CSRQ00, X.FBMC00, B.BMMC00 AS GHKSMC, X.GHH000, X.GHY000, "
                                         "X.GHRQ00 FROM VW_YF_MZBRZH X, BM_BMBM00 B WHERE X.BRID00 = :brid AND X.GHKS00 = B.BMBH00 "
                                         "ORDER BY X.GHID00 DESC"),
                                       {{S("brid"), patientId}});
    if (h.empty()) {
        ClearPatient();
        return;
    }
    const db::Row& r = h.first();
    name = r.str(u"XM0000").trimmed();
    sex = r.str(u"XB0000").trimmed();
    age = common::GetAgeTextShort(r.str(u"CSRQ00").trimmed());
    feeClass = r.str(u"FBMC00").trimmed();
    department = r.str(u"GHKSMC").trimmed();
}

bool PrescriptionRefundRequest::LoadPatientPrescriptions(qint64 patientId)
{
    // The header has to come first: when it finds no visit it calls ClearPatient(), which would
    // also wipe a list loaded before it.
    LoadPatientHeader(patientId);
    QString sql = S("SELECT C.CFLSH0, C.GHH000, C.BRXM00, C.XB0000, C.BRID00, C.CSRQ00, C.YSXM00, M.BMMC00 AS GHKS00, C.ZYTS00, "
                    "C.ZYDJS0, C.SRRQ00, C.SRRQ00 AS JZRQ00, C.CFZJE0, C.CFZT00, C.YPDLBH, G.ZWXM00 AS LRY000 "
                    "FROM YF_MZCF00 C, BM_BMBM00 M, BM_YGBM00 G WHERE 1 = 1");
    db::Params p;
    if (patientId != 0) {
        sql += S(" AND C.BRID00 = :brid");
        p.push_back({S("brid"), patientId});
    }
    // Neither side of a reversal pair is refundable: if prescription 200 has BCCFH0 = 100, then
    // 200 fails the IS NULL test and 100 fails NOT EXISTS. The joins also drop prescriptions whose
    // department or operator is missing from the code tables.
    sql += S(" AND C.CFZT00 = '1' AND C.GHKS00 = M.BMBH00 AND C.CZY000 = G.YGBH00 AND C.SFKSLY = 'N' "
             "AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE D.BCCFH0 = C.CFLSH0) AND C.BCCFH0 IS NULL");
    if (cardFlag == 0) {
        if (!registrationNo.trimmed().isEmpty()) {
            sql += S(" AND TRIM(C.GHH000) = :ghh");
            p.push_back({S("ghh"), registrationNo.trimmed()});
        }
        if (!prescriptionNo.trimmed().isEmpty()) {
            sql += S(" AND TRIM(C.CFLSH0) = :cf");
            p.push_back({S("cf"), prescriptionNo.trimmed()});
        }
    }
    const db::ResultSet rows = m_db.query(sql + S(" ORDER BY C.CFLSH0 DESC"), p);
    m_prescriptions.assign(rows.begin(), rows.end());
    if (m_prescriptions.empty()) {
        requestInfo(m_ask, S("该病人没有可退费的处方！"));
        ClearPatient();
        return false;
    }
    // The rows are sorted by CFLSH0 descending, so this takes the registration of the prescription
    // with the highest number, even when the list spans several registrations.
    registrationNo = m_prescriptions.front().str(u"GHH000").trimmed();
    return true;
}

db::ResultSet PrescriptionRefundRequest::drugLines(int row) const
{
    // An index outside the list, such as -1, gives an empty result without a query.
    if (row < 0 || row >= int(m_prescriptions.size()))
        return {};
    const db::ResultSet lines =
        m_db.query(S("SELECT X.*, COALESCE(TRIM(X.YFSMMC), '') || COALESCE(TRIM(X.YPYFMC), '') || COALESCE(TRIM(X.XMYFMC), '') AS YYFF00, "
                     "COALESCE(X.YYSJ00, '') || COALESCE(TRIM(X.YYSJDW), '') AS YYTS00 FROM YF_MZCFMX X "
                     "WHERE TRIM(X.CFLSH0) = :cflsh0 AND X.SFZBY0 = 'N' AND X.CXBZ00 = 'Z' ORDER BY X.ZB0000 NULLS LAST, X.CFID00"),
                   {{S("cflsh0"), m_prescriptions[size_t(row)].str(u"CFLSH0").trimmed()}});
    // The line amount is rounded as prescription lines are: the loaded mode and places.
    QStringList columns = lines.columns();
    columns << S("C_YPJE");
    db::ResultSet out(columns);
    // Values are copied in column order and the computed amount is added last, because C_YPJE is
    // the last column name. Both orders have to change together.
    for (const db::Row& r : lines) {
        std::vector<db::Value> values;
        for (int i = 0; i < r.columnCount(); ++i)
            values.push_back(r.at(i));
        values.push_back(common::RoundByMode(session::chargeParameters.rounding.rxAmountRounding, session::chargeParameters.rounding.rxAmountDigits,
                                             r.money(u"LSDJ00").timesRatio(r.money(u"YPZSL0").units())));
        out.append(std::move(values));
    }
    return out;
}

bool PrescriptionRefundRequest::file(int row, const QString& cardPatientId)
{
    if (row < 0 || row >= int(m_prescriptions.size()))
        return false;
    const db::Row current = m_prescriptions[size_t(row)];
    // In card mode the card has to belong to the prescription's own patient; after a typed number,
    // cardPatientId is ignored.
    if (cardFlag == 1 && cardPatientId.trimmed() != current.str(u"BRID00").trimmed()) {
        m_ask.message(session::appTitle(), S("发药病人与卡病人不一致,请重新读卡!"), Icon::Warning);
        return false;
    }
    const QString no = current.str(u"CFLSH0").trimmed();
    QString ids;
    for (const db::Row& d : drugLines(row))
        ids += d.str(u"CFID00").trimmed() + u'*';
    try {
        // The state test, the procedure call and the commit share one transaction. The test
        // repeats the list's conditions because the list may be out of date by now.
        db::SaveScope save(m_db);
        // The state is tested again under the row lock: a second station finds it requested.
        if (m_db.query(S("SELECT C.CFZT00 FROM YF_MZCF00 C WHERE TRIM(C.CFLSH0) = :no AND C.CFZT00 = '1' AND C.SFKSLY = 'N' "
                         "AND C.BCCFH0 IS NULL AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE TRIM(D.BCCFH0) = :no)") +
                           m_db.dialect().forUpdate(),
                       {{S("no"), no}})
                .empty()) {
            // The rollback comes before the box, so the transaction does not stay open while the
            // user reads it.
            save.rollback();
            m_ask.message(session::appTitle(), S("该处方状态发生变化,请重新读卡或输入挂号号!"), Icon::Warning);
            return false;
        }
        // No drug line qualified. This is tested after the state, so a prescription that changed
        // meanwhile gets the message about its state instead.
        if (ids.isEmpty()) {
            save.rollback();
            m_ask.message(session::appTitle(), S("请选择退费处方!"), Icon::Warning);
            return false;
        }
        db::StoredProc p(m_db, S("SP_YS_CFTY"));
        p.set(S("P_CFLSH0"), no);
        p.set(S("PS_CFID00"), ids);
        p.set(S("P_CZYBH0"), m_op.id);
        p.set(S("P_SFCP"), 0);
        p.execProc();
        save.commit();
    } catch (const db::DbError& e) {
        m_ask.message(S("错误"), e.text(), Icon::Critical);
        return false;
    }
    m_ask.message(S("提示"), S("退费申请,保存成功"), Icon::Question);
    // Cleared here as well, since ClearPatient() keeps the number when the patient id is blank or
    // zero.
    prescriptionNo.clear();
    ClearPatient();
    return true;
}

QString PrescriptionRefundRequest::pickText(QStringView field, const QString& code)
{
    struct Pick {
        const char16_t* field;
        const char* code;
        const char* text;
    };
    static const Pick picks[] = {{u"CFZT00", "0", "未记账"}, {u"CFZT00", "1", "已记账"}, {u"CFZT00", "4", "未审核"},
                                 {u"THBZ00", "0", "正常"},   {u"THBZ00", "1", "错误"},   {u"THBZ00", "2", "缺药"},
                                 {u"THBZ00", "3", "缺钱"},   {u"THBZ00", "4", "其他"},   {u"YBLB00", "4", "甲类"},
                                 {u"YBLB00", "5", "乙类"},   {u"YBLB00", "6", "民族"},   {u"YBLB00", "7", "非医保"}};
    // The field has to match along with the code, since codes repeat between fields: "4" is 未审核
    // for CFZT00, 其他 for THBZ00 and 甲类 for YBLB00. The trimmed code serves only for comparing; a
    // miss returns the text untrimmed.
    const QString trimmed = code.trimmed();
    for (const Pick& p : picks)
        if (field == QStringView(p.field) && trimmed == QLatin1String(p.code))
            return S(p.text);
    return code;
}

bool PrescriptionRefundRequest::isInsuredLine(const db::Row& line)
{
    // Only class "7" (非医保) counts as not insured; a blank class or a row without the column counts
    // as insured.
    return !line.has(u"YBLB00") || line.str(u"YBLB00").trimmed() != QLatin1String("7");
}

QString PrescriptionRefundRequest::drugAliasStatus(const db::Row& line) const
{
    QString text = S("请输入挂号号然后回车");
    if (!line.has(u"YPNM00") || line.str(u"YPNM00").trimmed().isEmpty())
        return text;
    QString names;
    // Each name brings its own ", ", so the status text ends with a separator, as in "A, B, ".
    for (const db::Row& r : m_db.query(S("SELECT BMMC00 FROM BM_YPBM00 WHERE YPNM00 = :ypnm"), {{S("ypnm"), line.str(u"YPNM00").trimmed().toLongLong()}}))
        names += r.str(u"BMMC00") + S(", ");
    if (!names.isEmpty())
        text += S("     药品别名:") + names;
    return text;
}

} // namespace his::refunds
