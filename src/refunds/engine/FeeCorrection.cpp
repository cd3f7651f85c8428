/*
 * Lists what can be corrected on a visit's unsettled bills and approves the chosen items through
 * stored procedures. The visit comes from registrationNo in registration mode, or from the
 * sub-select kept by the last search in search mode; registrations() turns either into a condition
 * for the list queries. LoadUnsettledFees and both searches lead to loadLists, which fills
 * m_lists, and detail and approve address rows by their index there. A load or search must
 * therefore come before an approval, and approve reloads the lists once it has run.
 */
#include "FeeCorrection.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Registrations.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::refunds {

namespace {

// The result is trimmed so that a value stored with padding, such as "N ", still equals "N" in the
// comparisons.
QString correctionParameter(const char* name, const char* fallback)
{
    return session::parameterValue(QString::fromLatin1(name), QString::fromUtf8(fallback)).trimmed();
}

// Indexed by int(page), so the order must follow CorrectionPage: prescriptions, orders, fee lines.
// The counts are appended to the text in approve.
const char* const CorrectionSuccess[] = {"处方项目更正处理成功", "非处方项目更正处理成功", "未结算的费用更正处理成功"};

} // namespace

FeeCorrection::FeeCorrection(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_op(std::move(op)) {}

// Asked anew at each use and not held in the object. The fallback "Y" stands for registration
// mode; only "N" switches to the search.
bool FeeCorrection::searchMode() const { return correctionParameter("SF_MZFYGZTFCL", "Y") == u"N"; }

const std::vector<db::Row>& FeeCorrection::list(CorrectionPage page) const { return m_lists[int(page)]; }

// The visit's registration numbers as a condition on `column`: the one registration, or the
// search's sub-select.
QString FeeCorrection::registrations(db::Params& params, const char* column) const
{
    // Registration mode binds a single number. The column is trimmed as well as the value, so
    // padding on either side does not prevent a match.
    if (!searchMode()) {
        params.push_back({S("lvGHH000"), registrationNo.trimmed()});
        return S("TRIM(") + QString::fromLatin1(column) + S(") = :lvGHH000");
    }
    // No search has run yet, so there is no visit to list. A condition that is never true keeps
    // the statement valid and its result empty, and no value is bound.
    if (m_subquery.isEmpty())
        return S("1 = 0");
    // The sub-select is pasted in as text and still holds its placeholders, so its values must
    // travel with it into every statement that uses it.
    for (const auto& p : m_subParams)
        params.push_back(p);
    return S("TRIM(") + QString::fromLatin1(column) + S(") IN (") + m_subquery + u')';
}

bool FeeCorrection::LoadUnsettledFees(qint64 patientId)
{
    // Stored before the lists are read, because loadLists uses it for the insured patient's check
    // and, in registration mode, for the fee lines. It stays set even when the load is refused.
    LoadedPatientId = patientId;
    return loadLists();
}

bool FeeCorrection::loadLists()
{
    // Only a visit with a real insurance number is checked; blank or zero skips the query. The
    // refusal comes before any list is touched, so the earlier lists remain.
    if (!text::isBlankOrZero(InsuranceRegNo) &&
        m_db.query(S("SELECT 1 FROM BM_BRXXB0 WHERE BRID00 = :brid"), {{S("brid"), LoadedPatientId}}).empty()) {
        m_ask.tell(S("操作失败"), S("该医保病人数据不完整,查找不到该医保病人的就诊卡号！"), Icon::Warning);
        return false;
    }
    // A reversal prescription names its original in BCCFH0. It is listed when that original
    // belongs to the same registration and sits on a bill whose JZDH00 is still 0. Each of the
    // three queries gets its own parameter set, since registrations() appends to the one it is
    // given.
    db::Params p0;
    const QString r0 = registrations(p0, "A.GHH000");
    const db::ResultSet rx = m_db.query(
        S("SELECT A.* FROM YF_MZCF00 A WHERE ") + r0 +
            S(" AND A.CFZT00 IN ('0', '5') AND EXISTS (SELECT 1 FROM YF_MZCF00 C JOIN SF_BRFY00 B ON B.DJH000 = C.DJH000 "
              "WHERE C.CFLSH0 = A.BCCFH0 AND TRIM(C.GHH000) = TRIM(A.GHH000) AND B.JZDH00 = 0) ORDER BY A.CFLSH0"),
        p0);
    // The same rule for orders: CXDJH0 names the original, whose bill must be unsettled, while the
    // reversal itself must carry no bill number (null counts as 0).
    db::Params p1;
    const QString r1 = registrations(p1, "A.GHH000");
    const db::ResultSet yj = m_db.query(
        S("SELECT A.* FROM VW_SF_YJYW00 A WHERE ") + r1 +
            S(" AND COALESCE(A.SFDJH0, 0) = 0 AND EXISTS (SELECT 1 FROM YJ_YW0000 C JOIN SF_BRFY00 B ON C.SFDJH0 = B.DJH000 "
              "WHERE C.YJDJH0 = A.CXDJH0 AND TRIM(C.ZYHGHH) = TRIM(A.GHH000) AND B.JZDH00 = 0) ORDER BY A.YJDJH0"),
        p1);
    db::Params p2;
    const QString r2 = registrations(p2, "A.MZH000");
    // The fee lines are also bound to one patient. In search mode the id comes from the found
    // registration's text, and a blank text converts to 0.
    p2.push_back({S("lvBRID00"), searchMode() ? FoundPatientIdText.trimmed().toLongLong() : LoadedPatientId});
    const db::ResultSet fees = m_db.query(
        S("SELECT B.*, A.MZH000 FROM SF_BRFY00 A JOIN SF_FYMX00 B ON A.DJH000 = B.DJH000 WHERE A.JZDH00 = 0 AND A.JFLBID = 1 "
          "AND A.BRID00 = :lvBRID00 AND ") +
            r2 + S(" AND B.CXBZ00 = 'Z' AND B.SFYDJ0 = '1' ORDER BY B.DJH000, B.MXID00"),
        p2);
    // Assigned only after all three queries have returned, so an exception in one of them leaves
    // the lists as a consistent earlier set. The indexes are the values of CorrectionPage.
    m_lists[0].assign(rx.begin(), rx.end());
    m_lists[1].assign(yj.begin(), yj.end());
    m_lists[2].assign(fees.begin(), fees.end());
    return true;
}

db::ResultSet FeeCorrection::detail(CorrectionPage page, int row) const
{
    const std::vector<db::Row>& rows = list(page);
    // Fee lines have no detail of their own, and a row outside the list, such as -1 for no
    // selection, gives an empty result without a query.
    if (row < 0 || row >= int(rows.size()) || page == CorrectionPage::FeeLines)
        return {};
    const db::Row& r = rows[size_t(row)];
    if (page == CorrectionPage::Prescriptions)
        return m_db.query(S("SELECT * FROM YF_MZCFMX WHERE TRIM(CFLSH0) = :no ORDER BY CFID00"), {{S("no"), r.str(u"CFLSH0").trimmed()}});
    return m_db.query(S("SELECT * FROM VW_SF_YJYWMX WHERE YJDJH0 = :no ORDER BY ID0000"), {{S("no"), r.integer(u"YJDJH0")}});
}

std::optional<CorrectionSearch> FeeCorrection::searchByFields(const QString& fromDate, const QString& toDate, const QString& regNo,
                                                              const QString& recordNo, const QString& name)
{
    // A date range alone is not enough here; at least one of the three fields must hold more than
    // spaces.
    if (regNo.trimmed().isEmpty() && recordNo.trimmed().isEmpty() && name.trimmed().isEmpty()) {
        m_ask.tell(session::appTitle(), S("病人姓名、病历号、挂号号 不能同时为空"));
        return std::nullopt;
    }
    QString conditions;
    db::Params params;
    // The column names are pasted into the statement and must come from this fixed table. What the
    // user typed is only ever bound, under a key such as scGHH000.
    const std::pair<const char*, QString> fields[] = {{"GHH000", regNo}, {"BRBLH0", recordNo}, {"XM0000", name}};
    for (const auto& [column, value] : fields) {
        if (value.trimmed().isEmpty())
            continue;
        const QString key = S("sc") + QString::fromLatin1(column);
        conditions += S(" AND ") + QString::fromLatin1(column) + S(" = :") + key;
        params.push_back({key, value});
    }
    return runSearch(fromDate, toDate, conditions, params);
}

std::optional<CorrectionSearch> FeeCorrection::searchByCard(const QString& fromDate, const QString& toDate, const QString& cardNo)
{
    QString conditions;
    db::Params params;
    // With a blank card number no condition is added, so the search runs on the date range alone.
    if (!cardNo.trimmed().isEmpty()) {
        conditions = S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :scICKH00 AND ZT0000 = '1')");
        params.push_back({S("scICKH00"), cardNo.trimmed()});
    }
    return runSearch(fromDate, toDate, conditions, params);
}

std::optional<CorrectionSearch> FeeCorrection::runSearch(const QString& fromDate, const QString& toDate, const QString& conditions,
                                                         const db::Params& params)
{
    const QString base = S(" FROM VW_SF_BRGH00 WHERE SFYY00 = 'N' AND THRQ00 IS NULL AND GHRQ00 BETWEEN :scFrom AND :scTo") + conditions;
    db::Params all = params;
    all.push_back({S("scFrom"), fromDate});
    all.push_back({S("scTo"), toDate});
    // Kept for registrations() before the extra filter below is added, so the filter narrows the
    // registrations shown but not the sub-select behind the lists.
    m_subquery = S("SELECT GHH000") + base;
    m_subParams = all;
    QString sql = S("SELECT *") + base;
    // With the parameter at "Y" a registration stays in three cases: an order on an unsettled bill
    // together with some reversal order, the same for prescriptions, or neither prescriptions nor
    // orders at all.
    if (correctionParameter("SF_SFGLGZGHD", "N") == u"Y")
        sql += S(" AND ") + tables::Registrations::notCancelled() + S(" AND (GHID00 IN (SELECT o.ZYGHID FROM YJ_YW0000 o JOIN SF_BRFY00 b ON b.DJH000 = o.SFDJH0 "
                 "WHERE b.JZDH00 = 0 AND EXISTS (SELECT 1 FROM YJ_YW0000 x WHERE x.ZYGHID = o.ZYGHID AND x.CXDJH0 IS NOT NULL)) "
                 "OR GHID00 IN (SELECT c.GHID00 FROM YF_MZCF00 c JOIN SF_BRFY00 b ON b.DJH000 = c.DJH000 WHERE b.JZDH00 = 0 "
                 "AND EXISTS (SELECT 1 FROM YF_MZCF00 x WHERE x.GHID00 = c.GHID00 AND x.BCCFH0 IS NOT NULL)) "
                 "OR (NOT EXISTS (SELECT 1 FROM YF_MZCF00 c WHERE c.GHID00 = VW_SF_BRGH00.GHID00) "
                 "AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 o WHERE o.ZYGHID = VW_SF_BRGH00.GHID00)))");
    const db::ResultSet rows = m_db.query(sql + S(" ORDER BY GHID00"), all);
    if (rows.empty()) {
        m_ask.tell(S("提示"), S("系统未找到该持卡病人的信息,请稍候再试!"));
        // An empty object with found false means the search ran without a hit, whereas nullopt
        // means it was refused. The patient fields and the lists are not touched.
        return CorrectionSearch{};
    }
    // The lowest GHID00 wins when several registrations match. The fields below must be filled
    // before LoadUnsettledFees, which reads the insurance number and the patient id from them.
    const db::Row& r = rows.first();
    FoundPatientName = r.str(u"XM0000");
    FoundPatientSex = r.str(u"XB0000");
    FoundPatientIdText = r.str(u"BRID00").trimmed();
    PatientId = r.integer(u"BRID00");
    InsuranceRegNo = r.str(u"YBGHH0");
    registrationNo = r.str(u"GHH000");
    patientName = FoundPatientName;
    sex = FoundPatientSex;
    CorrectionSearch out;
    out.found = true;
    out.registration = r;
    out.cardNo = m_db.queryValue(S("SELECT MAX(ICKH00) FROM IC_YHXX00 WHERE BRID00 = :brid"), {{S("brid"), PatientId}}).toString();
    LoadUnsettledFees(r.integer(u"BRID00"));
    return out;
}

void FeeCorrection::approve(CorrectionPage page, const std::vector<int>& rows, const QString& cardNo, CorrectionHooks& hooks)
{
    // The auditor is checked first, and the card only if that passes. A failure ends the run with
    // no reload and no evaluation record.
    if (!hooks.checkAuditor() || !hooks.cardMatchesPatient(cardNo))
        return;
    try {
        const std::optional<CorrectionApproval> approval = hooks.approvalPrompt();
        // A cancelled prompt still refreshes the lists and records the evaluation; no procedure is
        // called.
        if (!approval) {
            loadLists();
            hooks.saveEvaluation(LoadedPatientId);
            return;
        }
        // The rows are copied out of the list, and indexes outside it are dropped without a
        // message.
        std::vector<db::Row> chosen;
        for (int r : rows)
            if (r >= 0 && r < int(list(page).size()))
                chosen.push_back(list(page)[size_t(r)]);
        if (chosen.empty()) {
            m_ask.tell(S("恭喜"), S("请选择要审批的项目"));
        } else {
            int failed = 0;
            QString message, detail;
            {
                // One save for the run: its items stand together once it commits.
                db::SaveScope save(m_db);
                for (const db::Row& row : chosen) {
                    // The procedure follows the page, and so does the key below. Prescriptions and
                    // orders pass the number of the original document (BCCFH0, CXDJH0), not that
                    // of the listed reversal; a fee line passes its own id and bill.
                    const char* proc = page == CorrectionPage::Prescriptions ? "SP_SF_BRTF00_CFD000"
                                       : page == CorrectionPage::Orders      ? "SP_SF_YJGZ00_YJD000"
                                                                             : "SP_SF_BRTF00_REG000";
                    db::StoredProc p(m_db, QString::fromLatin1(proc));
                    if (page == CorrectionPage::Prescriptions) {
                        p.set(S("AS_CFLSH0"), row.str(u"BCCFH0").trimmed());
                    } else if (page == CorrectionPage::Orders) {
                        p.set(S("AD_CXDJH0"), row.integer(u"CXDJH0"));
                    } else {
                        p.set(S("AD_FYMXID"), row.integer(u"MXID00"));
                        p.set(S("AD_DJH000"), row.integer(u"DJH000"));
                        p.set(S("AS_XM0000"), searchMode() ? FoundPatientName : patientName);
                        p.set(S("AS_XB0000"), searchMode() ? FoundPatientSex : sex);
                    }
                    p.set(S("AD_CZY000"), m_op.id);
                    p.set(S("AS_CZYXM0"), m_op.name);
                    p.set(S("AD_CZYKS0"), m_op.departmentId);
                    p.set(S("AS_SHRXM0"), approval->approver);
                    p.set(S("AS_SHRYY0"), approval->reason);
                    p.execProc();
                    // A message from the procedure means this item was refused. The loop goes on,
                    // so one refusal does not stop the others, and the last refusal's text is
                    // kept. With 5 chosen and 2 refused the box reports 3 done and 2 failed; a
                    // single refused item shows its own message instead.
                    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
                        ++failed;
                        message = p.str(S("AS_YHMSG0"));
                        detail = p.str(S("AS_SYSMSG"));
                    }
                }
                // Reached even with refused items. A database error jumps past it, so none of the
                // run's items is committed.
                save.commit();
            }
            // Told only once the save stands.
            if (chosen.size() == 1 && failed == 1)
                hooks.showForm(S("操作失败"), message, detail);
            else
                m_ask.tell(S("恭喜"), QString::fromUtf8(CorrectionSuccess[int(page)]) + QString::number(int(chosen.size()) - failed) +
                                        S("条,失败") + QString::number(failed) + S("条"));
        }
        loadLists();
    } catch (const db::DbError& e) {
        hooks.showDbError(S("操作失败"), S("系统操作失败!"), e.text());
    }
    // Runs after success, refusals and a database error alike, as the error has already been
    // handled above.
    hooks.saveEvaluation(LoadedPatientId);
}

} // namespace his::refunds
