/*
 * Checks a new patient entered in the regional card window, fills in defaults and hands the result
 * to the shared card save. CheckRegionalCardIssue changes the form it is given, and
 * SaveRegionalCardIssue expects that form afterwards, since it repeats none of the checks itself.
 * CardFeeToCollect and CardFeeCollectText then serve the cash message for the settlement. The
 * remaining functions are small rules and lookups for the window.
 */
#include "RegionalCardIssue.h"

#include "common/engine/SharedRoutines.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

namespace his::cards {

namespace {

// The last value, shown, is false: the box is still to be displayed by the caller.
CheckOutcome regionalRefusal(const QString& text, const QString& focus, const QString& caption = QString::fromUtf8("提示"),
                             Icon icon = Icon::Question)
{
    return {false, caption, text, icon, focus, false};
}

// For stops that need no further box, such as a question the clerk answered with no.
CheckOutcome regionalShown(const QString& focus = {})
{
    CheckOutcome o;
    o.passed = false;
    o.shown = true;
    o.focus = focus;
    return o;
}

} // namespace

RegionalCardSettings RegionalCardSettings::load()
{
    RegionalCardSettings s;
    // Only "N" forbids typed numbers, so a blank parameter allows them. The three switches below
    // work the other way and need an explicit "Y".
    s.manualCardNo = session::chargeParameters.patients.allowManualCardNo.trimmed() != u"N";
    s.autoRecordNo = session::chargeParameters.regSlip.autoRecordNo.trimmed() == u"Y";
    s.insuranceInterface = session::chargeParameters.insurance.paramXtYbfsjk.trimmed() == u"Y";
    s.staffCardPrefix = session::parameterValue(S("SF_ZGFBJLKKHXZ"), S("N")).trimmed() == u"Y";
    s.yearlyRecordNo = session::parameterValue(S("SF_MZJKSZDSCDBLHSFMNYGDL"), S("N"));
    return s;
}

QStringList CategoriesOfFeeClass(db::Connection& db, const QString& feeClass)
{
    QStringList out;
    for (const db::Row& r : db.query(S("SELECT A.YBMC00 FROM IC_YBBRLB A, BM_BRFBB0 B WHERE A.FBBH00 = B.FBBH00 AND B.FBMC00 = :fb"),
                                     {{S("fb"), feeClass.trimmed()}}))
        out << r.str(u"YBMC00").trimmed();
    return out;
}

// A blank card number is refused too when the rule applies, since it does not start with 888.
// CheckRegionalCardIssue does not apply this rule.
QString StaffCardNoRefusal(const RegionalCardSettings& settings, const QString& feeClass, const QString& cardNo)
{
    if (feeClass.contains(u"职工") && settings.staffCardPrefix && !cardNo.trimmed().startsWith(u"888"))
        return S("该病人是职工病人,职工病人的诊疗卡卡号必须以888开头,该卡号不是以888开头!");
    return {};
}

QString NationNameFromCode(db::Connection& db, const QString& code)
{
    const QString name = db.queryValue(S("SELECT MC0000 FROM XT_MZ0000 WHERE DM0000 = :dm"), {{S("dm"), code.trimmed()}})
                             .toString()
                             .trimmed();
    return name.isEmpty() ? S("汉族") : name;
}

const QStringList& NationNames()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QStringList names = [] {
        QStringList n;
        for (const char* name : {"汉族", "蒙古族", "回族", "藏族", "维吾尔族", "苗族", "彝族", "壮族", "布依族", "朝鲜族", "满族",
                                 "侗族", "瑶族", "白族", "土家族", "哈尼族", "哈萨克族", "傣族", "黎族", "傈僳族", "佤族", "畲族",
                                 "高山族", "拉祜族", "水族", "东乡族", "纳西族", "景颇族", "柯尔克孜族", "土族", "达斡尔族",
                                 "仫佬族", "羌族", "布朗族", "撒拉族", "毛南族", "仡佬族", "锡伯族", "阿昌族", "普米族",
                                 "塔吉克族", "怒族", "乌孜别克族", "俄罗斯族", "鄂温克族", "崩龙族", "保安族", "裕固族", "京族",
                                 "塔塔尔族", "独龙族", "鄂伦春族", "赫哲族", "门巴族", "珞巴族", "基诺族"})
            n << QString::fromUtf8(name);
        return n;
    }();
    return names;
}

QDate BirthDateYearsBack(int years, const QDate& today)
{
    const int year = today.year() - years;
    const QDate same(year, today.month(), today.day());
    // Month and day are today's, so only 29 February can be missing: one year back from 2024-02-29
    // gives 2023-02-28.
    return same.isValid() ? same : QDate(year, today.month(), 28);
}

// The first failing check ends the run, so the order decides which message the clerk sees.
// Defaults filled in before a refusal stay in the form for the next try.
CheckOutcome CheckRegionalCardIssue(db::Connection& db, Ask& ask, const RegionalCardSettings& settings, RegionalCardForm& form)
{
    CardIssueForm& f = form.base;
    const QString card = form.cardNo.trimmed();
    if (f.buyCard && (card.isEmpty() || card == u"0"))
        return regionalRefusal(S("请输入病人的就诊卡号！"), S("edICKH00"));
    // A typed number is wiped as well as refused, so the field is empty for the swipe.
    if (!settings.manualCardNo && !form.cardSwiped && f.buyCard) {
        form.cardNo.clear();
        return regionalRefusal(S("您所输入的卡号非法,系统要求从读卡器中读取!"), S("edICKH00"), S("非法卡号"));
    }
    // "*" asks for a new number whatever the setting; a blank does so only with autoRecordNo. The
    // number is stored in the form, so a second try after a later refusal keeps it and does not
    // draw another.
    const QString record = f.recordNo.trimmed();
    if (record == u"*" || (record.isEmpty() && settings.autoRecordNo))
        f.recordNo = NewRecordNo(db, settings.yearlyRecordNo, db.serverNow().date());
    if (f.insuranceCategory.trimmed().isEmpty()) {
        if (f.feeClass.trimmed().isEmpty())
            return regionalShown();
        // Takes the first category of the fee class, or an empty text when it has none.
        f.insuranceCategory = CategoriesOfFeeClass(db, f.feeClass).value(0);
    }
    if (!ask.yes(S("确认"), S("请确认您所输入的信息是否正确?")))
        return regionalShown();
    if (f.certKind.trimmed().isEmpty())
        f.certKind = S("身份证");
    if (f.receiptSerial.trimmed().isEmpty())
        f.receiptSerial = S("0");
    if (!form.feeClasses.contains(f.feeClass.trimmed()))
        return regionalRefusal(S("请所输入的费别不是有效的费别,请重新输入!"), S("edBRFBMC"));
    // "0" stands for no number here and is cleared before the account check sees it.
    if (f.publicFeeNo.trimmed() == u"0")
        f.publicFeeNo.clear();
    if (common::CheckPublicFeeAccount(f.feeClass.trimmed(), f.publicFeeNo.trimmed()) != 1)
        return regionalRefusal(S("公费证号不合法,请重新输入公费证号！"), S("edGFZH00"));
    for (QString* limit : {&f.warningLimit, &f.stopLimit, &f.arrears})
        if (limit->trimmed().isEmpty())
            *limit = S("0");
    if (f.feeClass.trimmed() == u"医保" && f.insCardNo.trimmed().isEmpty() && settings.insuranceInterface)
        return regionalRefusal(S("病人费别输入非法,您所输入的是医保类别,但没有医保卡号相对应!"), S("edBRFBMC"));
    // A blank deposit becomes "0" before it is parsed, so it passes as a zero amount and is not
    // refused as non-numeric.
    if (f.deposit.trimmed().isEmpty())
        f.deposit = S("0");
    const std::optional<Money> deposit = typedAmount(f.deposit.trimmed());
    if (!deposit)
        return regionalRefusal(S("您所输入的现金的金额应该是数值型数据!"), S("edYJJE00"), S("提示"), Icon::Warning);
    if (*deposit < Money())
        return regionalRefusal(S("您所输入的预交金额不合法,请重新输入!"), S("edYJJE00"));
    const QString accountClass = f.accountClass.trimmed();
    if (!accountClass.isEmpty() && !form.accountClasses.contains(accountClass))
        return regionalRefusal(S("请所输入的不是有效的账户类别,请重新输入!"), S("edJFLBMC"));
    // A filled account class has already been matched against the window's list, so only a blank
    // one is left to refuse. A zero deposit needs no class.
    if (*deposit > Money() && accountClass.isEmpty())
        return regionalRefusal(S("请先输入账户类别!"), S("edJFLBMC"));
    // A deposit needs a card to hold it, either a new one or the insurance card. The focus goes to
    // the purchase box only when that box is enabled.
    if (*deposit > Money() && !f.buyCard && !f.useInsuranceCard)
        return regionalRefusal(S("提示:本系统运行要求只有持卡病人才能交预交金,该病人有交预交金,请进行分配病人新卡号!"),
                               f.buyCardEnabled ? S("ckBuyCard") : QString());
    if (f.payKind == PayKind::Transfer) {
        if (f.accountNo.trimmed().isEmpty())
            return regionalRefusal(S("请输入转账号或支票号!"), S("edZPH000"), S("提示"), Icon::Warning);
        if (f.bank.trimmed().isEmpty())
            return regionalRefusal(S("请输入开户银行或支票银行!"), S("edZPYH00"), S("提示"), Icon::Warning);
        if (f.transferUnit.trimmed().isEmpty())
            return regionalRefusal(S("请输入转账单位!"), S("edZZDW00"), S("提示"), Icon::Warning);
    }
    if ((f.feeClass.contains(u"省公医") || f.feeClass.contains(u"市公医")) && f.unitName.trimmed().isEmpty())
        return regionalRefusal(S("省、市公费病人工作单位不能为空!"), S("edTYDWMC"));
    bool numeric = false;
    const int years = form.age.trimmed().toInt(&numeric);
    // An age that is not a whole number counts as 0, so a blank or "3岁" falls under 14 and
    // requires a contact person.
    const int age = numeric ? years : 0;
    if (age < 14 && f.contactName.trimmed().isEmpty())
        return regionalRefusal(S("年龄小于14岁，联系人不能为空!"), S("edBRLXXM"));
    if (age >= 150)
        return regionalRefusal(S("系统设置年龄不能大于等于150岁，请重新输入病人年龄!"), S("edBRLL00_2"));
    // The name must match together with the contact phone or the certificate number. This is only
    // a question, so a clerk may still issue a card to a patient found here.
    const bool known = !db.query(S("SELECT BRID00 FROM VW_BM_BRXXB0 WHERE BRXM00 = :BRXM00 AND (BRLXDH = :BRLXDH OR BRZJBH = :BRZJBH)"),
                                 {{S("BRXM00"), f.name.trimmed()}, {S("BRLXDH"), f.contactPhone.trimmed()}, {S("BRZJBH"), f.certNo.trimmed()}})
                           .empty();
    if (known && !ask.yes(S("保存确认"), S("该病人已建卡，是否继续？？")))
        return regionalShown();
    return {};
}

// Works on a copy, so the window's form keeps its own values. The fixed values below replace
// whatever the form held, including an account class that passed the check.
CardIssueOutcome SaveRegionalCardIssue(db::Connection& db, Ask& ask, const RegionalCardForm& form, const CardIssueInput& input,
                                       const session::Operator& op)
{
    CardIssueForm f = form.base;
    f.accountClass = S("现金结算");
    f.commitFlag = S("Y");
    f.province.clear();
    f.city.clear();
    f.town.clear();
    f.staffTag = -1;
    f.waiveCardFee = false;
    return SaveCardIssue(db, ask, f, input, op);
}

// A settlement without a row is treated like a zero amount: nothing to collect.
std::optional<Money> CardFeeToCollect(db::Connection& db, qint64 settlementNo)
{
    if (settlementNo == 0)
        return std::nullopt;
    // The invoice rows come later (the invoice window): the settlement alone gives the amount.
    const db::ResultSet rows = db.query(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :lvJZDH00"),
                                        {{S("lvJZDH00"), settlementNo}});
    if (rows.empty() || rows.first().money(u"ZFJE00") == Money())
        return std::nullopt;
    return rows.first().money(u"ZFJE00");
}

QString CardFeeCollectText(const Money& amount)
{
    return S("恭喜,门诊病人建卡登记操作成功! 请向病人收取现金: ") + amount.toString(2) + S(" 元");
}

// Only blanks are tested, so a deposit of "0" with an account class still counts as payable.
bool TransferPayable(const QString& deposit, const QString& accountClass)
{
    return !deposit.trimmed().isEmpty() && !accountClass.trimmed().isEmpty();
}

} // namespace his::cards
