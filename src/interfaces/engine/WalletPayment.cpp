/*
 * Takes payments from the card's electronic wallet and books them so that a debit whose save is
 * lost can be found again. takeFromCard writes a record file with STATE sent before asking the
 * card; success turns it to debited, a refusal removes it. The payment routines then insert the
 * SF_DZQBLS row and hand the record's path to the caller, who drops it once the save is committed.
 * WalletRecovery::recover works through records left behind, crediting the deposit account or
 * filing them away. The claims map keeps stations and threads off each other's records.
 */
#include "WalletPayment.h"

#include "BankPos.h"
#include "RecordFile.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

Q_LOGGING_CATEGORY(lcWallet, "his.interfaces.wallet")

namespace his::interfaces {

namespace {

using Fields = RecordFields;

// Both texts are stored in rows and passed to SP_SF_BRZHXX. The class is also compared with JFLBMC
// in recoverOne, so with a changed wording rows already stored would no longer match.
const QString WalletMode = QStringLiteral("电子钱包");
const QString DepositClass = QStringLiteral("门诊预交金");


Fields readWalletRecord(const QString& path)
{
    return readRecordFile(path);
}

void writeWalletRecord(const QString& path, const Fields& f)
{
    writeRecordFile(path, f, "[DZQB]", QStringLiteral("不能写入电子钱包恢复记录"));
}

// An absent key reads as empty. recoverOne relies on this for JLID00, which a record lacks until a
// recovery has come as far as its exception row.
QString get(const Fields& f, const char* key)
{
    const auto it = f.find(QString::fromLatin1(key));
    return it == f.end() ? QString() : it->second;
}

// The record's content, to be kept in step with paymentOf. STATE and JLID00 are not set here but
// added by the callers. The document type, bank card number, refund mark and balance before are
// not kept, so a payment read back has their defaults.
Fields fieldsOf(const WalletPayment& p)
{
    return {{S("BRID00"), QString::number(p.holder.patientId)},
            {S("BRXM00"), p.holder.name},
            {S("XB0000"), p.holder.sex},
            {S("CSRQ00"), p.holder.birthDate},
            {S("ICKH00"), p.holder.cardNo},
            {S("DZQBZH"), p.purchase.DZQBZH},
            {S("ZJHM00"), p.purchase.ZJHM00},
            {S("SBKH00"), p.purchase.SBKH00},
            {S("JYJE00"), QString::number(p.amountFen)},
            {S("JYHYE0"), QString::number(p.purchase.JYHYE0)},
            {S("ZDJYRQ"), p.date},
            {S("ZDJYSJ"), p.time},
            {S("JYSCXX"), p.purchase.JYSCXX},
            {S("JYJSQ0"), QString::number(p.purchase.JYJSQ0)},
            {S("JYFJY0"), p.purchase.JYFJY0},
            {S("CZY000"), QString::number(p.operatorId)},
            {S("CZYXM0"), p.operatorName},
            {S("JFLBMC"), p.journalClass},
            {S("DJH000"), QString::number(p.documentNo)},
            {S("ZDJBH0"), p.terminal()}};
}

// Reverses fieldsOf. Numbers that are missing or unreadable become 0. ZDJBH0 is not read because
// terminal() derives it again from JYFJY0.
WalletPayment paymentOf(const Fields& f)
{
    WalletPayment p;
    p.holder.patientId = get(f, "BRID00").toLongLong();
    p.holder.name = get(f, "BRXM00");
    p.holder.sex = get(f, "XB0000");
    p.holder.birthDate = get(f, "CSRQ00");
    p.holder.cardNo = get(f, "ICKH00");
    p.purchase.DZQBZH = get(f, "DZQBZH");
    p.purchase.ZJHM00 = get(f, "ZJHM00");
    p.purchase.SBKH00 = get(f, "SBKH00");
    p.amountFen = get(f, "JYJE00").toInt();
    p.purchase.JYHYE0 = get(f, "JYHYE0").toInt();
    p.date = get(f, "ZDJYRQ");
    p.time = get(f, "ZDJYSJ");
    p.purchase.JYSCXX = get(f, "JYSCXX");
    p.purchase.JYJSQ0 = get(f, "JYJSQ0").toInt();
    p.purchase.JYFJY0 = get(f, "JYFJY0");
    p.operatorId = get(f, "CZY000").toLongLong();
    p.operatorName = get(f, "CZYXM0");
    p.journalClass = get(f, "JFLBMC").isEmpty() ? S("现金结算") : get(f, "JFLBMC");
    p.documentNo = get(f, "DJH000").toLongLong();
    return p;
}

// Gives code, colon, text. When the library throws, the text stays empty, so code 27 becomes "27:"
// and the cashier still sees the number.
QString cardError(int code)
{
    QString text;
    try {
        text = cardLibrary().errorString(code, S("11"), S("22"));
    } catch (const std::exception&) {
        // No library to name the code: the code alone.
    }
    return QString::number(code) + u':' + text;
}

QString yuanText(qint64 fen)
{
    return Money::fromFen(fen).toString(2);
}

} // namespace

static void archiveRecord(const QString& folder, const QString& record, const QString& name);

namespace {

// A record is claimed by the station that writes it until its payment is committed (the record
// dropped): another station recovering from the same folder (a second program on the workstation,
// a shared folder) passes over it, since the payment it records may still be booked by its own
// save. The claim is a lock file beside the record; within one program the thread that took it
// holds it, so the station that left a record after a rollback recovers it itself.
struct Claim {
    std::unique_ptr<QLockFile> lock;
    // Compared in mayRecover: a record held by another thread of this same program is passed over
    // just like one held by another station.
    std::thread::id owner;
};
std::mutex claimsLock;
// Built on first use. claimRecord, releaseRecord and mayRecover each hold claimsLock while they
// touch the map, and new code must do the same.
std::map<QString, Claim>& claims()
{
    static std::map<QString, Claim> held;
    return held;
}

// Returns nothing when the record is already held. The lock's name ends in ".ini.lock", so the
// "*.ini" listing in records() does not take it for a record.
std::unique_ptr<QLockFile> lockRecord(const QString& record)
{
    auto lock = std::make_unique<QLockFile>(record + QStringLiteral(".lock"));
    // Only a dead holder makes a claim stale: a payment dialog may stay open a long while.
    lock->setStaleLockTime(0);
    // A wait of 0 gives up at once, so a recovery is not held up by a record in use elsewhere.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// Reports no failure: if the lock cannot be had, the map is left as it was, and an entry already
// there keeps its lock and owner.
void claimRecord(const QString& record)
{
    std::unique_ptr<QLockFile> lock = lockRecord(record);
    if (!lock)
        return;
    std::lock_guard g(claimsLock);
    claims()[record] = {std::move(lock), std::this_thread::get_id()};
}

// Does nothing for a record this program does not hold, so releasing twice is harmless.
void releaseRecord(const QString& record)
{
    // Declared outside the block so that the lock file is given up after claimsLock is released,
    // and file work does not keep other threads waiting.
    std::unique_ptr<QLockFile> lock;
    {
        std::lock_guard g(claimsLock);
        const auto it = claims().find(record);
        if (it == claims().end())
            return;
        lock = std::move(it->second.lock);
        claims().erase(it);
    }
}

// Whether this station may recover the record: its own claim, or one nobody holds (taken for the
// recovery). False while another station's payment holds it.
bool mayRecover(const QString& record)
{
    {
        std::lock_guard g(claimsLock);
        const auto it = claims().find(record);
        if (it != claims().end())
            return it->second.owner == std::this_thread::get_id();
    }
    // claimRecord returns nothing, so the map is searched again: no entry means the lock was not
    // obtained, and another owner means a different thread got in between the two look-ups.
    claimRecord(record);
    std::lock_guard g(claimsLock);
    const auto it = claims().find(record);
    return it != claims().end() && it->second.owner == std::this_thread::get_id();
}

} // namespace

// The debit itself: its record before it, the card's answer after it; a refusal takes nothing
// and leaves no record.
static bool takeFromCard(Ask& ask, WalletRecovery& recovery, WalletPayment& p, QString& record)
{
    // If the record cannot be written, before() throws and the card is not asked, so no debit
    // happens without a trace.
    record = recovery.before(p);
    // The time is date and time run together; the card's answer replaces p.purchase completely.
    const int code = CallSbkYktIcPurchase(session::gHospitalId, p.amountFen, p.date + p.time, p.purchase);
    if (code != 0) {
        // Any result but 0 counts as a refusal. The path is cleared as well, so an empty record
        // tells the caller that there is nothing to drop or recover.
        recovery.drop(record);
        record.clear();
        ask.message(QStringLiteral("提示"), cardError(code), Icon::Critical);
        return false;
    }
    // If the program stops before this write, the record still says sent, and recoverOne has to
    // ask the cashier whether the card paid.
    recovery.debited(record, p);
    return true;
}

QString WalletCardError(int code) { return cardError(code); }

// The output is reset first, so no field of an earlier purchase can survive a refused one.
int CallSbkYktIcPurchase(const QString& hospitalId, int amountFen, const QString& time, WalletPurchase& out)
{
    out = WalletPurchase{};
    return cardLibrary().purchase(hospitalId, amountFen, time, out);
}

// Takes 12 characters from index 30 of JYFJY0 and trims them; a text of 30 characters or fewer
// gives an empty terminal.
QString WalletPayment::terminal() const
{
    return purchase.JYFJY0.mid(30, 12).trimmed();
}

// A Money unit is a hundredth of a fen: 123400 units give 1234 fen, while 123450 give nothing
// because half a fen cannot be debited. Zero, negative amounts and those beyond an int give
// nothing too, so callers wanting a negative figure must add the sign afterwards.
std::optional<int> walletFen(Money amount)
{
    if (amount.units() % 100 != 0)
        return std::nullopt;
    const qint64 fen = amount.units() / 100;
    if (fen <= 0 || fen > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(fen);
}

// Needs a card row with ZT0000 '1'; of several, the lowest ICKH00 is taken. Without one, error is
// filled and nothing returned.
std::optional<WalletHolder> LoadWalletOwner(db::Connection& db, qint64 patientId, QString& error)
{
    WalletHolder h;
    h.patientId = patientId;
    const db::ResultSet card = db.query(S("SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 = :id AND ZT0000 = '1' ORDER BY ICKH00 LIMIT 1"),
                                        {{S("id"), patientId}});
    if (card.empty()) {
        error = S("找不到有效记录,IC_YHXX00.BRID00=") + QString::number(patientId);
        return std::nullopt;
    }
    h.cardNo = card.first().str(S("ICKH00")).trimmed();
    const db::ResultSet person =
        db.query(S("SELECT BRXM00, BRXB00, BRCSRQ FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), patientId}});
    // A missing person row is no failure: the holder goes back with his card number and empty
    // name, sex and birth date.
    if (!person.empty()) {
        h.name = person.first().str(S("BRXM00")).trimmed();
        h.sex = person.first().str(S("BRXB00")).trimmed();
        h.birthDate = person.first().str(S("BRCSRQ")).trimmed();
    }
    return h;
}

// Writes one journal row under the documentNo argument, not p.documentNo, because a recovery books
// its credit under a new receipt. A refund has no card answer, so the fields taken from one get
// "0", CZBZ00 becomes "1", and both balance columns carry balanceBeforeFen.
void insertWalletJournal(db::Connection& db, const WalletPayment& p, qint64 documentNo)
{
    db.exec(S("INSERT INTO SF_DZQBLS (BRID00, ICKH00, DZQBZH, XM0000, XB0000, CSRQ00, ZJLX00, ZJHM00, YHKH00, SBKH00, FLAG00, "
              "CZBZ00, CZQYE0, JYHYE0, JYJE00, ZDJYRQ, ZDJYSJ, JYSCXX, JYJSQ0, JYFJY0, JYMXJL, CWXX00, CZY000, CZYXM0, JFLBMC, "
              "ZFFSMC, DJH000, ZDJBH0) VALUES (:brid, :ickh, :zh, :xm, :xb, :csrq, :zjlx, :zjhm, :yhkh, :sbkh, '0', :czbz, :czqye, "
              ":jyhye, :jyje, :rq, :sj, :scxx, :jsq, :fjy, NULL, NULL, :czy, :czyxm, :jflb, :zffs, :djh, :zd)"),
            {{S("brid"), QString::number(p.holder.patientId)},
             {S("ickh"), p.holder.cardNo},
             {S("zh"), p.refund ? S("0") : p.purchase.DZQBZH},
             {S("czbz"), p.refund ? S("1") : S("0")},
             {S("czqye"), QString::number(p.refund ? p.balanceBeforeFen : 0)},
             {S("xm"), p.holder.name},
             {S("xb"), p.holder.sex},
             {S("csrq"), p.holder.birthDate},
             {S("zjlx"), p.documentType},
             {S("zjhm"), p.purchase.ZJHM00},
             {S("yhkh"), p.bankCardNo},
             {S("sbkh"), p.purchase.SBKH00},
             {S("jyhye"), QString::number(p.refund ? p.balanceBeforeFen : p.purchase.JYHYE0)},
             {S("jyje"), QString::number(p.amountFen)},
             {S("rq"), p.date},
             {S("sj"), p.time},
             {S("scxx"), p.refund ? S("0") : p.purchase.JYSCXX},
             {S("jsq"), QString::number(p.refund ? 0 : p.purchase.JYJSQ0)},
             {S("fjy"), p.refund ? S("0") : p.purchase.JYFJY0},
             {S("czy"), QString::number(p.operatorId)},
             {S("czyxm"), p.operatorName},
             {S("jflb"), p.journalClass},
             {S("zffs"), WalletMode},
             {S("djh"), QString::number(documentNo)},
             {S("zd"), p.refund ? S("0") : p.terminal()}});
}

// Appends one block to the file of the day given. The callers run this only after a successful
// debit, which is why the success text is fixed.
void WriteWalletLog(const QString& folder, const WalletPayment& p, const QString& today)
{
    const QString path = QDir(folder).filePath(S("DZQB") + today + S(".txt"));
    // The holder as the POS log keeps him: his id and his name's first character, with the card
    // and wallet account the payment went through; his sex, birth date and identity and
    // social-security numbers stay out of the file (the journal table holds them). The fields
    // keep their places.
    const QStringList lines{
        (p.refund ? S("[退款操作]") : S("[缴款操作]")) + QStringList{QString::number(p.holder.patientId), p.holder.cardNo, p.purchase.DZQBZH,
                                     LoggedPatientName(p.holder.name), QString(), QString(), QString(), QString(), QString(),
                                     QString()}
                             .join(u'|'),
        S("提交成功：0|") + (p.refund ? S("1") : S("0")) + S("|交易前：") + QString::number(p.balanceBeforeFen) + S("|交易后：") +
            QString::number(p.purchase.JYHYE0) + S("|交易金额：") + QString::number(p.amountFen) + u'|' + p.date + u'|' +
            p.time + u'|' + p.purchase.JYSCXX + u'|' + QString::number(p.purchase.JYJSQ0),
        p.purchase.JYFJY0,
        QString(),
        S("ErrorInfo:|") + QString::number(p.operatorId) + u'|' + p.operatorName + u'|' + p.journalClass + S("|电子钱包|") +
            QString::number(p.documentNo) + u'|' + p.terminal(),
        QString(79, u'-')};
    QFile out(path);
    // A failed write only leaves a warning: the card has already paid, and the journal row must
    // still be written.
    if (!out.open(QIODevice::Append) || out.write(text::toGbk(lines.join(S("\r\n")) + S("\r\n"))) < 0)
        qCWarning(lcWallet) << "the daily wallet log could not be written:" << path;
}

// An empty folder falls back to the wallet log directory of the session, then to the workstation
// folder. Open records lie in its DZQB subfolder, finished ones in DZQB_LOG.
WalletRecovery::WalletRecovery(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = session::gEWalletLogDir.isEmpty() ? workstation::folder() : session::gEWalletLogDir;
}

// Sorted by file name; a DZQB folder not yet created simply gives an empty list.
QStringList WalletRecovery::records() const
{
    QStringList out;
    const QDir dir(QDir(m_folder).filePath(S("DZQB")));
    for (const QString& name : dir.entryList({S("*.ini")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// Must come before the card is asked. Throws when the folder or the file cannot be made, and then
// leaves no claim behind.
QString WalletRecovery::before(const WalletPayment& p)
{
    const QString dir = QDir(m_folder).filePath(S("DZQB"));
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("不能创建目录: %1").arg(dir).toStdString());
    // Document number, time and amount together tell payments apart: document 5012 with 1250 fen
    // gives a name that starts with Dzqbrz_5012_ and ends with _1250.ini.
    const QString path = QDir(dir).filePath(S("Dzqbrz_") + QString::number(p.documentNo) + u'_' + p.date + p.time + u'_' +
                                            QString::number(p.amountFen) + S(".ini"));
    Fields f = fieldsOf(p);
    f[S("STATE")] = S("sent");
    // Claimed before the file exists, so another station listing the folder does not come upon it
    // unheld. The folder has to be there first, since the lock file lies in it.
    claimRecord(path);
    try {
        writeWalletRecord(path, f);
    } catch (...) {
        releaseRecord(path);
        throw;
    }
    return path;
}

// Rewrites the whole record, not just STATE, because the account, counter and other answers of the
// card are known only now.
void WalletRecovery::debited(const QString& record, const WalletPayment& p)
{
    Fields f = fieldsOf(p);
    f[S("STATE")] = S("debited");
    writeWalletRecord(record, f);
}

void WalletRecovery::drop(const QString& record)
{
    // The file goes before the claim; the other way round, another station could claim the record
    // in between and start recovering a finished payment.
    QFile::remove(record);
    releaseRecord(record);
}

void WalletRecovery::archive(const QString& record, const QString& name)
{
    archiveRecord(m_folder, record, name);
}

// A free function taking the folder, so that the after-save callback in recoverOne can use it
// without the WalletRecovery object.
static void archiveRecord(const QString& folder, const QString& record, const QString& name)
{
    const QString dir = QDir(folder).filePath(S("DZQB_LOG"));
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(name);
    // QFile::rename does not overwrite, so an older file of the same name has to go first.
    QFile::remove(target);
    if (!QFile::rename(record, target))
        qCWarning(lcWallet) << "a recovered wallet record could not be filed:" << QFileInfo(record).fileName();
}

// Works through the records in name order and stops at the first one that is put off or refused,
// leaving it and the later ones in place. True means that each record was dealt with or belongs to
// someone else.
bool WalletRecovery::recover(Ask& ask, db::Connection& db, qint64 operatorId, const QString& operatorName)
{
    for (const QString& record : records()) {
        if (!mayRecover(record))
            continue;
        const bool done = recoverOne(ask, db, record, operatorId, operatorName);
        // Filed away, or left for the next recovery: either way no longer held.
        releaseRecord(record);
        if (!done)
            return false;
    }
    return true;
}

// Returns true when the record needs no further recovery and false when it must stay. The order of
// checks matters: first whether the card paid, then whether the credit is already committed, then
// whether the patient exists, and only then is money booked.
bool WalletRecovery::recoverOne(Ask& ask, db::Connection& db, const QString& record, qint64 operatorId,
                                const QString& operatorName)
{
    Fields f = readWalletRecord(record);
    const bool answered = get(f, "STATE") == u"debited";
    if (!answered) {
        // Stopped before the card answered: only the card system knows whether it paid, so the
        // cashier looks it up there and says.
        const WalletPayment p = paymentOf(f);
        const Answer said = ask.message(
            S("提示"),
            S("病人“") + p.holder.name + S("”(卡号:") + p.holder.cardNo + S(")在") + p.date + u' ' + p.time
                + S("的电子钱包扣款: ") + yuanText(p.amountFen) + S("元没有得到卡的应答,请查询该卡的交易记录。") + u'\n'
                + S("[是]已经扣款,充入本院预交金帐户;[否]没有扣款,不充入;[取消]暂不处理。"),
            Icon::Warning, Buttons::YesNoCancel, Answer::Cancel);
        // Cancel is also the default answer, so closing the question without a decision leaves the
        // record untouched.
        if (said == Answer::Cancel)
            return false;
        // The record is moved to the log folder, not deleted, so the cashier's decision can still
        // be traced.
        if (said == Answer::No) {
            qCInfo(lcWallet) << "the cashier found no debit for" << QFileInfo(record).fileName();
            archive(record, S("unanswered_") + QFileInfo(record).fileName());
            return true;
        }
    }
    // A credit committed before the record could be filed away: nothing more to do.
    const QString jlid = get(f, "JLID00");
    // An id alone proves nothing, as it is written before the commit. If its row is absent, that
    // save did not go through and the credit is tried again.
    if (!jlid.isEmpty() &&
        !db.query(S("SELECT JLID00 FROM BM_YBYCJL WHERE JLID00 = :id"), {{S("id"), jlid}}).empty()) {
        archive(record, S("Dzqbrz_ycjl_") + jlid + S(".ini"));
        return true;
    }
    WalletPayment p = paymentOf(f);
    QString time = p.time;
    // Only for the messages: 093015 is shown as 09:30:15, while p.time keeps its stored form.
    if (!time.contains(u':'))
        time = time.mid(0, 2) + u':' + time.mid(2, 2) + u':' + time.mid(4, 2);
    // A new patient's card issue whose save was lost: there is no account to credit (his id may
    // even have gone to someone else), so the cashier gives the money back.
    if (db.query(S("SELECT 1 FROM BM_BRXXB0 WHERE BRID00 = :id AND TRIM(BRXM00) = :xm"),
                 {{S("id"), p.holder.patientId}, {S("xm"), p.holder.name.trimmed()}})
            .empty()) {
        ask.tell(S("提示"), S("病人“") + p.holder.name + S("”在") + p.date + u' ' + time + S("已经扣了电子钱包帐户金额: ")
                               + yuanText(p.amountFen) + S("元,而该病人的建卡登记未保存,请将该笔金额退还病人！"),
                 Icon::Warning);
        archive(record, S("unsaved_") + QFileInfo(record).fileName());
        return true;
    }
    // Asked only for a debited record; for an unanswered one the cashier has already said yes to
    // the credit above. No is the default and keeps the record for next time.
    if (answered
        && !ask.yes(S("提示"), S("病人“") + p.holder.name + S("”(证件号:") + p.purchase.ZJHM00 + S(")在") + p.date + u' ' + time +
                                 u',' + u'\n' + S("已经扣了电子钱包帐户金额: ") + yuanText(p.amountFen) +
                                 S("元,而本院预交金帐户未充入,是否充入该笔金额？"),
                     Answer::No))
        return false;

    db::SaveScope save(db);
    QString outcome = S("5");
    // Looks for the payment's own journal row by patient, document, card counter and class. If it
    // is there, the original save did succeed and a second credit would double the money.
    const bool journalled =
        !db.query(S("SELECT 1 FROM SF_DZQBLS WHERE BRID00 = :brid AND DJH000 = :djh AND JYJSQ0 = :jsq AND JFLBMC = :jflb"),
                  {{S("brid"), QString::number(p.holder.patientId)},
                   {S("djh"), QString::number(p.documentNo)},
                   {S("jsq"), QString::number(p.purchase.JYJSQ0)},
                   {S("jflb"), p.journalClass}})
             .empty();
    // Nothing is credited, but the exception row is still written with outcome 5, so the record is
    // filed and not asked about again.
    if (journalled) {
        ask.tell(S("提示"), S("该笔费用已充值过！电子钱包流水表单据号=") + QString::number(p.documentNo));
    } else {
        outcome = S("4");
        qint64 receipt = 0;
        if (!CreditDepositFromWallet(ask, db, Money::fromFen(p.amountFen), p.holder.patientId, receipt, operatorId,
                                     operatorName)) {
            // A refusal writes nothing: an open save of the caller goes on unharmed.
            if (save.isOwner())
                save.rollback();
            else
                save.commit();
            return false;
        }
        // A copy, so that the journal shows the credit's time, class and cashier while the
        // exception row below keeps those of the original debit.
        WalletPayment credit = p;
        const QDateTime now = db.serverNow();
        credit.date = now.toString(S("yyyyMMdd"));
        credit.time = now.toString(S("HHmmss"));
        credit.journalClass = DepositClass;
        credit.operatorId = operatorId;
        credit.operatorName = operatorName;
        // Booked under the new receipt, so the journal query above, which uses the record's own
        // document number, is not what recognises this credit later; JLID00 does that.
        insertWalletJournal(db, credit, receipt);
    }
    // Padded to eight digits: 1234 becomes 00001234. The look-ups compare this text, so the record
    // must hold the padded form.
    const QString id = QString::number(db.nextValue(S("SQ_BM_YBYCJL_JLID00"))).rightJustified(8, u'0');
    // The exception row's id goes into the record before the commit: a record found again after
    // the commit is then known as credited.
    f[S("JLID00")] = id;
    writeWalletRecord(record, f);
    const QDateTime now = db.serverNow();
    // CZY000 of the record goes into FSCZY0 and the cashier doing the recovery into CLCZY0; CZLB00
    // tells a credit made now (4) from one found already booked (5).
    db.exec(S("INSERT INTO BM_YBYCJL (JLID00, BRID00, BRXM00, YBKH00, CFXMS0, HJJE00, CZLB00, FSCZY0, FSRQ00, FSSJ00, CLCZY0) "
              "VALUES (:id, :brid, :xm, :kh, -1, :je, :lb, :czy, :rq, :sj, :cl)"),
            {{S("id"), id},
             {S("brid"), p.holder.patientId},
             {S("xm"), p.holder.name},
             {S("kh"), p.purchase.SBKH00},
             {S("je"), Money::fromFen(p.amountFen)},
             {S("lb"), outcome},
             {S("czy"), p.operatorId},
             {S("rq"), p.date},
             {S("sj"), p.time},
             {S("cl"), operatorId}});
    save.commit();
    // Captures copies because the callback may run after this object is gone. It files the record
    // only if the exception row is really there; otherwise the record stays for another recovery.
    db.afterSave(S("wallet recovery record"), [folder = m_folder, record, id](db::Connection& c) {
        if (!c.query(S("SELECT JLID00 FROM BM_YBYCJL WHERE JLID00 = :id"), {{S("id"), id}}).empty())
            archiveRecord(folder, record, S("Dzqbrz_ycjl_") + id + S(".ini"));
    });
    return true;
}

// Credits the deposit account through SP_SF_BRZHXX without touching the card. receiptNo is set
// only on success.
bool CreditDepositFromWallet(Ask& ask, db::Connection& db, Money amount, qint64 patientId, qint64& receiptNo,
                             qint64 operatorId, const QString& operatorName)
{
    db::StoredProc sp(db, S("SP_SF_BRZHXX"));
    sp.set(S("AD_BRID00"), patientId);
    sp.set(S("AD_CZY000"), operatorId);
    sp.set(S("AS_CZYXM0"), operatorName);
    sp.set(S("AS_JFLBMC"), DepositClass);
    sp.set(S("AD_XJYE00"), 0);
    sp.set(S("AD_ZZYE00"), amount);
    sp.set(S("AD_BJJE00"), 0);
    sp.set(S("AD_TYJE00"), 0);
    sp.set(S("AD_YXQFJE"), 0);
    sp.set(S("AS_ZFFSMC"), WalletMode);
    sp.set(S("AS_ZPH000"), S("门诊收费"));
    sp.set(S("AS_YJJXH0"), S("0"));
    sp.set(S("AS_CZBZ00"), S("0"));
    // The procedure is told not to commit; the save belongs to the caller, as with the SaveScope
    // in recoverOne, so credit and journal row stand or fall together.
    sp.set(S("as_COMMIT"), S("N"));
    sp.execProc();
    // The procedure reports a refusal through this text, so any content means that no credit was
    // made.
    if (!sp.str(S("AS_YHMSG0")).isEmpty()) {
        ask.message(S("电子钱包院内充值失败!"), sp.str(S("AS_YHMSG0")) + u'\n' + sp.str(S("AS_SYSMSG")), Icon::Critical);
        return false;
    }
    receiptNo = sp.integer(S("AD_PJH000"));
    return true;
}

// The credit comes before the debit because its receipt number names the record and the journal
// row. A refused credit therefore leaves the card alone. When the debit or its journal row fails,
// the credit is still in the open save, and the caller has to roll back on false.
bool TopUpDepositFromWallet(Ask& ask, db::Connection& db, WalletRecovery& recovery, Money amount, qint64 patientId,
                            qint64& documentNo, QString& record, qint64 operatorId, const QString& operatorName)
{
    record.clear();
    // Checked before the credit, so an amount the card cannot pay does not reach the account.
    if (!walletFen(amount))
        return false;
    qint64 receipt = 0;
    if (!CreditDepositFromWallet(ask, db, amount, patientId, receipt, operatorId, operatorName))
        return false;
    if (!PayByWallet(ask, db, recovery, S("0"), amount, receipt, patientId, record, operatorId, operatorName))
        return false;
    documentNo = receipt;
    return true;
}

// For a payment the caller has filled in completely. On success the record stays and its path is
// handed back, to be dropped once the caller's save is committed.
bool PayRowByWallet(Ask& ask, db::Connection& db, WalletRecovery& recovery, WalletPayment& p, QString& record)
{
    if (!takeFromCard(ask, recovery, p, record))
        return false;
    WriteWalletLog(recovery.folder(), p, QDate::currentDate().toString(S("yyyyMMdd")));
    insertWalletJournal(db, p, p.documentNo);
    return true;
}

// On false, record tells how far it went: empty means that nothing was taken, while a path means
// the card was debited and only the journal row failed.
bool PayByWallet(Ask& ask, db::Connection& db, WalletRecovery& recovery, const QString& mode, Money amount,
                 qint64 documentNo, qint64 patientId, QString& record, qint64 operatorId, const QString& operatorName)
{
    record.clear();
    // Any other mode has nothing to pay from the wallet, so it succeeds with an empty record and
    // no call to the card.
    if (mode != u"0")
        return true;
    const auto fen = walletFen(amount);
    if (!fen)
        return false;
    const QDateTime now = db.serverNow();
    const db::ResultSet person =
        db.query(S("SELECT a.BRXM00, a.BRCSRQ, a.BRXB00, (SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 = a.BRID00 AND ZT0000 = '1' "
                   "ORDER BY ICKH00 LIMIT 1) AS ICKH00 FROM BM_BRXXB0 a WHERE a.BRID00 = :id"),
                 {{S("id"), patientId}});
    if (person.empty()) {
        ask.message(S("提示"), S("该病人ID=") + QString::number(patientId) + S("不存在！"), Icon::Warning);
        return false;
    }
    WalletPayment p;
    p.holder.patientId = patientId;
    p.holder.name = person.first().str(u"BRXM00").trimmed();
    p.holder.sex = person.first().str(u"BRXB00").trimmed();
    p.holder.birthDate = person.first().str(u"BRCSRQ").trimmed();
    p.holder.cardNo = person.first().str(u"ICKH00").trimmed();
    p.documentNo = documentNo;
    p.amountFen = *fen;
    p.date = now.toString(S("yyyyMMdd"));
    p.time = now.toString(S("HHmmss"));
    p.journalClass = DepositClass;
    p.operatorId = operatorId;
    p.operatorName = operatorName;
    if (!takeFromCard(ask, recovery, p, record))
        return false;
    ask.message(S("提示"), p.holder.name + S(" 电子钱包支付:") + amount.toString(2) + S(" 钱包余额:") + yuanText(p.purchase.JYHYE0),
                Icon::Critical);
    // A failed insert is turned into a message here. The record keeps STATE debited and its path
    // is still returned, so the debit can be recovered.
    if (!db.attempt([&] { insertWalletJournal(db, p, documentNo); })) {
        ask.message(S("错误"), S("记录写入表SF_DZQBLS失败！") + db.lastError(), Icon::Critical);
        return false;
    }
    return true;
}

// Pays or refunds for an existing payment row. The caller supplies patient id, document number,
// refund mark, class and cashier; the holder is loaded afresh. Only a payment reaches the card; a
// refund is just a journal row and leaves record empty.
bool DepositWalletTransaction(Ask& ask, db::Connection& db, WalletRecovery& recovery, WalletPayment& p, Money amount,
                              QString& record)
{
    record.clear();
    // The sign of amount is ignored because p.refund decides the direction: -12.50 and 12.50 both
    // give 1250 fen. Zero is turned down.
    const auto fen = walletFen(amount < Money() ? -amount : amount);
    if (!fen) {
        ask.message(S("提示"), S("电子钱包金额必须是整分的正数！"), Icon::Warning);
        return false;
    }
    QString error;
    const auto holder = LoadWalletOwner(db, p.holder.patientId, error);
    if (!holder) {
        ask.message(S("提示"), error, Icon::Warning);
        return false;
    }
    p.holder = *holder;
    // Refunds are stored as negatives, so 1250 fen become -1250 in the journal.
    p.amountFen = p.refund ? -*fen : *fen;
    // The transaction's time is the payment row's.
    const db::ResultSet paid = db.query(S("SELECT JFRQ00, JFSJ00 FROM SF_BRJFB0 WHERE DJH000 = :djh"), {{S("djh"), p.documentNo}});
    // Colons are taken out so that 09:30:15 becomes 093015, the form the card call and the
    // record's file name use. Without a row the caller's date and time stand.
    if (!paid.empty()) {
        p.date = paid.first().str(u"JFRQ00").trimmed();
        p.time = paid.first().str(u"JFSJ00").remove(u':').trimmed();
    }
    if (!p.refund) {
        p.balanceBeforeFen = 0;
        if (!takeFromCard(ask, recovery, p, record))
            return false;
        WriteWalletLog(recovery.folder(), p, p.date);
    }
    // For a payment this follows the debit, so if the insert fails the debited record is still in
    // the folder for recover.
    insertWalletJournal(db, p, p.documentNo);
    return true;
}

} // namespace his::interfaces
