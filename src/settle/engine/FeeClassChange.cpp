/*
 * Changes a patient's fee class, from search to the stored procedure that writes it. SetMode fixes
 * the scope that Save later hands to that procedure, and FindPatient delivers the patient and
 * insists on the card for card holders. Save checks the new name against the cached class list,
 * asks about unsettled fees, may demand a fresh insurance card read and only then opens the
 * transaction. Save does not call CheckStaffClass, so the caller has to run that check itself.
 */
#include "FeeClassChange.h"

#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::settle {

namespace {


// Usable before the parameters are loaded: with gParameter null the default comes back.
QString parameter(const QString& name, const QString& defaultValue)
{
    return session::gParameter ? session::gParameter->GetCS(name, defaultValue).trimmed() : defaultValue;
}

// Only a card with ZT0000 = '1' counts. Callers take an empty string as having no valid card.
QString validCardOf(qint64 patientId)
{
    return hisDb()
        .queryValue(QStringLiteral("SELECT ICKH00 FROM IC_YHXX00 WHERE ZT0000 = '1' AND BRID00 = :b LIMIT 1"),
                    {{QStringLiteral("b"), patientId}})
        .toString()
        .trimmed();
}

} // namespace

// Any text other than the first mode's name selects the general outpatient mode with scope "2".
void FeeClassChange::SetMode(const QString& mode)
{
    if (mode == u"全部门诊病人费别修改") {
        m_caption = mode;
        m_scope = QStringLiteral("1");
    } else {
        m_caption = QStringLiteral("一般门诊病人费别修改");
        m_scope = QStringLiteral("2");
    }
}

QStringList FeeClassChange::LoadFeeClassNames()
{
    db::Connection& db = hisDb();
    db::ResultSet rows;
    // The default equals the value compared with, so a parameter that is not set takes the view in
    // the else branch. In the direct query a null SFYX00 counts as 'Y'.
    if (parameter(QStringLiteral("SF_BRFBBHXSKZ"), QStringLiteral("-1")) != u"-1") {
        // Which classes the operator may choose: the classes marked valid for his badge.
        rows = db.query(QStringLiteral("SELECT f.FBMC00 FROM BM_BRFBB0 f WHERE COALESCE(f.SFYX00, 'Y') = 'Y' "
                                       "ORDER BY f.XH0000, f.FBBH00"));
    } else {
        rows = db.query(QStringLiteral("SELECT FBMC00 FROM VW_BM_BRFBB0 ORDER BY XH0000, FBBH00"));
    }
    // Save compares against this cached list exactly, hence the trimming here and of the new name
    // there.
    m_feeClassNames.clear();
    for (const db::Row& row : rows)
        m_feeClassNames << row.str(u"FBMC00").trimmed();
    return m_feeClassNames;
}

FeeClassChange::Found FeeClassChange::FindPatient(const SearchKeys& keys)
{
    Found found;
    const QString card = keys.cardNo.trimmed();
    if (card.isEmpty() && keys.name.trimmed().isEmpty() && keys.sex.trimmed().isEmpty() &&
        keys.caseNo.trimmed().isEmpty() && keys.recordNo.trimmed().isEmpty()) {
        m_ask.tell(QStringLiteral("提示"), QStringLiteral("请先输入查询条件后再进行操作!"));
        return found;
    }
    // Kept for the comparison with the patient's valid card further down.
    m_searchedCardNo = card;
    // These are inner joins, so a patient whose fee class and insurance class have no matching row
    // is not found at all. WHERE 1 = 1 lets every condition below start with AND.
    QString sql = QStringLiteral("SELECT b.FBMC00, c.YBMC00, a.BRID00, a.BRXM00, a.BRXB00, a.BRBLH0, a.BRCSRQ, a.BRZJBH "
                                 "FROM BM_BRXXB0 a JOIN BM_BRFBB0 b ON a.FBBH00 = b.FBBH00 "
                                 "JOIN IC_YBBRLB c ON a.FBBH00 = c.FBBH00 AND a.YBLB00 = c.YBLB00 WHERE 1 = 1");
    db::Params params;
    if (!card.isEmpty()) {
        sql += QStringLiteral(" AND a.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        params.push_back({QStringLiteral("card"), card});
    }
    if (!keys.name.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.BRXM00 = :name");
        params.push_back({QStringLiteral("name"), keys.name.trimmed()});
    }
    if (!keys.sex.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.BRXB00 = :sex");
        params.push_back({QStringLiteral("sex"), keys.sex.trimmed()});
    }
    if (!keys.recordNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND TRIM(a.BRBLH0) = :record");
        params.push_back({QStringLiteral("record"), keys.recordNo.trimmed()});
    }
    sql += QStringLiteral(" ORDER BY a.BRID00");
    db::ResultSet rows = hisDb().query(sql, params);
    if (rows.empty()) {
        m_ask.tell(QStringLiteral("信息提示"), QStringLiteral("没有满足条件的病人信息!"));
        return found;
    }
    // With several matches the first by BRID00 becomes the patient, and only that one's card is
    // checked.
    found.patientId = rows.first().integer(u"BRID00");
    const QString valid = validCardOf(found.patientId);
    // A card holder has to be searched by that card. In a search by name alone m_searchedCardNo is
    // empty, so any valid card differs from it: the id goes back to 0, which Save treats as
    // cancelled, and no rows are returned. A patient without a valid card passes.
    if (!valid.isEmpty() && valid != m_searchedCardNo) {
        m_ask.tell(QStringLiteral("提示"), QStringLiteral("该病人是持卡病人,请确认就诊卡已放好后,再进行本操作!"));
        found.focus = Focus::RecordNo;
        found.patientId = 0;
        return found;
    }
    found.rows = std::move(rows);
    found.focus = Focus::NewClass;
    return found;
}

// Lists the insurance classes of one fee class; those without a PXH000 come last, then YBLB00
// decides.
QStringList FeeClassChange::InsuranceClassNames(const QString& feeClassName)
{
    const db::ResultSet rows =
        hisDb().query(QStringLiteral("SELECT a.YBMC00 FROM IC_YBBRLB a JOIN BM_BRFBB0 b ON a.FBBH00 = b.FBBH00 "
                                     "WHERE b.FBMC00 = :mc ORDER BY a.PXH000 NULLS LAST, a.YBLB00"),
                      {{QStringLiteral("mc"), feeClassName.trimmed()}});
    QStringList names;
    for (const db::Row& row : rows)
        names << row.str(u"YBMC00").trimmed();
    return names;
}

// Applies only when the class name contains 职工 and the setting is "Y". Card 8881234 then passes,
// while 1234 brings the message and false.
bool FeeClassChange::CheckStaffClass(const QString& feeClassName, qint64 patientId)
{
    if (!feeClassName.contains(u"职工") || session::chargeParameters.settle.zgfbjlkkhxz != u"Y")
        return true;
    const QString card = validCardOf(patientId);
    // A patient without a valid card passes.
    if (card.isEmpty() || card.startsWith(QStringLiteral("888")))
        return true;
    m_ask.message(QStringLiteral("提示"),
                  QStringLiteral("该病人的新费别为职工,职工病人的诊疗卡卡号必须以888开头,该卡号不是以888开头!"),
                  Icon::Information, Buttons::Ok);
    return false;
}

// The output arguments are assigned only after every check has passed, so a false return leaves
// the caller's values as they were.
bool FeeClassChange::readInsuranceCard(const Change& change, QString& cardNo, QString& personId, QString& insClass,
                                       QString& state, QString& area)
{
    using namespace interfaces;
    if (!m_ask.yes(QStringLiteral("读卡确认"), QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?")))
        return false;
    if (session::gHasInsCategoryZ) {
        const bool railway = m_ask.yes(QStringLiteral("医保类别"), QStringLiteral("是否铁路医保病人,确认吗?"));
        // Written to the session's shared settings, so the folder stays chosen after this call;
        // answering no puts the default folder back.
        session::loginIni.insuranceClient.exchangeDir = railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    }
    InsuranceRequest request;
    if (!WriteInsuranceRequestFile(m_ask, QStringLiteral("门诊挂号_刷卡"), request, QString(), change.patientId)) {
        m_ask.tell(QStringLiteral("提示"), QStringLiteral("医保接口文件生成失败,医保操作失败!"));
        return false;
    }
    InsuranceReply reply;
    if (!RunInsuranceWaitDialog(SplashTimer::Timer_YBGH, reply))
        return false;
    const QString patientName = change.patientName.trimmed();
    const QString cardName = reply.name.trimmed();
    // Names are compared only when the parameter is "Y" and both are non-empty, so a reply without
    // a name does not block the change.
    if (parameter(QStringLiteral("SF_XMBTSFYXXG"), QStringLiteral("N")) == u"Y" && !patientName.isEmpty() &&
        !cardName.isEmpty() && patientName != cardName) {
        const QString q = QStringLiteral("\"");
        m_ask.tell(QStringLiteral("提示"), QStringLiteral("该病人姓名") + q + patientName + q + QStringLiteral("与医保卡姓名") + q +
                                              cardName + q + QStringLiteral("不符，不允许修改费别!"));
        return false;
    }
    cardNo = reply.cardNo.trimmed();
    personId = reply.personId.trimmed();
    insClass = reply.centreName.trimmed();
    state = reply.workState.trimmed();
    area = reply.areaCode.trimmed();
    return true;
}

// Returns Cancelled when there is no patient, a question is declined or the card read fails,
// Refused for a bad class name or a message from the procedure, and Saved only after the commit.
// The self-pay flag is cleared first, so it is non-empty only after a successful save.
FeeClassChange::Result FeeClassChange::Save(const Change& change)
{
    m_selfPayFlag.clear();
    if (change.patientId <= 0 ||
        !m_ask.yes(QStringLiteral("确认提示"), QStringLiteral("确认要对该病人的费别进行修改吗?")))
        return Result::Cancelled;
    const QString newName = change.newFeeClass.trimmed();
    if (newName.isEmpty()) {
        m_ask.tell(QStringLiteral("信息提示"), QStringLiteral("请先输入病人的新费别名称!"));
        return Result::Refused;
    }
    if (m_feeClassNames.isEmpty())
        LoadFeeClassNames();
    if (!m_feeClassNames.contains(newName)) {
        m_ask.tell(QStringLiteral("提示"), QStringLiteral("您所选择的病人的新费别名称不是有效的费别名称,请重新输入!"));
        return Result::Refused;
    }
    db::Connection& db = hisDb();
    // Totals the patient's fees with JZDH00 = 0, leaving out the card fee item. COALESCE keeps
    // lines without an item number, which a plain <> would drop. A positive total only raises a
    // question; it does not forbid the change.
    const Money unsettled =
        db.queryValue(QStringLiteral("SELECT SUM(b.HJJE00) FROM SF_BRFY00 a JOIN SF_FYMX00 b ON a.DJH000 = b.DJH000 "
                                     "WHERE a.BRID00 = :b AND COALESCE(b.XMBH00, 0) <> :card AND a.JZDH00 = 0"),
                      {{QStringLiteral("b"), change.patientId},
                       {QStringLiteral("card"), static_cast<qint64>(session::chargeParameters.patients.cardFeeItemId)}})
            .toMoney();
    if (unsettled > Money() && !m_ask.yes(QStringLiteral("提示"), QStringLiteral("该病人还有未结算的费用，是否要转?")))
        return Result::Cancelled;

    // Without a card read the procedure receives "0" for card and person and the insurance class
    // the operator chose. A read replaces all three and fills state and area.
    QString cardNo = QStringLiteral("0"), personId = QStringLiteral("0"), insClass = change.insuranceClass.trimmed();
    QString state, area;
    // A change to the insured class is saved only with the card the client read just now.
    if (newName == u"医保" && session::chargeParameters.insurance.paramXtYbfsjk == u"Y" &&
        !readInsuranceCard(change, cardNo, personId, insClass, state, area))
        return Result::Cancelled;

    // Opened after the questions and the card read, so no transaction is held while the operator
    // decides.
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_BRFB00_EDIT00"));
    proc.set(QStringLiteral("AD_BRID00"), change.patientId);
    proc.set(QStringLiteral("AS_FBMC00"), newName);
    proc.set(QStringLiteral("AS_YBKH00"), cardNo);
    proc.set(QStringLiteral("AS_YBID00"), personId);
    proc.set(QStringLiteral("AS_YBLB00"), insClass);
    proc.set(QStringLiteral("AS_BRZTQK"), state);
    proc.set(QStringLiteral("AS_TSBZ00"), m_scope);
    proc.set(QStringLiteral("AD_CZY000"), m_operator.id);
    proc.set(QStringLiteral("AS_CZYXM0"), m_operator.name);
    proc.set(QStringLiteral("as_XZQH00"), area);
    proc.execProc();
    const QString message = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
    // A non-empty AS_YHMSG0 is how the procedure reports failure. The rollback comes before the
    // message box, so the transaction does not stay open until the operator closes it.
    if (!message.isEmpty()) {
        save.rollback();
        const QString detail = proc.str(QStringLiteral("AS_SYSMSG")).trimmed();
        m_ask.message(QStringLiteral("操作失败"), detail.isEmpty() ? message : message + u'\n' + detail, Icon::Warning,
                      Buttons::Ok);
        return Result::Refused;
    }
    save.commit();
    m_selfPayFlag = newName == u"医保" ? QStringLiteral("0") : QStringLiteral("1");
    return Result::Saved;
}

} // namespace his::settle
