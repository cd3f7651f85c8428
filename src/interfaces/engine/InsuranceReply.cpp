#include "InsuranceReply.h"

#include "session/ChargeParameters.h"

#include <QSet>
#include <cmath>

namespace his::interfaces {

QString gInsSuccess, gInsError, gInsCardNo, gInsPersonId, gInsName, gInsSex, gInsAge, gInsBirthDate,
    gInsEmployerName, gInsCardStateName, gInsWorkState, gInsAreaName, gInsuranceCentreName, gInsAreaCode,
    gInsIdentityCode, gInsIdentityName, gInsReplyFlag, gInsLongCardNo, gInsValid, gInsRefuseReason,
    gInsAccountBalance, gInsRegDeptName, gInsRegFee, gInsRegSerialNo, gInsChargeDate, gInsChargeTime,
    gInsCancelDocNo, gInsDiseaseCode, gInsPrescriptionItemCount, gInsDocSerialNo, gInsCheckupSerialNo,
    gInsVisitSerialNo, gInsOneCardId, gInsCardStatus, gInsOneCardTtc, gInsOneCardLockDate,
    gInsOneCardUnlockDate, gInsOneCardUnlockTime, gInsOneCardDateStamp, gInsBlacklistFlag, gInsCareLevel,
    gInsCheckupDeptName, gInsBenefitCategoryCode, gInsBenefitCategoryName, gInsHealthAccountBalance;

Money gInsAccountPaid, gInsSelfPaid, gInsFundPaid, gInsReimbursed, gInsSeriousAccountPaid, gInsSeriousSelfPaid,
    gInsSeriousFundPaid, gInsCareFundPaid, gInsCivilServantBalance, gInsCivilServantSubsidy, gInsMaternityPaid,
    gInsNonCoveredFee, gInsSelfPayAmount, gInsOverCapAmount, gInsSocialInsPaid, gInsCarePaid;
qint64 gInsVisitCount = 0;

std::array<Money, 30> gInsExtraAmounts{};
std::array<QString, 8> gInsExtraTexts;

QString gInsOneCardAmount, gInsOneCardOperId, gInsOneCardOperName;
qint64 gInsChargeStatId = 0;
QString gInsDeptCode;
QString gInsDoctorCertNo;
bool gInsSendsDeptCode = false;
QString gInsRegOutpatientNo, gInsVisitKind, gSpecialDiseaseCode;
QString gMaternityDiseaseFlag = QStringLiteral("N");
QString gRuralCoopFlag, gRuralCoopPatientName;

namespace {

struct TextKey {
    const char16_t* key;
    QString* value;
};
struct AmountKey {
    const char16_t* key;
    Money* value;
};

// Values not cleared between replies (gInsOneCardId) are still filled by their key.
const TextKey textKeys[] = {
    {u"success", &gInsSuccess}, {u"error", &gInsError}, {u"cardno", &gInsCardNo}, {u"id0000", &gInsPersonId},
    {u"xming0", &gInsName}, {u"xbie00", &gInsSex}, {u"brnl00", &gInsAge}, {u"csrq00", &gInsBirthDate},
    {u"dwmc00", &gInsEmployerName}, {u"icztmc", &gInsCardStateName}, {u"gzztmc", &gInsWorkState},
    {u"dqmc00", &gInsAreaName}, {u"fzxmc0", &gInsuranceCentreName}, {u"xzqh00", &gInsAreaCode},
    {u"grsfen", &gInsIdentityCode}, {u"grsfmc", &gInsIdentityName}, {u"sfblwt", &gInsReplyFlag},
    {u"card16", &gInsLongCardNo}, {u"valid0", &gInsValid}, {u"bnghyy", &gInsRefuseReason},
    {u"grzhye", &gInsAccountBalance}, {u"ghksmc", &gInsRegDeptName}, {u"ghfy00", &gInsRegFee},
    {u"ghlsh0", &gInsRegSerialNo}, {u"sfrq00", &gInsChargeDate}, {u"cxdjh0", &gInsCancelDocNo},
    {u"bqbm00", &gInsDiseaseCode}, {u"cfxms0", &gInsPrescriptionItemCount}, {u"djlsh0", &gInsDocSerialNo},
    {u"tjlsh0", &gInsCheckupSerialNo}, {u"mzlsh0", &gInsVisitSerialNo}, {u"cardid", &gInsOneCardId},
    {u"cardstatus", &gInsCardStatus}, {u"ttc", &gInsOneCardTtc}, {u"lockdate", &gInsOneCardLockDate},
    {u"unlockdate", &gInsOneCardUnlockDate}, {u"unlocktime", &gInsOneCardUnlockTime},
    {u"datestamp", &gInsOneCardDateStamp}, {u"black", &gInsBlacklistFlag}, {u"bjjbie", &gInsCareLevel},
    {u"tjksmc", &gInsCheckupDeptName}, {u"dblb00", &gInsBenefitCategoryCode},
    {u"dblbmc", &gInsBenefitCategoryName},
};

const AmountKey amountKeys[] = {
    {u"zhzfe0", &gInsAccountPaid}, {u"grzfe0", &gInsSelfPaid}, {u"jjzfe0", &gInsFundPaid},
    {u"bcbxf0", &gInsReimbursed}, {u"dbzhzf", &gInsSeriousAccountPaid}, {u"dbgrzf", &gInsSeriousSelfPaid},
    {u"dbjjzf", &gInsSeriousFundPaid}, {u"bjjjzf", &gInsCareFundPaid}, {u"gwzhye", &gInsCivilServantBalance},
{u"gwybz0", &gInsCivilServantSubsidy}, {u"sybxzf", &gInsMaternityPaid},
    {u"ylzfje", &gInsSelfPayAmount}, {u"cfdxje", &gInsOverCapAmount}, {u"sbzfe0", &gInsSocialInsPaid},
    {u"bjzfe0", &gInsCarePaid},
};

// The first reply key whose value was out of its range since the reply was cleared.
QString g_rangeError;
// The amount keys the reply gave, and the first whose text was no number.
QSet<QString> g_amountsGiven;
QString g_notANumber;

void outOfRange(const QString& key)
{
    if (g_rangeError.isEmpty())
        g_rangeError = key;
}

// Blank and text that is no number both give 0. Decimals beyond four round half away from zero;
// a number written otherwise than plainly ("1e3") is read at its value. A number that is not
// finite or lies beyond what an amount column holds gives 0 and marks the reply out of range.
Money amountOf(const QString& key, const QString& text)
{
    g_amountsGiven.insert(key.toLower());
    std::optional<Money> amount = Money::parse(text);
    if (!amount) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!std::isfinite(v) || (ok && std::fabs(v) > MaxReplyAmount.toDouble())) {
            outOfRange(key);
            return {};
        }
        if (!ok) {
            if (!text.trimmed().isEmpty() && g_notANumber.isEmpty())
                g_notANumber = key;
            return {};
        }
        amount = Money::fromDouble(v);
    }
    if (*amount > MaxReplyAmount || *amount < -MaxReplyAmount) {
        outOfRange(key);
        return {};
    }
    return *amount;
}

// The visit count is read as an amount and must be a whole number from 0 up.
qint64 visitCountOf(const QString& key, const QString& text)
{
    const Money n = amountOf(key, text);
    if (n < Money() || n.rounded(0) != n) {
        outOfRange(key);
        return 0;
    }
    return n.units() / Money::Scale;
}

// A count is a whole number from 0 up; blank counts as none.
void checkCount(const QString& key, const QString& value)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!value.isEmpty() && (!ok || n < 0))
        outOfRange(key);
}

} // namespace

void ClearInsuranceReply()
{
    const QString keepCardId = gInsOneCardId;
    for (const TextKey& k : textKeys)
        k.value->clear();
    gInsOneCardId = keepCardId;
    gInsChargeTime.clear();
    gInsHealthAccountBalance.clear();
    for (const AmountKey& k : amountKeys)
        *k.value = Money();
    gInsNonCoveredFee = Money();
    gInsVisitCount = 0;
    gInsExtraAmounts.fill(Money());
    for (QString& t : gInsExtraTexts)
        t.clear();
    gInsOneCardAmount.clear();
    gInsCareLevel = QStringLiteral("04");
    g_rangeError.clear();
    g_amountsGiven.clear();
    g_notANumber.clear();
}

QString InsuranceReplyRangeError()
{
    return g_rangeError;
}

QString SettlementReplyError(Money requestTotal)
{
    if (!g_notANumber.isEmpty())
        return g_notANumber;
    const bool refund = requestTotal < Money();
    const auto within = [&](Money part) {
        return refund ? (part <= Money() && part >= requestTotal) : (part >= Money() && part <= requestTotal);
    };
    // What the insurer's funds and accounts pay, and what the patient pays himself.
    const std::pair<const char*, Money> insurer[] = {
        {"jjzfe0", gInsFundPaid},         {"zhzfe0", gInsAccountPaid},       {"dbjjzf", gInsSeriousFundPaid},
        {"dbzhzf", gInsSeriousAccountPaid}, {"gwybz0", gInsCivilServantSubsidy}, {"sybxzf", gInsMaternityPaid}};
    const std::pair<const char*, Money> own[] = {{"grzfe0", gInsSelfPaid}, {"dbgrzf", gInsSeriousSelfPaid}};
    Money paid, self;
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
        selfGiven = selfGiven || g_amountsGiven.contains(QString::fromLatin1(key));
    }
    if (!within(gInsCareFundPaid))
        return QStringLiteral("bjjjzf");
    if (g_amountsGiven.contains(QStringLiteral("bcbxf0")) && gInsReimbursed != requestTotal)
        return QStringLiteral("bcbxf0");
    if (!selfGiven)
        self = requestTotal - paid;
    if (!within(self) || paid + self != requestTotal)
        return QStringLiteral("bcbxf0");
    if (refund ? gInsCareFundPaid < self : gInsCareFundPaid > self)
        return QStringLiteral("bjjjzf");
    return {};
}

void ParseInsuranceReplyLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
    const QString raw = eq < 0 ? QString() : line.mid(eq + 1);
    const QString value = raw.trimmed();

    if (!key.isEmpty()) {
        for (const TextKey& k : textKeys)
            if (key == QStringView(k.key))
                *k.value = value;
        if (key == u"sfsj00")
            gInsChargeTime = PadTimeDigits(value);
        for (const AmountKey& k : amountKeys)
            if (key == QStringView(k.key))
                *k.value = amountOf(key, value);
        if (key == u"bckbcs")
            gInsVisitCount = visitCountOf(key, value);
        if (key.toUpper() == u"FYBFY0")
            gInsNonCoveredFee = amountOf(key, value);
        if (key == u"cfxms0")
            checkCount(key, value);
    }

    // A person without an own card: work and card state default until the reply names them.
    if (gInsPersonId.trimmed() == gInsCardNo.trimmed()) {
        if (gInsWorkState.isEmpty())
            gInsWorkState = QStringLiteral("在职");
        if (gInsCardStateName.isEmpty())
            gInsCardStateName = QStringLiteral("有效");
    }

    if (!key.isEmpty()) {
        const QString upper = key.toUpper();
        for (size_t i = 0; i < gInsExtraAmounts.size(); ++i) {
            const QString& k = session::gInsExtraAmountKeys[i];
            if (!k.isEmpty() && k.toUpper() == upper)
                gInsExtraAmounts[i] = amountOf(key, value);
        }
        for (size_t j = 0; j < gInsExtraTexts.size(); ++j) {
            const QString& k = session::gInsExtraTextKeys[j];
            if (!k.isEmpty() && k.toUpper() == upper)
                gInsExtraTexts[j] = raw;
        }
        if (upper == u"JKZHYE")
            gInsHealthAccountBalance = value;
    }

    gInsExtraTexts[1] = gMaternityDiseaseFlag;
}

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

void resetInsuranceValues()
{
    ClearInsuranceReply();
    gInsOneCardId.clear();
    gInsCareLevel.clear();
    gInsOneCardOperId.clear();
    gInsOneCardOperName.clear();
    gInsChargeStatId = 0;
    gInsDeptCode.clear();
    gInsDoctorCertNo.clear();
    gInsSendsDeptCode = false;
    gInsRegOutpatientNo.clear();
    gInsVisitKind.clear();
    gSpecialDiseaseCode.clear();
    gMaternityDiseaseFlag = QStringLiteral("N");
    gRuralCoopFlag.clear();
    gRuralCoopPatientName.clear();
    g_rangeError.clear();
    g_amountsGiven.clear();
    g_notANumber.clear();
}

} // namespace his::interfaces
