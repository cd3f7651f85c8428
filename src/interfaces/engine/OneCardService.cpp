/*
 * Exchanges holder data with the one-card service through two text files and recycles hospital
 * cards under a new number. An exchange writes the request file, calls the card library and, only
 * on answer 0, copies the reply file into the caller's holder. Recycling runs in a fixed order:
 * check the setting, find the register row, draw a new number, rewrite the card, then register it
 * in its own save. The steps up to the rewrite can therefore stop without the card having been
 * touched. Messages for answer codes come from the card library itself.
 */
#include "OneCardService.h"

#include "CardLibrary.h"
#include "CardReading.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOneCard, "his.interfaces.onecard")

namespace his::interfaces {

namespace {

// The exchange uses slot 0 of the configured readers, while RecycleIcCard goes by gCardReaderType
// and gCardReaderPort.
QString firstReaderModel() { return gCardReaders[0].trimmed(); }
int firstReaderPort() { return gCardReaderPorts[0]; }

// The library's text of a code; the load failure's text when the library cannot give one.
QString libraryText(int code, const QString& model, const QString& kind)
{
    // The text comes from the same library whose failure may be being reported, so this call can
    // throw as well; the fixed text keeps a warning on the screen.
    try {
        return cardLibrary().errorString(code, model, kind);
    } catch (const std::exception&) {
        return QString::fromUtf8(CardLibraryLoadFailedText);
    }
}

} // namespace

int ExchangeYktCardInfo(Ask& ask, const QString& flag, YktHolder& holder)
{
    const QString f = flag.trimmed();
    // The request is built from a copy, so the caller's holder keeps its values on every path that
    // does not end with answer 0.
    YktHolder sent = holder;
    // Flag "3" blanks the seven identity fields only; the department and the card number are still
    // sent.
    if (f == u"3") {
        sent.idType.clear();
        sent.id.clear();
        sent.name.clear();
        sent.sex.clear();
        sent.birth.clear();
        sent.address.clear();
        sent.telephone.clear();
    } else {
        // Any type other than "01", an empty one included, is sent as "02".
        if (sent.idType != u"01")
            sent.idType = S("02");
        const QString sex = sent.sex.trimmed();
        // Accepts the word or the digit: "男" or "1" gives "1", "女" or "2" gives "2", and anything
        // else, such as an empty text, gives "3".
        sent.sex = sex == u"男" || sex == u"1" ? S("1") : sex == u"女" || sex == u"2" ? S("2") : S("3");
    }
    const QString request = workstation::filePath(S(OneCardRequestFile));
    const QString reply = workstation::filePath(S(OneCardReplyFile));
    // Both files of an earlier call go first; an old reply left in place could otherwise be read
    // below as the answer to this request.
    QFile::remove(request);
    QFile::remove(reply);
    QStringList lines = {S("[YKT-JK]"),
                         S("FLAG=") + f,
                         S("DEPTID=") + sent.deptId.trimmed(),
                         S("IDTYPE=") + sent.idType,
                         S("ID=") + sent.id,
                         S("NAME=") + sent.name,
                         S("SEX=") + sent.sex,
                         S("BIRTH=") + sent.birth,
                         S("ADDRESS=") + sent.address,
                         S("TELEPHONE=") + sent.telephone,
                         S("ICKJ=") + firstReaderModel(),
                         S("ICKL=YB-XMJK"),
                         S("MODE=") + (session::loginIni.insuranceClient.card96Mode == 1 ? S("1") : S("0")),
                         S("COM=") + QString::number(firstReaderPort())};
    if (f != u"4")
        lines << S("CARDNO=") + sent.cardNo;
    {
        // The inner block ends the file's life before the library is called, which flushes and
        // closes it, so the service finds the complete request.
        QFile file(request);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw CardLibraryError(QStringLiteral("%1: %2").arg(request, file.errorString()).toStdString());
        file.write(text::toGbk(lines.join(S("\r\n")) + S("\r\n")));
    }
    const int answer = cardLibrary().oneCardService();
    qCInfo(lcOneCard) << "one-card service flag" << f << "answered" << answer;
    // A -1 counts as a missing library only when the file really is absent, and then returns
    // without a message. With the file present, -1 is treated like any other service code and
    // shown.
    if (answer == -1 && !libs::libraryPresent(QString::fromLatin1(CardLibraryName)))
        return -1;
    if (answer != 0) {
        ask.tell(session::appTitle(), libraryText(answer, firstReaderModel(), S("YB-XMJK")), Icon::Warning);
        return answer;
    }
    const ini::IniFile ini(reply);
    const auto value = [&](const char* key) { return ini.readString(S("YKT-JK"), S(key)); };
    // From here the caller's values are replaced by the reply's, so the sex, for example, comes
    // back in the service's form and not as the window passed it.
    holder.idType = value("IDTYPE");
    holder.id = value("ID");
    holder.name = value("NAME");
    holder.sex = value("SEX");
    holder.birth = value("BIRTH");
    holder.address = value("ADDRESS");
    holder.telephone = value("TELEPHONE");
    holder.cardNo = value("CARDNO");
    holder.deptId = value("DEPTID");
    return 0;
}

int CallIckHsxk(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                const QString& newCardNo, const QString& innerNo)
{
    return cardLibrary().rewriteCard(mode, port, readerModel, cardKind, newCardNo, innerNo);
}

bool RecycleIcCard(Ask& ask, db::Connection& db, const QString& cardNo, qint64 operatorId)
{
    // Stays false when the query fails, so a setting that cannot be read counts as switched off.
    bool allowed = false;
    db.attempt([&] {
        allowed = !db.query(S("SELECT 1 FROM XT_XTCS00 WHERE NAME00 = 'IC_ICKZDHSXK' AND VALUE0 = 'Y'")).empty();
    });
    if (!allowed)
        return false;
    const QString card = cardNo.trimmed();
    db::ResultSet rows;
    const bool read = db.attempt([&] {
        rows = db.query(S("SELECT ICKH00, ICKNBH, KMH000, KLDH00, SFDM00, ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :kh "
                          "AND ZT0000 IN ('3','4') AND ICKLB0 = '0'"),
                        {{S("kh"), card}});
    });
    // A failed query and a card outside the wanted state or class end with the same message.
    if (!read || rows.empty()) {
        ask.tell(session::appTitle(), S("在数据库中不存在此IC卡,请插入需要回收的卡。"), Icon::Warning);
        return false;
    }
    const db::Row& row = rows.first();
    const QString inner = row.str(u"ICKNBH").trimmed(), face = row.str(u"KMH000").trimmed(),
                  kind = row.str(u"KLDH00").trimmed(), feeItem = row.str(u"SFDM00").trimmed();
    QString newNo;
    const bool numbered = db.attempt([&] {
        db::StoredProc number(db, S("SF_IC_ICKH00"));
        number.execProc();
        newNo = number.str(S("ICKH00")).trimmed();
    });
    if (!numbered || newNo.isEmpty()) {
        ask.tell(session::appTitle(), S("获取新卡号失败，请重试！"), Icon::Warning);
        return false;
    }
    int answer = 0;
    try {
        // The kind and inner number come from the register row, not from the card lying in the
        // reader.
        answer = CallIckHsxk(session::loginIni.insuranceClient.card96Mode == 1 ? S("1") : S("0"), gCardReaderPort, gCardReaderType, kind, newNo, inner);
    } catch (const std::exception& e) {
        qCWarning(lcOneCard) << "card rewrite failed:" << e.what();
        // An exception brings no answer code, so the text is looked up under 45.
        ask.tell(session::appTitle(), libraryText(45, gCardReaderType, kind), Icon::Warning);
        return false;
    }
    if (answer != 0) {
        ask.tell(session::appTitle(), libraryText(answer, gCardReaderType, kind), Icon::Warning);
        return false;
    }
    try {
        db::SaveScope save(db);
        db::StoredProc proc(db, S("SP_IC_ICKRK0"));
        proc.set(S("p_icknbh"), inner);
        proc.set(S("p_ickh00"), newNo);
        proc.set(S("p_ywcz00"), S("7"));
        proc.set(S("p_ickmm0"), QString());
        proc.set(S("p_kmh000"), face);
        proc.set(S("p_kldh00"), kind);
        proc.set(S("p_sfdm00"), feeItem);
        proc.set(S("p_ygbh00"), operatorId);
        proc.execProc();
        // The procedure reports a refusal as text, not as an error. Throwing it takes the same
        // path as a database failure and skips the commit.
        const QString refused = proc.str(S("AS_YHMSG0")).trimmed();
        if (!refused.isEmpty())
            throw std::runtime_error(refused.toStdString());
        save.commit();
    } catch (const std::exception& e) {
        // The card already carries the new number; the clerk repeats the recycling.
        ask.tell(S("错误"), S("IC卡入库失败，请重试！\n") + QString::fromUtf8(e.what()), Icon::Critical);
        return false;
    }
    qCInfo(lcOneCard) << "card" << card << "recycled as" << newNo;
    return true;
}

} // namespace his::interfaces
