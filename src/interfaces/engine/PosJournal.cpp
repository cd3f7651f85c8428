/*
 * Journals bank-terminal transactions and keeps a file per call, so that an approved charge can
 * still be journalled if the process ends before its row is committed. A record starts as "sent"
 * with the request alone and becomes "answered" with the whole exchange on approval; a refused or
 * reversed call loses its record. Afterwards replay() writes the missing row and marks the record
 * "unpaid" until recover() has listed it for the cashier. posJournalHolds() ties the files to the
 * table: it prevents a second row and decides when replay and recovery may delete a file.
 */
#include "PosJournal.h"

#include "BankPos.h"
#include "RecordFile.h"

#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <atomic>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcPos, "his.interfaces.pos")

namespace his::interfaces {

namespace {

using Fields = RecordFields;

Fields readPosRecord(const QString& path)
{
    return readRecordFile(path);
}

void writePosRecord(const QString& path, const Fields& f)
{
    writeRecordFile(path, f, {}, QStringLiteral("不能写入POS交易记录"));
}

// The raw bytes are kept as hex text in the record; a record without the field gives an empty
// array.
QByteArray exchangeOf(const Fields& f)
{
    const auto it = f.find(QStringLiteral("exchange"));
    return it == f.end() ? QByteArray() : QByteArray::fromHex(it->second.toLatin1());
}

// A missing key reads as empty text, so a record without a state is handled like one that was
// never answered.
QString field(const Fields& f, const char* key)
{
    const auto it = f.find(QString::fromLatin1(key));
    return it == f.end() ? QString() : it->second;
}

} // namespace

// The exchange is one buffer: the request fills the first PosRequestSize bytes and the reply
// follows. No save is opened or committed here; that is left to the caller, as replay() does with
// its own scope.
PosJournalResult SavePosJournal(db::Connection& db, const PosParty& party, const QByteArray& exchange)
{
    const PosRequest q = decodePosRequest(exchange);
    const PosReply a = decodePosReply(exchange.mid(PosRequestSize));
    db::StoredProc sp(db, QStringLiteral("SP_SF_POSLSZ"));
    sp.set(QStringLiteral("AD_BRID00"), party.patientId);
    sp.set(QStringLiteral("AD_BRXM00"), party.patientName.trimmed());
    sp.set(QStringLiteral("AD_CZY000"), party.operatorId);
    sp.set(QStringLiteral("AD_CZYXM0"), party.operatorName.trimmed());
    sp.set(QStringLiteral("ad_CZLX00"), QStringLiteral("0"));
    sp.set(QStringLiteral("AD_JYLX00"), q.JYLX00);
    // An unreadable requested amount is booked as zero, unlike the reply's amount below, which
    // must parse.
    sp.set(QStringLiteral("AD_SKJE00"), ParsePosAmount(q.SKJE00).value_or(Money()));
    sp.set(QStringLiteral("AD_SKLSH0"), q.SKLSH0);
    sp.set(QStringLiteral("AD_SKZDH0"), q.SKZDH0);
    sp.set(QStringLiteral("AD_SKRQ00"), q.SKRQ00);
    sp.set(QStringLiteral("AD_SKCKH0"), q.SKCKH0);
    sp.set(QStringLiteral("AD_SKQS00"), q.SKQS00);
    sp.set(QStringLiteral("AD_KTH000"), q.KTH000);
    const auto amount = ParsePosAmount(a.JYJE00);
    // Returning before execProc() means that nothing is written when the charged amount cannot be
    // read.
    if (!amount)
        return {false, 0, QStringLiteral("POS交易金额错误!"), QStringLiteral("JYJE00=%1").arg(a.JYJE00)};
    sp.set(QStringLiteral("AD_JYJE00"), *amount);
    // Pairs each procedure parameter with its reply field. The pointers refer into the local
    // reply, which outlives the loop.
    const std::pair<const char*, const QString*> texts[] = {
        {"AD_MISLSH", &a.MISLSH}, {"AD_JYSJ00", &a.JYSJ00}, {"AD_JYRQ00", &a.JYRQ00}, {"AD_KLX000", &a.KLX000},
        {"ad_FKHMC0", &a.FKHMC0}, {"AD_JYMC00", &a.JYMC00}, {"AD_XTCKH0", &a.XTCKH0}, {"AD_SQM000", &a.SQM000},
        {"AD_ZDH000", &a.ZDH000}, {"AD_KHH000", &a.KHH000}, {"AD_ZDLSH0", &a.ZDLSH0}, {"AD_ZDPCH0", &a.ZDPCH0},
        {"AD_ICKXLH", &a.ICKXLH}, {"AD_PBHKH0", &a.PBHKH0}, {"AD_YZDLSH", &a.YZDLSH}, {"AD_YJYRQ0", &a.YJYRQ0},
        {"AD_YXTCKH", &a.YXTCKH}, {"AD_LJJG00", &a.LJJG00}, {"AD_FQQS00", &a.FQQS00}, {"AD_CWSM00", &a.CWSM00}};
    for (const auto& [name, value] : texts)
        sp.set(QString::fromLatin1(name), *value);
    // The terminal's points and net cash are plain numbers, not fen.
    sp.set(QStringLiteral("AD_XFJFJE"), Money::fromYuan(a.XFJFJE.toLongLong()));
    // toLongLong() gives 0 for text that is empty or not a whole number, so a blank field is
    // booked as zero, here and for the points above.
    sp.set(QStringLiteral("AD_XJYE00"), Money::fromYuan(a.XJYE00.toLongLong()));
    sp.set(QStringLiteral("AD_CZBZ00"), 0);
    sp.execProc();
    PosJournalResult r;
    r.userMessage = sp.str(QStringLiteral("AS_YHMSG0"));
    r.systemMessage = sp.str(QStringLiteral("AS_SYSMSG"));
    // An empty user message is the sign of success; the journal number is read in either case, so
    // callers must look at saved first.
    r.saved = r.userMessage.isEmpty();
    r.journalId = sp.integer(QStringLiteral("AD_XTGZH0"));
    return r;
}

PosReferenceCheck CheckPosReference(db::Connection& db, qint64 patientId, const QString& reference, bool refund)
{
    PosReferenceCheck c;
    const QString number = reference.trimmed();
    // Looks among the patient's rows of one type, "02" for a refund and "00" otherwise. The order
    // by XTGZH0 makes the lowest number decide when several rows share the reference.
    const db::ResultSet rows = db.query(QStringLiteral("SELECT ZT0000 FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND XTCKH0 = :ck "
                                                       "AND JYLX00 = :jylx ORDER BY XTGZH0"),
                                        {{QStringLiteral("brid"), patientId},
                                         {QStringLiteral("ck"), number},
                                         {QStringLiteral("jylx"), refund ? QStringLiteral("02") : QStringLiteral("00")}});
    c.rows = rows.size();
    const QString head = QStringLiteral("该系统参考号[") + number;
    if (rows.empty()) {
        c.refusal = head + QStringLiteral("]所对应POS刷卡的记录未找到,无法操作！");
        return c;
    }
    // State "1" is worded by the direction asked for, refunded or paid, and "2" means cancelled.
    // Any other state leaves the refusal empty, which lets the operation go on.
    const QString state = rows.first().str(u"ZT0000").trimmed();
    if (state == u"1")
        c.refusal = head + (refund ? QStringLiteral("]已退款,无法操作！") : QStringLiteral("]已交款,无法操作！"));
    else if (state == u"2")
        c.refusal = head + QStringLiteral("]已撤销,无法操作！");
    return c;
}

// Only rows still in state "0" are changed, and the update sets them to "1", so repeating the call
// cannot overwrite the document number or amount of a row already booked.
int BookPosTransaction(db::Connection& db, qint64 patientId, const QString& reference, const QString& transaction,
                       qint64 documentNo, Money amount)
{
    // One reading of the server clock supplies both the date and the time, so they cannot fall on
    // different sides of midnight.
    const QDateTime now = db.serverNow();
    return db.exec(QStringLiteral("UPDATE SF_POSLSZ SET DJH000 = :djh, JFJE00 = :jfje, JFRQ00 = :jfrq, JFSJ00 = :jfsj, ZT0000 = '1' "
                                  "WHERE BRID00 = :brid AND XTCKH0 = :ck AND ZT0000 = '0' AND JYLX00 = :jylx"),
                   {{QStringLiteral("djh"), documentNo},
                    {QStringLiteral("jfje"), amount},
                    {QStringLiteral("jfrq"), now.toString(QStringLiteral("yyyyMMdd"))},
                    {QStringLiteral("jfsj"), now.toString(QStringLiteral("HH:mm:ss"))},
                    {QStringLiteral("brid"), patientId},
                    {QStringLiteral("ck"), reference.trimmed()},
                    {QStringLiteral("jylx"), transaction}});
}

// A transaction is recognised by its type from the request and four texts from the reply: MISLSH,
// ZDLSH0, JYRQ00 and JYSJ00. Patient and amount are not compared.
bool posJournalHolds(db::Connection& db, const QByteArray& exchange)
{
    const PosRequest q = decodePosRequest(exchange);
    const PosReply a = decodePosReply(exchange.mid(PosRequestSize));
    // An empty text is bound as NULL: both sides compare as empty.
    return !db.query(QStringLiteral("SELECT XTGZH0 FROM SF_POSLSZ WHERE JYLX00 = :jylx "
                                    "AND COALESCE(MISLSH, '') = COALESCE(CAST(:mis AS TEXT), '') "
                                    "AND COALESCE(ZDLSH0, '') = COALESCE(CAST(:zd AS TEXT), '') "
                                    "AND COALESCE(JYRQ00, '') = COALESCE(CAST(:rq AS TEXT), '') "
                                    "AND COALESCE(JYSJ00, '') = COALESCE(CAST(:sj AS TEXT), '')"),
                     {{QStringLiteral("jylx"), q.JYLX00},
                      {QStringLiteral("mis"), a.MISLSH},
                      {QStringLiteral("zd"), a.ZDLSH0},
                      {QStringLiteral("rq"), a.JYRQ00},
                      {QStringLiteral("sj"), a.JYSJ00}})
                .empty();
}

// Only the path is settled here; the folder is created by the first before().
PosCallRecords::PosCallRecords(QString folder)
    : m_folder(folder.isEmpty() ? workstation::filePath(QStringLiteral("PosCalls")) : std::move(folder))
{
}

// Has to run before the terminal is called, since the record is the only trace if the process dies
// during the call. It throws when the folder cannot be created. The returned path is the key for
// answered() and reversed().
QString PosCallRecords::before(const PosParty& party, const QByteArray& exchange)
{
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error(QStringLiteral("不能创建目录: %1").arg(m_folder).toStdString());
    const PosRequest q = decodePosRequest(exchange);
    // Two calls of one process within a millisecond (two desks' threads) keep a record each.
    static std::atomic<quint64> made{0};
    // The name begins with the time down to the millisecond, so sorting by name gives the order of
    // the calls, and recover() reads the first 14 characters back as the time. The process number
    // and the counter keep simultaneous calls apart.
    const QString path = QDir(m_folder).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                                                 u'_' + QString::number(QCoreApplication::applicationPid()) + u'_' +
                                                 QString::number(++made) + u'_' + q.JYLX00 + QStringLiteral(".pos"));
    // Only the request part is stored, as there is no reply yet. The patient's name is left out;
    // replay() fetches it by the patient number.
    writePosRecord(path, {{QStringLiteral("patient"), QString::number(party.patientId)},
                       {QStringLiteral("operator"), QString::number(party.operatorId)},
                       {QStringLiteral("operatorName"), party.operatorName},
                       {QStringLiteral("state"), QStringLiteral("sent")},
                       {QStringLiteral("exchange"), QString::fromLatin1(exchange.left(PosRequestSize).toHex())}});
    return path;
}

void PosCallRecords::answered(const QString& record, const QByteArray& exchange)
{
    // Without an approval there is nothing to journal later, so the record is dropped.
    if (!decodePosReply(exchange.mid(PosRequestSize)).approved()) {
        QFile::remove(record);
        return;
    }
    // Reading the record back first keeps the patient and operator fields that before() stored;
    // only the state and the exchange are replaced.
    Fields f = readPosRecord(record);
    f[QStringLiteral("state")] = QStringLiteral("answered");
    f[QStringLiteral("exchange")] = QString::fromLatin1(exchange.toHex());
    writePosRecord(record, f);
}

void PosCallRecords::reversed(const QString& record)
{
    // Goes without a look at the journal: once the file is gone, neither replay() nor recover()
    // can bring this call back.
    QFile::remove(record);
}

// True only when this call wrote the journal row. False covers an empty record, a call without an
// answer, a row that was already there and a refusal by the journal.
bool PosCallRecords::replay(db::Connection& db, const QString& record)
{
    const Fields f = readPosRecord(record);
    if (f.empty())
        return false;
    if (field(f, "state") != u"answered" && field(f, "state") != u"unpaid") {
        // Killed while the terminal worked: only the bank knows whether the card was charged.
        const QString dir = QDir(m_folder).filePath(QStringLiteral("unanswered"));
        // records() lists only files directly in the folder, so a record moved to this subfolder
        // is not picked up by later passes.
        QDir().mkpath(dir);
        QFile::rename(record, QDir(dir).filePath(QFileInfo(record).fileName()));
        qCWarning(lcPos) << "a bank call without an answer is left for the cashier:" << QFileInfo(record).fileName();
        return false;
    }
    const QByteArray exchange = exchangeOf(f);
    bool wrote = false;
    // The row may already exist, for instance when the process ended between the commit and the
    // removal of the file; journalling again would then double the transaction.
    if (!posJournalHolds(db, exchange)) {
        PosParty party;
        party.patientId = field(f, "patient").toLongLong();
        party.operatorId = field(f, "operator").toLongLong();
        party.operatorName = field(f, "operatorName");
        party.patientName = db.queryValue(QStringLiteral("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"),
                                          {{QStringLiteral("id"), party.patientId}})
                                .toString();
        db::SaveScope save(db);
        const PosJournalResult r = SavePosJournal(db, party, exchange);
        if (!r.saved) {
            qCWarning(lcPos) << "a card transaction could not be journalled again:" << r.userMessage;
            // A refusal writes nothing: the caller's open save goes on unharmed.
            if (save.isOwner())
                save.rollback();
            else
                save.commit();
            return false;
        }
        save.commit();
        wrote = true;
    }
    // The record goes once its row is committed, unless the row was written here: the cashier
    // has not seen that sale yet, so it waits (marked) for recover(). A save that ends in a
    // rollback leaves it as it was.
    db.afterSave(QStringLiteral("POS call record"), [record, exchange, wrote](db::Connection& c) {
        // The table is asked again on the connection handed in, because whether the row lasted is
        // known only once the enclosing save has ended. The captures are copies, as replay() may
        // have returned by then.
        if (!posJournalHolds(c, exchange))
            return;
        if (!wrote) {
            QFile::remove(record);
            return;
        }
        // The file is read afresh because recover() registers a removal of the same record;
        // writing back the earlier fields could recreate a file that has already gone.
        Fields kept = readPosRecord(record);
        if (kept.empty())
            return;
        kept[QStringLiteral("state")] = QStringLiteral("unpaid");
        writePosRecord(record, kept);
    });
    return wrote;
}

// Returns what the cashier has to see: calls without an answer, charges journalled just now, and
// charges journalled by an earlier replay() but not yet listed.
std::vector<PosCallFound> PosCallRecords::recover(db::Connection& db)
{
    std::vector<PosCallFound> found;
    for (const QString& record : records()) {
        const Fields f = readPosRecord(record);
        if (f.empty())
            continue;
        const QByteArray exchange = exchangeOf(f);
        const PosRequest q = decodePosRequest(exchange);
        PosCallFound c;
        c.patientId = field(f, "patient").toLongLong();
        c.transaction = q.JYLX00;
        const QString stamp = QFileInfo(record).fileName().left(14);
        const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
        // A file name that does not start with a valid time is shown by its raw first 14
        // characters.
        c.madeAt = at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stamp;
        const QString state = field(f, "state");
        // With no reply to go by, the amount is the one requested. Moving the file out of the
        // folder means the call is listed once and not at each recovery.
        if (state != u"answered" && state != u"unpaid") {
            // Killed while the terminal worked: only the bank knows; the cashier is told.
            c.amount = ParsePosAmount(q.SKJE00).value_or(Money());
            const QString dir = QDir(m_folder).filePath(QStringLiteral("unanswered"));
            QDir().mkpath(dir);
            QFile::rename(record, QDir(dir).filePath(QFileInfo(record).fileName()));
            found.push_back(c);
            continue;
        }
        // A held row has two meanings: with "answered" the normal save succeeded and only the file
        // was left over, while with "unpaid" replay() wrote the row and the sale still has to be
        // listed.
        const bool held = posJournalHolds(db, exchange);
        if (held && state == u"answered") {
            // Committed by its own save before the record could go: nothing is missing.
            QFile::remove(record);
            continue;
        }
        const PosReply a = decodePosReply(exchange.mid(PosRequestSize));
        c.answered = true;
        c.amount = ParsePosAmount(a.JYJE00).value_or(Money());
        c.cardNo = a.PBHKH0;
        c.reference = a.XTCKH0;
        c.misSerialNo = a.MISLSH;
        c.terminalSerialNo = a.ZDLSH0;
        // An "unpaid" record whose row exists skips replay() and goes straight to the list; only a
        // missing row is written first.
        if (!held && !replay(db, record))
            continue;   // the journal refused it: the record stays for the next look
        // Listed now: the record goes once the journal row is committed.
        db.afterSave(QStringLiteral("POS call record shown"), [record, exchange](db::Connection& conn) {
            // If the enclosing save is rolled back the row is missing, so the file stays and the
            // next recovery finds the charge again.
            if (posJournalHolds(conn, exchange))
                QFile::remove(record);
        });
        found.push_back(c);
    }
    return found;
}

// Counts the rows written in this pass; records already journalled, refused or without an answer
// do not add to it.
int PosCallRecords::replayAll(db::Connection& db)
{
    int n = 0;
    for (const QString& r : records())
        if (replay(db, r))
            ++n;
    return n;
}

QStringList PosCallRecords::records() const
{
    QStringList out;
    const QDir dir(m_folder);
    // Name order is time order here, so older calls are handled first. A folder that does not
    // exist yet simply gives an empty list.
    for (const QString& name : dir.entryList({QStringLiteral("*.pos")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

} // namespace his::interfaces
