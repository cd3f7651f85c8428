/*
 * Turns the key=value lines of an insurance client's reply into an InsuranceReply, checks its
 * numbers and binds it to stored procedures. ParseInsuranceReplyLine is called once per line and
 * builds up the same reply object. Bad numbers do not stop the parsing: the field becomes zero and
 * the first offending key is kept in rangeError or notANumber. InsuranceReplyRangeError reports
 * the former, while SettlementReplyError looks at the latter and then tests the amounts against
 * the requested total, so a caller needs both before BindInsuranceReply passes the values on.
 */
#include "InsuranceReply.h"

#include "platform/core/TypedAmount.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"

#include <QRegularExpression>

namespace his::interfaces {

namespace {

struct TextKey {
    const char16_t* key;
    QString InsuranceReply::*value;
};
struct AmountKey {
    const char16_t* key;
    Money InsuranceReply::*value;
};

// Keys that are copied as text. They are compared case-sensitively, and a new text field needs
// only a row here. When a key comes twice, the later line wins.
const TextKey textKeys[] = {
    {u"success", &InsuranceReply::success}, {u"error", &InsuranceReply::error}, {u"cardno", &InsuranceReply::cardNo},
    {u"id0000", &InsuranceReply::personId}, {u"xming0", &InsuranceReply::name}, {u"xbie00", &InsuranceReply::sex},
    {u"brnl00", &InsuranceReply::age}, {u"csrq00", &InsuranceReply::birthDate},
    {u"dwmc00", &InsuranceReply::employerName}, {u"icztmc", &InsuranceReply::cardStateName},
    {u"gzztmc", &InsuranceReply::workState}, {u"dqmc00", &InsuranceReply::areaName},
    {u"fzxmc0", &InsuranceReply::centreName}, {u"xzqh00", &InsuranceReply::areaCode},
    {u"grsfen", &InsuranceReply::identityCode}, {u"grsfmc", &InsuranceReply::identityName},
    {u"sfblwt", &InsuranceReply::replyFlag}, {u"card16", &InsuranceReply::longCardNo},
    {u"valid0", &InsuranceReply::valid}, {u"bnghyy", &InsuranceReply::refuseReason},
    {u"grzhye", &InsuranceReply::accountBalance}, {u"ghksmc", &InsuranceReply::regDeptName},
    {u"ghfy00", &InsuranceReply::regFee}, {u"ghlsh0", &InsuranceReply::regSerialNo},
    {u"sfrq00", &InsuranceReply::chargeDate}, {u"cxdjh0", &InsuranceReply::cancelDocNo},
    {u"bqbm00", &InsuranceReply::diseaseCode}, {u"cfxms0", &InsuranceReply::prescriptionItemCount},
    {u"djlsh0", &InsuranceReply::docSerialNo}, {u"tjlsh0", &InsuranceReply::checkupSerialNo},
    {u"mzlsh0", &InsuranceReply::visitSerialNo}, {u"cardid", &InsuranceReply::oneCardId},
    {u"cardstatus", &InsuranceReply::cardStatus}, {u"ttc", &InsuranceReply::oneCardTtc},
    {u"lockdate", &InsuranceReply::oneCardLockDate}, {u"unlockdate", &InsuranceReply::oneCardUnlockDate},
    {u"unlocktime", &InsuranceReply::oneCardUnlockTime}, {u"datestamp", &InsuranceReply::oneCardDateStamp},
    {u"black", &InsuranceReply::blacklistFlag}, {u"bjjbie", &InsuranceReply::careLevel},
    {u"tjksmc", &InsuranceReply::checkupDeptName}, {u"dblb00", &InsuranceReply::benefitCategoryCode},
    {u"dblbmc", &InsuranceReply::benefitCategoryName},
};

// Keys read through amountOf, which also records them in amountsGiven. SettlementReplyError relies
// on that record to tell an amount that was sent from one left out.
const AmountKey amountKeys[] = {
    {u"zhzfe0", &InsuranceReply::accountPaid}, {u"grzfe0", &InsuranceReply::selfPaid},
    {u"jjzfe0", &InsuranceReply::fundPaid}, {u"bcbxf0", &InsuranceReply::reimbursed},
    {u"dbzhzf", &InsuranceReply::seriousAccountPaid}, {u"dbgrzf", &InsuranceReply::seriousSelfPaid},
    {u"dbjjzf", &InsuranceReply::seriousFundPaid}, {u"bjjjzf", &InsuranceReply::careFundPaid},
    {u"gwzhye", &InsuranceReply::civilServantBalance}, {u"gwybz0", &InsuranceReply::civilServantSubsidy},
    {u"sybxzf", &InsuranceReply::maternityPaid}, {u"ylzfje", &InsuranceReply::selfPayAmount},
    {u"cfdxje", &InsuranceReply::overCapAmount}, {u"sbzfe0", &InsuranceReply::socialInsPaid},
    {u"bjzfe0", &InsuranceReply::carePaid},
};

void outOfRange(InsuranceReply& r, const QString& key)
{
    // The first key out of range is kept, so the message names where the trouble began.
    if (r.rangeError.isEmpty())
        r.rangeError = key;
}

// Blank and text that is no number both give 0 (a text marks the reply); an amount beyond what an
// amount column holds, or not finite, gives 0 and marks the reply out of range.
Money amountOf(InsuranceReply& r, const QString& key, const QString& text)
{
    // Recorded before the value is read, so "grzfe0=" with nothing behind it counts as given, with
    // amount 0.
    r.amountsGiven.insert(key.toLower());
    const ReplyNumber n = ReadReplyNumber(text);
    if (n.kind == ReplyNumber::OutOfRange)
        outOfRange(r, key);
    else if (n.kind == ReplyNumber::NotANumber && !text.trimmed().isEmpty() && r.notANumber.isEmpty())
        r.notANumber = key;
    return n.amount;
}

// The visit count is read as an amount and must be a whole number from 0 up.
qint64 visitCountOf(InsuranceReply& r, const QString& key, const QString& text)
{
    const Money n = amountOf(r, key, text);
    // "3.00" passes and gives 3; "2.50" differs from its rounded value and is marked out of range,
    // as is a negative count.
    if (n < Money() || n.rounded(0) != n) {
        outOfRange(r, key);
        return 0;
    }
    return n.units() / Money::Scale;
}

// A count is a whole number from 0 up; blank counts as none.
void checkCount(InsuranceReply& r, const QString& key, const QString& value)
{
    bool ok = false;
    // Unlike the visit count this is parsed as an integer, so "3.0" is marked too. The stored text
    // stays as it came.
    const qint64 n = value.toLongLong(&ok);
    if (!value.isEmpty() && (!ok || n < 0))
        outOfRange(r, key);
}

} // namespace

ReplyNumber ReadReplyNumber(const QString& text)
{
    // Plain decimals only, in whole fen like any amount typed: a number with an exponent ("1e1")
    // or a third place ("19.001") is refused like one out of range, never rounded into one.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    // The pattern lets every part be absent, so a lone sign or point matches it; without digits in
    // either group it is still no number.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        // What the old readers took for a number though it is none.
        QString word = t.toLower();
        // One sign is dropped so that "-inf" is caught like "inf". Both end as OutOfRange rather
        // than NotANumber, which marks the reply through rangeError.
        if (word.startsWith(u'+') || word.startsWith(u'-'))
            word.remove(0, 1);
        const bool infinite = word == u"inf" || word == u"infinity" || word == u"nan";
        return {infinite ? ReplyNumber::OutOfRange : ReplyNumber::NotANumber, {}};
    }
    const std::optional<Money> amount = m.captured(3).isEmpty() ? typedAmount(t) : std::nullopt;
    if (!amount || *amount > MaxReplyAmount || *amount < -MaxReplyAmount)
        return {ReplyNumber::OutOfRange, {}};
    return {ReplyNumber::Amount, *amount};
}

QString InsuranceReplyRangeError(const InsuranceReply& reply)
{
    return reply.rangeError;
}

// Returns the key of the first field that contradicts the requested total, or an empty string when
// the reply settles exactly that total. A negative total is a refund, and all comparisons then run
// the other way.
QString SettlementReplyError(const InsuranceReply& r, Money requestTotal)
{
    if (!r.notANumber.isEmpty())
        return r.notANumber;
    const bool refund = requestTotal < Money();
    // Each part must lie between zero and the total, both included: 0 to 100.00 for a charge of
    // 100.00, -100.00 to 0 for its refund. This stops parts of opposite sign from cancelling out
    // to the right sum.
    const auto within = [&](Money part) {
        return refund ? (part <= Money() && part >= requestTotal) : (part >= Money() && part <= requestTotal);
    };
    // What the insurer's funds and accounts pay, and what the patient pays himself.
    const std::pair<const char*, Money> insurer[] = {
        {"jjzfe0", r.fundPaid},           {"zhzfe0", r.accountPaid},           {"dbjjzf", r.seriousFundPaid},
        {"dbzhzf", r.seriousAccountPaid}, {"gwybz0", r.civilServantSubsidy}, {"sybxzf", r.maternityPaid}};
    const std::pair<const char*, Money> own[] = {{"grzfe0", r.selfPaid}, {"dbgrzf", r.seriousSelfPaid}};
    Money paid, self;
    // Tells a patient share reported as 0 from one not reported at all; only the latter is worked
    // out below.
    bool selfGiven = false;
    for (const auto& [key, part] : insurer) {
        if (!within(part))
            return QString::fromLatin1(key);
        paid += part;
    }
    for (const auto& [key, part] : own) {
        if (!within(part))
            return QString::fromLatin1(key);
        self += part;
        selfGiven = selfGiven || r.amountsGiven.contains(QString::fromLatin1(key));
    }
    if (!within(r.careFundPaid))
        return QStringLiteral("bjjjzf");
    // Compared only when sent, as not every reply has to carry it. When sent, it must equal the
    // whole requested total.
    if (r.amountsGiven.contains(QStringLiteral("bcbxf0")) && r.reimbursed != requestTotal)
        return QStringLiteral("bcbxf0");
    // With a total of 100.00, funds of 60.00 and an account payment of 15.00, a missing patient
    // share becomes 25.00.
    if (!selfGiven)
        self = requestTotal - paid;
    // A derived share always makes the sum fit, so the range test does the work there: payments of
    // 120.00 on 100.00 give -20.00 and are refused. A reported share is caught by the sum: 75.00
    // paid and 20.00 own make 95.00, not 100.00.
    if (!within(self) || paid + self != requestTotal)
        return QStringLiteral("bcbxf0");
    // The care fund pays out of the patient's own share and is therefore not added to the sum
    // above. With a share of 25.00 it may be at most 25.00; in a refund with -25.00 it may not go
    // below that.
    if (refund ? r.careFundPaid < self : r.careFundPaid > self)
        return QStringLiteral("bjjjzf");
    return {};
}

void ParseInsuranceReplyLine(InsuranceReply& r, const QString& line, const QString& maternityFlag)
{
    // Split at the first equals sign, so the value may contain more of them. A line without one
    // has an empty key and sets no field from its text, but the defaults and the maternity flag
    // below still apply.
    const qsizetype eq = line.indexOf(u'=');
    const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
    const QString raw = eq < 0 ? QString() : line.mid(eq + 1);
    const QString value = raw.trimmed();

    if (!key.isEmpty()) {
        for (const TextKey& k : textKeys)
            if (key == QStringView(k.key))
                r.*k.value = value;
        if (key == u"sfsj00")
            r.chargeTime = PadTimeDigits(value);
        for (const AmountKey& k : amountKeys)
            if (key == QStringView(k.key))
                r.*k.value = amountOf(r, key, value);
        if (key == u"bckbcs")
            r.visitCount = visitCountOf(r, key, value);
        // This key is matched in any letter case, unlike those of the tables above.
        if (key.toUpper() == u"FYBFY0")
            r.nonCoveredFee = amountOf(r, key, value);
        if (key == u"cfxms0")
            checkCount(r, key, value);
    }

    // A person without an own card: work and card state default until the reply names them.
    if (r.personId.trimmed() == r.cardNo.trimmed()) {
        // The two ids are also equal while both are still empty, so the defaults can be set before
        // either has been read. A later line naming the state overwrites them.
        if (r.workState.isEmpty())
            r.workState = QStringLiteral("在职");
        if (r.cardStateName.isEmpty())
            r.cardStateName = QStringLiteral("有效");
    }

    if (!key.isEmpty()) {
        const QString upper = key.toUpper();
        for (size_t i = 0; i < r.extraAmounts.size(); ++i) {
            // The configured key list is indexed by the reply's slots and must be at least as
            // long. A key may fill both a fixed field and a slot; reading it twice is harmless,
            // since only the first error is kept.
            const QString& k = session::chargeParameters.insurance.extraAmountKeys[i];
            if (!k.isEmpty() && k.toUpper() == upper)
                r.extraAmounts[i] = amountOf(r, key, value);
        }
        for (size_t j = 0; j < r.extraTexts.size(); ++j) {
            const QString& k = session::chargeParameters.insurance.extraTextKeys[j];
            // Keeps the untrimmed text, unlike the fixed fields.
            if (!k.isEmpty() && k.toUpper() == upper)
                r.extraTexts[j] = raw;
        }
        if (upper == u"JKZHYE")
            r.healthAccountBalance = value;
    }

    // Set after the loop and on each line, so the second slot holds the caller's flag whatever key
    // is configured for it.
    r.extraTexts[1] = maternityFlag;
}

// Only sets parameters; running the procedure is left to the caller. A registration gets fewer of
// them: no maternity, social insurance or care payment, 13 extra amounts and no extra texts.
void BindInsuranceReply(db::StoredProc& p, const InsuranceReply& r, ReplyBinding binding)
{
    const auto set = [&](const char* name, const db::Value& v) { p.set(QString::fromLatin1(name), v); };
    set("AD_TCJJZF", r.fundPaid);
    set("AD_GRZHZF", r.accountPaid);
    set("AD_YBXJZF", r.selfPaid);
    set("AD_SBTJJE", r.seriousFundPaid);
    set("AD_SBZHJE", r.seriousAccountPaid);
    set("AS_YBJZRQ", r.chargeDate);
    set("AS_YBJZSJ", r.chargeTime);
    set("AD_JJZFE0", r.careFundPaid);
    set("AD_BCKBCS", r.visitCount);
    set("AD_GWYBZ0", r.civilServantSubsidy);
    set("AD_FYBJE0", r.nonCoveredFee);
    set("AD_YLZFJE", r.selfPayAmount);
    set("AD_CFDXJE", r.overCapAmount);
    const bool registration = binding == ReplyBinding::Registration;
    if (!registration) {
        set("AD_SYBXZF", r.maternityPaid);
        set("AD_SBZFE0", r.socialInsPaid);
        set("AD_BJZFE0", r.carePaid);
    }
    const int amounts = registration ? 13 : int(r.extraAmounts.size());
    // Parameter numbers start at 1 and have two digits, so slot 0 goes to ad_YBYL01.
    for (int i = 0; i < amounts; ++i)
        p.set(QStringLiteral("ad_YBYL%1").arg(i + 1, 2, 10, QLatin1Char('0')), r.extraAmounts[size_t(i)]);
    // The sixth text, ad_YBSM06, carries the interface kind from the login settings instead of the
    // reply's slot.
    if (!registration)
        for (int i = 0; i < int(r.extraTexts.size()); ++i)
            p.set(QStringLiteral("ad_YBSM%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                  i == 5 ? session::loginIni.insuranceClient.interfaceKind : r.extraTexts[size_t(i)]);
}

// Fills a shortened time on the right, going by its length: "123" becomes "12:30:00" and "12304"
// becomes "12:30:40". Empty text, or eight characters that are no valid time, such as "24:00:00",
// gives "01:00:00".
QString PadTimeDigits(const QString& text)
{
    const auto at = [&](int from, int n) { return text.mid(from, n); };
    switch (text.size()) {
    case 1: return text + QStringLiteral("0:00:00");
    case 2: return text + QStringLiteral(":00:00");
    case 3: return at(0, 2) + u':' + at(2, 1) + QStringLiteral("0:00");
    case 4: return at(0, 2) + u':' + at(2, 2) + QStringLiteral(":00");
    case 5: return at(0, 2) + u':' + at(2, 2) + u':' + at(4, 1) + u'0';
    case 6: return at(0, 2) + u':' + at(2, 2) + u':' + at(4, 2);
    case 7: return text + u'0';
    default: break;
    }
    // A time the client already wrote with colons stays as it is.
    if (text.size() == 8 && text[2] == u':' && text[5] == u':') {
        bool okH = false, okM = false, okS = false;
        const int h = text.left(2).toInt(&okH), m = text.mid(3, 2).toInt(&okM), s = text.mid(6, 2).toInt(&okS);
        if (okH && okM && okS && h < 24 && m < 60 && s < 60)
            return text;
    }
    return QStringLiteral("01:00:00");
}

// The balance is stored as text and read only here, so a bad one does not mark the reply. Nothing
// is returned for a blank or unreadable balance, which keeps it apart from a reported 0.
std::optional<Money> ReportedAccountBalance(const InsuranceReply& reply)
{
    const ReplyNumber read = ReadReplyNumber(reply.accountBalance);
    if (read.kind != ReplyNumber::Amount)
        return std::nullopt;
    return read.amount;
}

} // namespace his::interfaces
