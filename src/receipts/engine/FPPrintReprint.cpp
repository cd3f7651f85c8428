/*
 * Searches invoices, reprints or merges them, and logs printed statements. A reprint passes its
 * checks, settles void records left open by earlier tries, commits a record of the void it is
 * about to send, and then registers, voids and reissues inside one save. Outside parties cannot be
 * rolled back with the database, so ReprintVoids remembers their answers and closes the records
 * once that save has ended. Service flags and the transfer to the invoicing system follow only
 * after the commit. Merging uses no outside party and is a single save around one procedure call
 * per invoice.
 */
#include "FPPrintReprint.h"

#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "invoice/engine/SelfServiceOperators.h"
#include "platform/core/Text.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/ReceiptBooks.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSet>

namespace his::receipts {

namespace {

Q_LOGGING_CATEGORY(lcReprint, "his.receipts.reprint")

struct ListSource {
    // SearchInvoices finds its base SELECT by this value, so each InvoiceList member that is
    // searched needs an entry in the table.
    InvoiceList list;
    const char* from;
};
// Each window's view and the condition every search of it starts with.
constexpr ListSource ListSources[] = {
    {InvoiceList::Reprint, "SELECT * FROM VW_SF_FP0000 WHERE PJZT00 <> '1' AND BRZJE0 <> 0"},
    {InvoiceList::SelfService, "SELECT * FROM VW_SF_FP0000 WHERE PJZT00 <> '1'"},
    {InvoiceList::Cancelled, "SELECT * FROM VW_SF_QXJSFP WHERE 1 = 1"},
    {InvoiceList::Certificate, "SELECT * FROM VW_SF_FP0000 WHERE PJZT00 <> '1' AND BRZJE0 > 0"},
};

// Where a reprint's void goes.
enum class VoidAt { EBill, Invoicing };
// These letters are stored in ZFLX00. recoverVoids reads "E" as EBill and everything else as
// Invoicing, so a further place would need changes there and in the size of m_records.
QString voidKind(VoidAt at) { return at == VoidAt::EBill ? S("E") : S("K"); }
QString voidPartyName(VoidAt at) { return at == VoidAt::EBill ? S("财政电子票据平台") : S("开票系统"); }

// Only state '1' counts. A record still at '0' is a void without a known answer and does not stop
// a new one; recoverVoids has to settle it first.
bool voidRecorded(db::Connection& db, qint64 invoiceId, VoidAt at)
{
    return !db.query(S("SELECT 1 FROM SF_FPZFJL WHERE PJH000 = :pj AND ZFLX00 = :kind AND ZT0000 = '1'"),
                     {{S("pj"), invoiceId}, {S("kind"), voidKind(at)}})
                .empty();
}

// A void record closed in a save of its own: kept as done (never sent again) or withdrawn.
void closeVoidRecord(db::Connection& db, qint64 id, bool voided)
{
    // The callers come here before the reprint's save opens or after it has ended, so a rollback
    // of that save cannot take the mark with it.
    db::SaveScope save(db);
    if (voided)
        db.exec(S("UPDATE SF_FPZFJL SET ZT0000 = '1' WHERE JLID00 = :id"), {{S("id"), id}});
    else
        db.exec(S("DELETE FROM SF_FPZFJL WHERE JLID00 = :id"), {{S("id"), id}});
    save.commit();
}

// The reprint's outside voids of the old invoice: each recorded and committed before its call, so
// a void made is never forgotten, whatever the reprint's save does after it. Once the save has ended
// a void the party accepted is kept as done (a retry does not send it again), a refused or unsent one
// is withdrawn, and one whose answer never came stays for the next reprint of the invoice to show.
class ReprintVoids {
public:
    // The row is held by reference and must outlive this object.
    ReprintVoids(db::Connection& db, qint64 operatorId, const db::Row& row) : m_db(db), m_operator(operatorId), m_row(row) {}
    // A copy would close the same records a second time from its own destructor.
    ReprintVoids(const ReprintVoids&) = delete;
    ReprintVoids& operator=(const ReprintVoids&) = delete;
    ~ReprintVoids()
    {
        // An exception leaving a destructor would end the program. A record that could not be
        // closed stays at '0' and is brought up at the invoice's next reprint.
        try {
            finish();
        } catch (const std::exception& e) {
            qCWarning(lcReprint) << "void record not closed:" << e.what();
        }
    }
    // Before the save: the record of a void about to be sent. Throws when it cannot be written.
    void before(VoidAt at)
    {
        // The enum value is the index: EBill 0, Invoicing 1.
        Record& r = m_records[int(at)];
        db::SaveScope save(m_db);
        const QDateTime now = m_db.serverNow();
        // The id is kept before the insert. Should the insert fail, finish() deletes by an id that
        // has no row, which changes nothing.
        r.id = m_db.nextValue(S("SQ_SF_FPZFJL_JLID00"));
        m_db.exec(S("INSERT INTO SF_FPZFJL (JLID00, PJH000, PJXH00, JZDH00, BRID00, ZFLX00, ZT0000, CZY000, CZRQ00, CZSJ00) "
                    "VALUES (:id, :pj, :xh, :jz, :br, :kind, '0', :czy, :rq, :sj)"),
                  {{S("id"), r.id}, {S("pj"), m_row.integer(u"PJH000")}, {S("xh"), m_row.str(u"FPBH00").trimmed()},
                   {S("jz"), m_row.integer(u"JZDH00")}, {S("br"), m_row.integer(u"BRID00")}, {S("kind"), voidKind(at)},
                   {S("czy"), m_operator}, {S("rq"), now.toString(S("yyyyMMdd"))}, {S("sj"), now.toString(S("HH:mm:ss"))}});
        save.commit();
    }
    // Around the call: sending, then its answer.
    void sending(VoidAt at) { m_records[int(at)].state = State::Sending; }
    // Any answer other than acceptance becomes Refused. A call that throws never gets this far and
    // leaves the state at Sending, which finish() passes over.
    void answered(VoidAt at, bool voided) { m_records[int(at)].state = voided ? State::Voided : State::Refused; }
    bool voided(VoidAt at) const { return m_records[int(at)].state == State::Voided; }
    // After the save has ended (the destructor does it when the caller did not).
    void finish()
    {
        // An id of 0 means nothing was recorded or the record is already closed, so a second run
        // from the destructor skips it. If closing throws, the id is still set and the destructor
        // tries again. The state is left alone, so voided() still answers after this.
        for (Record& r : m_records) {
            if (r.id == 0 || r.state == State::Sending)
                continue;
            closeVoidRecord(m_db, r.id, r.state == State::Voided);
            r.id = 0;
        }
    }

private:
    // NotSent covers a record written for a void that was never tried, for example because
    // registration was refused; finish() deletes it just like a refused one.
    enum class State { NotSent, Sending, Voided, Refused };
    struct Record {
        qint64 id = 0;
        State state = State::NotSent;
    };
    db::Connection& m_db;
    qint64 m_operator;
    const db::Row& m_row;
    Record m_records[2];
};

} // namespace

db::ResultSet SearchInvoices(db::Connection& db, const InvoiceSearch& s)
{
    QString sql;
    for (const ListSource& l : ListSources)
        if (l.list == s.list)
            sql = S(l.from);
    db::Params params;
    // The card leads to its patient, so the list holds that patient's invoices in general; only
    // cards in state '1' count.
    if (!s.cardNo.trimmed().isEmpty()) {
        sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        params.push_back({S("card"), s.cardNo});
    }
    if (s.unprintedOnly)
        sql += S(" AND DYBZ00 = 'N'");
    // Narrower than the lists' own condition: their PJZT00 <> '1' lets other states through, this
    // one only '0'.
    if (s.selfServiceKind > 0)
        sql += S(" AND PJZT00 = '0'");
    // Text that is not a number converts to 0 and is searched as invoice 0.
    if (!s.invoiceId.trimmed().isEmpty()) {
        sql += S(" AND PJH000 = :pjh");
        params.push_back({S("pjh"), s.invoiceId.trimmed().toLongLong()});
    }
    if (!s.recordNo.trimmed().isEmpty()) {
        sql += S(" AND BRBLH0 = :bl");
        params.push_back({S("bl"), s.recordNo.trimmed()});
    }
    if (!s.registrationNo.trimmed().isEmpty()) {
        sql += S(" AND GHH000 = :gh");
        params.push_back({S("gh"), s.registrationNo.trimmed()});
    }
    if (!s.operatorName.trimmed().isEmpty()) {
        sql += S(" AND CZYXM0 = :czy");
        params.push_back({S("czy"), s.operatorName.trimmed()});
    }
    if (!s.patientName.trimmed().isEmpty()) {
        // The name matches from its start. Escaping makes a typed % or _ stand for itself, while
        // the % added here is the only wildcard.
        sql += S(" AND BRXM00 LIKE :xm ESCAPE '\\'");
        params.push_back({S("xm"), db::escapeLike(s.patientName.trimmed()) + S("%")});
    }
    // The date range always applies, even when an invoice id is given, and includes both end days.
    sql += S(" AND FPDYRQ >= :d1 AND FPDYRQ <= :d2 ORDER BY FPDYRQ DESC, PJH000 DESC");
    params.push_back({S("d1"), s.from.toString(S("yyyyMMdd"))});
    params.push_back({S("d2"), s.to.toString(S("yyyyMMdd"))});
    return db.query(sql, params);
}

CurrentReceiptNo LoadCurrentReceiptNo(db::Connection& db, qint64 operatorId, bool automatic)
{
    CurrentReceiptNo out;
    if (!automatic)
        return out;
    // Set before the look-up, so the number stays read-only even when the operator has no current
    // book.
    out.readOnly = true;
    const auto book = tables::ReceiptBooks::currentBook(db, QString(tables::ReceiptBooks::Invoices), operatorId);
    if (!book)
        return out;
    out.number = book->number.trimmed();
    out.bookSent = book->billState.trimmed();
    // A book without a number yields "0", the one serial that checked() exempts from the test that
    // the book was sent.
    if (out.number.isEmpty())
        out.number = S("0");
    return out;
}

// Runs inside the caller's save and never commits. It returns the id the print belongs to, the old
// one or a new one, and fills taken with the number actually used; when it returns nothing, taken
// is untouched.
std::optional<qint64> InvoiceReprint::registerReprint(const db::Row& row, bool selfService, const QString& serial, QString& taken)
{
    const qint64 old = row.integer(u"PJH000");
    if (selfService && row.str(u"DYBZ00").trimmed() == u"N") {
        // A self-service invoice never printed keeps its row: it takes the operator's number.
        const db::ResultSet valid = m_db.query(
            S("SELECT PJH000 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 = '0' AND COALESCE(SFDY00, 'N') = 'N'")
                + m_db.dialect().forUpdate(),
            {{S("pjh"), old}});
        // The row is read again for update because it may have been voided or printed since the
        // list was loaded; in both cases nothing comes back.
        if (valid.empty()) {
            m_ask.tell(S("操作失败"), S("您所要补打的发票已作废,系统不能再进行发票补打!"), Icon::Critical);
            return std::nullopt;
        }
        // No number can mean that the take was refused, with its own text, or that the operator
        // has no book; the message below tells the two apart.
        const auto take = tables::ReceiptBooks::take(m_db, tables::ReceiptBooks::Invoices, m_operator.id,
                                                     S("当前发票已用完,请领用新的发票!"));
        if (!take.taken) {
            m_ask.tell(S("操作失败"), take.refused() ? take.refusal : S("当前操作员没有可用的发票,请先领用发票!"), Icon::Critical);
            return std::nullopt;
        }
        taken = take.taken->number;
        // The number is written onto the existing row, so the id returned is the old one.
        tables::InvoiceUsage::issue(m_db, old, taken, take.taken->bookId, m_operator.id, m_operator.name,
                                    m_operator.departmentId);
        return old;
    }
    // Other invoices get a new id from the procedure. The number it used comes back in AS_PJXH00
    // and is taken from there, not assumed to equal the serial passed in.
    db::StoredProc p(m_db, S("SP_SF_FPBD00_REG000"));
    p.set(S("AD_PJH000"), old);
    p.set(S("AS_YJJXH0"), serial);
    p.set(S("AD_CZY000"), m_operator.id);
    p.set(S("AS_CZYXM0"), m_operator.name);
    p.set(S("AS_CZBZ00"), S("1"));
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        m_ask.tell(S("操作失败"), p.str(S("AS_YHMSG0")) + S("\n") + p.str(S("AS_SYSMSG")), Icon::Critical);
        return std::nullopt;
    }
    taken = p.str(S("AS_PJXH00")).trimmed();
    return p.integer(S("AD_NEWPJH"));
}

bool InvoiceReprint::refused(const db::Row& row, bool selfService, const ReprintSettings& settings)
{
    const Money total = row.money(u"BRZJE0");
    // A first print is decided entirely in this block and never reaches the owner check or the
    // question about the old paper.
    if (settings.firstPrint) {
        if (row.str(u"DYBZ00").trimmed() == u"Y") {
            m_ask.tell(S("提示"), S("已打印过的发票，请进入发票补打进行打印"), Icon::Warning);
            return true;
        }
        if (total == Money()) {
            m_ask.tell(S("系统提示"), S("发票的总金额为零,系统自动不打印该发票!"));
            return true;
        }
        return false;
    }
    if (total < Money()) {
        m_ask.tell(S("系统提示"), S("发票的总金额为负数,系统自动不打印该发票!"));
        return true;
    }
    // The owner is known by number: two operators may share a name.
    if (!selfService && settings.ownerOnly && row.integer(u"CZYBH0") != m_operator.id) {
        m_ask.tell(S("非法操作"), S("发票补打应该由该发票的所有人补打,您的身份不合法!"), Icon::Warning);
        return true;
    }
    // The question is asked only for an invoice already printed, and No is its default answer. One
    // not yet printed passes without it.
    return row.str(u"DYBZ00").trimmed() == u"Y"
        && !m_ask.yes(S("补打确认"), S(" 在补打发票之前,请确认已收回病人手中的旧发票! 确定要进行发票补打吗?"), Answer::No);
}

std::optional<int> InvoiceReprint::checked(const db::Row& row, bool selfService, const QString& serial, const ReprintSettings& settings)
{
    // The checks on the row come first, so a refused invoice causes no connection attempt.
    if (refused(row, selfService, settings))
        return std::nullopt;
    const int mode = invoice::EBillService(m_db, m_ask, m_operator).GetBillServiceMode();
    if (mode == 2) {
        m_ask.tell(S("错误"), S("新财政发票远程连接失败,无法正常打印发票！"), Icon::Critical);
        return std::nullopt;
    }
    // Modes 0 and 1 send the bill under this serial, so its book must have been sent before. With
    // mode 0, bookSent "0" and serial "123" the reprint stops; with serial "0" it goes on.
    if ((mode == 0 || mode == 1) && settings.bookSent != u"1" && serial.trimmed() != u"0") {
        m_ask.tell(S("错误"), S("票据号[") + serial.trimmed() + S("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"),
                   Icon::Critical);
        return std::nullopt;
    }
    if (settings.invoicingSystem && mode == -1 && invoice::InvoicingSystem(m_db, m_ask, m_operator).ConnectInvoicingSystem() == 0) {
        m_ask.tell(S("错误"), S("连接开票软件未成功，请检查系统！"), Icon::Critical);
        return std::nullopt;
    }
    // The mode is returned rather than a plain yes, so reprint() acts on the same mode that was
    // checked here and does not ask again.
    return mode;
}

void InvoiceReprint::recoverVoids(const db::Row& row)
{
    const db::ResultSet left = m_db.query(S("SELECT JLID00, ZFLX00, CZRQ00, CZSJ00 FROM SF_FPZFJL WHERE PJH000 = :pj AND ZT0000 = '0' "
                                            "ORDER BY JLID00"),
                                          {{S("pj"), row.integer(u"PJH000")}});
    // Oldest first, and each answer is saved before the next question, so a later failure does not
    // lose it. Yes marks the void as done; No deletes the record, which lets this reprint send the
    // void again.
    for (const db::Row& r : left) {
        const VoidAt at = r.str(u"ZFLX00").trimmed() == u"E" ? VoidAt::EBill : VoidAt::Invoicing;
        const QString party = voidPartyName(at);
        // The answer never came: only the party knows whether the invoice is void; the cashier checks.
        const bool voided = m_ask.yes(
            S("发票补打"), S("发票[") + row.str(u"FPBH00").trimmed() + S("]的作废请求已于") + r.str(u"CZRQ00").trimmed() + u' ' +
                               r.str(u"CZSJ00").trimmed() + S("发往") + party + S(",补打中断,未收到结果。\n请在") + party +
                               S("中核对该发票是否已作废:已作废选“是”(不再发送作废),未作废选“否”(本次补打重新作废)。"),
            Answer::No);
        closeVoidRecord(m_db, r.integer(u"JLID00"), voided);
    }
}

std::optional<ReprintDone> InvoiceReprint::reprint(const db::Row& row, const QString& serial, const ReprintSettings& settings)
{
    const QString oldSerial = row.str(u"FPBH00").trimmed();
    const bool selfService = invoice::IsSelfServiceOperator(m_db, row.integer(u"CZYBH0"));
    const std::optional<int> allowed = checked(row, selfService, serial, settings);
    if (!allowed)
        return std::nullopt;
    const int mode = *allowed;
    invoice::EBillService bill(m_db, m_ask, m_operator);
    invoice::InvoicingSystem invoicing(m_db, m_ask, m_operator);

    const qint64 patient = row.integer(u"BRID00");
    const qint64 settlement = row.integer(u"JZDH00");
    const qint64 oldId = row.integer(u"PJH000");
    // Must come before the two void conditions below: both read the void records, and an answer of
    // yes here is what keeps a void from being sent twice.
    recoverVoids(row);
    // Mode 0 voids with code 2, mode 1 with code 12. FiscalBillVoided looks for exactly these two
    // in the sending log.
    const int voidCode = mode == 0 ? 2 : 12;
    // The first print issues the bill once; the reprint voids the old bill (unless the platform
    // has already voided it for an earlier try) and reissues.
    const bool sendVoid = !settings.firstPrint && (mode == 0 || mode == 1) && settings.voidFiscalBill
        && !FiscalBillVoided(m_db, oldId);
    // Paper follows unless the platform issues the bill itself.
    const bool paper = mode != 0;
    // The old invoice is voided in the invoicing system before anything is kept here: refused,
    // nothing is registered and nothing is transferred. Voided by an earlier try, it is not again.
    const bool voidInInvoicing = settings.invoicingSystem && paper && (settings.firstPrint || !settings.voidFiscalBill)
        && !voidRecorded(m_db, oldId, VoidAt::Invoicing);
    ReprintDone done;
    // Declared before the save: its records are closed after the save has ended.
    ReprintVoids voids(m_db, m_operator.id, row);
    // At most one of the two records is written. The e-bill void needs a reprint with
    // voidFiscalBill on, whereas the invoicing void needs a first print or voidFiscalBill off.
    // Both are committed before the save below opens, and a failed write throws before anything is
    // registered or sent.
    if (voidInInvoicing)
        voids.before(VoidAt::Invoicing);
    if (sendVoid)
        voids.before(VoidAt::EBill);
    {
        db::SaveScope save(m_db);
        // Registration comes before the outside calls because it yields the serial and id the
        // reissue may need, and because a refusal here then costs no void. The record is still
        // NotSent in that case and is withdrawn.
        const std::optional<qint64> id = registerReprint(row, selfService, serial, done.serial);
        if (!id)
            return std::nullopt;
        done.invoiceId = *id;
        if (voidInInvoicing) {
            // Set ahead of the call, so that an exception from it leaves the record open instead
            // of marking or deleting it.
            voids.sending(VoidAt::Invoicing);
            voids.answered(VoidAt::Invoicing, invoicing.VoidInvoiceInInvoicingSystem(settings.invoicingTypeCode, oldSerial, settlement));
            if (!voids.voided(VoidAt::Invoicing)) {
                // The rollback precedes the message, so the registered row and its number are not
                // held while the operator reads it.
                save.rollback();
                m_ask.tell(S("提示"), S("开票系统作废票据失败！"));
                return std::nullopt;
            }
        }
        if (mode == 0 || mode == 1) {
            if (sendVoid) {
                voids.sending(VoidAt::EBill);
                voids.answered(VoidAt::EBill, bill.CallBillService(oldSerial, voidCode, patient, settlement, oldId, 0) == 0);
                if (!voids.voided(VoidAt::EBill)) {
                    save.rollback();
                    return std::nullopt;
                }
            }
            // Mode 1 issues with code 1 either way; mode 0 uses 0 for a first print and 10 for a
            // reissue.
            const int code = mode == 1 ? 1 : settings.firstPrint ? 0 : 10;
            // A first print sends the id just registered; a reissue sends the id the service
            // object finds for the settlement.
            const qint64 billInvoice = settings.firstPrint ? done.invoiceId : bill.GetSettlementInvoiceId(patient, settlement);
            if (bill.CallBillService(done.serial, code, patient, settlement, billInvoice, 0) != 0) {
                // The order matters: the rollback ends the save, finish() then stores the accepted
                // void on its own, and only afterwards is the operator told. An interruption at
                // the message can no longer lose the void.
                save.rollback();
                voids.finish();
                if (voids.voided(VoidAt::EBill)) {
                    // The platform keeps the old bill voided: that is recorded in a save of its own,
                    // the invoice here stays as it was and a retry sends only the reissue.
                    bill.UpdateBillServiceFlags(oldSerial, voidCode, patient, settlement, oldId, 0);
                    m_ask.tell(S("提示"), S("财政电子票据已作废,重新开具失败,发票未补打;请稍后重新补打(不会再次作废电子票据)!"),
                               Icon::Warning);
                } else if (voids.voided(VoidAt::Invoicing)) {
                    m_ask.tell(S("提示"), S("开票系统已作废原发票,重新开具失败,发票未补打;请稍后重新补打(不会再次作废)!"), Icon::Warning);
                } else {
                    m_ask.tell(S("提示"), S("打印发票操作失败，请稍侯再试!"));
                }
                return std::nullopt;
            }
        }
        // Reached only when every call made has been accepted. If the commit itself throws, the
        // destructor of voids still marks an accepted void as done.
        save.commit();
    }
    voids.finish();
    done.printPaper = paper;
    if (voids.voided(VoidAt::EBill))
        bill.UpdateBillServiceFlags(oldSerial, voidCode, patient, settlement, oldId, 0);
    // The code is chosen by the same rule as for the call above and has to stay in step with it.
    if (mode == 0 || mode == 1) {
        const int code = mode == 1 ? 1 : settings.firstPrint ? 0 : 10;
        bill.UpdateBillServiceFlags(done.serial, code, patient, settlement, done.invoiceId, 0);
    }
    // The transfer waits for the commit, so nothing is handed over for a reprint that was rolled
    // back. An empty current number sends nothing.
    if (paper && settings.invoicingSystem) {
        done.transferred = true;
        const QString number = invoicing.GetInvoicingCurrentNo(settings.invoicingTypeCode);
        if (!number.isEmpty())
            invoicing.TransferInvoiceToInvoicingSystem(settings.invoicingTypeCode, number, settings.invoicingPrintMode, settlement);
    }
    return done;
}

// Registration alone, in its own save: none of reprint()'s checks, voids or service calls take
// place. A refusal returns nothing and leaves the save uncommitted.
std::optional<qint64> InvoiceReprint::registerOnly(const db::Row& row, const QString& serial, QString& taken)
{
    db::SaveScope save(m_db);
    const std::optional<qint64> id = registerReprint(row, invoice::IsSelfServiceOperator(m_db, row.integer(u"CZYBH0")), serial, taken);
    if (id)
        save.commit();
    return id;
}

// Either source is enough: a void record marked as done, or a void call in the sending log with
// FSZT00 '1'. A reprint then sends only the reissue.
bool FiscalBillVoided(db::Connection& db, qint64 invoiceId)
{
    return voidRecorded(db, invoiceId, VoidAt::EBill)
        || !db.query(S("SELECT 1 FROM SF_PJFSXX WHERE PJH000 = :pj AND JKLXBH IN (2, 12) AND FSZT00 = '1'"), {{S("pj"), invoiceId}})
                .empty();
}

bool RecordStatementReprint(db::Connection& db, Ask& ask, const session::Operator& op, const db::Row& row)
{
    if (row.str(u"DYBZ00").trimmed() == u"Y") {
        ask.tell(S("提示"), S("已打印过发票，不能进行结算单补打！"), Icon::Warning);
        return false;
    }
    db::SaveScope save(db);
    const QDateTime now = db.serverNow();
    // The type's name is copied when the type is set up; the log row is written either way.
    tables::InvoiceUsage::Paper log;
    // The log row shares its table with the invoices. Number "0" and zero amounts keep it from
    // using up a receipt number or adding money to sums, and type "11" is what StatementPrintLog
    // selects by.
    log.mainId = row.integer(u"PJH000");
    log.number = S("0");
    log.type = S("11");
    // MAX makes the query return one row even when the type does not exist; the null then becomes
    // an empty name.
    log.typeName = db.queryValue(S("SELECT MAX(PLMC00) FROM BM_PJLXB0 WHERE PLBH00 = '11'")).toString();
    log.printed = S("Y");
    log.date = now.toString(S("yyyyMMdd"));
    log.time = now.toString(S("HH:mm:ss"));
    log.name = row.str(u"BRXM00").trimmed();
    log.sex = row.str(u"BRXB00").trimmed();
    log.patientId = row.integer(u"BRID00");
    log.cash = Money();
    log.transfer = Money();
    log.operatorId = op.id;
    log.operatorName = op.name;
    tables::InvoiceUsage::insert(db, log);
    save.commit();
    return true;
}

db::ResultSet StatementPrintLog(db::Connection& db, qint64 invoiceId)
{
    return db.query(S("SELECT DYRQ00, DYSJ00, CZYXM0, SFDY00, PJZT00, PLMC00, XB0000 FROM SF_PJSYQK WHERE PLBH00 = '11' AND FZPJH0 = :pj "
                      "ORDER BY DYRQ00 DESC, DYSJ00 DESC"),
                    {{S("pj"), invoiceId}});
}

// Invoice 1024 over 12.50 gives a text like 1024_甲_20240301_合计金额:12.50元. The id has to stay in
// front of the first underscore, where MergeCandidateId reads it back.
QString MergeCandidateText(const db::Row& row)
{
    return QString::number(row.integer(u"PJH000")) + u'_' + row.str(u"BRXM00").trimmed() + u'_' + row.str(u"FPDYRQ").trimmed()
        + S("_合计金额:") + row.money(u"BRZJE0").toString(2) + S("元");
}

// Only the part before the first underscore is read, so underscores in the name do no harm; text
// without a leading number gives 0.
qint64 MergeCandidateId(const QString& text) { return text.section(u'_', 0, 0).trimmed().toLongLong(); }

bool OnePatientListed(const db::ResultSet& rows)
{
    // Each trimmed name is compared with that of the first row. An empty list never enters the
    // loop and answers true.
    for (const db::Row& r : rows)
        if (r.str(u"BRXM00").trimmed() != rows.first().str(u"BRXM00").trimmed())
            return false;
    return true;
}

std::optional<MergeDone> MergeInvoices(db::Connection& db, Ask& ask, const session::Operator& op, const std::vector<qint64>& ids,
                                       const QString& serial)
{
    if (ids.empty()) {
        ask.tell(S("系统提示"), S("非法操作,请先选择要合并打印的发票!"), Icon::Warning);
        return std::nullopt;
    }
    if (ids.size() == 1) {
        ask.tell(S("系统提示"), S("非法操作,合并打印的发票的数量至少要在两张发票以上!"), Icon::Warning);
        return std::nullopt;
    }
    MergeDone done;
    // One save spans all the invoices, so a refusal at the third also undoes the first two.
    db::SaveScope save(db);
    // Drawn once and passed to every call, so all the chosen invoices merge into this one id.
    done.invoiceId = db.nextValue(S("SQ_SF_PJSYQK_PJH000"));
    QSet<qint64> settlements;
    for (qint64 id : ids) {
        db::StoredProc p(db, S("SP_SF_FPHBDY"));
        p.set(S("AD_NEWPJH"), done.invoiceId);
        p.set(S("AS_PJXH00"), serial.trimmed().isEmpty() ? S("0") : serial.trimmed());
        p.set(S("AD_PJH000"), id);
        p.set(S("AD_CZY000"), op.id);
        p.set(S("AS_CZYXM0"), op.name);
        p.execProc();
        // A refusal arrives as text and must be checked after each call; returning here leaves the
        // save uncommitted.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            ask.tell(S("操作失败"), p.str(S("AS_YHMSG0")) + S("\n") + p.str(S("AS_SYSMSG")), Icon::Critical);
            return std::nullopt;
        }
        // Each settlement counts once, however many of its invoices merge.
        const db::ResultSet j = db.query(S("SELECT j.* FROM SF_JZB000 j JOIN SF_PJSYQK q ON j.PJH000 = q.FZPJH0 WHERE q.PJH000 = :id"),
                                         {{S("id"), id}});
        // Skipping affects only the totals, since the invoice itself has already been merged. With
        // invoices 1 and 2 in settlement 7 of 100.00 and invoice 3 in settlement 8 of 50.00,
        // patientTotal is 150.00, not 250.00.
        if (j.empty() || settlements.contains(j.first().integer(u"JZDH00")))
            continue;
        settlements.insert(j.first().integer(u"JZDH00"));
        const db::Row& r = j.first();
        invoice::MergedInvoiceTotals& t = done.totals;
        t.patientTotal += r.money(u"BRZJE0");
        t.selfPay += r.money(u"ZFJE00");
        t.personalAccount += r.money(u"GRZHZF");
        t.poolFund += r.money(u"TCJJZF");
        t.socialPersonalAccount += r.money(u"SBGRZH");
        t.socialPoolFund += r.money(u"SBTCJJ");
        t.publicMedical += r.money(u"GFJE00");
        t.billed += r.money(u"JZJE00");
        t.sbzfe0 += r.money(u"SBZFE0");
        t.bjzfe0 += r.money(u"BJZFE0");
    }
    // The serial is read back from the merged row, inside the save, because the one passed in may
    // have been blank and sent as "0".
    done.serial = db.queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), done.invoiceId}}).toString().trimmed();
    save.commit();
    return done;
}

} // namespace his::receipts
