/*
 * Tracks one insurance request through a small ini file in the exchange folder.
 * WriteInsuranceSendMark creates it before sending, the two Hold functions add what the insurer
 * answered, and ClearInsuranceSendMark deletes it once the charge is finished. A file that
 * survives is found by ReadInsuranceSendMark, and CheckInsuranceSendMark then settles it with a
 * reversal, the cashier's confirmation, a BM_YBYCJL row and a rename. State passes between these
 * calls through the file on disk rather than in memory, so it outlives the program.
 */
#include "InsuranceSendMark.h"

#include "InsuranceReply.h"
#include "platform/core/Text.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringEncoder>

namespace his::interfaces {

namespace {

Q_LOGGING_CATEGORY(lcSendMark, "his.interfaces.sendmark")


QString folder() { return session::loginIni.insuranceClient.exchangeDir; }
QString markPath() { return QDir(folder()).filePath(QString::fromLatin1(SendMarkFileName)); }
QString copyPath() { return QDir(folder()).filePath(QString::fromLatin1(SendMarkRequestCopyName)); }
// The file name follows the server's day, e.g. 20240305.txt, so workstations with differing clocks
// agree on the day. It is worked out again on each call, so a charge that runs past midnight gets
// a different path at its end than at its start.
QString dailyLogPath(db::Connection& db)
{
    return QDir(folder()).filePath(db.serverNow().toString(S("yyyyMMdd")) + S(".txt"));
}

// Appends lines to the daily log; never fails the transaction.
void appendDailyLog(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::Append)) {
        qCWarning(lcSendMark) << "the daily insurance log could not be appended";
        return;
    }
    // Qt offers GBK only where its converter backend has it. Without it the encoder is invalid and
    // the lines are written as UTF-8 instead of being lost.
    QStringEncoder gbk("GBK");
    for (const QString& l : lines)
        f.write(gbk.isValid() ? QByteArray(gbk.encode(l + S("\r\n"))) : (l + S("\r\n")).toUtf8());
}

// The server date and the workstation time, as the log writes them.
QString stampText(db::Connection& db)
{
    // Date and time are joined without a separator: 5 March 2024, 09:07:03 becomes
    // 2024030509:07:03, the same form as TIME00 in the sending lines.
    return db.serverNow().toString(S("yyyyMMdd")) + QTime::currentTime().toString(S("HH:mm:ss"));
}

// A mark's value as a number for the record: a text that is no number binds NULL, so a mark
// written with an empty amount can still be recorded and never blocks every later charge.
db::Value integerOrNull(const QString& text)
{
    // The whole trimmed text must be an integer: " 42 " gives 42, while "", "12.5" and "A7" give
    // NULL.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? db::Value(v) : db::Value();
}
db::Value moneyOrNull(const QString& text)
{
    const auto m = Money::parse(text.trimmed());
    return m ? db::Value(*m) : db::Value();
}

} // namespace

bool WriteInsuranceSendMark(db::Connection& db, const QString& patientId, const QString& patientName,
                            const QString& cardNo, const QString& itemCount, const QString& total, const QString& kind,
                            const QString& operatorId)
{
    const QString date = db.serverNow().toString(S("yyyyMMdd"));
    const QString time = QTime::currentTime().toString(S("HH:mm:ss"));
    QDir().mkpath(folder());
    // The old file goes before IniFile opens the path, so a REPLY section from an earlier exchange
    // cannot be read later as the answer to this request.
    QFile::remove(markPath());
    ini::IniFile mark(markPath());
    mark.writeString(S("BRXX"), S("brid00"), patientId);
    mark.writeString(S("BRXX"), S("brxm00"), patientName);
    mark.writeString(S("BRXX"), S("ybkh00"), cardNo);
    mark.writeString(S("BRXX"), S("czlb00"), kind);
    mark.writeString(S("CFXX"), S("cfxms0"), itemCount);
    mark.writeString(S("CFXX"), S("hjje00"), total);
    mark.writeString(S("CFXX"), S("fsczy0"), operatorId);
    mark.writeString(S("CFXX"), S("fssj00"), time);
    mark.writeString(S("CFXX"), S("fsrq00"), date);
    mark.save();
    // These lines open the log entry with request=True; ClearInsuranceSendMark writes the
    // counterpart with reply=True. An entry without that counterpart points to a charge that was
    // not finished.
    if (session::chargeParameters.interfaces.insSendMarkDailyLog == u"Y")
        appendDailyLog(dailyLogPath(db), {S("BRXM00=") + patientName, S("BRID00=") + patientId, S("YBKH00=") + cardNo,
                                          S("HJJE00=") + total, S("TIME00=") + date + time, S("request=True")});
    return true;
}

void HoldInsuranceSendMarkDocNo(const QString& docNo)
{
    // Without a mark there is nothing to complete. Writing anyway could leave a file holding just
    // a REPLY section, which ReadInsuranceSendMark would report as an unfinished charge without a
    // patient.
    if (!QFile::exists(markPath()))
        return;
    ini::IniFile mark(markPath());
    mark.writeString(S("REPLY"), S("djlsh0"), docNo.trimmed());
    mark.save();
}

void HoldInsuranceSendMarkRegistration(const QString& serialNo, const QString& personId, const QString& ruralMark,
                                       bool checkup)
{
    if (!QFile::exists(markPath()))
        return;
    ini::IniFile mark(markPath());
    // An empty serialNo overwrites the stored one, which is how a reversed registration is taken
    // back out of the mark.
    mark.writeString(S("REPLY"), S("ghlsh0"), serialNo.trimmed());
    mark.writeString(S("REPLY"), S("id0000"), personId.trimmed());
    mark.writeString(S("REPLY"), S("nhbz00"), ruralMark);
    mark.writeString(S("REPLY"), S("tjbz00"), checkup ? S("1") : S("0"));
    mark.save();
}

std::optional<InsuranceSendMark> ReadInsuranceSendMark()
{
    // An empty folder setting must be caught first: QDir treats an empty path as the current
    // directory, so a file of that name there would be taken for a mark.
    if (folder().isEmpty() || !QFile::exists(markPath()))
        return std::nullopt;
    const ini::IniFile f(markPath());
    InsuranceSendMark m;
    m.patientId = f.readString(S("BRXX"), S("brid00"));
    m.patientName = f.readString(S("BRXX"), S("brxm00"));
    m.cardNo = f.readString(S("BRXX"), S("ybkh00"));
    m.kind = f.readString(S("BRXX"), S("czlb00"));
    m.itemCount = f.readString(S("CFXX"), S("cfxms0"));
    m.total = f.readString(S("CFXX"), S("hjje00"));
    m.senderId = f.readString(S("CFXX"), S("fsczy0"));
    m.sentTime = f.readString(S("CFXX"), S("fssj00"));
    m.sentDate = f.readString(S("CFXX"), S("fsrq00"));
    // Trimmed because callers test docNo with isEmpty(): a value of blanks must not pass for a
    // settled document.
    m.docNo = f.readString(S("REPLY"), S("djlsh0")).trimmed();
    m.regSerialNo = f.readString(S("REPLY"), S("ghlsh0")).trimmed();
    m.personId = f.readString(S("REPLY"), S("id0000")).trimmed();
    m.ruralMark = f.readString(S("REPLY"), S("nhbz00"));
    m.checkup = f.readString(S("REPLY"), S("tjbz00")) == u"1";
    return m;
}

QString InsuranceFinishTotalText(const InsuranceReply& r)
{
    const Money total = r.fundPaid + r.accountPaid + r.selfPaid + r.seriousSelfPaid - r.careFundPaid;
    // Trailing zeros go, but only while a point is left in the text. So 80.5000 becomes 80.5, and
    // 100.0000 shrinks to "100." and then "100", where the loop stops and the zeros of the whole
    // number survive.
    QString t = total.toString(4);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    return t;
}

void ClearInsuranceSendMark(db::Connection& db, const InsuranceReply& finished)
{
    if (session::chargeParameters.interfaces.insSendMarkDailyLog == u"Y") {
        const QString path = dailyLogPath(db);
        // Finishing lines are added only to a log that already exists; this step does not start a
        // new file for the day.
        if (QFile::exists(path))
            appendDailyLog(path, {S("BRXM00=") + finished.name.trimmed(), S("YBKH00=") + finished.cardNo,
                                  S("HJJE00=") + InsuranceFinishTotalText(finished), S("TIME01=") + stampText(db),
                                  S("reply=True")});
    }
    QFile::remove(markPath());
    QFile::remove(copyPath());
}

bool InsuranceSendMarkPending()
{
    // Read from disk on every call, so a mark left by an earlier run of the program is noticed as
    // well.
    const auto mark = ReadInsuranceSendMark();
    return mark && (session::chargeParameters.insurance.sendMarkEnabled == u"Y" || !mark->docNo.isEmpty());
}

bool CheckInsuranceSendMark(Ask& ask, db::Connection& db, qint64 operatorId, const SendMarkReversal& reverse)
{
    const auto mark = ReadInsuranceSendMark();
    if (!mark)
        return true;
    // The reversal runs only when the mark holds a document number and the caller passed a
    // callback; an empty std::function tests false and the check goes straight to the question.
    // After a failed reversal the mark stays and the next check meets it again.
    if (!mark->docNo.isEmpty() && reverse && !reverse(*mark)) {
        ask.message(S("提示"), S("医保费用已被收过，请登陆医保端程序进行退费操作！ "), Icon::Question);
        return false;
    }
    // Answering no returns before anything is recorded or renamed, so the same question comes back
    // at the next check.
    if (!ask.yes(S("提示"),
                 S("病人“") + mark->patientName + S("”(医保卡号:") + mark->cardNo + S(")在") + mark->sentDate + u' '
                     + mark->sentTime + S("发给医保") + u'\r' + S("总金额为“") + mark->total
                     + S("”的收费记录,而本院未收取该费用,请确认医保端已退该费用！要继续吗？")))
        return false;
    QString id;
    try {
        db::SaveScope save(db);
        // The sequence number is padded to eight digits, e.g. 123 becomes 00000123. The same id
        // names the files below, which ties them to their row.
        id = QString::number(db.nextValue(S("SQ_BM_YBYCJL_JLID00"))).rightJustified(8, u'0');
        save.exec(S("INSERT INTO BM_YBYCJL (JLID00, BRID00, BRXM00, YBKH00, CFXMS0, HJJE00, CZLB00, FSCZY0, FSRQ00, FSSJ00, "
                    "CLCZY0) VALUES (:id, :brid, :xm, :kh, :cfxms, :je, :lb, :fsczy, :rq, :sj, :cl)"),
                  {{S("id"), id},
                   {S("brid"), integerOrNull(mark->patientId)},
                   {S("xm"), mark->patientName},
                   {S("kh"), mark->cardNo},
                   {S("cfxms"), integerOrNull(mark->itemCount)},
                   {S("je"), moneyOrNull(mark->total)},
                   {S("lb"), mark->kind},
                   {S("fsczy"), integerOrNull(mark->senderId)},
                   {S("rq"), mark->sentDate},
                   {S("sj"), mark->sentTime},
                   {S("cl"), operatorId}});
        save.commit();
    } catch (const db::DbError&) {
        ask.message(S("错误提示"), S("保存到表bm_ybycjl失败,请联系管理员"), Icon::Question);
        return false;
    }
    const QDir dir(folder());
    // Renamed only after the commit, so a failed insert leaves the mark under its own name and the
    // case stays open. Under the new name, e.g. request_ycjl00000123.ini, ReadInsuranceSendMark no
    // longer finds it.
    QFile::rename(markPath(), dir.filePath(S("request_ycjl") + id + S(".ini")));
    if (QFile::exists(copyPath()))
        QFile::rename(copyPath(), dir.filePath(S("request_ycjl") + id + S(".txt")));
    return true;
}

} // namespace his::interfaces
