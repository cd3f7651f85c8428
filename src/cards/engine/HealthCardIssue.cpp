/*
 * Issues city health cards to new patients and holds the parts that the citizen-card code reuses:
 * the form checks, the kept one-card answers and the self-paying form. A card issued by the
 * one-card service cannot be undone by a local rollback, so its answer is committed on its own
 * first and looked up before the service is called again. Temporary numbers come from the
 * citizen-card service or, failing that, from a local counter. IssueHealthCard ties this together:
 * service answer, card read, stock row, then SaveCardIssue. The checks are expected to have run
 * before it, since they fill in defaults and the record number.
 */
#include "HealthCardIssue.h"

#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/OneCardService.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHealthCard, "his.cards.healthcard")

namespace his::cards {

namespace {

// The focus text names the input to return to; it is empty where the refusal belongs to no single
// input, as with the list of required captions.
CheckOutcome healthRefusal(const QString& text, const QString& focus, const QString& caption = QString::fromUtf8("提示"),
                           Icon icon = Icon::Question)
{
    return {false, caption, text, icon, focus, false};
}

} // namespace

HealthCardSettings HealthCardSettings::load()
{
    HealthCardSettings s;
    s.depositLimit = session::chargeParameters.payments.depositLimitAmount;
    s.autoRecordNo = session::chargeParameters.regSlip.autoRecordNo.trimmed() == u"Y";
    s.yearlyRecordNo = session::parameterValue(S("SF_MZJKSZDSCDBLHSFMNYGDL"), S("N"));
    s.institutionCode = session::gMedicalInstitutionCode.trimmed();
    s.issuerCode = session::gCitizenCardIssuerCode.trimmed();
    s.hospitalId = session::gHospitalId.trimmed();
    s.cardFeeItem = session::chargeParameters.patients.cardFeeItemId;
    // CheckOutsideCard compares the first healthCardPrefixLen characters with this prefix, so the
    // two values must agree: a prefix "N" needs length 1.
    s.healthCardPrefix = session::gHealthCardPrefix;
    s.healthCardPrefixLen = session::gHealthCardPrefixLen;
    return s;
}

// Gives the oldest kept answer for the flag, name and identity number. The query has no condition
// for answers already used, so a row is offered again for as long as it is in the table.
std::optional<KeptOneCardAnswer> FindKeptOneCardAnswer(db::Connection& db, const QString& flag, const QString& name,
                                                       const QString& certNo)
{
    // An empty identity number is searched as one space, the form in which KeepOneCardAnswer
    // stores it; the two must change together.
    const db::ResultSet rows = db.query(S("SELECT JLID00, ICKH00, FKJGDM FROM IC_YKTFK0 WHERE FLAG00 = :flag AND BRXM00 = :xm "
                                          "AND COALESCE(BRZJBH, '') = :zj ORDER BY JLID00 LIMIT 1"),
                                        {{S("flag"), flag}, {S("xm"), name}, {S("zj"), certNo.isEmpty() ? S(" ") : certNo}});
    if (rows.empty())
        return std::nullopt;
    return KeptOneCardAnswer{rows.first().integer(u"JLID00"), rows.first().str(u"ICKH00").trimmed(),
                             rows.first().str(u"FKJGDM").trimmed()};
}

qint64 KeepOneCardAnswer(db::Connection& db, const QString& flag, const QString& name, const QString& certNo,
                         const QString& cardNo, const QString& issuer, qint64 operatorId)
{
    // One reading of the server clock serves both the date and the time column, so they cannot
    // fall on different sides of midnight.
    const QDateTime now = db.serverNow();
    const qint64 id = db.nextValue(S("SQ_IC_YKTFK0_JLID00"));
    // A save scope of its own, committed before the id is returned, so that a later failure of the
    // patient's save does not take the answer with it.
    db::SaveScope keep(db);
    keep.exec(S("INSERT INTO IC_YKTFK0 (JLID00, FLAG00, BRXM00, BRZJBH, ICKH00, FKJGDM, CZY000, RQ0000, SJ0000) "
                "VALUES (:id, :flag, :xm, :zj, :kh, :jg, :czy, :rq, :sj)"),
              {{S("id"), id},
               {S("flag"), flag},
               {S("xm"), name},
               {S("zj"), certNo.isEmpty() ? S(" ") : certNo},
               {S("kh"), cardNo},
               {S("jg"), issuer},
               {S("czy"), operatorId},
               {S("rq"), now.toString(S("yyyyMMdd"))},
               {S("sj"), now.toString(S("HH:mm:ss"))}});
    keep.commit();
    return id;
}

// Stops at the first refusal. Defaults are written into the form as the checks go, so a refusal
// further down leaves the earlier ones in place. Without the citizen argument the extra checks are
// skipped.
CheckOutcome CheckHealthCardIssue(db::Connection& db, const HealthCardSettings& settings, HealthCardForm& form,
                                  const CitizenCardChecks* citizen)
{
    CardIssueForm& f = form.base;
    if (f.certKind.trimmed().isEmpty())
        f.certKind = S("身份证");
    if (f.receiptSerial.trimmed().isEmpty())
        f.receiptSerial = S("0");
    // The explicit test for blank refuses an empty class even if the loaded list holds an empty
    // entry.
    if (!form.accountClasses.contains(f.accountClass.trimmed()) || f.accountClass.trimmed().isEmpty())
        return healthRefusal(S("请所输入的不是有效的账户类别,请重新输入!"), S("edJFLBMC"));
    if (citizen && !citizen->requiredEmpty.trimmed().isEmpty())
        return healthRefusal(citizen->requiredEmpty + S("  不能为空，请重新输入!"), QString());
    // The inputs are tried in this order and the first empty one gets the focus, though the
    // message is the same for all five.
    if (citizen && citizen->addressRule.trimmed() == u"YN") {
        const std::pair<const QString*, const char*> address[] = {
            {&f.province, "edBRDZSF"}, {&f.detail, "edBRJTDZ"}, {&f.city, "edBRDZS0"}, {&f.town, "edBRDZZ0"}, {&f.homePhone, "edBRDH00"}};
        for (const auto& [text, focus] : address)
            if (text->trimmed().isEmpty())
                return healthRefusal(S("病人详细地址和家庭电话不能为空！,请重新输入!"), S(focus), S("非法操作"));
    }
    for (QString* limit : {&f.warningLimit, &f.stopLimit, &f.arrears})
        if (limit->trimmed().isEmpty())
            *limit = S("0");
    // toInt() gives 0 for empty or non-numeric text, so such an age passes here and counts as 0 in
    // the contact check below.
    if (form.age.trimmed().toInt() < 0)
        return healthRefusal(S("年龄不能为负数，请重新输入"), S("edBRLL00_2"));
    // Age 14 still needs a contact person and 15 does not; a blank age counts as 0 and needs one.
    if (citizen && citizen->contactForMinors && f.contactName.trimmed().isEmpty() && form.age.trimmed().toInt() <= 14)
        return healthRefusal(S("联系人姓名不能为空！请重新输入"), S("edBRLXXM"));
    if (citizen && citizen->birthText.trimmed().isEmpty())
        return healthRefusal(S("出生日期不能为空！请重新输入"), S("edBRCSRQ"));
    // Must come before the amount is parsed: a blank deposit means zero and not a typing error.
    if (f.deposit.trimmed().isEmpty())
        f.deposit = S("0");
    const std::optional<Money> deposit = typedAmount(f.deposit.trimmed());
    if (!deposit)
        return healthRefusal(S("您所输入的现金的金额应该是数值型数据!"), S("edYJJE00"), S("提示"), Icon::Warning);
    if (*deposit < Money())
        return healthRefusal(S("您所输入的预交金额不合法,请重新输入!"), S("edYJJE00"));
    // A limit of zero or less switches this check off, and a deposit equal to the limit passes.
    if (settings.depositLimit > Money() && *deposit > settings.depositLimit)
        return healthRefusal(S("交入的预交金超过限额,请重新输入!"), S("edYJJE00"), S("非法操作"));
    if (f.payKind == PayKind::Transfer) {
        if (f.accountNo.trimmed().isEmpty())
            return healthRefusal(S("请输入转账号或支票号!"), S("edZPH000"), S("提示"), Icon::Warning);
        if (f.bank.trimmed().isEmpty())
            return healthRefusal(S("请输入开户银行或支票银行!"), S("edZPYH00"), S("提示"), Icon::Warning);
        if (f.transferUnit.trimmed().isEmpty())
            return healthRefusal(S("请输入转账单位!"), S("edZZDW00"), S("提示"), Icon::Warning);
    }
    if (f.payKind == PayKind::BankCard && f.accountNo.trimmed().isEmpty())
        return healthRefusal(S("请输入银行交易单号"), S("edZPH000"), S("提示"), Icon::Warning);
    // Deposit and arrears together must reach 1 yuan when the record book is charged: 0.40 with
    // arrears of 0.60 passes, 0.30 with 0.60 is refused. Arrears that cannot be parsed count as
    // zero.
    if (f.recordBookFee && *deposit + Money::parse(f.arrears.trimmed()).value_or(Money()) < Money::fromYuan(1))
        return healthRefusal(S("请先交足够的预交金额后,再进行本操作!"), S("edYJJE00"), S("系统提示"));
    const QString record = f.recordNo.trimmed();
    // Kept last so that a form refused above does not use up a record number. "*" asks for a new
    // number even when automatic numbering is off; a blank field gets one only when it is on.
    if (record == u"*" || (record.isEmpty() && settings.autoRecordNo))
        f.recordNo = NewRecordNo(db, settings.yearlyRecordNo, db.serverNow().date());
    return {};
}

// For the code "123456" the prefix is "B3456" and the counter "LSKH_B3456". If the register's
// highest number is "B3456000041Z", the counter starts at 41 and the result is "B3456000042Z";
// with no such number it starts at -1 and the first result is "B3456000000Z".
QString NextTemporaryCardNo(db::Connection& db, const QString& institutionCode)
{
    const QString code = institutionCode.trimmed();
    if (code.isEmpty())
        return {};
    const QString prefix = u'B' + code.right(4);
    const QString counter = S("LSKH_") + prefix;
    // The counter starts above the highest number of the register; from then on it alone counts.
    const QString highest =
        db.queryValue(S("SELECT MAX(ICKH00) FROM IC_YHXX00 WHERE ICKH00 LIKE :p"), {{S("p"), prefix + u'%'}}).toString().trimmed();
    bool ok = false;
    // Skips "B" and the four code characters to reach the six digits of the serial.
    const qint64 serial = highest.mid(5, 6).toLongLong(&ok);
    db::SaveScope save(db);
    // Creates the counter on first use only; for an existing one the conflict clause drops the
    // start value just worked out.
    save.exec(S("INSERT INTO BM_JSQ000 (JSQMC0, DQZ000) VALUES (:mc, :v) ON CONFLICT (JSQMC0) DO NOTHING"),
              {{S("mc"), counter}, {S("v"), highest.isEmpty() || !ok ? qint64(-1) : serial}});
    // Takes the dialect's row lock before the value is read, so that another station waits until
    // this save commits and then reads the raised value. Reading first would let two stations draw
    // the same serial.
    db.query(S("SELECT DQZ000 FROM BM_JSQ000 WHERE JSQMC0 = :mc") + db.dialect().forUpdate(), {{S("mc"), counter}});
    const qint64 next = db.queryValue(S("SELECT DQZ000 FROM BM_JSQ000 WHERE JSQMC0 = :mc"), {{S("mc"), counter}}).toInt() + 1;
    save.exec(S("UPDATE BM_JSQ000 SET DQZ000 = :v WHERE JSQMC0 = :mc"), {{S("v"), next}, {S("mc"), counter}});
    // The draw is committed at once, so a number that is later not used leaves a gap in the
    // series.
    save.commit();
    return prefix + QString::number(next).rightJustified(6, u'0') + u'Z';
}

// Three ways lead on from the service call: a usable text is the number, an error text needs the
// clerk's Yes before a local number is drawn, and a call that was not made or gave nothing falls
// back to the local number without asking. A No returns neither number nor message.
TemporaryCard MakeTemporaryCard(db::Connection& db, Ask& ask, const HealthCardSettings& settings)
{
    const QString code = settings.institutionCode.trimmed();
    if (code.isEmpty())
        return {{}, S("医院机构编码未设置！请在Login.ini -->OTHER-->YYJGDM文件中设置")};
    const interfaces::CitizenAnswer answer = interfaces::CallSmkPWebBuildTSID(code);
    QString number = answer.called ? answer.text : QString();
    // The service reports a refusal in the same text that otherwise carries the number, so the
    // text itself has to be searched.
    if (number.contains(QLatin1String("error"), Qt::CaseInsensitive)) {
        if (!ask.yes(S("获取市民卡号失败"), S("获取市民卡号失败[是][否]构造临时保障卡号？错误原因：") + number))
            return {};
        // Without this the error text would be taken for the card number below.
        number.clear();
    }
    if (number.isEmpty())
        number = NextTemporaryCardNo(db, code);
    qCInfo(lcHealthCard) << "temporary card number" << number;
    return {number, {}};
}

OutsideCardCheck CheckOutsideCard(db::Connection& db, const HealthCardSettings& settings, const QString& cardNo)
{
    const QString card = cardNo.trimmed();
    if (card.left(settings.healthCardPrefixLen) != settings.healthCardPrefix)
        return {S("非市民卡，不充许操作！"), {}};
    // State '0' is left out, so a card that is in stock but still blank passes as not yet
    // registered.
    const db::ResultSet rows =
        db.query(S("SELECT ICKLB0 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 <> '0'"), {{S("kh"), card}});
    // The card class only picks the wording; both cases refuse the card.
    if (!rows.empty())
        return {rows.first().str(u"ICKLB0").trimmed() == u"0" ? S("该卡为院内发卡且病人已在本院登记，无需重新建卡！")
                                                              : S("该卡为院外发卡且病人已在本院登记，无需重新建卡！"),
                {}};
    // With prefix "N" and length 1, card "N12345" gives "12345".
    return {{}, card.mid(settings.healthCardPrefixLen)};
}

// Health and citizen cards are issued as self-paying, whatever the form held: the card's
// save takes the patient as a plain hospital card holder.
CardIssueForm SelfPayingCardSave(const CardIssueForm& f)
{
    // Works on a copy, so the window's form keeps its own fee class and insurance fields if the
    // save is refused.
    CardIssueForm save = f;
    save.feeClass = S("自费");
    save.publicFeeNo.clear();
    save.insCardNo.clear();
    save.insPersonId.clear();
    save.insuranceCategory.clear();
    save.insuredFlag = S("N");
    save.staffTag = -1;
    save.commitFlag = S("Y");
    save.insuranceExtras = {S("04"), {}, {}, {}, {}, {}};
    save.priorityFlag.clear();
    save.waiveCardFee = false;
    return save;
}

// Formal and temporary cards get their number from the service or from a kept answer; an outside
// card brings its own and skips that block. The form's card number, and a blank record number, are
// filled in along the way and stay filled if the save fails.
HealthCardOutcome IssueHealthCard(db::Connection& db, Ask& ask, HealthCardDesk& desk, const HealthCardSettings& settings,
                                  HealthCardForm& form, const session::Operator& op)
{
    HealthCardOutcome out;
    CardIssueForm& f = form.base;
    // Remains the configured issuer for outside cards; the other kinds replace it with the issuer
    // that the service or the kept answer names.
    QString issuer = settings.issuerCode;
    CardIssueInput input;
    if (form.kind != HealthCardKind::Outside) {
        // The flag goes to the service and is also part of the key of the kept answer, so a kept
        // formal card is not handed out as a temporary one.
        const QString flag = form.kind == HealthCardKind::Formal ? S("1") : S("2");
        if (const std::optional<KeptOneCardAnswer> kept = FindKeptOneCardAnswer(db, flag, f.name.trimmed(), f.certNo.trimmed())) {
            // An earlier save did not stand after the service issued: that card is given out now.
            ask.tell(S("提示"), S("一卡通系统已为该病人发卡(卡号:") + kept->cardNo + S("),本次建卡登记使用该卡,不再重新发卡。"),
                     Icon::Information);
            form.healthCardNo = kept->cardNo;
            issuer = kept->issuer;
            input.oneCardRecord = kept->id;
        } else {
            interfaces::YktHolder holder;
            holder.idType = f.certKind.trimmed() == u"身份证" ? S("01") : S("02");
            holder.id = f.certNo;
            holder.name = f.name;
            holder.sex = f.sex;
            holder.birth = f.birthDate.toString(S("yyyyMMdd"));
            holder.address = f.detail;
            holder.telephone = f.homePhone;
            const QString temporary = form.healthCardNo.trimmed();
            // A formal card is sent without a number and gets it from the answer. A temporary
            // number is padded with spaces to 12 characters; a local one such as "B3456000042Z"
            // already has 12.
            holder.cardNo = form.kind == HealthCardKind::Temporary ? temporary.leftJustified(12, u' ') : QString();
            holder.deptId = settings.issuerCode;
            // Nothing is kept after a failed call, so the next save asks the service again.
            if (interfaces::ExchangeYktCardInfo(ask, flag, holder) != 0) {
                out.ended = true;
                return out;
            }
            form.healthCardNo = holder.cardNo.trimmed();
            issuer = holder.deptId.trimmed();
            // Kept before anything local is written: a save that fails or a station that dies
            // leaves the issued card to the next save instead of a second issue.
            input.oneCardRecord =
                KeepOneCardAnswer(db, flag, f.name.trimmed(), f.certNo.trimmed(), form.healthCardNo, issuer, op.id);
        }
        // Only a record number still blank takes the card number; one typed or drawn by the checks
        // stays.
        if (f.recordNo.trimmed().isEmpty())
            f.recordNo = form.healthCardNo;
    }
    // Used at the exits after the service step, so the clerk learns that the issued card waits for
    // the next save. It says nothing when no answer is held, as for outside cards.
    const auto unsaved = [&] {
        if (input.oneCardRecord != 0)
            ask.tell(S("提示"), S("一卡通系统已为该病人发卡(卡号:") + form.healthCardNo
                                     + S("),但本院建卡登记未完成;再次保存时将使用该卡,不再重新发卡。"),
                     Icon::Warning);
    };
    QString card, inner;
    if (!desk.readCard(card, inner)) {
        out.ended = true;
        unsaved();
        return out;
    }
    out.cardNo = card.trimmed();
    const db::Row stock = db.query(S("SELECT COUNT(*) AS num, MIN(ZT0000) AS ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :kh"),
                                   {{S("kh"), out.cardNo}})
                              .first();
    // A card that is unknown, or known but not blank, goes into the save with a stock entry; a
    // blank one in stock needs only the clerk's consent.
    if (stock.integer(u"num") == 0 || stock.str(u"ZT0000").trimmed() != u"0") {
        if (form.kind == HealthCardKind::Outside && form.healthCardNo.trimmed().isEmpty()) {
            out.ended = true;
            out.warning = S("未从数据中心读取病人信息,请检查网络或联系管理员！");
            return out;
        }
        input.insuranceCard = InsuranceCardIntoStock{out.cardNo, inner.trimmed(), S("YB-XMJK")};
        // Only an outside card whose configured issuer differs from this hospital's id gets
        // operation "9" and no fee item; the others are entered as "B" with the card fee.
        const bool outsideIssuer = form.kind == HealthCardKind::Outside && settings.hospitalId != issuer;
        input.stockOperation = outsideIssuer ? S("9") : S("B");
        input.stockFeeItem = outsideIssuer ? 0 : settings.cardFeeItem;
        // Issuer and health card number are joined by "#": issuer "3501" and number "B3456000042Z"
        // give "3501#B3456000042Z".
        input.stockFaceNo = issuer + u'#' + form.healthCardNo.trimmed();
    } else if (!ask.yes(S("系统提示"), S("该卡卡号:") + out.cardNo + S("本院已入库登记,是否继续?"))) {
        out.ended = true;
        unsaved();
        return out;
    }
    input.cardNo = out.cardNo;
    out.save = SaveCardIssue(db, ask, SelfPayingCardSave(f), input, op);
    // On a refusal the kept answer's row was already committed, so the next save for the same
    // holder can find it.
    if (!out.save.saved)
        unsaved();
    return out;
}

} // namespace his::cards
