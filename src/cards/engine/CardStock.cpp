/*
 * Registers cards as blank stock, cancels such entries and takes void cards back, telling the user
 * of refusals through Ask. Reading and checking a card is separate from saving it: the caller
 * first gets a number from a read or check method and then passes it to the method that saves.
 * Each save opens its own scope, fills a stored procedure's parameters and ends in finish, which
 * commits or rolls back by the procedure's message. The checks made beforehand are not repeated in
 * the saving methods.
 */
#include "CardStock.h"

#include "HospitalCardChecks.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/CardReading.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCardStock, "his.cards.stock")

namespace his::cards {

QString gStockCardSwiped = QStringLiteral("N");

// StockMagneticCard goes by its own swiped argument and not by this flag, so resetting the flag
// does not affect a call already given its value.
void resetCardStockValues()
{
    gStockCardSwiped = QStringLiteral("N");
}

namespace {

const QString Failed = QStringLiteral("操作失败");


void warn(Ask& ask, const QString& text, const QString& caption = {})
{
    ask.message(caption, text, Icon::Warning, Buttons::Ok);
}

// The procedure's refusal under "操作失败"; true when there was one.
bool refused(Ask& ask, const db::StoredProc& proc)
{
    // The message alone decides: blank or only spaces means success, even if AS_SYSMSG holds text.
    // The detail is just added on a second line of the box.
    const QString message = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
    if (message.isEmpty())
        return false;
    const QString detail = proc.str(QStringLiteral("AS_SYSMSG")).trimmed();
    ask.message(Failed, detail.isEmpty() ? message : message + u'\n' + detail, Icon::Warning, Buttons::Ok);
    return true;
}

// Runs the procedure; its save commits, or rolls back after a refusal (shown).
bool finish(Ask& ask, db::SaveScope& save, db::StoredProc& proc)
{
    // The procedure's answer exists only after it has run, so the refusal test must follow. An
    // exception here leaves before the commit, with the scope still open for its owner to unwind.
    proc.execProc();
    if (refused(ask, proc)) {
        save.rollback();
        return false;
    }
    save.commit();
    return true;
}

// A blank card into stock (SP_SF_ICKRK0_REG000) in a save of its own; false after a refusal.
bool stockCard(Ask& ask, const QString& innerNo, const QString& cardNo, const QString& operation, const QString& kind,
               const QString& faceNo, qint64 operatorId)
{
    db::Connection& db = hisDb();
    // The scope belongs to this call and is passed to finish by reference, which ends it either
    // way; no caller has to commit.
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_ICKRK0_REG000"));
    proc.set(QStringLiteral("P_ICKNBH"), innerNo);
    proc.set(QStringLiteral("P_ICKH00"), cardNo);
    proc.set(QStringLiteral("P_YWCZ00"), operation);
    proc.set(QStringLiteral("P_ICKMM0"), QString());
    proc.set(QStringLiteral("P_KLDH00"), kind);
    proc.set(QStringLiteral("P_KMH000"), faceNo);
    proc.set(QStringLiteral("P_SFDM00"), 0);
    proc.set(QStringLiteral("P_YGBH00"), operatorId);
    return finish(ask, save, proc);
}

// Looks for the inner number in ICKNBH, not the card number in ICKH00. A row in any state counts,
// so a card already given out is found as well as a blank one.
bool registeredInner(const QString& innerNo)
{
    return !hisDb()
                .query(QStringLiteral("SELECT ICKH00 FROM IC_YHXX00 WHERE ICKNBH = :n"), {{QStringLiteral("n"), innerNo}})
                .empty();
}

} // namespace

std::vector<StockCardKind> StockCardKinds(const QString& cardClass)
{
    // SYBZ00 both filters and sorts: "0" is left out, and the remaining kinds come by its value
    // and then by code.
    const db::ResultSet rows =
        hisDb().query(QStringLiteral("SELECT KLDH00, KLWBMC FROM IC_KLDM00 WHERE SYBZ00 <> '0' "
                                     "AND KLDH00 NOT IN ('ALL','YY-ALL','YB-ALL') AND KLLB00 = :lb ORDER BY SYBZ00, KLDH00"),
                      {{QStringLiteral("lb"), cardClass}});
    std::vector<StockCardKind> kinds;
    for (const db::Row& row : rows)
        kinds.push_back({row.str(u"KLDH00").trimmed(), row.str(u"KLWBMC").trimmed()});
    return kinds;
}

std::optional<OutsideCard> ReadOutsideCard(Ask& ask, OutsideCardClass cardClass, const QString& kind)
{
    OutsideCard card;
    if (cardClass == OutsideCardClass::Insurance) {
        // A copy is passed, so the caller's kind stays as it was whatever the routine does with
        // its argument.
        QString readKind = kind;
        if (!interfaces::ReadIcCard(QStringLiteral("2"), readKind))
            return std::nullopt;
        // The insurance routine leaves its result in shared globals, so both numbers are taken at
        // once, before another read can replace them.
        card.cardNo = interfaces::gCardNo.trimmed();
        card.innerNo = interfaces::gCardNoCopy.trimmed();
    } else {
        QString number(140, u'0');   // the preset buffer the library writes into
        QString inner = number;
        // Starts as a failure value: when the library throws, the exception is logged, the code
        // stays -1 and the test below ends the read just as for a nonzero return.
        int code = -1;
        try {
            code = interfaces::cardLibrary().readCard(QStringLiteral("0"), interfaces::gCardReaderPort,
                                                      interfaces::gCardReaderType, kind, number, inner);
        } catch (const std::exception& e) {
            qCWarning(lcCardStock) << "other hospital's card not read:" << e.what();
        }
        if (code != 0)
            return std::nullopt;
        card.cardNo = number.trimmed();
        card.innerNo = inner.trimmed();
        // The hospital id is characters 2 to 7 of the inner number: "A123456789" gives "123456".
        const db::ResultSet hospital =
            hisDb().query(QStringLiteral("SELECT YYID00, YYMC00, BZ0000 FROM IC_YYID00 WHERE YYID00 = :id"),
                          {{QStringLiteral("id"), card.innerNo.mid(1, 6)}});
        if (hospital.empty()) {
            warn(ask, QStringLiteral("该卡号") + card.innerNo + QStringLiteral("不能在本院登记，请确认"));
            return std::nullopt;
        }
        // "0" in BZ0000 marks this hospital's own id, whose cards may not enter stock as outside
        // cards.
        if (hospital.first().str(u"BZ0000").trimmed() == u"0") {
            warn(ask, QStringLiteral("该卡号：") + card.innerNo + QStringLiteral("是本院卡不能当外院卡登记，请确认"));
            return std::nullopt;
        }
    }
    // Both card classes meet here, so each passes the duplicate check before its numbers are
    // returned.
    if (registeredInner(card.innerNo)) {
        const QString text = QStringLiteral("该卡号：") + card.innerNo + QStringLiteral("在数据库中已经存在，请确认");
        ask.message(Failed, text, Icon::Warning, Buttons::Ok);
        return std::nullopt;
    }
    return card;
}

bool RegisterOutsideCard(Ask& ask, OutsideCardClass cardClass, const QString& kind, const OutsideCard& card, const session::Operator& op)
{
    const bool insurance = cardClass == OutsideCardClass::Insurance;
    // An empty kind is stored as "ALL". The face number of an insurance card is cut to 20
    // characters: a 24-character number goes whole into P_ICKH00, but only its first 20 into
    // P_KMH000.
    return stockCard(ask, card.innerNo, card.cardNo, insurance ? QStringLiteral("8") : QStringLiteral("9"),
                     kind.isEmpty() ? QStringLiteral("ALL") : kind, insurance ? card.cardNo.left(20) : card.cardNo, op.id);
}

bool AskNextOutsideCard(Ask& ask, OutsideCardClass cardClass)
{
    return ask.yes(QStringLiteral("院外卡登记"), cardClass == OutsideCardClass::Insurance
                                                     ? QStringLiteral("医保卡登记成功,是否对下一张卡登记")
                                                     : QStringLiteral("其他医院卡登记成功,是否对下一张卡登记"));
}

bool StockCardCancellable(Ask& ask, const QString& cardNo)
{
    const db::ResultSet rows = hisDb().query(QStringLiteral("SELECT BRID00, ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :k"),
                                             {{QStringLiteral("k"), cardNo}});
    // The missing row is handled first, because the state test below reads the first row.
    if (rows.empty()) {
        ask.message(QString(), QStringLiteral("系统查找不到卡号为:") + cardNo + QStringLiteral("对应的卡的信息！"),
                    Icon::Question, Buttons::Ok);
        return false;
    }
    if (rows.first().str(u"ZT0000").trimmed() != u"0") {
        ask.message(QString(), QStringLiteral("卡号为:") + cardNo + QStringLiteral("也被使用，系统不允许进行取消入库登记！"),
                    Icon::Question, Buttons::Ok);
        return false;
    }
    return true;
}

// The state is not looked at again here, so StockCardCancellable should be asked first. The
// success text appears only after the commit.
bool CancelStockCard(Ask& ask, const QString& cardNo, const session::Operator& op)
{
    db::Connection& db = hisDb();
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_ICKRK0_CANCEL"));
    proc.set(QStringLiteral("P_ICKH00"), cardNo);
    proc.set(QStringLiteral("P_YGBH00"), op.id);
    if (!finish(ask, save, proc))
        return false;
    ask.tell(QStringLiteral("系统提示"), QStringLiteral("恭喜，院外卡取消入库操作成功！"));
    return true;
}

// Compares with ICKH00, while outside cards are compared by inner number; StockMagneticCard stores
// one number as both.
bool MagneticCardIsNew(Ask& ask, const QString& cardNo)
{
    if (hisDb()
            .query(QStringLiteral("SELECT ICKH00 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{QStringLiteral("k"), cardNo}})
            .empty())
        return true;
    ask.message(Failed, QStringLiteral("该卡号：") + cardNo + QStringLiteral("在数据库中已经存在，请确认"), Icon::Warning,
                Buttons::Ok);
    return false;
}

MagneticStockResult StockMagneticCard(Ask& ask, const QString& cardNo, bool swiped, const session::Operator& op)
{
    db::Connection& db = hisDb();
    const QString manual = db.queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'XT_SGLRKH'"))
                               .toString()
                               .trimmed();
    // Only the exact value "N" shuts out typed numbers; with any other value they are accepted.
    // Refused means the procedure was not run, Failed that it ran and was rolled back.
    if (manual == u"N" && !swiped) {
        ask.message(QStringLiteral("非法卡号"), QStringLiteral("您所输入的卡号非法,系统要求从读卡器中读取!"), Icon::Warning,
                    Buttons::Ok);
        return MagneticStockResult::Refused;
    }
    // A magnetic card has a single number, which serves as inner, card and face number alike.
    return stockCard(ask, cardNo, cardNo, QStringLiteral("0"), QStringLiteral("ALL"), cardNo, op.id) ? MagneticStockResult::Stocked
                                                                                              : MagneticStockResult::Failed;
}

std::optional<QString> ReadVoidCard(Ask& ask)
{
    QString cardNo, patientId, faceNo;
    int employee = 0, state = 0;
    if (!interfaces::ReadIcCardRecord(QStringLiteral("1"), cardNo, employee, patientId, faceNo, state)) {
        ask.message(QStringLiteral("提示"), QStringLiteral("读卡操作失败,请稍候再试!"), Icon::Warning, Buttons::Ok);
        return std::nullopt;
    }
    // The state comes from the card's own record as read by the reader, not from IC_YHXX00. The
    // employee, patient and face number are filled by the same call but not used further.
    if (state != 3) {
        ask.message(QStringLiteral("系统提示"), QStringLiteral("该卡不是失效卡,非法操作!"), Icon::Warning, Buttons::Ok);
        return std::nullopt;
    }
    return cardNo.trimmed();
}

bool RecoverVoidCard(Ask& ask, const QString& cardNo, const session::Operator& op)
{
    if (cardNo.trimmed().isEmpty()) {
        ask.message(QStringLiteral("提示"), QStringLiteral("请输入就诊卡号!"), Icon::Warning, Buttons::Ok);
        return false;
    }
    // The question comes before the save scope is opened, so no transaction is held while the user
    // decides; answering no changes nothing.
    if (!ask.yes(QStringLiteral("回收确认"), QStringLiteral("确定对该失效卡进行回收登记吗?")))
        return false;
    db::Connection& db = hisDb();
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_SXKHS0_HSREG0"));
    proc.set(QStringLiteral("AS_ICKH00"), cardNo.trimmed());
    proc.set(QStringLiteral("AD_CZY000"), op.id);
    proc.set(QStringLiteral("AS_CZYXM0"), op.name);
    proc.set(QStringLiteral("AD_CZYKS0"), op.departmentId);
    if (!finish(ask, save, proc))
        return false;
    ask.tell(QStringLiteral("系统提示"),
             QStringLiteral("恭喜,失效卡回收成功,该卡对应的卡的押金已转入到病人的预交金账户中!"));
    return true;
}

} // namespace his::cards
