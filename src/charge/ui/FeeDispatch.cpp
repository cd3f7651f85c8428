/*
 * Decides which charge window opens for a registration row, then creates, fills and shows it.
 * OpenChargeFormForPatient branches on the mode: correction and refund have their own windows,
 * while charging checks the registration class, may read the insurance card, offers the scheme
 * bridges and ends at the base fee window. Windows are created by class name and filled either
 * through a FeeWindowSetup or through named set-up calls, so this code need not know their types.
 * They are filled before they are shown; until then a unique_ptr holds them, so an exception in
 * the set-up destroys the unfinished window. The window host and the table of scheme openers are
 * shared by the whole process.
 */
#include "FeeDispatch.h"

#include "TfrmMZSF_FYXX00_REG000.h"
#include "cards/ui/CardNoEntry.h"
#include "session/ChargeParameters.h"
#include "charge/engine/InsuredCharge.h"
#include "common/engine/DateConversions.h"
#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/engine/CommandWindow.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <map>
#include <stdexcept>

namespace his::charge {


namespace {

// Not owned here. While it is null, chargeWindowHost falls back to the main window host.
widgets::WindowHost* gHost = nullptr;

// A function-local static is built on first use, so openers can be registered before this file's
// own globals are initialised.
std::map<QString, SchemeOpener>& schemeOpeners()
{
    static std::map<QString, SchemeOpener> openers;
    return openers;
}

// Compared exactly with DispatchInput's mode, so callers must pass these very texts; any other
// text opens no window.
const QString ChargeMode = QStringLiteral("收费登记");
const QString AgencyMode = QStringLiteral("代办费录入");
const QString CorrectionMode = QStringLiteral("退费");
const QString RefundMode = QStringLiteral("退款");


void say(QWidget* parent, const QString& caption, const QString& text, ui::Icon icon = ui::Icon::Information)
{
    ui::message(parent, caption, text, icon);
}

// No is the preset answer, and whatever is not Yes counts as No.
bool ask(QWidget* parent, const QString& caption, const QString& text)
{
    return ui::message(parent, caption, text, ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::Yes;
}

// Trimmed and neither empty nor "0".
bool given(const QString& value)
{
    const QString t = value.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

} // namespace

void setChargeWindowHost(widgets::WindowHost* host) { gHost = host; }

// A second registration under the same name replaces the first.
void setSchemeOpener(const QString& className, SchemeOpener opener) { schemeOpeners()[className] = std::move(opener); }

// May return null when neither host exists; the callers here handle that.
widgets::WindowHost* chargeWindowHost()
{
    return gHost ? gHost : widgets::mainWindowHost();
}

// `parent` is used only when there is no host. The caller holds the returned window until it is
// shown.
QWidget* createChargeWindow(const QString& className, QWidget* parent)
{
    widgets::WindowHost* host = chargeWindowHost();
    return widgets::createWindow(className, host ? host->hostWidget() : parent);
}

// From here on the window deletes itself when closed, so a caller must give up its unique_ptr and
// not use the pointer after a close.
void showChargeWindow(QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    widgets::WindowHost* host = chargeWindowHost();
    if (host)
        host->showChild(window);
    else
        window->show();
}

// Sends one named command to the window. A window that is no CommandWindow, or that does not
// accept the command, raises an exception, so a missing set-up step does not go unnoticed.
void setupChargeWindow(QWidget* window, const QString& name, const QString& argument)
{
    if (auto* own = dynamic_cast<widgets::CommandWindow*>(window); own && own->applySetup({name, argument}))
        return;
    throw std::runtime_error(QStringLiteral("窗口%1不能执行设置%2!").arg(window->objectName(), name).toStdString());
}

// Finds the control by object name: a line edit first, then a combo box. Without either, the text
// goes out as a SetText command such as "edMZH000=123".
void setChargeWindowText(QWidget* window, const QString& control, const QString& text)
{
    if (auto* edit = window->findChild<QLineEdit*>(control)) {
        edit->setText(text);
        return;
    }
    if (auto* combo = window->findChild<QComboBox*>(control)) {
        const int index = combo->findText(text);
        // A fixed list without the text gets index -1, which clears the selection; an editable one
        // takes the text as typed.
        if (index >= 0 || !combo->isEditable())
            combo->setCurrentIndex(index);
        else
            combo->setEditText(text);
        return;
    }
    // A window of a later step takes the text through its set-up calls.
    setupChargeWindow(window, QStringLiteral("SetText"), control + QLatin1Char('=') + text);
}

// The counterpart for reading. Windows that take their texts by command have no such control, so
// the caller provides the value to use instead.
QString chargeWindowText(QWidget* window, const QString& control, const QString& fallback)
{
    if (auto* edit = window->findChild<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = window->findChild<QComboBox*>(control))
        return combo->currentText();
    return fallback;
}

// Exchanges files with the insurance client: prompt for the card, write the request, wait for the
// reply, store it for the patient. Returns false when writing fails or the wait does not end in
// OK; `values` is then unchanged and nothing is stored.
bool ReadInsuranceCardForPatient(qint64 patientId, const QString& storedCardNo, const QString& insuranceClass,
                                 const QString& cardPatientId, InsuranceCardValues& values, QWidget* parent)
{
    cards::PromptInsertCard(2);
    // The exchange directory is session-wide, so both branches set it. Without the else branch, a
    // class Z patient's directory would still apply to the next patient.
    if (insuranceClass.trimmed().toUpper() == QLatin1String("Z")) {
        session::loginIni.insuranceClient.exchangeDir = session::gRailwayInsuranceDir;
    } else {
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir;
    }
    bool written = false;
    try {
        ui::DialogAsk dialogAsk(parent);
        interfaces::InsuranceRequest request;
        request.cardNo = storedCardNo;
        written = interfaces::WriteInsuranceRequestFile(dialogAsk, QStringLiteral("门诊挂号_刷卡"), request, QString(),
                                                        qint64(common::SafeStrToFloat(cardPatientId)));
    } catch (const std::runtime_error&) {
        // An exception while writing is reported in the same way as a plain failure.
        written = false;
    }
    if (!written) {
        say(parent, QStringLiteral("提示"), QStringLiteral("医保接口文件生成失败,医保操作失败!"));
        return false;
    }
        interfaces::InsuranceReply reply;
    if (interfaces::WaitForInsuranceReply(interfaces::SplashTimer::Timer_GouKa, reply, parent) != interfaces::mrOk)
        return false;
    // Copied only after an OK reply; feeWindowSetup later passes these values on to the fee
    // window.
    values.cardNo = reply.cardNo;
    values.name = reply.name;
    values.visitSerialNo = reply.visitSerialNo;
    values.regDeptName = reply.regDeptName;
    values.accountBalance = reply.accountBalance;

    // The balance is bound as an amount, never pasted into the statement.
    StoreInsuredCardReply(hisDb(), patientId, common::SafeStrToMoney(values.accountBalance), storedCardNo, values.cardNo);
    return true;
}

namespace {

// The identity edits the correction and refund windows share.
void fillIdentity(QWidget* w, const db::Row& row, const DispatchInput& in)
{
    // The patient's id goes in with the other identity values, ahead of the Load call with which
    // both callers finish.
    setupChargeWindow(w, QStringLiteral("SetPatientId"), row.str(u"BRID00").trimmed());
    setupChargeWindow(w, QStringLiteral("SetInsuranceRegNo"), row.str(u"YBGHH0"));
    // The card number that was searched with, not one from the row.
    setChargeWindowText(w, QStringLiteral("edICKH01"), in.searchCardNo);
    setChargeWindowText(w, QStringLiteral("edMZH000"), row.str(u"GHH000"));
    setChargeWindowText(w, QStringLiteral("edBRXM00"), row.str(u"XM0000"));
    setChargeWindowText(w, QStringLiteral("edXB0000"), row.str(u"XB0000"));
    // The row holds the birth date in year-month-day form; the window shows it as a Chinese date.
    setChargeWindowText(w, QStringLiteral("edCSRQ00"), common::YmdToChineseDate(row.str(u"CSRQ00")));
    setChargeWindowText(w, QStringLiteral("edFBBH00"), row.str(u"FBBH00"));
    setChargeWindowText(w, QStringLiteral("edFBMC00"), row.str(u"FBMC00"));
    setChargeWindowText(w, QStringLiteral("edBRBLH0"), row.str(u"BRBLH0"));
    setChargeWindowText(w, QStringLiteral("edGHKS00"), row.str(u"GHKSMC"));
}

// Opens the correction window with the patient's unsettled fees.
QWidget* openCorrection(const db::Row& row, const DispatchInput& in, QWidget* parent)
{
    std::unique_ptr<QWidget> w(createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_TuiFei"), parent));
    fillIdentity(w.get(), row, in);
    setChargeWindowText(w.get(), QStringLiteral("edGHLB00"), row.str(u"GHLBMC"));
    setChargeWindowText(w.get(), QStringLiteral("edBRLB00"), row.str(u"JFLBMC"));
    // Comes after the identity edits, so the window already knows its patient when the fees load.
    setupChargeWindow(w.get(), QStringLiteral("LoadUnsettledFees"), row.str(u"BRID00").trimmed());
    showChargeWindow(w.get());
    // The window now deletes itself on closing, so the unique_ptr must let go of it.
    return w.release();
}

// Opens the refund window with the settled fees, or returns null after a message when one of two
// rules forbids the refund.
QWidget* openRefund(const db::Row& row, const DispatchInput& in, QWidget* parent)
{
    // The highest account class among the bills of this registration. Classes 0 and 3 give 3; only
    // 0, or no bill at all, gives 0. TRIM lets padded numbers match.
    const db::Value highest = hisDb().queryValue(
        QStringLiteral("SELECT COALESCE(MAX(JFLBID), 0) AS JFLBID FROM SF_BRFY00 WHERE TRIM(MZH000) = :lvGHH000"),
        {{QStringLiteral("lvGHH000"), row.str(u"GHH000").trimmed()}});
    // With a bill on an account, the card searched with must be the patient's valid card. The rule
    // does not apply when no valid card is known.
    if (highest.toDouble() != 0 && in.searchCardNo != in.validCardNo && !in.validCardNo.trimmed().isEmpty()) {
        say(parent, QStringLiteral("提示"), QStringLiteral("非法操作,该病人是持卡病人,请先读卡后再进行本操作!"));
        return nullptr;
    }
    // Fee class 99 marks check-up patients, as the message says; they get no refund here.
    if (row.str(u"FBBH00").trimmed() == QLatin1String("99")) {
        say(parent, QStringLiteral("非法操作提示"), QStringLiteral("该病人是体检病人,不能进行退款操作!"));
        return nullptr;
    }
    std::unique_ptr<QWidget> w(createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_TuiKuan"), parent));
    setupChargeWindow(w.get(), QStringLiteral("SetTKSFBXZBR_Tuikuan"), in.specialRefundFlag);
    fillIdentity(w.get(), row, in);
    setChargeWindowText(w.get(), QStringLiteral("edGHKSBH"), row.str(u"GHKS00"));
    setChargeWindowText(w.get(), QStringLiteral("edGHLB00"), row.str(u"GHLBMC"));
    setChargeWindowText(w.get(), QStringLiteral("edJFLBID"), QString::number(row.integer(u"LBBH00")));
    setChargeWindowText(w.get(), QStringLiteral("edBRLB00"), row.str(u"JFLBMC"));
    setupChargeWindow(w.get(), QStringLiteral("LoadSettledFees"), row.str(u"BRID00").trimmed());
    showChargeWindow(w.get());
    return w.release();
}

// A window of a later step registered under the fee window's name takes the set-up as calls.
void setUpByCalls(QWidget* w, const FeeWindowSetup& s)
{
    const auto text = [w](const char* control, const QString& value) { setChargeWindowText(w, QString::fromLatin1(control), value); };
    // Passes on what setUp would take as a struct. A field added to FeeWindowSetup has to be added
    // here too if such windows need it. The account class is left out because LoadPatientAccounts
    // brings it later.
    setupChargeWindow(w, QStringLiteral("SetRegKindLimit"), QString::number(s.regKindLimit));
    text("edcardno", s.insCardNo);
    text("edXMING0", s.insCardName);
    text("edMZLSH0", s.insVisitSerialNo);
    text("edGHKSMC", s.insRegDeptName);
    text("edGRZHYE", s.insAccountBalance);
    text("edBRICKH", s.searchCardNo);
    text("edFBBH00", s.feeClassNo);
    setupChargeWindow(w, QStringLiteral("SetRegistrationId"), QString::number(s.registrationId));
    setupChargeWindow(w, QStringLiteral("SetPatientId"), QString::number(s.patientId));
    setupChargeWindow(w, QStringLiteral("SetInsuranceRegNo"), s.insuranceRegNo);
    setupChargeWindow(w, QStringLiteral("InitChargeMode"), s.mode);
    text("edYBMC00", s.insClassName);
    text("edMZH000", s.registrationNo);
    text("edTHBZ00", s.returnFlag);
    text("edBRXM00", s.patientName);
    text("edXB0000", s.sex);
    text("edCSRQ00", s.birthDate);
    text("edFBMC00", s.feeClassName);
    text("edBRBLH0", s.recordNo);
    text("edGHKS00", s.regDeptName);
    text("edGHKS01", s.regDeptId);
    text("edGHLB00", s.regKindName);
    text("edBRLB00", s.accountClassName);
    text("edJZKS00", s.visitDeptId);
    text("edJZYS00", s.visitDoctorId);
    text("edJZYSxm", s.visitDoctorName);
    setupChargeWindow(w, QStringLiteral("SetRegistrationBillNo"), QString::number(s.registrationBillNo));
}

// Gathers the registration row, the search input and the card reply into one value without
// touching the database. If no card was read, the insurance card fields stay blank.
FeeWindowSetup feeWindowSetup(const db::Row& row, const DispatchInput& in, int regKindLimit, const InsuranceCardValues& card)
{
    FeeWindowSetup s;
    s.regKindLimit = regKindLimit;
    s.mode = in.mode;
    s.registrationId = row.integer(u"GHID00");
    s.patientId = row.integer(u"BRID00");
    s.accountClass = row.integer(u"LBBH00");
    s.registrationBillNo = row.integer(u"DJH000");
    s.insuranceRegNo = row.str(u"YBGHH0");
    s.insCardNo = card.cardNo;
    s.insCardName = card.name;
    s.insVisitSerialNo = card.visitSerialNo;
    s.insRegDeptName = card.regDeptName;
    s.insAccountBalance = card.accountBalance;
    s.searchCardNo = in.searchCardNo;
    s.feeClassNo = row.str(u"FBBH00");
    s.feeClassName = row.str(u"FBMC00");
    s.insClassName = row.str(u"YBMC00");
    s.registrationNo = row.str(u"GHH000");
    s.returnFlag = row.str(u"THBZ00");
    s.patientName = row.str(u"XM0000");
    s.sex = row.str(u"XB0000");
    s.birthDate = common::YmdToChineseDate(row.str(u"CSRQ00"));
    s.recordNo = row.str(u"BRBLH0");
    s.regDeptName = row.str(u"GHKSMC");
    s.regDeptId = row.str(u"GHKS00");
    s.regKindName = row.str(u"GHLBMC");
    s.accountClassName = row.str(u"JFLBMC");
    s.visitDeptId = row.str(u"JZKS00");
    // Not every row carries JZKSMC, so its presence is tested before it is read.
    s.visitDeptName = row.has(u"JZKSMC") ? row.str(u"JZKSMC") : QString();
    s.visitDoctorId = row.str(u"JZYS00");
    s.visitDoctorName = row.str(u"JZYSXM");
    return s;
}

// Opens the ordinary fee window. Returns null if the visit still lacks a proper registration and
// the user declines to make one.
QWidget* openBaseFeeWindow(const db::Row& row, const DispatchInput& in, int regKindLimit,
                           const InsuranceCardValues& card, QWidget* parent)
{
    std::unique_ptr<QWidget> w(createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000"), parent));
    const FeeWindowSetup s = feeWindowSetup(row, in, regKindLimit, card);
    // The name may be registered to another class; the cast decides between the direct setUp and
    // the named calls.
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000*>(w.get());
    if (fee)
        fee->setUp(s);
    else
        setUpByCalls(w.get(), s);
    // The announced texts are read back from the window, so they match what it shows; the set-up
    // values step in where the control is absent.
    interfaces::SendVoiceShow(QStringLiteral("1"),
                              chargeWindowText(w.get(), QStringLiteral("edBRXM00"), s.patientName) + QLatin1Char(' ') +
                                  chargeWindowText(w.get(), QStringLiteral("edXB0000"), s.sex) + QLatin1Char(' ') +
                                  chargeWindowText(w.get(), QStringLiteral("edFBMC00"), s.feeClassName));
    // Must follow the set-up, which gives the window its patient.
    if (fee)
        fee->LoadPatientAccounts(s.accountClass);
    else
        setupChargeWindow(w.get(), QStringLiteral("LoadPatientAccounts"), QString::number(s.accountClass));
    // Ownership is given up before showing, because a shown window deletes itself when closed.
    QWidget* shown = w.release();
    showChargeWindow(shown);

    // The department name 挂号科 marks a visit registered without a real department and class. The
    // question comes only once the fee window is showing.
    if (chargeWindowText(shown, QStringLiteral("edGHKS00"), row.str(u"GHKSMC")) == QStringLiteral("挂号科")) {
        if (ask(parent, QStringLiteral("提示"), QStringLiteral("你之前挂的号没有挂号科室和挂号类别，是否进行挂号！"))) {
            std::unique_ptr<QWidget> reg(createChargeWindow(QStringLiteral("TFRMMZSF_BRZSGH"), parent));
            // Passes the registration id to the registration window. The fee window stays open
            // beside it and is still returned.
            setChargeWindowText(reg.get(), QStringLiteral("Edit1"), row.str(u"GHID00").trimmed());
            showChargeWindow(reg.release());
        } else {
            say(parent, QStringLiteral("提示"), QStringLiteral("在没有进行正式挂号前不能进行费用登记!"));
            // Closing deletes the window, so null is returned rather than a dangling pointer.
            shown->close();
            return nullptr;
        }
    }
    return shown;
}

} // namespace

// Entry point for a row chosen in a search. `opened` is left unset when a rule or the user stops
// the process, while regKindLimit is filled as soon as it is known.
DispatchResult OpenChargeFormForPatient(const db::Row& row, const DispatchInput& in, QWidget* parent)
{
    DispatchResult result;
    if (in.mode == CorrectionMode) {
        result.opened = openCorrection(row, in, parent);
        return result;
    }
    if (in.mode == RefundMode) {
        result.opened = openRefund(row, in, parent);
        return result;
    }
    // An unknown mode opens nothing and shows no message.
    if (in.mode != ChargeMode && in.mode != AgencyMode)
        return result;

    // 1. What the registration class lets be charged; a class without a row allows everything.
    const db::ResultSet limit = hisDb().query(
        QStringLiteral("SELECT b.GHQXBZ FROM SF_BRXXB0 a, BM_GHLBB0 b WHERE a.GHLB00 = b.LBBH00 AND TRIM(a.GHH000) = :lvGHH000"),
        {{QStringLiteral("lvGHH000"), row.str(u"GHH000").trimmed()}});
    // A limit of 3 stops here with a message; other values travel on to the fee window as
    // regKindLimit.
    result.regKindLimit = limit.empty() ? 0 : int(limit.first().integer(u"GHQXBZ"));
    if (result.regKindLimit == 3) {
        say(parent, QStringLiteral("提示"), QStringLiteral("挂的号别，不能进行收费！"));
        return result;
    }

    // 2-3. The insurance-card offer, in charge mode only.
    InsuranceCardValues card;
    // Agency fees skip this block, so their card values stay blank.
    if (in.mode == ChargeMode) {
        const db::ResultSet ins = hisDb().query(
            QStringLiteral("SELECT a.YBID00, a.YBKH00, a.YBLB00, b.SFXNH0 FROM BM_BRXXB0 a, IC_YBBRLB b "
                           "WHERE a.FBBH00 = b.FBBH00 AND a.YBLB00 = b.YBLB00 AND a.BRID00 = :lvBRID00"),
            {{QStringLiteral("lvBRID00"), row.integer(u"BRID00")}});
        // These remain empty if the patient has no matching insurance class row; `insured` can
        // still be true through the registration's YBGHH0.
        QString insId, insCardNo, insClass, ruralCoop;
        if (!ins.empty()) {
            insId = ins.first().str(u"YBID00").trimmed();
            insCardNo = ins.first().str(u"YBKH00").trimmed();
            insClass = ins.first().str(u"YBLB00").trimmed();
            ruralCoop = ins.first().str(u"SFXNH0").trimmed();
        }
        // "0" counts as no number, as `given` defines: an id of "0" with a YBGHH0 of "12" is
        // insured, "0" and blank is not.
        const bool insured = given(insId) || given(row.str(u"YBGHH0"));
        // A text comparison: digits sort before letters, so a site id starting with "1" qualifies
        // and one starting with "B" does not. Account class 0 is the cash visit.
        const bool siteOffers = row.integer(u"LBBH00") == 0 && session::gSiteHospitalId < QLatin1String("A");
        // The parameter route ignores the account class but needs an insurance id on record.
        const bool paramOffers = session::chargeParameters.charge.yjjghfydjqdqybzh.startsWith(QLatin1Char('Y')) && given(insId);
        // The conditions run left to right, so the question appears only when an offer applies.
        // Answering No goes on without card values; answering Yes and then failing to read the
        // card ends the whole opening.
        if (insured && (siteOffers || paramOffers) && ruralCoop != QLatin1String("1")
            && ask(parent, QStringLiteral("确认"), QStringLiteral("该病人是医保病人,是否要先读取该病人医保账户信息?"))
            && !ReadInsuranceCardForPatient(row.integer(u"BRID00"), insCardNo, insClass, in.cardPatientId, card, parent))
            return result;
    }

    // 4-6. The scheme bridges: each scheme's own fee window (a placeholder until it is built).
    const auto openScheme = [&](const char* className) {
        // Receives the same set-up as the base window would, including card values that were just
        // read.
        result.opened = openSchemeFeeWindow(QString::fromLatin1(className), row,
                                            feeWindowSetup(row, in, result.regKindLimit, card), parent);
        return result;
    };
    // The three bridges are tried in turn and the first Yes wins; after a No the next is tested,
    // and finally the base window opens. This one looks for the scheme name within YBMC00, the
    // other two compare the whole fee class name.
    if (session::chargeParameters.charge.useResInsBridge == QLatin1String("Y") && row.str(u"YBMC00").contains(QStringLiteral("番禺居民医保"))
        && ask(parent, QStringLiteral("提示"), QStringLiteral("该病人为番禺居民医保病人,是否连番禺居民医保接口？")))
        return openScheme("TfrmMZSF_FYXX00_REG000_pyjmyb");
    if (session::chargeParameters.charge.useEmpInsBridge == QLatin1String("Y") && row.str(u"FBMC00").trimmed() == QStringLiteral("番禺医保")
        && ask(parent, QStringLiteral("提示"), QStringLiteral("该病人为番禺医保病人,是否连番禺医保接口？")))
        return openScheme("TfrmMZSF_FYXX00_REG000_pyyb");
    if (session::chargeParameters.charge.useRailwayInsurance == QLatin1String("Y") && row.str(u"FBMC00").trimmed() == QStringLiteral("广铁医保")
        && ask(parent, QStringLiteral("提示"), QStringLiteral("该病人为广铁医保病人,是否连广铁医保接口？")))
        return openScheme("TfrmMZSF_FYXX00_REG000_gtyb");

    // 7. The base fee window.
    result.opened = openBaseFeeWindow(row, in, result.regKindLimit, card, parent);
    return result;
}

// Finds the patient behind a card without going through a registration. The IN test keeps a
// patient to one row even if the card table lists that patient more than once.
db::ResultSet cardHolderForCorrection(const QString& cardNo)
{
    return hisDb().query(QStringLiteral("SELECT B.FBMC00, A.* FROM BM_BRXXB0 A, BM_BRFBB0 B WHERE A.FBBH00 = B.FBBH00"
                                        " AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card)"),
                         {{QStringLiteral("card"), cardNo.trimmed()}});
}

// Opens the correction window for a card holder without a visit. Registration and insurance
// numbers are set to "0", the registration's department and class stay blank, and the account text
// is fixed. The columns are those of the patient table, such as BRXM00, not those of a
// registration row.
QWidget* openCorrectionForCardHolder(const db::Row& p, QWidget* parent)
{
    std::unique_ptr<QWidget> w(createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_TuiFei"), parent));
    setupChargeWindow(w.get(), QStringLiteral("SetPatientId"), QString::number(p.integer(u"BRID00")));
    setupChargeWindow(w.get(), QStringLiteral("SetInsuranceRegNo"), QStringLiteral("0"));
    setChargeWindowText(w.get(), QStringLiteral("edMZH000"), QStringLiteral("0"));
    setChargeWindowText(w.get(), QStringLiteral("edBRXM00"), p.str(u"BRXM00"));
    setChargeWindowText(w.get(), QStringLiteral("edXB0000"), p.str(u"BRXB00"));
    setChargeWindowText(w.get(), QStringLiteral("edCSRQ00"), common::YmdToChineseDate(p.str(u"BRCSRQ")));
    setChargeWindowText(w.get(), QStringLiteral("edFBBH00"), p.str(u"FBBH00"));
    setChargeWindowText(w.get(), QStringLiteral("edFBMC00"), p.str(u"FBMC00"));
    setChargeWindowText(w.get(), QStringLiteral("edBRBLH0"), p.str(u"BRBLH0"));
    setChargeWindowText(w.get(), QStringLiteral("edGHKS00"), QString());
    setChargeWindowText(w.get(), QStringLiteral("edGHLB00"), QString());
    setChargeWindowText(w.get(), QStringLiteral("edBRLB00"), QStringLiteral("门诊预交金"));
    setupChargeWindow(w.get(), QStringLiteral("LoadUnsettledFees"), QString::number(p.integer(u"BRID00")));
    QWidget* shown = w.release();
    showChargeWindow(shown);
    return shown;
}

// Opens the refund window from a bill alone. The bill supplies the patient id, number and name;
// the fee class is fixed to 1, 自费, and the account text to 现金结算.
QWidget* openRefundForWalkInBill(const db::Row& bill, QWidget* parent)
{
    std::unique_ptr<QWidget> w(createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_TuiKuan"), parent));
    setupChargeWindow(w.get(), QStringLiteral("SetPatientId"), QString::number(bill.integer(u"BRID00")));
    setupChargeWindow(w.get(), QStringLiteral("SetInsuranceRegNo"), QStringLiteral("0"));
    setChargeWindowText(w.get(), QStringLiteral("edMZH000"), bill.str(u"MZH000"));
    setChargeWindowText(w.get(), QStringLiteral("edBRXM00"), bill.str(u"XM0000"));
    // A single space stands for sex and birth date, which are not taken from the bill.
    setChargeWindowText(w.get(), QStringLiteral("edXB0000"), QStringLiteral(" "));
    setChargeWindowText(w.get(), QStringLiteral("edCSRQ00"), QStringLiteral(" "));
    setChargeWindowText(w.get(), QStringLiteral("edFBBH00"), QStringLiteral("1"));
    setChargeWindowText(w.get(), QStringLiteral("edFBMC00"), QStringLiteral("自费"));
    setChargeWindowText(w.get(), QStringLiteral("edBRBLH0"), QStringLiteral("0"));
    setChargeWindowText(w.get(), QStringLiteral("edGHKS00"), QString());
    setChargeWindowText(w.get(), QStringLiteral("edGHLB00"), QString());
    setChargeWindowText(w.get(), QStringLiteral("edBRLB00"), QStringLiteral("现金结算"));
    setupChargeWindow(w.get(), QStringLiteral("LoadSettledFees"), QString::number(bill.integer(u"BRID00")));
    QWidget* shown = w.release();
    showChargeWindow(shown);
    return shown;
}

// Uses the opener registered for the class name, which then creates, fills and shows the window
// itself.
QWidget* openSchemeFeeWindow(const QString& className, const db::Row& row, const FeeWindowSetup& setup, QWidget* parent)
{
    const auto own = schemeOpeners().find(className);
    // The second test matters because an empty function can be registered, and calling one would
    // throw.
    if (own != schemeOpeners().end() && own->second)
        return own->second(row, setup, parent);
    // A scheme window of a later step: its placeholder says so.
    std::unique_ptr<QWidget> w(createChargeWindow(className, parent));
    // This path shows the window as created; neither the row nor the set-up is passed to it.
    QWidget* shown = w.release();
    showChargeWindow(shown);
    return shown;
}

// For callers that have read no card: the same set-up with blank card values.
FeeWindowSetup feeWindowSetupForRow(const db::Row& row, const DispatchInput& in, int regKindLimit)
{
    return feeWindowSetup(row, in, regKindLimit, InsuranceCardValues{});
}

} // namespace his::charge
