/*
 * Registers a patient with a card: it checks the form, saves patient, card and opening deposit in
 * one transaction, then prints and reports. ConfirmCardIssue drives this: CheckCardIssue fills
 * blanks and may draw a record number, the desk supplies the card, SaveCardIssue calls the stored
 * procedures, and the follow-up work runs only after the commit. The check changes the form that
 * the save reads, so it must run first. Refusals travel as return values, with a flag for texts
 * the user has already seen, while database errors travel as exceptions.
 */
#include "CardIssue.h"

#include "common/engine/DateConversions.h"
#include "common/engine/MoneyConversions.h"
#include "common/engine/SharedRoutines.h"
#include "interfaces/engine/WalletPayment.h"
#include "session/LoginIni.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "session/LoginValues.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <cmath>
#include <tuple>
#include <utility>

Q_LOGGING_CATEGORY(lcCardIssue, "his.cards.issue")

namespace his::cards {

namespace {


// Text that is not a whole number counts as 0: "" and "3.5" both give 0. A sign is kept, so "-2"
// stays -2 and the age checks can still catch it.
int number(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A refusal whose text is still to be put up by the caller; focus names the control the user
// should return to, and may be empty.
CheckOutcome refuse(const QString& text, const QString& focus, const QString& caption = QString::fromUtf8("提示"),
                    Icon icon = Icon::Question)
{
    return {false, caption, text, icon, focus, false};
}

// A refusal the user has already been told about, by a question answered with no or by the desk.
// It carries no text, so that nothing is shown twice.
CheckOutcome shownRefusal(const QString& focus = {})
{
    CheckOutcome o;
    o.passed = false;
    o.shown = true;
    o.focus = focus;
    return o;
}

// Commas are put round both the list and the number so that only whole entries match: 3 is found
// in "1,3" but not in "13,23". Spaces inside the list would prevent a match, since only its ends
// are trimmed.
bool listed(const QString& list, qint64 id)
{
    return (u',' + list.trimmed() + u',').contains(u',' + QString::number(id) + u',');
}

// Written into each new hash and read back from it when verifying, so changing this number does
// not invalidate passwords stored earlier.
constexpr int PasswordRounds = 20000;

// The password is the HMAC key and the data is the message. The first message is the salt followed
// by block number 1 as four big-endian bytes; each later round hashes the previous result, and all
// results are XORed together.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int rounds)
{
    // One block of PBKDF2-HMAC-SHA256 (32 bytes).
    QByteArray u = QMessageAuthenticationCode::hash(salt + QByteArray::fromHex("00000001"), password,
                                                    QCryptographicHash::Sha256);
    QByteArray out = u;
    // Starts at 1 because the hash above already was the first round; a count of 20000 therefore
    // means 20000 HMAC calls in total.
    for (int i = 1; i < rounds; ++i) {
        u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha256);
        for (int j = 0; j < out.size(); ++j)
            out[j] = char(out[j] ^ u[j]);
    }
    return out;
}

// SP_SF_ICKRK0_REG000 for an insurance card ("8"); the refusal's texts, empty when stocked.
std::pair<QString, QString> stockInsuranceCard(db::Connection& db, const InsuranceCardIntoStock& card, const QString& faceNo,
                                               qint64 operatorId, const QString& operation = QStringLiteral("8"),
                                               qint64 feeItem = 0)
{
    // Runs without a commit of its own: both callers hold a SaveScope, and a returned message
    // makes them leave it uncommitted.
    db::StoredProc stock(db, S("SP_SF_ICKRK0_REG000"));
    stock.set(S("P_ICKNBH"), card.innerNo);
    stock.set(S("P_ICKH00"), card.cardNo);
    stock.set(S("P_YWCZ00"), operation);
    stock.set(S("P_ICKMM0"), QString());
    stock.set(S("P_KLDH00"), card.kind);
    stock.set(S("P_KMH000"), faceNo);
    stock.set(S("P_SFDM00"), feeItem);
    stock.set(S("P_YGBH00"), operatorId);
    stock.execProc();
    const QString message = stock.str(S("AS_YHMSG0")).trimmed();
    return {message, message.isEmpty() ? QString() : stock.str(S("AS_SYSMSG"))};
}

} // namespace

// Splits an age into years, months and days using average month lengths, so the parts are
// approximate. The birth day itself counts as day 1, which gives a newborn 0 years, 0 months, 1
// day and lets it pass the check against an all-zero age.
AgeParts BirthDateToAge(const QDate& birth, const QDate& today)
{
    AgeParts a;
    const qint64 span = birth.daysTo(today);
    // 30.4375 is 365.25 / 12, the mean length of a month.
    const int m = int(std::trunc(double(span) / 30.4375));
    a.years = m / 12;
    a.months = m % 12;
    // Years count as 365 days and months as 30 here, so the remainder can exceed a month. From
    // 2010-01-01 to 2020-01-01 there are 3652 days: 119 months, so 9 years 11 months, and 3652 -
    // (3285 + 330) + 1 = 38 days.
    a.days = int(span - (qint64(std::trunc(a.years * 365.0)) + qint64(std::trunc(a.months * 30.0)))) + 1;
    // Carries surplus days into months; days is whole, so this starts at 31. In the example 38
    // days become one month and 8 days, making 12 months.
    if (a.days >= 30.4375) {
        a.months += a.days / 30;
        a.days %= 30;
    }
    // Carries surplus months into years after the days have been carried: 9 years 12 months become
    // 10 years 0 months.
    if (a.months > 11) {
        a.years += a.months / 12;
        a.months %= 12;
    }
    return a;
}

// Counts back from today with years of 365.25 and months of 30.4375 days, each product cut to
// whole days. 1 year, 2 months, 3 days is 365 + 60 + 3 = 428 days back. It is not an exact inverse
// of BirthDateToAge, so converting there and back can move the date.
QDate AgeToBirthDate(const QString& years, const QString& months, const QString& days, const QDate& today)
{
    const qint64 back = qint64(std::trunc(number(years) * 365.25)) + qint64(std::trunc(number(months) * 30.4375)) + number(days);
    return today.addDays(-back);
}

// Draws the next record number, always starting with an asterisk. Without a Y in the setting it is
// a plain sequence value; with one it is the two-digit year and a zero-padded counter for that
// year.
QString NewRecordNo(db::Connection& db, const QString& yearlySetting, const QDate& today)
{
    const QString setting = yearlySetting.trimmed();
    if (!setting.contains(u'Y'))
        return u'*' + QString::number(db.nextValue(S("SQ_BM_BRXXB0_BRBLH0")));
    bool ok = false;
    // The digit count follows the semicolon, as in "Y;6"; a missing, invalid or non-positive count
    // becomes 5.
    int digits = setting.section(u';', 1).trimmed().toInt(&ok);
    if (!ok || digits <= 0)
        digits = 5;
    const QString year = today.toString(S("yy"));
    const QString counter = S("BRBLH0_") + year;
    // A counter row per year instead of a sequence made at run time; it never cycles.
    db::SaveScope save(db);
    // Creates the year's counter at 0 on first use and does nothing afterwards, so the read below
    // finds a row.
    save.exec(S("INSERT INTO BM_JSQ000 (JSQMC0, DQZ000) SELECT :mc, 0 WHERE NOT EXISTS "
                "(SELECT 1 FROM BM_JSQ000 WHERE JSQMC0 = :mc)"),
              {{S("mc"), counter}});
    // The dialect's locking clause is added so that, where it locks the row, a second desk waits
    // for the commit instead of reading the same value.
    const qint64 value =
        db.queryValue(S("SELECT DQZ000 FROM BM_JSQ000 WHERE JSQMC0 = :mc") + db.dialect().forUpdate(), {{S("mc"), counter}})
            .toInt()
        + 1;
    save.exec(S("UPDATE BM_JSQ000 SET DQZ000 = :v WHERE JSQMC0 = :mc"), {{S("v"), value}, {S("mc"), counter}});
    // Committed here, ahead of the patient's own save, so a number drawn for a registration that
    // later fails is not returned to the counter.
    save.commit();
    // With 5 digits, value 42 in the year 2025 gives "*2500042".
    return u'*' + year + (QString(23, u'0') + QString::number(value)).right(digits);
}

// Produces the text stored for a card password: scheme, rounds, salt and hash, separated by dollar
// signs. A blank password gives an empty text instead of a hash. Surrounding spaces are dropped,
// and VerifyCardPassword trims in the same way; the two must stay alike.
QString HashCardPassword(const QString& password)
{
    const QString typed = password.trimmed();
    if (typed.isEmpty())
        return {};
    // A fresh random salt for each call makes equal passwords store as different texts.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = pbkdf2(typed.toUtf8(), salt, PasswordRounds);
    return S("pbkdf2$") + QString::number(PasswordRounds) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
           + QString::fromLatin1(hash.toBase64());
}

// Recomputes the hash from the salt and round count held in the stored text. A card marked as
// having no password accepts only blank input; otherwise a stored text that is not in the
// four-part form is refused.
bool VerifyCardPassword(const QString& stored, bool noPassword, const QString& typed)
{
    if (noPassword)
        return typed.trimmed().isEmpty();
    // Base64 never contains a dollar sign, so a text written by HashCardPassword splits into
    // exactly four parts.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2")
        return false;
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray got = pbkdf2(typed.trimmed().toUtf8(), QByteArray::fromBase64(parts[2].toLatin1()), parts[1].toInt());
    // Compared in full so the time does not tell how much matched.
    if (got.size() != expected.size())
        return false;
    // Collects every differing bit; it stays 0 only when all bytes are equal.
    char diff = 0;
    for (int i = 0; i < got.size(); ++i)
        diff = char(diff | (got[i] ^ expected[i]));
    return diff == 0;
}

// These names are data as well as captions: SaveCardIssue passes them to the stored procedure and
// the deposit receipt prints them.
QString payKindName(PayKind kind)
{
    switch (kind) {
    case PayKind::Cash:
        return S("现金");
    case PayKind::Transfer:
        return S("转账");
    case PayKind::BankCard:
        return S("银行卡");
    case PayKind::Wallet:
        return S("电子钱包");
    }
    return S("现金");
}

// Puts an insurance card into stock in a transaction of its own, before any patient is saved. go
// tells the caller whether to carry on; when the procedure refuses, go is not set and message and
// detail hold its texts.
InsuranceCardStocking StockInsuranceCardNow(db::Connection& db, Ask& ask, const InsuranceCardIntoStock& card,
                                            const session::Operator& op)
{
    InsuranceCardStocking out;
    // COUNT and MIN without grouping return one row even when no card matches, so first() has a
    // row to give.
    const db::Row stock = db.query(S("SELECT COUNT(*) AS num, MIN(ZT0000) AS ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :kh"),
                                   {{S("kh"), card.cardNo}})
                              .first();
    // A card already in stock with state 0 is not stocked again; the user only decides whether to
    // go on with it.
    if (stock.integer(u"num") > 0 && stock.str(u"ZT0000").trimmed() == u"0") {
        out.go = ask.yes(S("系统提示"), S("医保卡号:") + card.cardNo + S("已入库登记,是否继续?"));
        return out;
    }
    db::SaveScope save(db);
    std::tie(out.message, out.detail) = stockInsuranceCard(db, card, common::TrimToFirstDigit(card.innerNo), op.id);
    if (!out.message.isEmpty())
        return out; // the scope rolls back
    save.commit();
    qCInfo(lcCardIssue) << "insurance card stocked:" << card.cardNo;
    out.go = true;
    return out;
}

// Looks for an earlier record with the same insurance id and name, both trimmed. Several matches
// are not reported: the first row returned is used, and the query asks for no order.
std::optional<ExistingRecord> FindExistingRecord(db::Connection& db, const QString& insuredId, const QString& name)
{
    const db::ResultSet rows = db.query(S("SELECT * FROM BM_BRXXB0 WHERE TRIM(YBID00) = :lvYBID00 AND BRXM00 = :lvBRXM00"),
                                        {{S("lvYBID00"), insuredId.trimmed()}, {S("lvBRXM00"), name.trimmed()}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    const auto t = [&](const char16_t* column) { return r.str(column).trimmed(); };
    // Filled by position, so these columns must stay in the order of ExistingRecord's fields; they
    // are all text, and a swap would compile unnoticed.
    return ExistingRecord{t(u"BRZJLX"), t(u"BRZJBH"), t(u"BRMZ00"), t(u"BRGJ00"), t(u"BRHYZK"), t(u"BRZY00"), t(u"BRDH00"),
                          t(u"BRSZSF"), t(u"BRSZS0"), t(u"BRSZZ0"), t(u"BRJTDZ"), t(u"BRYB00"), t(u"TYDWMC"),
                          t(u"BRLXGX"), t(u"BRLXXM"), t(u"BRLXDZ"), t(u"BRLXDH")};
}

// Takes the parameters once as a set of values, so the checks work on what was in force when it
// was loaded. Most switches are on only for exactly Y, while those compared with N are on for
// anything else, a blank value included.
CardIssueSettings CardIssueSettings::load()
{
    using session::parameterValue;
    CardIssueSettings s;
    s.ageRequired = parameterValue(S("SF_JKDJNLSFBT")).trimmed() == u"Y";
    s.noDefaultArea = parameterValue(S("SF_SFMRDYFW")).trimmed() == u"Y";
    s.depositLimit = session::chargeParameters.payments.depositLimitAmount;
    s.addressRule = session::chargeParameters.cards.brjksfyxxdz.trimmed();
    // Upper-cased because CheckCardIssue compares it with capital letters.
    s.phoneCheck = session::chargeParameters.patients.phoneNumberCheck.trimmed().toUpper();
    s.contactForMinors = parameterValue(S("SF_NLXDYSBSFXTLXR")).trimmed() == u"Y";
    s.nonCashMinimum = session::chargeParameters.payments.depositNonCashLimit;
    s.areaFromDictionary = parameterValue(S("SF_JKDYFWSFYZTYZDZ")).trimmed() == u"Y";
    s.noOpeningDeposit = parameterValue(S("SF_MZBRJKYJJW0")).trimmed() == u"Y";
    s.depositFreeFeeClasses = parameterValue(S("SF_LSTDBRFB"));
    s.cardWithoutDeposit = parameterValue(S("SF_KFSFKQ")).trimmed() == u"Y";
    s.unitPatientsDeposit = parameterValue(S("SF_TYDWBRSFJYJJJK"), S("Y")).trimmed();
    // The fallback -1 means that no fee class requires a unit name.
    s.unitRequiredFeeClasses = parameterValue(S("SF_BRJKDWMCSFWK"), S("-1")).trimmed();
    s.site = session::gSiteHospitalId.trimmed();
    s.autoRecordNo = session::chargeParameters.regSlip.autoRecordNo.trimmed() == u"Y";
    s.yearlyRecordNo = parameterValue(S("SF_MZJKSZDSCDBLHSFMNYGDL"), S("N"));
    s.citizenCardRefused = parameterValue(S("SF_SFXSSMKJK"), S("N")).trimmed() == u"Y";
    s.healthCardPrefix = session::gHealthCardPrefix;
    s.healthCardPrefixLen = session::gHealthCardPrefixLen;
    s.walletInUse = session::chargeParameters.payments.useEWallet == u"1";
    s.fillFromExistingRecord = parameterValue(S("SF_MZZYBRXXSFYZ"), S("N")).trimmed() == u"Y";
    s.recordBookPrintOffered = parameterValue(S("SF_SFDYMZBL")).trimmed() != u"N";
    s.receiptFromBook = session::chargeParameters.numberBooks.autoReceiptNo.trimmed() == u"1";
    s.ageInParts = parameterValue(S("SF_BRNLSFXSDY")).trimmed() == u"Y";
    s.otherPlaceCardOffered = parameterValue(S("SF_JK_YDSBK"), S("N")).trimmed() == u"Y";
    s.blacklistOffered = parameterValue(S("SF_BRJKSFQYHMD"), S("N")).trimmed() == u"Y";
    s.idCardReader = session::gUseIdCardReader == u"Y";
    s.staffInsuredOffered = parameterValue(S("SF_MZJKSFXSBYZGJK")).trimmed() != u"N";
    return s;
}

// Runs the checks in a fixed order and stops at the first refusal, so the user sees one problem at
// a time. It also writes to the form: blanks become defaults, a wallet balance may be filled in
// and a record number may be drawn. Those changes remain even when a later check refuses.
CheckOutcome CheckCardIssue(db::Connection& db, Ask& ask, CardIssueDesk& desk, const CardIssueSettings& settings,
                            CardIssueForm& form)
{
    if (form.certKind.trimmed().isEmpty())
        form.certKind = S("身份证");
    if (form.receiptSerial.trimmed().isEmpty())
        form.receiptSerial = S("0");
    if (!form.feeClassListed)
        return refuse(S("请所输入的费别不是有效的费别,请重新输入!"), S("edBRFBMC"));
    if (!form.accountClassListed)
        return refuse(S("请所输入的不是有效的账户类别,请重新输入!"), S("edJFLBMC"));
    for (QString* limit : {&form.warningLimit, &form.stopLimit, &form.arrears})
        if (limit->trimmed().isEmpty())
            *limit = S("0");
    if (form.feeClass.trimmed() == u"医保" && form.insCardNo.trimmed().isEmpty())
        return refuse(S("病人费别输入非法,您所输入的是医保类别,但没有医保卡号相对应!"), S("edBRFBMC"));
    for (QString* age : {&form.years, &form.months, &form.days})
        if (age->trimmed().isEmpty())
            *age = S("0");
    const int years = number(form.years);
    // Refuses an age of zero in all three parts. A negative year can slip through the sum, as -1
    // years and 2 months give 1, and is caught by the separate test on years below.
    if (years + number(form.months) + number(form.days) <= 0)
        return refuse(S("年龄不能为空值，请重新输入"), S("edBRLL00_2"));
    // The database server's date is used, so a wrong clock on the workstation does not affect the
    // check or a yearly record number.
    const QDate today = db.serverNow().date();
    if (form.birthDate > today)
        return refuse(S("病人出生日期不能大于当前日期！"), S("edBRCSRQ"));
    // A birth date still equal to openedDate is taken as not entered; with this setting on, such a
    // date is refused even if it is the true one.
    if (settings.ageRequired && form.birthDate == form.openedDate)
        return refuse(S("年龄未输入"), S("edBRCSRQ"));
    if (years < 0)
        return refuse(S("年龄不能为负数，请重新输入"), S("edBRLL00_2"));
    if (settings.site == u"970768" && years == 0)
        return refuse(S("年龄不能为零，请重新输入"), S("edBRLL00_2"));
    if (settings.noDefaultArea && form.area.trimmed().isEmpty())
        return refuse(S("地域范围不能为空，请重新输入"), S("edBRDYFW"));

    if (form.deposit.trimmed().isEmpty())
        form.deposit = S("0");
    // An unreadable amount is a refusal, not a zero; only a blank one was turned into 0 above.
    const std::optional<Money> depositValue = typedAmount(form.deposit.trimmed());
    if (!depositValue)
        return refuse(S("您所输入的现金的金额应该是数值型数据!"), S("BtnConfirm"));
    const Money deposit = *depositValue;
    if (deposit < Money())
        return refuse(S("您所输入的预交金额不合法,请重新输入!"), S("edYJJE00"));
    // A limit of zero or less switches this check off.
    if (settings.depositLimit > Money() && deposit > settings.depositLimit)
        return refuse(S("交入的预交金超过限额,请重新输入!"), S("edYJJE00"), S("非法操作"));
    if (!form.requiredEmpty.isEmpty())
        return refuse(form.requiredEmpty + S("  不能为空，请重新输入!"), QString());

    struct Field {
        const QString* value;
        const char* control;
    };
    // Rule Y demands the four address parts, and YN demands the home phone as well. YNN is a
    // different rule, handled further down.
    if (settings.addressRule == u"Y" || settings.addressRule == u"YN") {
        // The order decides which control gets the focus when several fields are empty: province,
        // detail, city, town, then phone.
        std::vector<Field> order = {{&form.province, "edBRDZSF"}, {&form.detail, "edBRJTDZ"}, {&form.city, "edBRDZS0"},
                                    {&form.town, "edBRDZZ0"}};
        if (settings.addressRule == u"YN")
            order.push_back({&form.homePhone, "edBRDH00"});
        for (const Field& f : order)
            if (f.value->trimmed().isEmpty())
                return refuse(settings.addressRule == u"Y" ? S("病人详细地址不能为空！,请重新输入!")
                                                           : S("病人详细地址和家庭电话不能为空！,请重新输入!"),
                              QString::fromLatin1(f.control), S("非法操作"));
    }
    const QString home = form.homePhone.trimmed(), mobile = form.contactPhone.trimmed();
    // The letters combine two checks. For phone length, M and W ask while Y and Q refuse; for the
    // identity number below, R and W ask while E and Q refuse. W therefore asks about both and Q
    // enforces both.
    if (settings.phoneCheck == u"M" || settings.phoneCheck == u"W") {
        // The asking mode looks at one number, the home phone if there is one and otherwise the
        // mobile; the refusing mode looks at both. Blank numbers pass in either mode.
        const QString phone = !home.isEmpty() ? home : mobile;
        if (!phone.isEmpty() && phone.size() < 8
            && !ask.yes(S("提示"), S("提示：病人信息里的电话号码小于8位，是否继续")))
            return shownRefusal();
    } else if (settings.phoneCheck == u"Y" || settings.phoneCheck == u"Q") {
        if ((!home.isEmpty() && home.size() < 8) || (!mobile.isEmpty() && mobile.size() < 8)) {
            ask.tell(session::appTitle(), S("病人信息里的电话号码不能小于8位，请修改完再操作!"), Icon::Warning);
            return shownRefusal();
        }
    }
    // An empty text means that the certificate number agrees with birth date and sex. A mismatch
    // matters only under R, W, E or Q; other settings ignore it.
    const QString identity =
        common::ValidatePatientIdentity(form.certNo.trimmed(), form.birthDate.toString(S("yyyyMMdd")), form.sex.trimmed());
    if (!identity.isEmpty()) {
        if (settings.phoneCheck == u"R" || settings.phoneCheck == u"W") {
            if (!ask.yes(S("省份证校验提示"), identity))
                return shownRefusal(S("edBRZJBH"));
        } else if (settings.phoneCheck == u"E" || settings.phoneCheck == u"Q") {
            ask.tell(session::appTitle(), identity, Icon::Warning);
            return shownRefusal(S("edBRZJBH"));
        }
    }
    if (settings.addressRule == u"YNN") {
        if (form.occupation.trimmed().isEmpty())
            return refuse(S("病人职业不能为空！,请输入!"), S("edBRZY00"));
        if (form.province.trimmed().isEmpty())
            return refuse(S("病人地址(省)不能为空！,请输入!"), S("edBRDZSF"));
        const int least = settings.site == u"970768" ? 6 : 10;
        // GBK stores a Chinese character in two bytes, so half the byte count is the number of
        // Chinese characters and two ASCII characters count as one. Six Chinese characters make 12
        // bytes and count as 6: enough at the site with the lower limit, too few elsewhere.
        if (text::toGbk(form.province).size() / 2 < least)
            return refuse(least == 6 ? S("病人的地址(省)字数不能小于6个字,请重新输入!") : S("病人的地址(省)字数不能小于10个字,请重新输入!"),
                          S("edBRDZSF"));
    }
    if (settings.contactForMinors && form.contactName.trimmed().isEmpty()) {
        const int adult = settings.site == u"970712" || settings.site == u"970604" ? 14 : 18;
        // The limit itself is included: with 18, a patient aged 18 still needs a contact and one
        // aged 19 does not.
        if (years <= adult)
            return refuse(S("请在‘家长或联系人’框里输入家长姓名!"), S("edBRLXXM"));
    }
    // A deposit needs a card to go with it, bought now or an insurance card. The rule applies only
    // where the window offers card buying, and the focus moves to the tick box only if it can be
    // used.
    if (deposit > Money() && form.buyCardVisible && !form.buyCard && !form.useInsuranceCard)
        return refuse(S("提示:本系统运行要求只有持卡病人才能交预交金,该病人有交预交金,请进行分配病人新卡号!"),
                      form.buyCardEnabled ? S("ckBuyCard") : QString());
    // A transfer needs account, bank and paying unit; a bank card payment needs the account number
    // only.
    if (form.payKind == PayKind::Transfer) {
        if (form.accountNo.trimmed().isEmpty())
            return refuse(S("请输入转账号或支票号!"), S("edZPH000"));
        if (form.bank.trimmed().isEmpty())
            return refuse(S("请输入开户银行或支票银行!"), S("edZPYH00"));
        if (form.transferUnit.trimmed().isEmpty())
            return refuse(S("请输入转账单位!"), S("edZZDW00"));
    } else if (form.payKind == PayKind::BankCard && form.accountNo.trimmed().isEmpty()) {
        return refuse(S("请输入转账号或支票号!"), S("edZPH000"));
    }
    // This holds for a deposit of zero too: with a minimum above zero, choosing transfer or bank
    // card without an amount is refused.
    if ((form.payKind == PayKind::Transfer || form.payKind == PayKind::BankCard) && deposit < settings.nonCashMinimum)
        return refuse(S("银行卡或转账金额不能低于系统参数设置的最低限额 ") + settings.nonCashMinimum.plainText()
                          + S("元,请重新输入!"),
                      S("edYJJE00"), S("系统提示"));
    // A blank balance is asked of the desk and kept in the form, so a repeated check does not ask
    // again. No answer ends the check without a further message, and a balance that cannot be read
    // as money counts as too small.
    if (form.payKind == PayKind::Wallet) {
        std::optional<Money> balance = Money::parse(form.walletBalance.trimmed());
        if (form.walletBalance.trimmed().isEmpty()) {
            balance = desk.walletBalance();
            if (!balance)
                return shownRefusal();
            form.walletBalance = balance->toString(2);
        }
        if (!balance || *balance < deposit)
            return refuse(S("电子钱包余额不足!"), S("BtnConfirm"));
    }
    if (settings.areaFromDictionary
        && db.queryValue(S("SELECT COUNT(*) AS sl FROM VW_BM_FWBJ00 WHERE qtlbmc = :area"), {{S("area"), form.area.trimmed()}})
                   .toInt()
               == 0)
        return refuse(S("你所填入的地域范围不在通用字典中，请按空格键选择你想要的内容!"), S("edBRDYFW"));
    // An opening deposit is demanded when a card is bought, unless cards may go without one, or
    // when the record book is charged. Listed fee classes are exempt, and noOpeningDeposit
    // switches the whole rule off.
    if (!settings.noOpeningDeposit && !listed(settings.depositFreeFeeClasses, form.feeClassId)
        && ((form.buyCard && !settings.cardWithoutDeposit) || form.recordBookFee)) {
        // The permitted arrears count towards the sum: a deposit of 0.40 with arrears of 0.60
        // reaches the required 1 yuan.
        const Money covered = deposit + Money::parse(form.arrears.trimmed()).value_or(Money());
        // Y applies the rule to everybody, N only to patients without a unit, and any other value
        // to nobody.
        const bool unitRule =
            settings.unitPatientsDeposit == u"Y" || (settings.unitPatientsDeposit == u"N" && form.unitName.trimmed().isEmpty());
        if (covered < Money::fromYuan(1) && unitRule)
            return refuse(S("请先交足够的预交金额后,再进行本操作!"), S("edYJJE00"), S("系统提示"));
    }
    // Only patients who are not insured need this right; the desk does its own telling, so the
    // refusal carries no text.
    if (!form.insuredKind && !desk.vipModuleRight(form.feeClassId))
        return shownRefusal(S("edBRFBMC"));
    if (settings.unitRequiredFeeClasses != u"-1" && form.unitName.trimmed().isEmpty()
        && listed(settings.unitRequiredFeeClasses, form.feeClassId))
        return refuse(S("病人费别为[") + form.feeClass + S("] 建卡时,单位名称不能为空！"), S("edTYDWMC"));
    const QString record = form.recordNo.trimmed();
    // Done last, so that no number is drawn for a form another check would refuse. The number
    // stays in the form, and a second attempt with the same form keeps it, because only a lone
    // asterisk or a blank asks for a new one.
    if (record == u"*" || (record.isEmpty() && settings.autoRecordNo))
        form.recordNo = NewRecordNo(db, settings.yearlyRecordNo, today);
    return {};
}

// Saves everything in one transaction. Each early return leaves the scope before commit(), which
// undoes the card stocking and the patient together; saved is set only after the commit. The form
// must have passed CheckCardIssue, because amounts that cannot be read are taken as zero here
// without a message.
CardIssueOutcome SaveCardIssue(db::Connection& db, Ask& ask, const CardIssueForm& form, const CardIssueInput& input,
                               const session::Operator& op)
{
    CardIssueOutcome out;
    const Money deposit = Money::parse(form.deposit.trimmed()).value_or(Money());
    const auto zeroWhenEmpty = [](const QString& v) { return v.trimmed().isEmpty() ? S("0") : v.trimmed(); };
    // These two are declared outside the transaction's block because the debit's record may be
    // dropped only after the commit.
    interfaces::WalletRecovery recovery;
    QString walletRecord;
    {
        db::SaveScope save(db);
        if (input.insuranceCard) {
            // The face number is the one given explicitly, else the insurance card number on the
            // form, else the card's inner number.
            const QString face = !input.stockFaceNo.isEmpty()             ? input.stockFaceNo
                                 : form.insCardNo.trimmed().isEmpty() ? input.insuranceCard->innerNo
                                                                      : form.insCardNo.trimmed();
            std::tie(out.message, out.detail) =
                stockInsuranceCard(db, *input.insuranceCard, face, op.id, input.stockOperation, input.stockFeeItem);
            if (!out.message.isEmpty())
                return out;
        }
        // Stays a null value when the form names no unit, instead of becoming unit 0.
        db::Value unitId;
        if (!form.unitId.trimmed().isEmpty())
            unitId = form.unitId.trimmed().toLongLong();
        db::StoredProc p(db, S("SP_SF_BRXX00_REG000"));
        // The whole deposit goes to one of two amounts: cash to AD_XJYE00, any other kind to
        // AD_ZZYE00. 100 yuan by bank card is passed as 0 and 100.
        const bool cash = form.payKind == PayKind::Cash;
        // Pairs each procedure parameter with its value by name, so the order of entries does not
        // matter. Where the form is blank, zeroWhenEmpty sends "0" in place of an empty text.
        const std::pair<const char*, db::Value> values[] = {
            {"AS_ICKH00", zeroWhenEmpty(input.cardNo)},
            {"AS_MRN000", zeroWhenEmpty(form.caseRecordNo)},
            {"AS_BRBLH0", form.recordNo},
            {"AS_BRXM00", form.name.trimmed()},
            {"AS_BRXB00", form.sex},
            {"AS_BRXX00", form.bloodType},
            {"AS_BRCSRQ", form.birthDate.toString(S("yyyyMMdd"))},
            {"AS_BRHYZK", form.marital},
            {"AS_BRZY00", form.occupation},
            {"AS_BRMZ00", form.nation},
            {"AS_BRGJ00", form.nationality},
            {"AS_BRZJLX", form.certKind},
            {"AS_BRZJBH", form.certNo},
            {"AS_FBMC00", form.feeClass},
            {"AS_GFZH00", zeroWhenEmpty(form.publicFeeNo)},
            {"AS_BRDYFW", form.area},
            {"AS_BRDH00", form.homePhone},
            {"AS_BRSZSF", form.province.trimmed()},
            {"AS_BRSZS0", form.city.trimmed()},
            {"AS_BRSZZ0", form.town.trimmed()},
            {"AS_BRJTDZ", form.detail.trimmed()},
            {"AS_BRYB00", form.postcode},
            {"AD_TYDWID", unitId},
            {"AS_TYDWMC", form.unitName},
            {"AS_BRLXGX", form.contactRelation},
            {"AS_BRLXXM", form.contactName},
            {"AS_BRLXDZ", form.contactAddress},
            {"AS_BRLXDH", form.contactPhone},
            {"AS_BRZTQK", form.workState},
            {"AS_BRJKQK", form.health},
            {"AS_BRLX00", form.patientType},
            {"AS_JFLBMC", form.accountClass},
            {"AD_XJYE00", cash ? deposit : Money()},
            {"AD_ZZYE00", cash ? Money() : deposit},
            {"AD_BJJE00", Money::parse(form.warningLimit.trimmed()).value_or(Money())},
            {"AD_TYJE00", Money::parse(form.stopLimit.trimmed()).value_or(Money())},
            {"AD_YXQFJE", Money::parse(form.arrears.trimmed()).value_or(Money())},
            {"AS_KL0000", HashCardPassword(input.password)},
            {"AS_ZFFSMC", payKindName(form.payKind)},
            {"AS_ZPH000", form.accountNo},
            {"AS_ZPKHYH", form.bank},
            {"AS_ZPDWMC", form.transferUnit},
            {"AD_CZY000", op.id},
            {"AS_CZYXM0", op.name},
            {"AD_CZYKSH", op.departmentId},
            {"AS_YJJXH0", zeroWhenEmpty(form.receiptSerial)},
            // A number from the book is taken at the save: the one shown may have gone to another desk.
            {"as_ZDQH00", session::chargeParameters.numberBooks.autoReceiptNo.trimmed() == u"1" ? S("Y") : S("N")},
            {"AS_YBKH00", zeroWhenEmpty(form.insCardNo)},
            {"AS_YBID00", zeroWhenEmpty(form.insPersonId)},
            {"AS_YBLB00", zeroWhenEmpty(form.insuranceCategory)},
            {"AS_SFYB00", form.insuredFlag},
            {"AS_SFSBLF", form.recordBookFee ? S("Y") : S("N")},
            {"AD_YGBH00", form.staffTag >= 1 ? form.staffTag : -1},
            {"AD_SFYD00", form.preferential ? S("1") : S("0")},
            {"AS_SFYXJB", form.priorityFlag.isEmpty() ? db::Value() : db::Value(form.priorityFlag)},
            {"PCOMMIT", form.commitFlag},
            {"AS_BJJBIE", form.insuranceExtras[0]},
            {"AS_TSSXMC", form.otherAttribute.trimmed()},
            {"as_YBTSBZ", form.specialDiseaseRight && form.specialDiseaseShown && form.specialDisease && form.insuredKind ? S("Y") : S("N")},
            {"as_XZQH00", form.insuranceExtras[1]},
            {"as_GRSFEN", form.insuranceExtras[2]},
            {"as_GRSFMC", form.insuranceExtras[3]},
            {"as_SFBLWT", form.insuranceExtras[4]},
            {"as_CARD16", form.insuranceExtras[5]},
            {"as_MSKF00", form.waiveCardFee ? S("Y") : S("N")},
            {"as_JG0000", form.nativePlace.trimmed()}};
        for (const auto& [name, value] : values)
            p.set(QString::fromLatin1(name), value);
        p.execProc();
        // The procedure reports a refusal through this text, not through an exception; empty means
        // success.
        out.message = p.str(S("AS_YHMSG0")).trimmed();
        if (!out.message.isEmpty()) {
            out.detail = p.str(S("AS_SYSMSG"));
            return out;
        }
        // The document number is needed by the wallet debit below and by the receipt.
        out.depositDocNo = p.integer(S("AD_PJH000"));
        out.settlementNo = p.integer(S("AD_JZDH00"));
        // The one-card service's card is given out by this save and by no later one.
        if (input.oneCardRecord != 0)
            save.exec(S("DELETE FROM IC_YKTFK0 WHERE JLID00 = :id"), {{S("id"), input.oneCardRecord}});
        out.receiptNo = p.str(S("AS_PJXH00")).trimmed();
        out.patientId = p.integer(S("AD_BRID00"));
        // The photo waits for the patient id the procedure has just given out, and is stored as
        // Base64 text.
        if (!input.photo.isEmpty())
            save.exec(S("INSERT INTO BM_BRZPXX (JLID00, BRID00, EPHOTO) VALUES (:id, :brid, :photo)"),
                      {{S("id"), db.nextValue(S("SQ_BM_BRZPXX_JLID00"))}, {S("brid"), out.patientId}, {S("photo"), QString::fromLatin1(input.photo.toBase64())}});
        if (form.payKind == PayKind::Wallet && deposit > Money()) {
            // The card is debited last, when everything else of the save stands; its record stays on
            // disk until the commit, so a debit whose save is lost is credited back at the next start.
            if (!interfaces::PayByWallet(ask, db, recovery, S("0"), deposit, out.depositDocNo, out.patientId, walletRecord,
                                         op.id, op.name)) {
                // The debit failed, so the patient just written is rolled back on return. The two
                // ids are cleared so that no caller uses numbers that no longer exist.
                ask.tell(S("提示"), S("电子钱包扣费不成功!操作失败"), Icon::Information);
                out.shown = true;
                out.patientId = 0;
                out.depositDocNo = 0;
                return out;
            }
        }
        save.commit();
    }
    // Only now, with the save committed, is the debit final. Dropping its record earlier would
    // leave nothing to credit it back from if the commit failed.
    if (!walletRecord.isEmpty())
        recovery.drop(walletRecord);
    out.saved = true;
    qCInfo(lcCardIssue) << "card issue saved: patient" << out.patientId << "card" << input.cardNo.trimmed();
    return out;
}

// Returns thirteen texts read by position, so an empty one must keep its place. The card's balance
// and deposit are read back from the database, so this has to run after the save.
QStringList CardIssueReceiptTexts(db::Connection& db, const CardIssueForm& f, const CardIssueOutcome& out, const QString& cardNo)
{
    QString balance, cardDeposit, cardFlag = QStringLiteral("0");
    // Both blank and "0" stand for no card; then the two card amounts stay empty and the final
    // flag stays "0".
    if (!cardNo.trimmed().isEmpty() && cardNo != u"0") {
        const db::ResultSet rows =
            db.query(QStringLiteral("SELECT A.ICKJE0, B.ZYE000 FROM IC_YHXX00 A, SF_BRZHXX B WHERE A.BRID00 = B.BRID00 "
                                    "AND B.JFLBID = 1 AND A.ICKH00 = :card"),
                     {{QStringLiteral("card"), cardNo.trimmed()}});
        if (!rows.empty()) {
            balance = rows[0].money(u"ZYE000").plainText();
            cardDeposit = rows[0].money(u"ICKJE0").plainText();
            cardFlag = QStringLiteral("1");
        }
    }
    // The receipt number given out by the save takes precedence; the serial on the form is used
    // only when none came back.
    return {payKindName(f.payKind), f.name.trimmed(), f.recordNo.trimmed(), f.deposit.trimmed(), QString(), f.transferUnit, f.bank,
            f.accountNo, QString::number(out.depositDocNo), out.receiptNo.isEmpty() ? f.receiptSerial : out.receiptNo, balance,
            cardDeposit, cardFlag};
}

// Picks one way of printing from the parameters, the first match winning. The template and the
// cover ignore the tick box; overprint and first-page file are printed only when it is ticked.
RecordBookPrint ChooseRecordBookPrint(bool recordBookTicked, RecordBookFormats formats)
{
    if (session::parameterValue(S("SF_MZBLH0")).trimmed() != u"1")
        return RecordBookPrint::None;
    if (session::parameterValue(S("SF_PRINTBLSYZDY"), S("0")).trimmed().toInt() >= 1)
        return RecordBookPrint::Template;
    const QString format = session::parameterValue(S("SF_MZBLSYGS")).trimmed();
    if (format == u"1")
        return recordBookTicked ? RecordBookPrint::Overprint : RecordBookPrint::None;
    // Format 2 without a first-page file falls back to the cover, as does any unknown or blank
    // format. The cover is then printed even when the box is not ticked.
    if (format != u"2" || formats == RecordBookFormats::NoFirstPageFile)
        return RecordBookPrint::Cover;
    return recordBookTicked ? RecordBookPrint::FirstPageFile : RecordBookPrint::None;
}

// Carries one press of the confirm button from check to printing. A return before saved is set
// means that no patient was registered, and the other fields of the result tell the window what to
// reset.
CardIssueConfirmation ConfirmCardIssue(db::Connection& db, Ask& ask, CardIssueWindowDesk& desk,
                                       const CardIssueSettings& settings, CardIssueForm& form, const CardIssueRun& run,
                                       const session::Operator& op)
{
    CardIssueConfirmation result;
    result.check = CheckCardIssue(db, ask, desk, settings, form);
    // Called before the result is tested, because even a refused check may have changed the form.
    desk.showChecked(form, result.check);
    if (!result.check.passed)
        return result;
    // Ends the attempt when no card could be obtained: the window gets card number "0" and is told
    // to clear the password, and nothing is saved.
    const auto noCard = [&result] {
        result.cardNo = S("0");
        result.cardNoChanged = true;
        result.passwordCleared = true;
        return result;
    };

    CardIssueInput input;
    // The card is read now, at the save, if the run asks for it; otherwise a number stocked
    // earlier is used.
    if (form.useInsuranceCard && run.readInsuranceCardAtSave) {
        QString card, inner;
        if (!desk.readInsuranceCard(card, inner)) {
            ask.message(S("提示"), S("请核对医保卡类是否设置正确后再重新读卡！"), Icon::Question, Buttons::Ok, Answer::Ok);
            return noCard();
        }
        card = card.trimmed();
        const db::Row stock = db.query(S("SELECT COUNT(*) AS num, MIN(ZT0000) AS ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :kh"),
                                       {{S("kh"), card}}).first();
        // A card not in stock, or in it but not free, goes into the stock with the save.
        if (stock.integer(u"num") == 0 || stock.str(u"ZT0000").trimmed() != u"0")
            input.insuranceCard = InsuranceCardIntoStock{card, inner.trimmed(), session::loginIni.insuranceClient.cardType};
        else if (!ask.yes(S("系统提示"), S("医保卡号:") + card + S("已入库登记,是否继续?")))
            return result;
        input.cardNo = card;
    } else if (form.useInsuranceCard && !run.stockedInsuranceCardNo.isEmpty()) {
        input.cardNo = run.stockedInsuranceCardNo;
    }
    // A bought card comes second, so its number replaces that of an insurance card taken above.
    if (form.buyCard) {
        const std::optional<CardIssueWindowDesk::BoughtCard> bought = desk.buyCard();
        if (!bought)
            return noCard();
        input.cardNo = bought->cardNo.trimmed();
        input.password = bought->password;
        // The length test matters: with length 0, left() returns an empty text, which would equal
        // an empty prefix and refuse every card.
        if (settings.citizenCardRefused && !run.railway && settings.healthCardPrefixLen > 0
            && input.cardNo.left(settings.healthCardPrefixLen) == settings.healthCardPrefix) {
            ask.message(session::appTitle(), S("该卡类型为市民卡,不能在此处进行建卡登记！"), Icon::Warning, Buttons::Ok, Answer::Ok);
            return result;
        }
    }
    // Set before the save, so the window learns the card number even when the save is refused or
    // fails.
    result.cardNo = input.cardNo;
    result.cardNoChanged = true;
    input.photo = run.photo;
    // An exception leaves SaveCardIssue's scope uncommitted, so by the time it is caught here the
    // transaction has been undone.
    try {
        result.outcome = SaveCardIssue(db, ask, form, input, op);
    } catch (const std::exception& e) {
        desk.showDbError(S("非法操作"), S("病人首页登记出现未知的错误,请稍侯再试!"),
                         S("执行存储过程SP_SF_BRXX00_REG000失败,") + QString::fromUtf8(e.what()));
        return result;
    }
    if (!result.outcome.saved) {
        // A failed wallet debit has already been announced; only the procedures' refusals still
        // need their texts shown.
        if (!result.outcome.shown)
            desk.showForm(S("操作失败"), result.outcome.message, result.outcome.detail);
        return result;
    }
    // The patient is committed from here on, and nothing below can undo the registration.
    result.saved = true;

    const CardIssueOutcome& out = result.outcome;
    const QString name = form.name.trimmed();
    if (session::parameterValue(S("SF_BRJKSFQYHMD"), S("N")).trimmed() == u"Y" && form.blacklist)
        desk.addToBlacklist(out.patientId, name, form.sex);
    // Applies only if the patient is still not insured at this point; the flag tells the window
    // that the entry has been made.
    if (form.selfPayInsuredPending && !form.insuredKind) {
        desk.addToSelfPayInsured(out.patientId, name, form.sex);
        result.selfPayInsuredListed = true;
    }
    // No receipt is printed for a registration without a deposit.
    if (Money::parse(form.deposit.trimmed()).value_or(Money()) > Money())
        desk.printDepositReceipt(CardIssueReceiptTexts(db, form, out, input.cardNo));
    // The tick is taken from the run, not from the form's recordBookFee, so printing and charging
    // for the book are independent.
    switch (ChooseRecordBookPrint(run.recordBookTicked)) {
    case RecordBookPrint::None:
        break;
    case RecordBookPrint::Template:
        desk.printFirstPageTemplate(form.recordNo.trimmed());
        break;
    case RecordBookPrint::Overprint:
        desk.printFirstPageOverprint({form.recordNo.trimmed(), name, form.sex, form.years, form.marital, form.occupation, form.unitName});
        break;
    case RecordBookPrint::Cover:
        desk.printRecordCover({name, form.sex, common::YmdToChineseDate(form.birthDate.toString(S("yyyyMMdd"))),
                               form.recordNo.trimmed(), form.marital, form.contactPhone});
        break;
    case RecordBookPrint::FirstPageFile:
        desk.printFirstPageFr3(form.recordNo.trimmed());
        break;
    }
    if (session::parameterValue(S("SF_YBBRJKXXSFSC"), S("N")).trimmed() == u"Y" && form.insuredKind && input.cardNo != u"0")
        desk.submitCitizenInfo(input.cardNo);
    return result;
}

// The number is only read, not reserved. With automatic numbering the save takes its own, so the
// receipt may carry a different one.
QString CurrentDepositReceiptNo(db::Connection& db, qint64 operatorId)
{
    return tables::ReceiptBooks::current(db, tables::ReceiptBooks::DepositReceipts, operatorId);
}

} // namespace his::cards
