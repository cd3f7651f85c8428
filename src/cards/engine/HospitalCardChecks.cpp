/*
 * Reads cards at the reader and looks them up in the hospital's card register. ReadAndCheckIcCard
 * is the strict path: it tests the register, the card's state and the patient's account, and tells
 * the operator about a refusal. ReadRegisteredCard hands over the record without those tests or
 * messages, and GetValidCardNo goes the other way, from patient to card. The strict path takes the
 * numbers from the globals interfaces::gCardNo and gCardNoCopy, which the reader call has to fill
 * first.
 */
#include "HospitalCardChecks.h"

#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "platform/db/Connection.h"
#include "platform/core/Ask.h"
#include "session/LoginIni.h"
#include "session/ErrorChannel.h"
#include "session/Parameter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCardChecks, "his.common.cards")

namespace his::cards {

namespace {

const QString Hint = QStringLiteral("提示");
const QString AllInOneReader = QStringLiteral("UZ-NH-YKT");


void hintBox(const QString& text)
{
    operatorAsk().message(Hint, text, Icon::Question, Buttons::Ok);
}

bool askYes(const QString& text, const QString& caption)
{
    return operatorAsk().yes(caption, text);
}

// Falls back to the default while no parameter object exists.
QString cachedParameter(const QString& name, const QString& defaultValue)
{
    return session::gParameter ? session::gParameter->GetCS(name, defaultValue) : defaultValue;
}

// A patient id as the tables hold it; NULL (matching nothing) for text that is no number.
db::Value patientIdValue(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? db::Value(n) : db::Value();
}

// The all-in-one reader's card without a valid record is read again through the insurance
// client. The one number it gives stands for card and inner number, as the card reading keeps
// such cards. False when the client could not read it.
bool rereadThroughInsuranceClient(QString& cardNo, QString& innerNo)
{
    QString unusedNo, unusedId;
    // Only the success of this first call counts, its values are dropped; the number comes from
    // the second call, made with "1".
    if (!interfaces::ReadCardThroughInsuranceClient(QStringLiteral("0"), unusedNo, unusedId))
        return false;
    QString number, id;
    if (!interfaces::ReadCardThroughInsuranceClient(QStringLiteral("1"), number, id))
        return false;
    cardNo = QStringLiteral("CPUK") + number.trimmed();
    // The register is searched by card and inner number together, so both must carry the prefixed
    // value.
    innerNo = cardNo;
    return true;
}

} // namespace

// Each refusal returns an empty ReadCard. The card number is filled in only after the last check,
// so a non-empty cardNo means that the card was accepted.
ReadCard ReadAndCheckIcCard(const QString& kindFilter)
{
    bool read = false;
    try {
        QString kind;
        read = interfaces::ReadIcCard(kindFilter, kind);
    } catch (const std::exception& e) {
        // An exception is only logged here; read stays false and the operator gets the same
        // message as for an ordinary failed read.
        qCWarning(lcCardChecks) << "card read failed:" << e.what();
    }
    if (!read) {
        hintBox(QStringLiteral("读卡操作失败,请稍候再试!"));
        // Cleared so that code using these globals does not go on with the number of an earlier
        // card.
        interfaces::gCardNo.clear();
        interfaces::gCardNoCopy.clear();
        return {};
    }
    ReadCard result;
    result.faceNo = interfaces::gCardNoCopy;
    QString cardNo = interfaces::gCardNo.trimmed();
    QString innerNo = result.faceNo.trimmed();

    if (cardNo.isEmpty()) {
        // A Yes only switches the port between "0" and "1" for the next attempt. Nothing is read
        // again here, so the caller has to start over.
        if (askYes(QStringLiteral("系统读卡操作失败,是否要改变端口的状态后再重新读卡?"), QStringLiteral("读卡确认")))
            session::gCardPortInUse = session::gCardPortInUse == u"0" ? QStringLiteral("1") : QStringLiteral("0");
        return {};
    }

    if (interfaces::gCardReaderType.trimmed() == AllInOneReader) {
        // A match needs both numbers and state '1'. Without one the card is read again, and the
        // new numbers replace these for the register query below.
        const db::ResultSet valid = hisDb().query(
            QStringLiteral("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :ickh AND ICKNBH = :icknbh AND ZT0000 = '1'"),
            {{QStringLiteral("ickh"), cardNo}, {QStringLiteral("icknbh"), innerNo}});
        if (!valid.empty()) {
            result.patientId = valid.first().str(u"BRID00").trimmed();
        } else {
            // A card the client cannot read again is refused rather than passed on unchecked.
            if (!rereadThroughInsuranceClient(cardNo, innerNo)) {
                hintBox(QStringLiteral("系统重新读取该病人的卡号失败!"));
                return {};
            }
        }
    }

    db::Connection& db = hisDb();
    db::ResultSet rows;
    // A failed query is caught and logged, then refused like a card that is not in the register,
    // so a database fault does not let a card through.
    const bool queried = db.attempt([&] {
        rows = db.query(QStringLiteral("SELECT ICKH00, YGBH00, BRID00, KMH000, ZT0000 FROM IC_YHXX00 "
                                       "WHERE ICKH00 = :ickh AND ICKNBH = :icknbh"),
                        {{QStringLiteral("ickh"), cardNo}, {QStringLiteral("icknbh"), innerNo}});
    });
    if (!queried)
        qCWarning(lcCardChecks) << "card register read failed:" << db.lastError();
    if (!queried || rows.empty()) {
        // The parameter changes only the wording; the card is refused either way.
        session::ShowWarningBox(cachedParameter(QStringLiteral("SF_BRWJKSFQYXTS"), QStringLiteral("N")) != u"N"
                                  ? QStringLiteral("此卡为外院卡或在本院未登记,请到收费处建卡登记！")
                                  : QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
        return {};
    }

    const db::Row& card = rows.first();
    result.patientId = card.str(u"BRID00").trimmed();
    const QString state = card.str(u"ZT0000").trimmed();
    // Only these four states refuse the card; state "1" and codes not listed here go on to the
    // account check.
    static const std::pair<const char16_t*, const char16_t*> refusals[] = {
        {u"0", u"此IC卡是空白卡！"},
        {u"2", u"此IC卡是挂失卡！"},
        {u"3", u"此IC卡是作废卡！"},
        {u"4", u"此IC卡已退，请回收初始化！"},
    };
    for (const auto& [code, text] : refusals) {
        if (state == QStringView(code)) {
            session::ShowWarningBox(QString::fromUtf16(text));
            return {};
        }
    }

    const db::ResultSet account =
        hisDb().query(QStringLiteral("SELECT SFDJ00 FROM SF_BRZHXX WHERE JFLBID = 1 AND BRID00 = :brid"),
                      {{QStringLiteral("brid"), patientIdValue(result.patientId)}});
    // A register row without a usable patient id ends here as well: patientIdValue turns it into
    // NULL, which matches no account.
    if (account.empty()) {
        hintBox(QStringLiteral("系统查找不到该病人的账户信息!"));
        return {};
    }
    // An account state other than "0" is left to the operator: Yes accepts the card, No refuses
    // it.
    if (account.first().str(u"SFDJ00").trimmed() != u"0" &&
        !askYes(QStringLiteral("该持卡病人的账户状态不是有效的状态,是否继续?"), QStringLiteral("确认")))
        return {};
    result.cardNo = cardNo;
    return result;
}

ReadCard ReadRegisteredCard(const QString& kindFilter)
{
    try {
        // Filled inside the try block and returned only on success, so a read that fails halfway
        // gives an empty card and not a partly filled one.
        ReadCard card;
        if (interfaces::ReadIcCardRecord(kindFilter, card.cardNo, card.employeeId, card.patientId, card.faceNo,
                                         card.state))
            return card;
    } catch (const std::exception& e) {
        qCWarning(lcCardChecks) << "registered card read failed:" << e.what();
    }
    return {};
}

// Gives an empty text when the patient has no card in state '1'. With several such cards the query
// sets no order, so callers must not rely on which one comes back.
QString GetValidCardNo(qint64 patientId)
{
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 = :brid AND ZT0000 = '1' LIMIT 1"),
        {{QStringLiteral("brid"), patientId}});
    return rows.empty() ? QString() : rows.first().str(u"ICKH00").trimmed();
}

} // namespace his::cards
