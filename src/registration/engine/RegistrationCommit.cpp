/*
 * Takes an outpatient registration from the filled-in page to the saved record: CheckRegistration
 * tests and completes the entry, SaveRegistration writes it, and the functions after them handle
 * the invoice, slip values, cash total and window caption. Two pages share this code; e.card picks
 * the card page or the other one, and with it which half of RegistrationState is read. The checks
 * write defaults back into the entry, and the save relies on them, so the check has to come first
 * with the same entry. Saving runs in one transaction, with insurer and wallet steps placed
 * between the stored procedure and the commit.
 */
#include "RegistrationCommit.h"

#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Registrations.h"
#include "session/Parameter.h"
#include "server/tables/Accounts.h"
#include "session/ChargeParameters.h"

namespace his::registration {

namespace {

using How = CheckStop::How;

CheckStop stopAt(const char* focus, How how = How::Focus) { return {S(focus), how}; }

// A page's control: the card page's name, or the other page's with "_2".
QString control(bool card, const char* name) { return card ? S(name) : S(name) + S("_2"); }

// Text that typedAmount can't read counts as zero rather than as an error, so a garbled total
// meets the same checks as a total of 0.
Money moneyOf(const QString& text) { return typedAmount(text.trimmed()).value_or(Money()); }

// Accepts only what fits an int after trimming: "2" and " 2 " pass, while "", "1.5" and "2a" do
// not. The sign and size are not looked at here.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// The fee and mode checks of a page's total (the record-book exception of the special mode).
std::optional<CheckStop> checkTotal(Ask& ask, const RegistrationSettings& settings, const RegistrationState& state,
                                    const RegistrationContext& context, const RegistrationEntry& e)
{
    const QString classControl = control(e.card, "edGHLBMC");
    const Money total = moneyOf(e.total);
    // Any Mode other than "1" needs a total above or below zero, and Mode "1" needs exactly zero.
    // A page opened in the wrong mode is therefore stopped before anything is written.
    if (state.Mode != QLatin1String("1")) {
        if (total.isZero()) {
            ask.message(S("提示"), S("非法操作,系统入口错误,本处只允许挂号合计费不为零的病人挂号!"), Icon::Question);
            return CheckStop{classControl};
        }
        // With a fixed fee the later class and department checks are skipped, so this is where a
        // class chosen without a department is caught.
        if (!e.className.trimmed().isEmpty() && e.deptName.trimmed().isEmpty() && settings.fixedFee()) {
            ask.message(S("提示"), S("挂号科室不能为空!"), Icon::Question);
            return CheckStop{classControl};
        }
        return std::nullopt;
    }
    // A non-zero total passes here only when the record book flag is set, the total equals
    // recordBookFee exactly and the hospital is not 970768. With a fee of 2, a total of 2 passes
    // and 3 is refused.
    if (!total.isZero() &&
        !(e.recordBook && total == settings.recordBookFee && context.hospitalId.trimmed() != QLatin1String("970768"))) {
        ask.message(S("提示"), S("非法操作,系统入口错误,本处只允许挂号合计费为零的病人挂号!"), Icon::Question);
        return CheckStop{classControl};
    }
    return std::nullopt;
}

// Both values must be among the items of their page's own lists. The blanks were already replaced
// with 否 and 普通 by CheckRegistration, so an empty field reaches this point only if that step is
// removed. It changes e.priority, which is why the entry is not const.
std::optional<CheckStop> checkPreferentialAndPriority(Ask& ask, RegistrationEntry& e)
{
    if (!e.preferentialItems.contains(e.preferential.trimmed())) {
        ask.message(S("提示"), S("老年优待的内容输入不正确,请重新输入！"), Icon::Question);
        return CheckStop{control(e.card, "edLNYD00")};
    }
    // The card page does not keep 提前. It is turned into 普通 before the list test, so the list is
    // checked against the new value, and that value is also what the server check and the save
    // receive.
    if (e.card && e.priority.trimmed() == S("提前"))
        e.priority = S("普通");
    if (!e.priorityItems.contains(e.priority.trimmed())) {
        ask.message(S("提示"), S("优先级别的内容输入不正确,请重新输入！"), Icon::Question);
        return CheckStop{control(e.card, "edYXJB00")};
    }
    return std::nullopt;
}

// ValidateWithServer: the server's own check of the registration; its words when it refuses.
std::optional<QString> serverRefusal(db::Connection& db, const RegistrationContext& c, const RegistrationEntry& e)
{
    // Only an exact "Y" switches the server check on; otherwise the procedure isn't called and the
    // registration counts as accepted.
    if (c.serverCheck != QLatin1String("Y"))
        return std::nullopt;
    db::StoredProc proc(db, S("SP_SF_BRGHXX_YZ0000"));
    proc.set(S("as_GHLBMC"), e.className.trimmed().isEmpty() ? S("0") : e.className.trimmed());
    proc.set(S("as_XM0000"), e.name.trimmed());
    proc.set(S("as_FBMC00"), e.feeClass);
    proc.set(S("as_GFZH00"), e.publicAccount.trimmed());
    proc.set(S("ad_GHY000"), c.operatorId);
    proc.set(S("as_GHYXM0"), c.operatorName);
    proc.set(S("ad_CZYKS0"), c.departmentId);
    // The card page shows its department by number, the other page by name. When that field is
    // blank 0 is sent, even if a number is still left in deptNo. SaveRegistration uses the same
    // rule, so both procedures see the same department.
    const bool dept = e.card ? !e.deptNo.trimmed().isEmpty() : !e.deptName.trimmed().isEmpty();
    proc.set(S("ad_GHKS00"), dept ? e.deptNo.trimmed().toLongLong() : 0);
    proc.set(S("ad_JZYS00"), e.doctorNo.trimmed().toLongLong());
    proc.set(S("as_JZYSXM"), e.card ? e.doctorName.trimmed() : e.doctorName);
    // "0" goes out only for account class "1" on the card page; everything else, the whole other
    // page included, sends "1". The save fills AS_CZBZ00 by the same rule, and the two should
    // change together.
    proc.set(S("as_CZBZ00"), e.card && e.accountClass.trimmed() == QLatin1String("1") ? S("0") : S("1"));
    proc.set(S("as_SFNLYD"), e.preferential.trimmed() == S("是") ? S("Y") : S("N"));
    proc.set(S("as_HZLB00"), e.priority);
    proc.set(S("as_ICKH00"), e.card ? e.cardNo.trimmed() : e.reissueCardNo.trimmed());
    proc.execProc();
    const QString message = proc.str(S("as_YHMSG0")).trimmed();
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

// The duplicate warning, the staff classes and the server's check, shared by both pages.
std::optional<CheckStop> checkDuplicateStaffServer(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                                   const RegistrationState& state, const RegistrationContext& c,
                                                   const RegistrationEntry& e)
{
    const QString dept = e.deptName.trimmed();
    // Name and department must both match the last registration. With no earlier patient the
    // question is skipped, so two blank names can't count as a repeat. The clerk may go on with
    // Ok, and the remaining checks still run.
    if (!c.lastPatientName.trimmed().isEmpty() && e.name.trimmed() == c.lastPatientName.trimmed() &&
        dept == c.lastDeptName.trimmed()) {
        if (ask.message(S("可能重复提示"), S("警告,您当前所挂号的病人的姓名与挂号科室与上一个病人的姓名与挂号科室相同,继续吗?"),
                        Icon::Question, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
            return CheckStop{control(e.card, "edGHKSMC")};
    }
    // Everything below, the staff class rules and the server check alike, applies to slip type "9"
    // only. A check meant for all slip types has to go above this return.
    if (settings.regSlipType != QLatin1String("9"))
        return std::nullopt;
    const QString cls = e.className.trimmed();
    const db::Params byDept{{S("lvBMBH00"), c.departmentId}, {S("lvLBMC00"), cls}};
    // A 续诊 class needs an enabled row for this very class name and the clerk's department. The
    // name test comes first, so other classes cost no query.
    if (cls.contains(S("续诊")) &&
        db.queryValue(S("SELECT COUNT(1) FROM BM_ZGLBKS WHERE BMBH00 = :lvBMBH00 AND LBMC00 = :lvLBMC00 AND YQBZ00 = '1'"), byDept)
                .toInt() < 1) {
        ask.message(S("权限不足"), S("您挂“") + cls + S("”类别号权限不足，请联系管理员！"), Icon::Question);
        return CheckStop{};
    }
    // For 职工 classes the department needs any one enabled row whose name contains 职工, not a row
    // for the exact class as with 续诊.
    if (cls.contains(S("职工"))) {
        if (db.queryValue(S("SELECT COUNT(1) FROM BM_ZGLBKS WHERE BMBH00 = :lvBMBH00 AND LBMC00 LIKE '%职工%' AND YQBZ00 = '1'"),
                          {{S("lvBMBH00"), c.departmentId}})
                .toInt() < 1) {
            ask.message(S("权限不足"), S("您挂‘职工’类别号权限不足，请联系管理员！"), Icon::Question);
            return CheckStop{};
        }
        // The patient id comes from the page in use, because the state keeps one for each page.
        // Cancelled registrations are left out of the count: with one 职工 registration today the
        // patient may have another, with two the next is refused, hence the > 1.
        const qint64 patient = e.card ? state.CardPatientId : state.OtherPatientId;
        if (db.queryValue(S("SELECT COUNT(1) FROM SF_BRXXB0 a JOIN BM_GHLBB0 b ON a.GHLB00 = b.LBBH00 WHERE b.LBMC00 LIKE '%职工%' "
                            "AND a.BRID00 = :lvBRID00 AND a.GHRQ00 = :today AND ") + tables::Registrations::notCancelled(u"a"),
                          {{S("lvBRID00"), patient}, {S("today"), c.today.toString(S("yyyyMMdd"))}})
                .toInt() > 1) {
            ask.message(S("不允许"), S("该病人当天挂‘职工’类别号已经达到2次，不允许再挂‘职工’号！"), Icon::Question);
            return CheckStop{};
        }
    }
    // The setting decides what a refusal means. "Y" shows the server's words and goes on, "N"
    // stops at the public account field, and "M" lets the clerk decide. With any other value the
    // refusal is dropped without a message.
    if (const auto refusal = serverRefusal(db, c, e)) {
        const QString mode = c.publicAccountCheck.trimmed();
        if (mode == QLatin1String("Y")) {
            ask.message(S("公医证号输入不对"), *refusal, Icon::Question);
        } else if (mode == QLatin1String("N")) {
            ask.message(S("公医证号输入不对"), *refusal + S(" 请重新输入!"), Icon::Question);
            return CheckStop{control(e.card, "edGFZH00")};
        } else if (mode == QLatin1String("M")) {
            if (!ask.yes(S("确认"), *refusal + S(" 是否继续挂号?"), Answer::Yes))
                return CheckStop{};
        }
    }
    return std::nullopt;
}

// The order decides which message the clerk sees first and which field gets the focus. Checks that
// only read the entry come before those that query the database, and the first failure ends the
// run.
std::optional<CheckStop> checkCardPage(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                       const RegistrationState& state, const RegistrationContext& c, RegistrationEntry& e)
{
    // The blank total is written back as "0", so the total check and the save both work on the
    // same text.
    if (e.total.trimmed().isEmpty())
        e.total = S("0");
    if (auto stop = checkTotal(ask, settings, state, c, e))
        return stop;
    if (c.insuredCashRefused && e.accountClass.trimmed() == QLatin1String("0") && state.FeeClassCode.trimmed() == QLatin1String("3") &&
        moneyOf(e.total) > Money()) {
        ask.message(S("提示"), S("非法操作,系统入口错误,医保病人不能在本处现金挂号！"), Icon::Question);
        // A disabled account field can't take the focus, so the stop then names no control.
        return CheckStop{e.accountEnabled ? S("edYJJZH0") : QString()};
    }
    const QString record = e.recordNo.trimmed();
    if (record.isEmpty() || record == QLatin1String("0")) {
        ask.message(S("提示"), S("请输入病人的病历号！"), Icon::Question);
        return stopAt("edBRBLH0", How::Clear);
    }
    if (e.className.trimmed().isEmpty() && !settings.fixedFee()) {
        ask.message(S("提示"), S("请先输入挂号类别!"), Icon::Question);
        return stopAt("edGHLBMC");
    }
    if (e.doctorName.trimmed().isEmpty() && !c.doctorMayBeBlank) {
        ask.message(S("提示"), S("请先输入医生姓名!"), Icon::Question);
        return stopAt("edYSXM00");
    }
    if (e.deptNo.trimmed().isEmpty() && !settings.fixedFee()) {
        ask.message(S("提示"), S("请先输入挂号科室!"), Icon::Question);
        return stopAt("edGHKSMC");
    }
    if (auto stop = checkPreferentialAndPriority(ask, e))
        return stop;
    if (auto stop = checkDuplicateStaffServer(db, ask, settings, state, c, e))
        return stop;
    // A limit below 1 switches this check off. With a limit of 2, a patient who already has 2
    // public medical registrations today is stopped, since this one would be the third. It applies
    // only where the fee class may be changed, because changing it is the way out offered to the
    // clerk.
    if (settings.feeClassChangeable && e.feeClass.contains(S("公医")) && settings.publicMedicalLimit >= 1 &&
        state.PublicMedicalRegsToday >= settings.publicMedicalLimit) {
        ask.message(S("提示"),
                    S("该公医病人当天挂号已达") + QString::number(settings.publicMedicalLimit) +
                        S("次,系统限定当天已不能再挂公医号了,费别修改为“自费”后才可以再挂号！"),
                    Icon::Question);
        return stopAt("edBRFBMC");
    }
    return std::nullopt;
}

// Beyond checking, this fills in the record number, the total and the department number. Those
// steps stand before the tests that need the values, so moving a test upwards can make it refuse
// an entry that would have been completed.
std::optional<CheckStop> checkOtherPage(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                        const RegistrationState& state, const RegistrationContext& c, RegistrationEntry& e,
                                        const RegistrationCheckServices& services)
{
    const QString card = e.reissueCardNo.trimmed();
    if (e.reissueShown && e.reissueTicked && card.isEmpty()) {
        ask.message(S("卡号未输入"), S("您所输入的数据不完整,请输入卡号!"), Icon::Question);
        return stopAt("edICKH00_2", How::Clear);
    }
    // A typed card number is refused only when it is to be reissued, was not swiped, manual entry
    // is off and IC cards are not in use. Each of these settings alone is enough to let the number
    // through.
    if (!c.manualCardNo && !e.cardSwiped && !card.isEmpty() && !c.icCards && e.reissueTicked) {
        ask.message(S("非法卡号"), S("您所输入的卡号非法,系统要求从读卡器中读取!"), Icon::Question);
        return stopAt("edICKH00_2", How::Clear);
    }
    // "*" asks for a new record number in any case, a blank only when autoRecordNo is set. This
    // must come before the required fields, where a record number that is still blank stops the
    // entry. The new number goes into the entry itself, so it stays there if a later check fails.
    const QString record = e.recordNo.trimmed();
    if (record == QLatin1String("*") || (record.isEmpty() && c.autoRecordNo))
        e.recordNo = NewRecordNo(db);
    if (e.total.trimmed().isEmpty())
        e.total = S("0");
    if (auto stop = checkTotal(ask, settings, state, c, e))
        return stop;
    if (!e.visitKindItems.contains(e.visitKind.trimmed())) {
        ask.message(S("提示"), S("是否初诊只能填写初诊或复诊！"), Icon::Question);
        return stopAt("edSFCZ00_2");
    }
    if (auto stop = checkPreferentialAndPriority(ask, e))
        return stop;
    // The values are copied when the table is built, so e.recordNo must have its final value by
    // now. The rows run in the order in which the clerk is asked, and only the first blank one is
    // reported.
    const struct {
        QString value;
        const char* message;
        const char* focus;
    } required[] = {{e.recordNo, "请先输入病人病历号!", "edBRBLH0_2"},
                    {e.name, "请先输入病人姓名!", "edBRXM00_2"},
                    {e.sex, "请先输入病人姓别!", "edBRXB00_2"},
                    {e.feeClass, "请先输入病人费别!", "edBRFBMC_2"}};
    for (const auto& r : required)
        if (r.value.trimmed().isEmpty()) {
            ask.message(S("提示"), S(r.message), Icon::Question);
            return stopAt(r.focus);
        }
    if (!e.feeClassItems.contains(e.feeClass.trimmed())) {
        ask.message(S("提示"), S("您所输入的费别不是有效的费别,请重新输入!"), Icon::Question);
        return stopAt("edBRFBMC_2");
    }
    if (e.insuranceClassListEnabled && !e.insuranceClassItems.contains(e.insuranceClass.trimmed())) {
        ask.message(S("提示"), S("您所输入的投保类别不是有效的数值,请重新输入!"), Icon::Question);
        return stopAt("edYBZXMC_2");
    }
    if (e.className.trimmed().isEmpty() && !settings.fixedFee()) {
        ask.message(S("提示"), S("请先输入挂号类别!"), Icon::Question);
        return stopAt("edGHLBMC_2");
    }
    // A department picked from the list replaces the number held so far. It has to happen before
    // the department test below, and the server check and the save then use the picked number.
    if (!e.chosenDeptNo.trimmed().isEmpty())
        e.deptNo = e.chosenDeptNo.trimmed();
    if (e.doctorName.trimmed().isEmpty() && !c.doctorMayBeBlank) {
        ask.message(S("提示"), S("请先输入医生姓名!"), Icon::Question);
        return stopAt("edYSXM00_2");
    }
    if (e.deptNo.trimmed().isEmpty() && !settings.fixedFee()) {
        ask.message(S("提示"), S("请先输入挂号科室!"), Icon::Question);
        return stopAt("edGHKSMC_2");
    }
    // The fee class 医保 is accepted only for a patient who was chosen as insured, so typing the
    // word alone does not make an insured registration.
    if (!e.insuredChosen && e.feeClass.trimmed() == S("医保")) {
        ask.message(S("提示"), S("病人费别不正确,请重新输入病人的费别!"), Icon::Question);
        return stopAt("edBRFBMC_2");
    }
    // Only the answer 1 means that the public account number fits the fee class; every other
    // answer stops the entry.
    if (services.publicFeeAccount(e.feeClass, e.publicAccount) != 1) {
        ask.message(S("提示"), S("公费证号不合法,请重新输入公费证号！"), Icon::Question);
        return stopAt("edGFZH00_2");
    }
    if (e.age.trimmed() == QLatin1String("0")) {
        ask.message(S("提示"), S("年龄不能为零，请重新输入"), Icon::Question);
        return stopAt("edBRLL00_2");
    }
    if (!e.emptyRequired.trimmed().isEmpty()) {
        // The list's first field has the focus already.
        ask.message(S("提示"), e.emptyRequired + S("  不能为空 请从新输入!"), Icon::None);
        return CheckStop{};
    }
    // The GBK length is halved with integer division: 11 gives 5 and is refused, 12 gives 6 and
    // passes. Only hospital 970768 asks for this minimum.
    if (c.hospitalId.trimmed() == QLatin1String("970768") && text::gbkLength(e.address.trimmed()) / 2 < 6) {
        ask.message(S("提示"), S("病人的家庭地址不能小于6个字,请重新输入!"), Icon::Question);
        return stopAt("edBRJTDZ_2");
    }
    return checkDuplicateStaffServer(db, ask, settings, state, c, e);
}

} // namespace

// Compares the requested count with what the doctor's number table has left. Without a count or a
// doctor there is nothing to compare, and the entry passes. On a shortage it may lower e.count to
// the remaining number, so that the clerk can simply confirm again.
std::optional<CheckStop> CheckNumbersLeft(Ask& ask, const RegistrationState& state, RegistrationEntry& e)
{
    if (e.count.trimmed().isEmpty() || e.doctorName.trimmed().isEmpty())
        return std::nullopt;
    const NumberTableChoice& t = state.numberTable;
    const int requested = e.count.trimmed().toInt();
    // The focus goes to the count field when it is on screen, with its text selected for
    // overtyping. Otherwise the other page falls back to BitBtn2 and the card page to no control.
    const auto countOrButton = [&] {
        if (e.countVisible)
            return CheckStop{S("edGHCS00"), How::Select};
        return CheckStop{e.card ? QString() : S("BitBtn2")};
    };
    // Appointments draw on their own quota. If it is enough, the ordinary quota below is not
    // looked at, and if it isn't, no extra numbers are offered.
    if (e.priority.trimmed() == S("预约")) {
        if (requested <= t.AppointmentNumbersLeft)
            return std::nullopt;
        ask.message(S("提示"), S("您所选择的医生的挂号号表的预约号数已不够用!"), Icon::Question);
        // With 2 left and 5 requested the count becomes 2. With none left it stays as typed, since
        // a count of 0 would be no use to the clerk.
        if (t.AppointmentNumbersLeft > 0)
            e.count = QString::number(qint64(t.AppointmentNumbersLeft));
        return countOrButton();
    }
    // Goes on only when the table is exhausted or the request is larger than the rest: 3 requested
    // with 2 left continues, 2 requested with 2 left passes.
    if (!((t.NumbersLeft > 0 && requested > t.NumbersLeft) || t.NumbersLeft <= 0))
        return std::nullopt;
    // "0" forbids extra numbers, "1" asks the clerk first, and any other value lets the
    // registration through without a question.
    const QString extra = t.ExtraNumbersAllowed.trimmed();
    if (extra == QLatin1String("0")) {
        ask.message(S("提示"), S("您所选择的医生的挂号号表的号数已不够用!"), Icon::Question);
        if (t.NumbersLeft > 0)
            e.count = QString::number(qint64(t.NumbersLeft));
        return countOrButton();
    }
    // The question names the next extra number: with 2 already given over the quota it asks about
    // the 3rd. A refusal leaves the count unchanged.
    if (extra == QLatin1String("1") &&
        !ask.yes(S("增加挂号确认"), S("限号已满，是否挂出第 (") + QString::number(qint64(t.NumbersOverQuota) + 1) + S(")号加号!,是否增加?"),
                 Answer::Yes))
        return countOrButton();
    return std::nullopt;
}

// Returns nothing when the entry may be saved, otherwise where the clerk has to continue. Blank
// fields get their defaults first, then come the page's own checks, the numbers left, and the
// rules that apply whatever the page. The clerk's confirmation stays last, so it is asked only
// about an entry that has passed everything else.
std::optional<CheckStop> CheckRegistration(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                           const RegistrationState& state, const RegistrationContext& context,
                                           RegistrationEntry& e, const RegistrationCheckServices& services)
{
    if (e.accountText.trimmed().isEmpty() || e.accountClass.trimmed().isEmpty()) {
        ask.message(S("提示"), S("请选择病人的账户类别！"), Icon::Question);
        return stopAt("edYJJZH0");
    }
    if (context.insSendMark == QLatin1String("Y") && !services.insuranceSendMarkCleared())
        return CheckStop{};
    // A number left over from an earlier choice would otherwise still reach the server check and
    // the save as the doctor, although the name field is blank.
    if (e.doctorName.trimmed().isEmpty())
        e.doctorNo.clear();
    if (e.count.trimmed().isEmpty())
        e.count = S("1");
    if (e.preferential.trimmed().isEmpty())
        e.preferential = S("否");
    if (e.priority.trimmed().isEmpty())
        e.priority = S("普通");
    if (!isNumber(e.count)) {
        ask.message(S("提示"), S("您所输入的病人挂号次数不正确,请重新输入!"), Icon::Question);
        return stopAt("edGHCS00", How::Select);
    }
    const auto pageStop = e.card ? checkCardPage(db, ask, settings, state, context, e)
                                 : checkOtherPage(db, ask, settings, state, context, e, services);
    if (pageStop)
        return pageStop;
    if (auto stop = CheckNumbersLeft(ask, state, e))
        return stop;
    if (e.card) {
        // The card is compared with the patient only after the page checks have passed, so an
        // incomplete entry is reported first. A mismatch stops without naming a control.
        if (!services.cardMatchesPatient(e.cardNo))
            return CheckStop{};
        // The card page's own check looked at the department number; this one wants the name too,
        // which the slip prints.
        if (e.deptName.trimmed().isEmpty() && !settings.fixedFee()) {
            ask.message(S("提示"), S("请输入挂号科室名称！"), Icon::Question);
            return stopAt("edGHKSMC");
        }
        if (e.className.trimmed().isEmpty() && !settings.fixedFee()) {
            ask.message(S("提示"), S("请输入挂号类别！"), Icon::Question);
            return stopAt("edGHLBMC");
        }
    }
    // An insured registration is one visit at a time. The text must be exactly "1" after trimming,
    // so "01" is refused as well.
    if (isSet(e.card ? state.InsPersonId : state.InsPersonId2) && e.count.trimmed() != QLatin1String("1")) {
        ask.message(S("提示"), S("医保病人的挂号不能是多次一起挂号,请先修改挂号次数后,再进行挂号操作!"), Icon::Question);
        return stopAt("edGHCS00", How::Select);
    }
    // A slip numbered from the clerk's book needs a book in use: without one it would print "0".
    const QString slip = e.slipNo.trimmed();
    // Blank and all-zero numbers both mean that no slip is available: "000" has three zeros in
    // three characters and is refused, "0010" passes. The card page is tested only if it shows a
    // slip number; the save sends "0" for it otherwise.
    if (settings.slipNumbersFromBook && (!e.card || settings.slipOnCardPage)
        && (slip.isEmpty() || slip.count(u'0') == slip.size())) {
        ask.message(S("提示"), S("当前挂号单已用完,请领用新的挂号单!"), Icon::Warning);
        return CheckStop{};
    }
    if (!ask.yes(S("挂号确认"), S("确认对该病人进行挂号登记吗?"), Answer::Yes))
        return CheckStop{control(e.card, "edBRXM00")};
    return std::nullopt;
}

namespace {

// A patient without a deposit account has a balance of zero, so the difference taken in
// SaveRegistration works for them as well.
Money depositBalance(db::Connection& db, qint64 patient)
{
    const auto account = tables::Accounts::find(db, patient, tables::Accounts::DepositClass);
    return account ? account->total : Money();
}

// The wallet of the patient's card, when the workstation uses wallets and the card carries one.
Money walletBalance(db::Connection& db, const RegistrationContext& c, qint64 patient)
{
    // Each condition that fails gives zero, and SaveRegistration then leaves out the whole wallet
    // part. The card library is called last, only for a patient whose account row is marked in
    // YBSBK0.
    if (!c.useWallet || patient <= 0)
        return Money();
    if (db.queryValue(S("SELECT COUNT(*) FROM SF_BRZHXX WHERE BRID00 = :brid AND YBSBK0 = '1'"), {{S("brid"), patient}}).toInt() == 0)
        return Money();
    QString info;
    int fen = 0;
    if (interfaces::cardLibrary().cardInfo(c.hospitalId, 2, info, fen) != 0 || fen <= 0)
        return Money();
    // The library answers in fen, a hundredth of a yuan, so each fen is worth Scale / 100 units.
    // 1250 fen therefore becomes 12.50.
    return Money::fromUnits(qint64(fen) * (Money::Scale / 100));
}

} // namespace

// Copies the patient of a saved registration into the check-up table. The registration row must
// already be visible on this connection, which is why SaveRegistration calls it after the stored
// procedure and before the commit. It opens no transaction of its own and reports a missing
// registration or patient by throwing DbError, leaving the rollback to the caller.
void AddCheckupPerson(db::Connection& db, const QString& regNo, qint64 operatorId, const QString& operatorName,
                      const QDate& today)
{
    const db::ResultSet regs =
        db.query(S("SELECT GHID00, BRID00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), regNo.trimmed()}});
    if (regs.empty())
        throw db::DbError(db::ora::Generic, S("挂号记录不存在 (%1)").arg(regNo.trimmed()));
    const qint64 patient = regs.first().integer(u"BRID00");
    bool ok = false;
    int days = session::parameterValue(S("TJ_GRTJYXTS"), S("0")).trimmed().toInt(&ok);
    if (!ok)
        days = 0;
    // Numbers the patient's check-ups outside any unit (DWID00 = 0): the first gets 1, and after a
    // highest number of 3 the next is 4.
    const qint64 count = db.queryValue(S("SELECT COALESCE(MAX(DWTJCS), 0) + 1 FROM TJ_BRXXB0 WHERE DWID00 = 0 AND BRID00 = :id"),
                                       {{S("id"), patient}})
                             .toInt();
    const db::ResultSet people =
        db.query(S("SELECT BRXM00, BRCSRQ, BRXB00, BRXX00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), patient}});
    if (people.empty())
        throw db::DbError(db::ora::Generic, S("病人不存在 (%1)").arg(patient));
    const db::Row& p = people.first();
    // The age in whole years on the day of the check-up.
    const QString birthText = p.str(u"BRCSRQ").trimmed().remove(u'-');
    // Dashes are gone by now and only eight characters are read, so "1980-05-20 00:00:00" gives
    // 19800520. Text that is no date leaves the age empty instead of failing.
    const QDate birth = QDate::fromString(birthText.left(8), S("yyyyMMdd"));
    QString age;
    if (birth.isValid()) {
        int years = today.year() - birth.year();
        // The year difference is one too high until the birthday: born on 20 May 1980, the patient
        // is 44 - 1 = 43 on 19 May 2024 and 44 a day later. A birth date in the future ends at 0.
        if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
            --years;
        age = QString::number(qMax(0, years));
    }
    db.exec(S("INSERT INTO TJ_BRXXB0 (BRID00, GHID00, DWZBID, DWID00, BRXM00, BRNL00, BRXB00, XX0000, YXTS00, TJRQ00, "
              "CZY000, CZYXM0, DWTJCS) VALUES (:brid, :ghid, 0, 0, :xm, :nl, :xb, :xx, :ts, :rq, :czy, :czyxm, :cs)"),
            {{S("brid"), patient},
             {S("ghid"), regs.first().value(u"GHID00")},
             {S("xm"), p.value(u"BRXM00")},
             {S("nl"), age},
             {S("xb"), p.value(u"BRXB00")},
             {S("xx"), p.value(u"BRXX00")},
             {S("ts"), qint64(days)},
             {S("rq"), db.serverNow().date().toString(S("yyyyMMdd"))},
             {S("czy"), QString::number(operatorId)},
             {S("czyxm"), operatorName},
             {S("cs"), count}});
}

// The steps depend on their order: wallet reading, stored procedure, insurer, check-up row, wallet
// payment, commit. What can be undone in the database comes as early as possible, and the card is
// debited just before the commit. out.ok is set only at the very end, so an early return never
// reports success.
RegistrationSaved SaveRegistration(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                   const RegistrationState& state, const RegistrationContext& c, const RegistrationEntry& e,
                                   const InsuredDesk* insuredDesk)
{
    RegistrationSaved out;
    const bool card = e.card;
    qint64 deptNo = 0;
    if (card ? !e.deptNo.trimmed().isEmpty() : !e.deptName.trimmed().isEmpty()) {
        bool ok = false;
        deptNo = e.deptNo.trimmed().toLongLong(&ok);
        if (!ok)
            return out; // a department without its number: nothing saved, nothing said
    }
    QString insClass = card ? state.InsClassCode : state.InsClassCode2;
    // The other page may have no class code yet, only the insurance name in the entry. The code is
    // looked up by that name, and "0" stands for a name that isn't found.
    if (!card && !isSet(insClass)) {
        const db::ResultSet rows =
            db.query(S("SELECT YBLB00 FROM IC_YBBRLB WHERE YBMC00 = :name"), {{S("name"), e.insuranceClass.trimmed()}});
        insClass = rows.empty() ? S("0") : rows.first().str(u"YBLB00").trimmed();
    }
    const auto orZero = [](const QString& v) { return v.trimmed().isEmpty() ? S("0") : v.trimmed(); };
    const Money total = moneyOf(e.total);
    const QString priority = e.priority.trimmed();
    // "Y" marks an appointment and "N" an ordinary registration. On the card page a registration
    // made from an appointment gets "Z", which replaces either of them.
    QString appointmentKind = priority == S("预约") ? S("Y") : S("N");
    if (card && c.regFromAppointment == QLatin1String("Y"))
        appointmentKind = S("Z");

    const qint64 givenPatient = card ? state.CardPatientId : state.OtherPatientId;
    // The card is read before the transaction opens. A zero result turns off every later wallet
    // step, including the two deposit readings.
    const Money wallet = walletBalance(db, c, givenPatient);
    db::SaveScope save(db);
    // Has to be read before the stored procedure runs, because the deposit it takes is found later
    // as the difference between this balance and the new one.
    const Money depositBefore = wallet > Money() ? depositBalance(db, givenPatient) : Money();
    if (!card && e.chargeCardFee && e.reissueTicked)
        db.exec(S("UPDATE IC_YHXX00 SET SFDM00 = :lvSFDM00, ICKJE0 = :lvICKJE0 WHERE ICKH00 = :card"),
                {{S("lvSFDM00"), QString::number(e.cardChargeCode)}, {S("lvICKJE0"), e.cardFee}, {S("card"), e.reissueCardNo.trimmed()}});
    db::StoredProc proc(db, S("SP_SF_BRGHXX"));
    const auto set = [&](const char* name, const db::Value& v) { proc.set(S(name), v); };
    set("AS_BRBLH0", e.recordNo.trimmed());
    set("AS_YBGHH0", orZero(state.InsRegNo));
    set("AS_GHLBMC", orZero(e.className));
    set("AD_BRID00", card ? state.CardPatientId : state.OtherPatientId);
    set("AS_SFCZ00", e.visitKind.trimmed() == S("初诊") ? S("0") : S("1"));
    set("AS_XM0000", e.name.trimmed());
    set("AS_XB0000", card ? e.sex.trimmed() : e.sex);
    set("AS_CSRQ00", e.birthDate.toString(S("yyyyMMdd")));
    set("AS_FBMC00", e.feeClass);
    set("AS_GFZH00", card ? e.publicAccount : orZero(e.publicAccount));
    set("AS_BRDH00", e.phone);
    set("AS_BRHYZK", e.marital);
    set("AD_GHY000", c.operatorId);
    set("AS_GHYXM0", c.operatorName);
    set("AD_CZYKS0", c.departmentId);
    set("AD_GHKS00", deptNo);
    set("AD_JZYS00", e.doctorNo.trimmed().toLongLong());
    set("AS_JZYSXM", card ? e.doctorName.trimmed() : e.doctorName);
    set("AD_GHHBID", state.numberTable.NumberTableId);
    set("AS_YJJXH0", card && !settings.slipOnCardPage ? S("0") : e.slipNo.trimmed());
    set("AS_FPXH00", e.receiptNo.trimmed());
    set("AD_GHF000", total);
    set("AD_GRZHZF", Money());
    set("AD_TCJJZF", Money());
    // A cash registration whose deposit may pay: the marker goes as the flag it is.
    set("AS_YJJDK0", card && settings.cashOnly && moneyOf(e.balance) > Money() ? S("Y") : S("N"));
    set("AD_ZFJE00", state.SelfPayAmount);
    set("AS_ZPZH00", insClass.trimmed());
    set("AS_YBID00", card ? S("0") : orZero(state.InsPersonId2));
    set("AS_YBKH00", orZero(card ? state.InsCardNo : state.InsCardNo2));
    set("AS_GHRQ00", c.today.toString(S("yyyyMMdd")));
    set("AS_SFYYGH", S("N"));
    set("AS_CZBZ00", card && e.accountClass.trimmed() == QLatin1String("1") ? S("0") : S("1"));
    set("AS_SFSBLF", e.recordBook ? S("Y") : S("N"));
    set("AS_BRZY00", e.occupation.trimmed());
    set("AS_BRMZ00", e.nation.trimmed());
    set("AS_BRZJLX", e.certKind.trimmed().isEmpty() ? S("身份证") : e.certKind.trimmed());
    set("AS_BRZJBH", e.certNo.trimmed());
    set("AS_TYDWMC", e.unit.trimmed());
    set("AS_SFNLYD", e.preferential.trimmed() == S("是") ? S("Y") : S("N"));
    set("AS_HZLB00", priority);
    set("AS_ICKH00", !card && e.reissueTicked && !e.reissueCardNo.trimmed().isEmpty() ? e.reissueCardNo.trimmed() : S("0"));
    set("AS_BRJTDZ", e.address.trimmed());
    set("AS_GHH000", QString());
    // Drawn here and not by the procedure, because the same number is needed twice: as AD_JJDJH0
    // in the call and later as jjdjh among the insurer's documents.
    const qint64 chargeDocNo = db.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    set("AD_JJDJH0", chargeDocNo);
    set("AS_JZSJ00", e.visitTimeTicked ? e.visitTime.toString(S("HH:mm:ss")) : QString());
    set("AS_GHXZQK", appointmentKind);
    set("AS_YBZHYE", c.insAccountBalance);
    set("AS_HZXH00", c.webAppointmentId);
    proc.execProc();
    out.message = proc.str(S("AS_YHMSG0")).trimmed();
    out.systemMessage = proc.str(S("AS_SYSMSG"));
    // Any text in AS_YHMSG0 means the procedure refused. The insurer and the wallet have not been
    // touched yet, so a plain rollback is enough here.
    if (!out.message.isEmpty()) {
        save.rollback();
        return out;
    }
    out.regNo = proc.str(S("AS_GHH000")).trimmed();
    out.settlementNo = proc.integer(S("AD_FJJZDH"));
    out.paymentDocNo = proc.integer(S("AD_ZFDJH0"));
    // Read back through the new registration number, so the insurer and wallet steps work with the
    // patient the procedure really stored, not with the id the page held.
    out.patientId = db.queryValue(S("SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :lvGHH000"), {{S("lvGHH000"), out.regNo}}).toInt();

    // The insured steps: from the insurer's first answer on, whatever fails is rolled back here and
    // reversed at the insurer, the clerk told what could not be.
    std::optional<InsuredRegistrationExchange> insured;
    // Used by the failure paths after this point. It rolls back first and then reverses at the
    // insurer if that exchange was begun. What could not be reversed is added after the failure's
    // own message; if there was none, the note becomes the message under the caption 提示.
    const auto undo = [&](RegistrationSaved& failed) {
        if (!save.finished())
            save.rollback();
        if (!insured)
            return;
        const QString note = insured->reverse();
        if (note.isEmpty())
            return;
        if (failed.message.isEmpty())
            failed.caption = S("提示");
        failed.message = failed.message.isEmpty() ? note : failed.message + S("\r") + note;
    };
    // Only the other page runs the insurer's exchange here, and only when a desk was passed in and
    // person, department and class are all present. Otherwise insured stays empty, and undo then
    // has nothing to reverse.
    if (!card && insuredDesk && isSet(state.InsPersonId2) && !e.deptName.trimmed().isEmpty() && !e.className.trimmed().isEmpty()) {
        InsuredPatient p;
        p.patientId = out.patientId;
        p.name = e.name;
        p.cardNo = state.InsCardNo2.trimmed();
        p.personId = state.InsPersonId2.trimmed();
        p.classCode = insClass.trimmed();
        p.ruralFlag = state.RuralCoopFlag2;
        p.patientClass = state.InsPatientClass2;
        p.centreName = state.InsuranceName;
        p.deptName = e.deptName;
        p.regFee = state.otherFee.classFee;
        p.pageTotal = total;
        p.operatorId = c.operatorId;
        RegistrationDocs docs;
        docs.regNo = out.regNo;
        docs.settlementNo = out.settlementNo;
        docs.selfPayDocNo = out.paymentDocNo;
        docs.tjdjh = proc.integer(S("AD_TJDJH0"));
        docs.grdjh = proc.integer(S("AD_GRDJH0"));
        docs.sbzhdh = proc.integer(S("AD_SBZHDH"));
        docs.sbtjdh = proc.integer(S("AD_SBTJDH"));
        docs.jjdjh = chargeDocNo;
        // Created outside the try block and before the first answer, so the object still exists
        // when undo has to reverse a run that broke off halfway.
        insured.emplace(db, ask, *insuredDesk, p);
        InsuredOutcome done;
        try {
            done = insured->run(docs);
        } catch (const std::exception& error) {
            // The exception is turned into an outcome, so that the branch below can roll back,
            // reverse and return the error text as the detail.
            done.caption = S("操作失败");
            done.message = S("系统错误,操作失败!请查看详细信息了解错误原因!");
            done.detail = QString::fromUtf8(error.what());
        }
        if (!done.ok) {
            out.caption = done.caption;
            out.message = done.message;
            out.systemMessage = done.detail;
            undo(out);
            return out;
        }
        out.insured = true;
        out.insuredSettled = done.settled;
        out.selfPay = done.selfPay;
        out.insRegSerialNo = done.insRegSerialNo;
        out.insDocNo = done.insDocNo;
    }

    // The page being registered decides whether its patient is a check-up person.
    if (e.className.trimmed() == S("体检号")) {
        try {
            AddCheckupPerson(db, out.regNo, c.operatorId, c.operatorName, c.today);
        } catch (const db::DbError& error) {
            out.caption = S("插入体检人员表时出错");
            out.message = error.text();
            undo(out);
            return out;
        }
    }

    // What the registration took from the deposit comes back from the wallet: the deposit is
    // credited, then the card debited last; the recovery record covers a failure after the debit.
    std::optional<interfaces::WalletRecovery> recovery;
    QString record;
    if (wallet > Money()) {
        // If the deposit falls from 100 to 85, 15 was taken. A wallet of 50 then pays 15, a wallet
        // of 10 pays only its 10, and the rest stays with the deposit. If nothing was taken,
        // neither call is made.
        const Money taken = depositBefore - depositBalance(db, out.patientId);
        const Money pay = taken < wallet ? taken : wallet;
        if (pay > Money()) {
            qint64 receipt = 0;
            if (!interfaces::CreditDepositFromWallet(ask, db, pay, out.patientId, receipt, c.operatorId, c.operatorName)) {
                undo(out);
                out.keepDisabled = true;
                return out;
            }
            // The recovery object is created only when a debit is about to be tried, so the check
            // after the commit also tells whether there was one.
            recovery.emplace();
            if (!interfaces::PayByWallet(ask, db, *recovery, S("0"), pay, receipt, out.patientId, record, c.operatorId,
                                         c.operatorName)) {
                out.message = S("电子钱包支付失败");
                undo(out);
                out.keepDisabled = true;
                return out;
            }
        }
    }
    // After an insurer exchange a failed commit must also be reversed there, so it is caught and
    // returned as a fresh result without the numbers of the lost registration. Without an exchange
    // the exception goes on to the caller.
    if (insured) {
        try {
            save.commit();
        } catch (const std::exception& error) {
            RegistrationSaved failed;
            failed.caption = S("操作失败");
            failed.message = S("系统错误,操作失败!请查看详细信息了解错误原因!");
            failed.systemMessage = QString::fromUtf8(error.what());
            undo(failed);
            return failed;
        }
        insured->finish();
    } else {
        save.commit();
    }
    // The recovery record is dropped only once the commit has succeeded. Dropping it earlier would
    // leave a debited card with no trace if the commit failed.
    if (recovery && !record.isEmpty())
        recovery->drop(record);
    out.ok = true;
    out.printInvoice = RegistrationInvoiceWanted(state, e, out.patientId);
    return out;
}

// Several visits at once never get an invoice. Slip type "970391" on the other page gets one
// whether or not the patient is insured; beyond that an insured person is required, together with
// the print setting or a yes from InsuranceClientSkipsInvoice. The settings come from the session
// here, not from an argument.
bool RegistrationInvoiceWanted(const RegistrationState& state, const RegistrationEntry& e, qint64 patientId)
{
    if (e.count.trimmed() != QLatin1String("1"))
        return false;
    if (!e.card && session::chargeParameters.regSlip.regSlipType == QLatin1String("970391"))
        return true;
    if (!isSet(e.card ? state.InsPersonId : state.InsPersonId2))
        return false;
    return session::chargeParameters.insurance.printInsuranceInvoice == QLatin1String("1") || interfaces::InsuranceClientSkipsInvoice(patientId);
}

bool AsksForSlipPaper(const RegistrationSettings& settings, const RegistrationState& state, bool card)
{
    // The && belongs to the last branch only: insuredFeesSettled matters for the other page, while
    // on the card page an insured person is enough.
    return card ? isSet(state.InsPersonId) : isSet(state.InsPersonId2) && settings.insuredFeesSettled;
}

// The validity already covers one visit, so a count of 3 adds 2 days to each registration. A count
// of 1 or less changes nothing. All numbers are updated in one transaction.
void ExtendValidity(db::Connection& db, const QStringList& regNos, int count)
{
    if (regNos.isEmpty() || count <= 1)
        return;
    db::SaveScope save(db);
    for (const QString& no : regNos)
        db.exec(S("UPDATE SF_BRXXB0 SET GHYXTS = GHYXTS + :extra WHERE GHH000 = :no"), {{S("extra"), count - 1}, {S("no"), no}});
    save.commit();
}

void MarkAppointmentTaken(db::Connection& db, qint64 appointmentRegId)
{
    // Zero or a negative id means that the registration did not come from an appointment, and no
    // transaction is opened for it.
    if (appointmentRegId <= 0)
        return;
    db::SaveScope save(db);
    db.exec(S("UPDATE SF_BRXXB0 SET THBZ00 = '2' WHERE GHID00 = :lvGHID00"), {{S("lvGHID00"), appointmentRegId}});
    save.commit();
}

// Splits the comma list and drops blanks and "0": "12, 0,,15" gives "12" and "15". Order and
// repeats are kept.
QStringList registrationNumbers(const QString& regNoList)
{
    QStringList out;
    for (const QString& item : regNoList.split(u','))
        if (const QString no = item.trimmed(); !no.isEmpty() && no != QLatin1String("0"))
            out << no;
    return out;
}

// Adds up the payments with ZFFS00 = 1 over all settlements. A settlement without such payments
// adds 0 through COALESCE, and one listed twice is counted twice.
Money registrationCash(db::Connection& db, const QList<qint64>& settlements)
{
    Money cash;
    for (const qint64 settlement : settlements)
        cash += db.queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JZDH00 = :lvJZDH00 AND ZFFS00 = 1"),
                              {{S("lvJZDH00"), settlement}})
                    .toMoney();
    return cash;
}

QString savedSlipNumber(db::Connection& db, qint64 settlementNo)
{
    // An empty text is the answer both for a settlement number that isn't positive and for a
    // settlement with no matching slip row.
    if (settlementNo <= 0)
        return {};
    return db.queryValue(S("SELECT p.PJXH00 FROM SF_JZB000 j JOIN SF_PJSYQK p ON p.PJH000 = j.PJH000 "
                           "WHERE j.JZDH00 = :jz AND p.PLBH00 = '0'"),
                         {{S("jz"), settlementNo}})
        .toString()
        .trimmed();
}

// Collects what the slip prints from the entry, the page's half of the state and two small
// queries. Most values are copied as they stand; the amounts, the insured wording, the date and
// the doctor's badge are settled in steps, where later lines replace earlier ones.
slips::RegistrationSlipValues FillRegSlipValues(db::Connection& db, const RegistrationSettings& settings,
                                                const RegistrationState& state, const RegistrationEntry& e,
                                                const QString& regNo, const QString& operatorBadgeNo, const QDate& today)
{
    slips::RegistrationSlipValues v;
    const PageFee& fee = e.card ? state.cardFee : state.otherFee;
    const QString total = moneyOf(e.total).toString(2);
    v.gRegSlipSerialNo = e.slipNo;
    v.gRegSlipRegNo = regNo;
    v.gRegSlipRecordNo = e.recordNo;
    v.gRegSlipPatientName = e.name;
    v.gRegSlipSex = e.sex;
    v.gRegSlipBirthDate = e.birthDate.toString(S("yyyy-MM-dd"));
    v.gRegSlipRegTypeName = e.className;
    v.gRegSlipDeptName = e.deptName;
    v.gRegSlipDoctorName = e.doctorName;
    v.gRegSlipDoctorBadgeNo = e.doctorNo;
    v.gRegSlipOperator = operatorBadgeNo;
    v.gRegSlipInsuranceNo = e.card ? state.InsCardNo : state.InsCardNo2;
    v.gRegSlipAge = e.card ? QString::number(e.birthDate.isValid() ? today.year() - e.birthDate.year() : 0) : e.age;
    v.gRegSlipFeeAmount = e.card ? total : fee.classFee.toString(2);
    v.gRegSlipOtherAmount = fee.surcharge.toString(2);
    // The second fee text shows the class fee only if the fee isn't fixed and both department and
    // class are known; otherwise it shows the page total, like the first one.
    const bool byClass = !settings.fixedFee() && !e.deptName.trimmed().isEmpty() && !e.className.trimmed().isEmpty();
    v.gRegSlipFeeText2 = (byClass ? fee.classFee.toString(2) : total) + S("元");
    v.gRegSlipFeeText = total + S("元");
    v.gRegSlipRemark = fee.surchargeText;
    // An insured patient of the other page.
    if (!e.card && isSet(state.InsPersonId2)) {
        // Once the fees are settled with the insurer, both fee texts show the same amount and the
        // remark is dropped. Until then the name is marked 医保 and the patient's own share is added
        // to the second fee text. This must follow the plain assignments above, which would
        // overwrite it.
        if (settings.insuredFeesSettled) {
            v.gRegSlipFeeText = v.gRegSlipFeeText2;
            v.gRegSlipRemark.clear();
        } else {
            v.gRegSlipPatientName += S("(医保)");
            v.gRegSlipFeeText2 += S("(自付:") + state.SelfPayAmount.toString(2) + S(")");
        }
    }
    v.gRegSlipAddress = e.address;
    v.gRegSlipPhone = e.phone;
    v.gRegSlipDate = today.toString(S("yyyy-MM-dd"));
    const db::ResultSet reg = db.query(S("SELECT GHRQ00 FROM SF_BRXXB0 WHERE GHH000 = :lvGHH000"), {{S("lvGHH000"), regNo.trimmed()}});
    // The stored registration date wins over today's, so a slip printed later still carries the
    // day of the registration. A missing row or an unreadable date leaves today in place.
    if (!reg.empty())
        if (const QDate d = QDate::fromString(reg.first().str(u"GHRQ00").trimmed(), S("yyyyMMdd")); d.isValid())
            v.gRegSlipDate = d.toString(S("yyyy-MM-dd"));
    // The field holds the doctor's staff number up to here and is now replaced by XKH000 from the
    // staff table. If no row is found it is emptied, so the internal number is not printed as a
    // badge.
    if (!v.gRegSlipDoctorBadgeNo.trimmed().isEmpty()) {
        const db::ResultSet doctor = db.query(S("SELECT XKH000 FROM BM_YGBM00 WHERE YGBH00 = :lvYGBH00"),
                                              {{S("lvYGBH00"), v.gRegSlipDoctorBadgeNo.trimmed().toLongLong()}});
        v.gRegSlipDoctorBadgeNo = doctor.empty() ? QString() : doctor.first().str(u"XKH000");
    }
    return v;
}

// Shows the clerk the previous registration in the window title. The values come from the Saved
// fields of the state, not from the entry being filled in, and a blank mode caption falls back to
// the general title.
QString RegistrationCaption(const QString& modeCaption, const RegistrationState& state)
{
    const QString mode = modeCaption.trimmed().isEmpty() ? S("门诊病人挂号登记") : modeCaption.trimmed();
    return mode + S(" -- [前一病人的挂号号:") + state.RegNo.trimmed() + S("、") + state.SavedPatientName.trimmed() + S("、") +
           state.SavedClassName.trimmed() + S("、挂号费:") + state.SavedFeeText.trimmed() + S("]");
}

} // namespace his::registration
