#include "InsuredSettlement.h"
#include "platform/core/GbkCut.h"

#include "FeeSettlement.h"
#include "platform/core/Text.h"
#include "SettlementAccount.h"
#include "SettlementServices.h"

#include "common/engine/MoneyConversions.h"
#include "common/engine/SharedRoutines.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceItemRules.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRequestRows.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "interfaces/engine/InsuranceShare.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace his::settle {

namespace {


const QString Tip = S("提示");
const QString OverLimitCode = S("ORA-20225");

QString numberText(Money m) { return interfaces::RequestNumberText(m); }

} // namespace

InsuredSettlement::InsuredSettlement(db::Connection& db, SettlementAccount& account, Ask& ask, SettleDesk& desk)
    : m_db(db), m_account(account), m_ask(ask), m_desk(desk)
{
    InsSerialNo = account.insSerialNo();
    OverLimitChecked = account.form().overLimitEnabled && account.form().overLimitChecked;
}

QString InsuredSettlement::checkupDept() const { return m_account.regDeptName().trimmed(); }

bool InsuredSettlement::isCheckup() const
{
    const QString dept = checkupDept();
    return dept == S("公务员体检") || dept == S("职工体检") || dept == S("居民体检")
           || (session::chargeParameters.insurance.paramYbzgtjhsfyzmtjjk == u"Y" && m_account.regClassName().trimmed() == S("体检号"));
}

bool InsuredSettlement::ownCard() const
{
    return m_account.insCardNo().trimmed() != m_account.insuranceId().trimmed() && m_account.ruralCoopFlag() != u"1";
}

QString InsuredSettlement::folder() const
{
    return ownCard() ? session::loginIni.insuranceClient.exchangeDir : session::gRuralCoopExchangeDir;
}

void InsuredSettlement::log(const QString& step, const QString& state, const QString& settlementNo)
{
    const SettleForm& f = m_account.form();
    interfaces::WriteInsuranceInterfaceLog(QString::number(m_account.patientId()), f.registrationNo.trimmed(), f.name,
                                           S("结算"), step, state, QString(), settlementNo);
}

void InsuredSettlement::prepareRequestValues()
{
    using namespace interfaces;
    Request = InsuranceRequest{};
    InsRegisteredNow = false;
    if (m_account.feeClass() != 3)
        return;
    const qint64 patient = m_account.patientId();
    const QString typed = m_account.form().registrationNo.trimmed();
    Request.maternityDiseaseFlag = GetVisitReferralFlag(typed, patient);
    Request.sendsDeptCode = SendsInsuranceDeptCode(patient);
    if (session::chargeParameters.insurance.sendRegDeptCode == u"Y" || Request.sendsDeptCode) {
        const QString regNo = text::isBlankOrZero(typed) ? m_account.insRegNo().trimmed() : typed;
        Request.deptCode = GetVisitInsuranceCode(regNo, 0, patient);
        Request.doctorCertNo = GetVisitInsuranceCode(regNo, 1, patient);
    }
}

bool InsuredSettlement::goesToInsurer()
{
    const SettleForm& f = m_account.form();
    if (m_account.feeClass() != 3 || text::isBlankOrZero(m_account.insuranceId()))
        return false;
    if (f.noInsuranceChecked && !m_account.categoryC() && !cardless()
        && m_account.ruralCoopFlag() != u"1")
        return false;
    if (session::chargeParameters.insurance.paramYbbnczssfzxjjz
        && m_ask.message(S("确认"), S("现在不能进行医保刷卡结帐,是否转为按自费结帐？"), Icon::Question, Buttons::YesNo,
                         Answer::No)
               == Answer::Yes)
        return false;
    return true;
}

bool InsuredSettlement::centreCheckPasses()
{
    if (session::gSettleSwipeCard != u"Y" || text::isBlankOrZero(m_account.insuranceId()) || m_account.form().noInsuranceChecked)
        return true;
    const int cards = m_db.queryValue(S("SELECT COUNT(1) FROM IC_YHXX00 a WHERE a.BRID00 = :brid AND a.ZT0000 = '1' "
                                        "AND EXISTS (SELECT 1 FROM XT_YYXX00 WHERE YYID00 = a.ICKSX0)"),
                                      {{S("brid"), m_account.patientId()}})
                          .toInt();
    const bool excepted = cardless() || m_account.ruralCoopFlag() == u"1";
    if (excepted && cards != 0)
        return true;
    const QString warning = interfaces::CheckInsuranceCentreMatch(m_account.patientId(), m_account.insCardNo(),
                                                                 m_account.insuranceId());
    if (warning.isEmpty())
        return true;
    return !m_ask.yes(S("医保中心信息同步提示"), warning);
}

bool InsuredSettlement::prepare(qint64 settlementNo)
{
    const qint64 patient = m_account.patientId();
    const QString regNo = text::isBlankOrZero(m_account.settleRegNo()) ? S("0") : m_account.settleRegNo().trimmed();
    // The cashier may type the day's charge count the request carries.
    const SettleForm& f = m_account.form();
    if (m_account.feeClass() == 3 && f.chargeCountChecked && !f.noInsuranceChecked) {
        ChargeCount = std::max(1, CountTodayInsuranceCharges(m_db, patient, settlementNo) + 1);
        const QString proposed = QString::number(ChargeCount);
        const QString typed =
            m_ask.input(session::appTitle(), S("请输入新收费次数(原收费次数:") + proposed + S(")")).value_or(QString()).trimmed();
        ChargeCountText = proposed;
        if (!typed.isEmpty()) {
            bool number = false;
            const int count = typed.toInt(&number);
            if (!number) {
                m_ask.message(session::appTitle(), S("新收费次数错误,请重新输入！"), Icon::Warning);
                return false;
            }
            ChargeCount = count;
            ChargeCountText = typed;
        }
        ChargeCountChanged = true;
    }
    m_desk.promptInsertCard();
    {
        db::StoredProc p(m_db, S("SP_SF_WSPYPTS"));
        p.set(S("PBRID00"), patient);
        p.set(S("PTEMPID"), 0);
        p.set(S("PGHH000"), regNo);
        p.set(S("PJZDH00"), settlementNo);
        p.execProc();
        const int verdict = int(p.integer(S("V_RETURN")));
        if (verdict == 2 || verdict == 3) {
            m_ask.message(S("错误"), p.str(S("V_ERROR0")), Icon::Critical);
            return false;
        }
        if (verdict == 1)
            m_ask.tell(session::appTitle(), p.str(S("V_ERROR0")));
    }
    if (session::chargeParameters.insurance.settleBySpecialDisease == u"Y") {
        db::StoredProc p(m_db, S("SP_SF_TSBZWMLTS"));
        p.set(S("PTSBZBH"), m_account.settleDiseaseCode());
        p.set(S("PBRID00"), patient);
        p.set(S("PTEMPID"), 0);
        p.set(S("PGHH000"), regNo);
        p.set(S("PJZDH00"), settlementNo);
        p.execProc();
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            m_desk.showForm(S("判断是否存在特殊病种外目录"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
            return false;
        }
        if (!p.str(S("PYPMCS0")).trimmed().isEmpty()) {
            m_ask.tell(session::appTitle(), p.str(S("PYPMCS0")));
            return false;
        }
    }
    db::StoredProc p(m_db, S("SP_SF_MZSF00_YBJK00"));
    p.set(S("AD_BRID00"), patient);
    p.set(S("AD_JFLBID"), m_account.accountType());
    p.set(S("AS_GHH000"), regNo);
    p.set(S("AS_YBMC00"), m_account.insCentreName().trimmed());
    p.set(S("AD_JZDH00"), settlementNo);
    p.set(S("AD_ID0000"), 0);
    p.set(S("as_TSBZBH"), m_account.settleDiseaseCode());
    p.execProc();
    InsuranceRunId = p.integer(S("AD_ID0000"));
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        m_desk.showForm(S("医保病人门诊收费接口生成失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
        return false;
    }
    return true;
}

bool InsuredSettlement::cardless() const
{
    return m_account.insCardNo() == m_account.insuranceId();
}

interfaces::InsuranceRequest InsuredSettlement::registrationRequest(const QString& regNo) const
{
    interfaces::InsuranceRequest request = Request;
    request.regDeptName = m_account.regDeptName();
    request.regFee = S("0.00");
    request.cardNo = m_account.insCardNo();
    request.personId = m_account.insuranceId();
    request.regOutpatientNo = regNo;
    request.specialDiseaseCode = m_account.specialDisease().code;
    return request;
}

int InsuredSettlement::wait(interfaces::SplashTimer timer)
{
    interfaces::InsuranceReply reply;
    const int result = m_desk.waitInsurance(timer, reply);
    LastReply = reply;
    return result;
}

int InsuredSettlement::exchange(const QString& operation, interfaces::InsuranceRequest& request, const QString& ruralMark,
                                interfaces::SplashTimer timer, const QString& failure, bool& written)
{
    written = false;
    try {
        written = interfaces::WriteInsuranceRequestFile(m_ask, operation, request, ruralMark, m_account.patientId());
    } catch (const std::runtime_error&) {
        written = false;
    }
    if (!written) {
        m_ask.message(Tip, failure, Icon::Question);
        return 0;
    }
    return wait(timer);
}

// The day's visit registration with the insurer. False stops; selfPay when the cashier settles an
// over-limit visit as self-pay.
bool InsuredSettlement::registerVisit(bool& selfPay)
{
    using namespace interfaces;
    selfPay = false;
    const SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    QString sql = S("SELECT MAX(A.GHRQ00) FROM SF_BRXXB0 A, SF_BRFY00 B, BM_BMBM00 C WHERE A.GHKS00 = C.BMBH00 "
                    "AND A.BRID00 = B.BRID00 AND A.LBBH00 = B.JFLBID AND A.GHRQ00 = :today AND TRIM(A.YBGHH0) <> '0'");
    const QString today = m_db.serverNow().date().toString(S("yyyyMMdd"));
    db::Params params{{S("today"), today}, {S("brid"), patient}};
    if (!text::isBlankOrZero(f.registrationNo)) {
        sql += S(" AND TRIM(A.GHH000) = :lvGHH000");
        params.push_back({S("lvGHH000"), f.registrationNo.trimmed()});
    }
    sql += S(" AND A.BRID00 = :brid");
    const QString regDate = m_db.queryValue(sql, params).toString().trimmed();
    if (!text::isBlankOrZero(InsSerialNo) && regDate == today)
        return true;
    // Category C, card-less and rural patients are registered by the request builder.
    if (m_account.categoryC() || cardless() || m_account.ruralCoopFlag() == u"1")
        return true;
    InsuranceRequest request = registrationRequest(f.registrationNo.trimmed());
    const bool checkup = isCheckup();
    bool written = false;
    int result = 0;
    if (checkup) {
        const QString dept = checkupDept();
        request.checkupDeptName = S("职工体检"), request.diseaseCode = S("000003000006");
        if (dept == S("居民体检"))
            request.checkupDeptName = dept, request.diseaseCode = S("000003000007");
        else if (dept == S("公务员体检"))
            request.checkupDeptName = dept, request.diseaseCode = S("000003000005");
        m_account.setSpecialDiseaseCode(request.diseaseCode);
        result = exchange(S("体检挂号_挂号"), request, QString(), SplashTimer::Timer_TJGH,
                          S("体检病人本日就诊登记(挂号)接口文件生成失败,医保操作失败!"), written);
    } else {
        log(S("[mzgh]request"), S("开始"));
        result = exchange(S("门诊挂号_挂号"), request, m_account.ruralCoopFlag(), SplashTimer::Timer_GH00,
                          S("医保病人本日就诊登记(挂号)接口文件生成失败,医保操作失败!"), written);
        if (written) {
            log(S("[mzgh]request"), S("结束"));
            log(S("[mzgh]replay"), S("开始"));
        }
    }
    if (!written)
        return false;
    if (result != 1) {
        InsSerialNo = S("0");
        if (LastReply.error.contains(OverLimitCode) && m_ask.yes(S("结算"), S("此病人普通门诊次数累积超限额是否按自费结算?"))) {
            selfPay = true;
            return true;
        }
        return false;
    }
    if (!checkup)
        log(S("[mzgh]replay"), S("结束"));
    InsRegisteredNow = true;
    InsSerialNo = checkup ? LastReply.checkupSerialNo : LastReply.regSerialNo;
    RegistrationVisitKind = request.visitKind;
    RegistrationReply = LastReply;
    // The reply's values are bound, never pasted into the statements.
    const QString state = LastReply.workState.trimmed(), centre = LastReply.centreName.trimmed();
    if (state != m_account.patientState().trimmed() || centre != m_account.patientInsName().trimmed()) {
        const db::ResultSet mine = m_db.query(
            S("SELECT A.YBBRLB, A.BRZTQK, C.YBZXLB FROM BM_BRXXB0 A, BM_YBBRLB B, IC_YBBRLB C WHERE A.YBLB00 = C.YBLB00 "
              "AND C.YBZXLB = B.YBZXLB AND A.YBBRLB = B.YBBRLB AND A.FBBH00 = C.FBBH00 AND B.FBBH00 = C.FBBH00 "
              "AND A.BRID00 = :lvBRID00"),
            {{S("lvBRID00"), patient}});
        QString centreClass = mine.empty() ? QString() : mine.first().str(u"YBZXLB");
        QString category = mine.empty() ? QString() : mine.first().str(u"YBBRLB");
        if (centre != m_account.patientInsName().trimmed()) {
            const QString found = m_db.queryValue(S("SELECT YBZXLB FROM IC_YBBRLB WHERE YBMC00 = :lvYBMC00 AND FBBH00 = 3"),
                                                  {{S("lvYBMC00"), centre}})
                                      .toString();
            if (!found.trimmed().isEmpty())
                centreClass = found;
        }
        if (state != m_account.patientState().trimmed()) {
            const QString found = m_db.queryValue(S("SELECT YBBRLB FROM BM_YBBRLB WHERE BRLBMC = :lvBRLBMC AND YBZXLB = :lvYBZXLB"),
                                                  {{S("lvBRLBMC"), state}, {S("lvYBZXLB"), centreClass}})
                                      .toString();
            if (!found.trimmed().isEmpty())
                category = found;
        }
        m_db.exec(S("UPDATE BM_BRXXB0 SET YBBRLB = :cat, BRZTQK = :state WHERE BRID00 = :brid"),
                  {{S("cat"), category}, {S("state"), state}, {S("brid"), patient}});
    }
    keepRegistration();
    return true;
}

void InsuredSettlement::keepRegistration()
{
    using namespace interfaces;
    if (!InsRegisteredNow)
        return;
    const SettleForm& f = m_account.form();
    QString sql = S("UPDATE SF_BRXXB0 SET YBGHH0 = :ybghh, BXLB00 = :bxlb, DBLB00 = :dblb, DBLBMC = :dblbmc, GWZHYE = :gwzhye "
                    "WHERE BRID00 = :brid");
    db::Params params{{S("ybghh"), InsSerialNo},
                      {S("bxlb"), RegistrationVisitKind},
                      {S("dblb"), RegistrationReply.benefitCategoryCode},
                      {S("dblbmc"), RegistrationReply.benefitCategoryName},
                      {S("gwzhye"), RegistrationReply.civilServantBalance},
                      {S("brid"), m_account.patientId()}};
    if (!text::isBlankOrZero(f.registrationNo)) {
        sql += S(" AND TRIM(GHH000) = :ghh");
        params.push_back({S("ghh"), f.registrationNo.trimmed()});
    } else {
        sql += S(" AND GHID00 = :ghid");
        params.push_back({S("ghid"), m_account.latestRegId()});
    }
    db::SaveScope save(m_db);
    save.exec(sql, params);
    save.commit();
}

bool InsuredSettlement::BuildInsuranceRequest(qint64 settlementNo, Money billTotal)
{
    using namespace interfaces;
    const SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    const bool pre = PreSettleMode == u"1";
    RequestItemCount = S("0");
    log(S("[mzsf]request"), S("开始"));
    RequestLines.clear();
    QStringList& lines = RequestLines;
    const QString kind = session::loginIni.insuranceClient.interfaceKind;
    const bool checkup = isCheckup();
    const QString today = m_db.serverNow().date().toString(S("yyyyMMdd"));
    const QString regNo = f.registrationNo.trimmed();

    // Excepted patients (category C, card-less, rural) are registered here when they have none.
    const bool excepted = m_account.categoryC() || cardless() || m_account.ruralCoopFlag() == u"1";
    if (!checkup && excepted && !f.noInsuranceChecked
        && (InsSerialNo.trimmed().isEmpty() || (InsSerialNo.trimmed() == u"0" && !InsRegisteredNow))) {
        InsuranceRequest request = registrationRequest(regNo);
        bool written = false;
        const int result = exchange(S("门诊挂号_挂号"), request, m_account.ruralCoopFlag(), SplashTimer::Timer_GH00,
                                    S("医保病人本日就诊登记(挂号)接口文件生成失败,医保操作失败!"), written);
        if (!written)
            return false;
        if (result == 1) {
            InsRegisteredNow = true;
            InsSerialNo = LastReply.regSerialNo;
            RegistrationVisitKind = request.visitKind;
            RegistrationReply = LastReply;
            keepRegistration();
        } else if (!(LastReply.error.contains(OverLimitCode)
                     && m_ask.yes(S("结算"), S("此病人普通门诊次数累积超限额是否按自费结算?")))) {
            InsSerialNo = S("0");
            return false;
        }
    }

    PreSettleAmount = Money();
    ItemChoice choice;
    const QString limit = session::parameterValue(S("SF_YBBRFSJE"), S("0")).trimmed();
    const int sendType = pre ? SendFromFeeWindow : SendFromSettlement;
    if (limit != u"0" && !limit.isEmpty() && m_account.feeClass() == 3) {
        choice = SelectItemsOverSendLimit(regNo, patient, m_account.latestRegId(), InsuranceRunId, sendType, settlementNo,
                                          [this](const ItemSelectionSetup& s, qint64& fresh) { return m_desk.selectItems(s, fresh); });
        if (choice.confirmed) {
            PreSettleAmount = SumInsuranceTempItems(choice.runId, 0, sendType);
            m_db.exec(S("UPDATE BM_SFCF00_BRFY00 SET JZDH00 = :lvJZDH00 WHERE ID0000 = :lvid0000"),
                      {{S("lvJZDH00"), settlementNo}, {S("lvid0000"), choice.runId}});
        }
    }
    const bool chosen = choice.confirmed;
    const qint64 runId = chosen ? choice.runId : InsuranceRunId;
    const QString flag = pre ? S("YJSBZ0") : S("JSBZ00");
    const QString detailFrom = chosen ? S("BM_SFCFMX_TEMP01 WHERE ") + flag + S(" = 1 AND ID0000 = :lvID0000")
                                      : S("BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000");
    const bool overLimit = session::chargeParameters.insurance.paramSfxmybjk && OverLimitChecked && !pre;

    if (checkup) {
        lines << S("[tjsf]") << S("request=TRUE") << S("success=TRUE") << S("error=") << S("cardno=") + m_account.insCardNo().trimmed()
              << S("tjlsh0=") + InsSerialNo;
        const QString dept = checkupDept();
        if (dept == S("居民体检"))
            lines << S("bqbm00=000003000007") << S("bqbmmc=居民体检");
        else if (dept == S("公务员体检"))
            lines << S("bqbm00=000003000005") << S("bqbmmc=公务员体检");
        else
            lines << S("bqbm00=000003000006") << S("bqbmmc=职工体检");
        lines << S("sfrq00=") + today << S("sfyhzc=") + today << S("ndtjxe=");
    } else {
        if (!m_account.settleDiseaseCode().isEmpty())
            m_account.form().noInsuranceChecked = false;
        lines << (overLimit ? S("[") + kind + S("mzcxzsf]") : pre ? S("[") + kind + S("mzsfyjs]") : S("[") + kind + S("mzsf]"))
              << S("request=TRUE");
        // The patient's own numbers: a registration reply just read may have cleared the card values.
        if (ownCard())
            lines << S("cardno=") + m_account.insCardNo().trimmed();
        else
            lines << S("id0000=") + m_account.insuranceId().trimmed() << S("cardno=") + m_account.insCardNo().trimmed();
        lines << S("mzlsh0=") + InsSerialNo;
        const QString code =
            !text::isBlankOrZero(regNo)
                ? GetRuralCoopDiagnosisCode(regNo, m_account.specialDisease().code, patient)
                : GetRuralCoopDiagnosisCodeByDates(m_account.specialDisease().code, f.fromDate.toString(S("yyyyMMdd")),
                                                   f.toDate.toString(S("yyyyMMdd")), patient);
        AppendDiseaseKeys(lines, code, m_account.splitDiseaseKeys(), m_account.insCentreClass());
        if (!ownCard()) {
            if (!pre && settlementNo != 0)
                lines << S("yy_djlsh0=") + QString::number(settlementNo);
            lines << (m_account.settleDiseaseCode().isEmpty() ? S("mzlx00=P") : S("mzlx00=T"));
        }
    }

    const db::ResultSet summary =
        m_db.query(S("SELECT COUNT(*) AS NUM, COALESCE(SUM(XMJE00), 0) AS AMOUNT, MAX(YSXM00) AS YSXM00 FROM ") + detailFrom,
                   {{S("lvID0000"), runId}});
    const qint64 count = summary.first().integer(u"NUM");
    if (count < 1) {
        m_ask.message(Tip, S("医保接口文件生成错误,原因:没有查找到满足条件的病人费用信息!"), Icon::Question);
        return false;
    }
    RequestItemCount = QString::number(count);
    InsuranceItemTotal = summary.first().money(u"AMOUNT") + PreSettleAmount;
    const bool site = session::gHospitalId.trimmed() == u"970263";
    const bool checkTotals = session::chargeParameters.feeDesk.useItemDiscounts == u"N"
                             && ((!site && session::chargeParameters.settle.sfsyfpxmzmyhjm == u"N") || (site && m_account.insClass().trimmed() != u"3"));
    const Money difference = billTotal - InsuranceItemTotal;
    if (checkTotals && (difference > Money::fromYuan(1) || difference < -Money::fromYuan(1))) {
        m_ask.message(Tip,
                      S("医保接口文件生成错误,原因:接口文件生成的明细费用总额(") + InsuranceItemTotal.toString(2)
                          + S("元)与病人费用的总额(") + billTotal.toString(2) + S("元)不对！"),
                      Icon::Question);
        return false;
    }
    lines << S("cfxms0=") + RequestItemCount;
    if (session::chargeParameters.insurance.sendRegDeptCode == u"Y")
        lines << S("Yyksbm=") + Request.deptCode << S("yszjhm=") + Request.doctorCertNo;
    if (Request.sendsDeptCode)
        lines << S("Ksbm00=") + Request.deptCode;
    lines << S("ghksmc=") + m_account.regDeptName() << S("sfzrzy=") + Request.maternityDiseaseFlag;
    if (session::parameterValue(S("SF_FYJSFSZDBM"), S("N")).trimmed() == u"Y") {
        const VisitDiagnoses d =
            LoadVisitDiagnoses(regNo, f.fromDate.toString(S("yyyyMMdd")), f.toDate.toString(S("yyyyMMdd")), patient);
        lines << S("bqzdbm=") + d.codes[0] << S("bqzdms=") + d.names[0] << S("Bqzd01=") + d.codes[1]
              << S("Zdms01=") + d.names[1] << S("Bqzd02=") + d.codes[2] << S("Zdms02=") + d.names[2];
    }
    if (session::chargeParameters.insurance.paramSfxmybjk) {
        const VisitKindCodes kinds = LoadVisitKindCodes(regNo, patient);
        lines << S("mzlb00=") + kinds.kind << S("yszjdj=") + kinds.doctorGrade;
    }
    if (!ChargeCountChanged) {
        ChargeCount = std::max(1, CountTodayInsuranceCharges(m_db, patient, settlementNo) + 1);
        ChargeCountText = QString::number(ChargeCount);
    }
    lines << S("bcsfcs=") + NormalizeChargeCount(ChargeCountText);

    if (!m_railway)
        AppendSummarySections(m_db, lines, chosen ? S("BM_SFCF00_TEMP01") : S("BM_SFCF00_TEMP00"), runId, ownCard());
    const db::ResultSet detail = m_db.query(S("SELECT * FROM ") + detailFrom + S(" ORDER BY SFXMID, XMBH00"), {{S("lvID0000"), runId}});
    if (!detail.empty()) {
        if (checkup)
            lines << S("[tjsfmx]");
        else if (overLimit)
            lines << S("[") + kind + S("mzcxzsfmx]");
        else if (pre && !m_railway)
            lines << S("[") + kind + S("mzsfyjsmx]");
        else
            lines << S("[") + kind + S("mzsfmx]");
        for (const db::Row& r : detail) {
            lines << RequestItemValues(m_db, r, !ownCard() && session::chargeParameters.insurance.paramSfhanhtsbzbr == u"Y") << r.str(u"YSXM00").trimmed();
            if (Request.sendsDeptCode) {
                const QString freq = r.str(u"YPPL00").trimmed(), dose = r.str(u"YPYL00").trimmed(), days = r.str(u"YPTS00").trimmed();
                if (session::chargeParameters.insurance.paramSfxmybjk)
                    lines << (freq.isEmpty() ? S("无") : freq) << text::leftGbkBytes(dose, 12) << days;
                else
                    lines << (dose.isEmpty() ? S("*") : text::leftGbkBytes(dose, 12)) << ((days.isEmpty() || days == u"0") ? S("1") : days)
                          << (freq.isEmpty() ? S("*") : freq) << r.str(u"YSZJHM").trimmed();
            }
        }
    }
    const bool sameFolders = session::gRuralCoopExchangeDir == session::loginIni.insuranceClient.exchangeDir;
    if ((m_account.ruralCoopFlag() != u"1" || sameFolders)
        && (session::chargeParameters.operatorPrinting.printSettlementMode != u"N" || session::chargeParameters.insurance.printInsuranceInvoice == u"1"
            || InsuranceClientSkipsInvoice(patient)))
        lines << S("[sfdyfp]") << S("fpsfdy=N");
    log(S("[mzsf]request"), S("结束"));
    if (session::chargeParameters.insurance.paramYbbrcyjssfbcwj == u"Y")
        LogInsuranceRequestFile(lines, session::loginIni.insuranceClient.exchangeDir, S("[mzsf]"), m_account.insCardNo(), f.name);
    return true;
}

bool InsuredSettlement::store(qint64 settlementNo, const SettlementDocs& d, const interfaces::InsuranceReply& reply)
{
    using namespace interfaces;
    const SettleForm& f = m_account.form();
    db::StoredProc p(m_db, S("SP_SF_YBJSDJ"));
    const Money accountBalance = session::chargeParameters.insurance.allowArrears
                                     ? common::SafeStrToMoney(f.allowedArrears) - reply.accountPaid
                                     : ReadReplyNumber(reply.accountBalance).amount;
    const std::pair<const char*, db::Value> inputs[] = {
        {"AS_YBDJH0", InsuranceDocNo},       {"AD_JZDH00", settlementNo},          {"AS_YBLB00", m_account.insClass()},
        {"AD_ZFDJH0", d.zf},                 {"AD_TJDJH0", d.tj},                  {"AD_GZDJH0", d.gr},
        {"AD_ZFJE00", PatientShare},         {"AD_SBTJDH", d.sbtj},                {"AD_SBZHDH", d.sbzh},
        {"AD_SBZFJE", 0},                    {"AS_YBZHYE", accountBalance},        {"AS_TSBZBH", m_account.settleDiseaseCode()},
        {"AD_JJDJH0", d.jj},                 {"AD_SYDJH0", d.sy},                  {"AD_SBDJH0", d.sb},
        {"AD_BJDJH0", d.bj},                 {"AD_GWYDJH", d.gwy}};
    for (const auto& [name, value] : inputs)
        p.set(QString::fromUtf8(name), value);
    BindInsuranceReply(p, reply, ReplyBinding::Settlement);
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        m_desk.showForm(S("操作失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
        return false;
    }
    CashBalance = common::FormatMoneyText(p.money(S("AD_XJYE00")));
    TransferBalance = common::FormatMoneyText(p.money(S("AD_ZZYE00")));
    return true;
}

InsuredLeg InsuredSettlement::settle(qint64 settlementNo, Money billTotal, const SettlementDocs& docs,
                                     const std::function<void()>& rollback)
{
    using namespace interfaces;
    const SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    m_railway = m_account.insClass().trimmed().toUpper() == u"Z";
    session::loginIni.insuranceClient.exchangeDir = m_railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;

    // The insurer's registration stays whatever the settlement does.
    const auto stop = [&] {
        rollback();
        keepRegistration();
    };
    bool selfPay = false;
    if (!registerVisit(selfPay)) {
        stop();
        return InsuredLeg::Stop;
    }
    if (selfPay) {
        SelfPay = true;
        return InsuredLeg::Completion;
    }
    if (!BuildInsuranceRequest(settlementNo, billTotal)) {
        stop();
        return InsuredLeg::Stop;
    }
    if (f.noInsuranceChecked)
        return InsuredLeg::Completion;

    session::gCardPortInUse = S("1");
    // The mark is on disk before the request can be taken: whatever happens next, the next
    // insured transaction finds it.
    WriteInsuranceSendMark(m_db, QString::number(patient), f.name.trimmed(), m_account.insCardNo().trimmed(),
                           RequestItemCount, f.total, QString::fromLatin1(SendMarkSettlement),
                           QString::number(m_account.deskOperator().id));
    if (!SaveInsuranceRequest(m_ask, RequestLines, folder(), InsuranceItemTotal - PreSettleAmount)) {
        ClearInsuranceSendMark(m_db, LastReply);
        stop();
        return InsuredLeg::Stop;
    }
    if (session::chargeParameters.insurance.sendMarkEnabled == u"Y") {
        QFile copy(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QString::fromLatin1(SendMarkRequestCopyName)));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(EncodeRequestLines(RequestLines));
    }
    log(S("[mzsf]reply"), S("开始"));
    SplashTimer timer = SplashTimer::Timer_MZSF;
    if (isCheckup())
        timer = SplashTimer::Timer_TJSF;
    else if (session::chargeParameters.insurance.paramSfxmybjk && OverLimitChecked)
        timer = SplashTimer::Timer_MZCXZSF;
    if (wait(timer) != 1) {
        // A reply refused although the insurer settled: the mark holds its document until the
        // reversal is confirmed.
        if (const QString refused = RefusedSettlementDocNo(); !refused.isEmpty()) {
            InsuranceDocNo = refused;
            HoldInsuranceSendMarkDocNo(refused);
            stop();
            SendInsuranceReversal(refused);
            return InsuredLeg::Stop;
        }
        // Nothing was settled: the mark has no document.
        ClearInsuranceSendMark(m_db, LastReply);
        if (LastReply.error.contains(OverLimitCode) && m_ask.yes(S("结算"), S("此病人普通门诊次数累积超限额,是否按自费结算?"))) {
            if (InsRegisteredNow)
                InsSerialNo = S("0");
            SelfPay = true;
            return InsuredLeg::Completion;
        }
        stop();
        return InsuredLeg::Stop;
    }
    // From here the insurer has settled: the mark holds its document until the save commits, and
    // every rollback sends the reversal.
    InsuranceReply settlement = LastReply;
    settlement.extraTexts[1] = Request.maternityDiseaseFlag;
    InsuranceDocNo = settlement.docSerialNo.trimmed();
    if (InsuranceDocNo.isEmpty())
        InsuranceDocNo = S("0");
    HoldInsuranceSendMarkDocNo(InsuranceDocNo);
    log(S("[mzsf]reply"), S("结束"));
    log(S("[mzsf]reply院内数据处理"), S("开始"));
    const auto undo = [&] {
        stop();
        return !text::isBlankOrZero(InsuranceDocNo) && SendInsuranceReversal(InsuranceDocNo);
    };

    // The items the selection kept back are part of what was settled; the 23rd configured amount
    // carries what the bill holds beyond it.
    settlement.reimbursed = settlement.reimbursed + PreSettleAmount;
    settlement.extraAmounts[22] = common::SafeStrToMoney(f.total) - settlement.reimbursed;
    LastReply = settlement;
    PatientShare = InsuranceShareOf(settlement, settlement.reimbursed, patient, 1, 1);
    if ((session::chargeParameters.settle.sfsyfpxmzmyhjm == u"Y" || session::chargeParameters.feeDesk.useItemDiscounts == u"Y") && session::chargeParameters.insurance.paramSfxybfsjmje == u"Y") {
        const Money reduced = SettlementReductions(m_db, settlementNo);
        if (reduced - PatientShare <= Money::fromUnits(100)) {
            PatientShare = PatientShare - reduced;
        } else {
            const bool reversed = undo();
            const QString note = reversed ? QString() : S("医保费用已被收过，请登陆医保端程序进行退费操作！ ");
            m_ask.message(S("错误"),
                          S("该病人的减免总金额(") + numberText(reduced) + S(")大于医保返回的自付金额(") + numberText(PatientShare)
                              + S("),系统操作中止！") + S("\r") + note + S("请重新进行费用优惠减免"),
                          Icon::Critical);
            return InsuredLeg::Stop;
        }
    }
    if (session::gHospitalId.trimmed() == u"970263" && m_account.insClass().trimmed() == u"3")
        PatientShare += m_db.queryValue(S("SELECT COALESCE(SUM(a.HJJE00), 0) FROM SF_FYMX00 a, SF_BRFY00 b WHERE a.DJH000 = b.DJH000 "
                                          "AND b.JZDH00 = :lvJZDH00 AND b.BRID00 = :lvBRID00 AND a.XMBH00 = 20006"),
                                        {{S("lvJZDH00"), settlementNo}, {S("lvBRID00"), patient}})
                            .toMoney();
    if (text::isBlankOrZero(InsuranceDocNo)) {
        // Not a settlement: nothing to reverse.
        ClearInsuranceSendMark(m_db, LastReply);
        stop();
        m_ask.message(Tip, S("系统操作失败！原因：医保病人费用结算没有返回正确的结果,请稍侯再试！"), Icon::Question);
        return InsuredLeg::Stop;
    }
    if (!store(settlementNo, docs, settlement)) {
        // The store refused after the insurer settled: reversed, never only rolled back.
        undo();
        return InsuredLeg::Stop;
    }
    return InsuredLeg::Completion;
}

bool InsuredSettlement::SendInsuranceReversal(const QString& docNo)
{
    if (text::isBlankOrZero(docNo) || m_account.form().noInsuranceChecked)
        return true;
    if (reverseDocument(docNo)) {
        interfaces::ClearInsuranceSendMark(m_db, LastReply);
        return true;
    }
    // The mark keeps the document: the next insured transaction sends the reversal again.
    m_ask.tell(Tip, S("医保费用已被收过，请登陆医保端程序进行退费操作！ "));
    return false;
}

bool InsuredSettlement::reverseDocument(const QString& docNo)
{
    using namespace interfaces;
    InsuranceRequest request = Request;
    request.cardNo = m_account.insCardNo();
    request.personId = m_account.insuranceId();
    request.cancelDocNo = docNo.trimmed();
    m_desk.promptInsertCard();
    if (m_account.insClass().trimmed().toUpper() != u"Z")
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir;
    else
        session::loginIni.insuranceClient.exchangeDir = session::gRailwayInsuranceDir;
    bool written = false;
    const QString failure = S("医保接口文件生成失败,医保操作失败!");
    const int result = checkupDept() == S("职工体检")
                           ? exchange(S("体检收费_冲销"), request, QString(), SplashTimer::Timer_TJSFCX, failure, written)
                           : exchange(S("门诊收费_冲销"), request, m_account.ruralCoopFlag(), SplashTimer::Timer_SFCX, failure,
                                      written);
    return result == 1;
}

void InsuredSettlement::settled() { interfaces::ClearInsuranceSendMark(m_db, LastReply); }

bool InsuredSettlement::preparePreSettlement(qint64 settlementNo, Money billTotal, const std::function<void()>& rollback)
{
    m_railway = m_account.insClass().trimmed().toUpper() == u"Z";
    session::loginIni.insuranceClient.exchangeDir = m_railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    bool selfPay = false;
    if (!registerVisit(selfPay) || selfPay || !BuildInsuranceRequest(settlementNo, billTotal)) {
        rollback();
        return false;
    }
    return true;
}

void InsuredSettlement::sendPreSettlement()
{
    using namespace interfaces;
    session::gCardPortInUse = S("1");
    // The reply must account for exactly the items sent, as the settlement's must.
    if (!SaveInsuranceRequest(m_ask, RequestLines, folder(), InsuranceItemTotal - PreSettleAmount))
        return;
    if (wait(SplashTimer::TimerMZSF_YJS) != 1) {
        if (LastReply.error.contains(OverLimitCode))
            m_ask.tell(session::appTitle(), S("此病人普通门诊次数累积超限额,请按自费结算！"));
        return;
    }
    InsuranceReply pre = LastReply;
    pre.reimbursed = pre.reimbursed + PreSettleAmount;
    LastReply = pre;
    const Money share = InsuranceShareOf(pre, pre.reimbursed, m_account.patientId(), 1, 0);
    {
        // Its own save: the figures stay whatever the cashier does next.
        db::SaveScope save(m_db);
        UpdateAccountInsuranceAmounts(m_db, pre, m_account.patientId());
        save.commit();
    }
    Money fund = pre.fundPaid, account = pre.accountPaid;
    if (session::chargeParameters.insurance.paramGrzfsfbhsb == u"Y") {
        fund += pre.seriousFundPaid;
        account += pre.seriousAccountPaid;
    }
    const QString text = S("医保预结算结果:本次结算总费用：") + numberText(pre.reimbursed) + S(" 元,其中个人现金支付：")
                         + numberText(share) + S(" 元,统筹基金支付：") + numberText(fund) + S(" 元,个人帐户支付：")
                         + numberText(account) + S(" 元,保健基金支付:") + numberText(pre.careFundPaid) + S(" 元,商业保险支付:")
                         + numberText(pre.maternityPaid) + S("元");
    m_desk.showForm(S("医保预结算成功"), text, text);
}

} // namespace his::settle
