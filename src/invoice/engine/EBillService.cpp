/*
 * Issues electronic invoices through HisCallBillPrint.dll and records what came of it.
 * GetBillServiceMode tests the connection, CheckBeforeSave uses that mode to let a settlement go
 * ahead or stop it, and IssueSettlementBill then makes the call and sets the flags. Each completed
 * library call is written to SF_PJFSXX by logBillCall, and UpdateBillServiceFlags may read the
 * bill number back from there, so the call has to come before the flags. Database writes go
 * through SaveAfterCaller, so they fit in with a save the caller may have open.
 */
#include "EBillService.h"
#include "server/tables/ReceiptBooks.h"
#include "server/tables/InvoiceUsage.h"

#include "SaveAfterCaller.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/ChargeParameters.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEBill, "his.invoice.ebill")

namespace his::invoice {

namespace {


const QString LibraryName = QStringLiteral("HisCallBillPrint.dll");
constexpr int BillNoBuffer = 64;

// The library is loaded for each call and unloaded after it, whatever the call does.
class BillPrint final : public BillServiceLibrary {
public:
    bool present() override { return libs::libraryPresent(LibraryName); }
    int connect() override
    {
        libs::Library lib(LibraryName);
        // The cast is the only description of the library's function here; the compiler cannot
        // check its types or order against the DLL.
        return entry<int (*)(void*, void*, const char*)>(lib, "PConnectCallBillService")(nullptr, nullptr, "");
    }
    int call(const BillCall& c, QString& billNo) override
    {
        libs::Library lib(LibraryName);
        auto f = entry<int (*)(void*, void*, const char*, const char*, const char*, double, double, double, double, double,
                               double, const char*, double, char*, int)>(lib, "PCallBillService");
        // Named locals keep the GBK bytes alive through the call; constData() of a temporary would
        // dangle.
        const QByteArray printer = text::toGbk(c.printer), point = text::toGbk(c.billingPoint),
                         key = text::toGbk(c.key.trimmed());
        // One byte more than the length told to the library, so a zero remains after a number that
        // fills all 64.
        QByteArray buf(BillNoBuffer + 1, '\0');
        const int r = f(nullptr, nullptr, "", printer.constData(), point.constData(), double(c.operationCode), 0.0,
                        double(c.operatorId), double(c.patientId), double(c.settlementNo), double(c.invoiceId),
                        key.constData(), double(c.receiptBookId), buf.data(), BillNoBuffer);
        // Cuts at the first zero byte: a reply of four characters gives end 4, and a full buffer
        // gives 64. Without any zero the 64 announced bytes are taken.
        const qsizetype end = buf.indexOf('\0');
        billNo = text::fromGbk(buf.left(end < 0 || end > BillNoBuffer ? BillNoBuffer : end));
        return r;
    }
    int batch(const BillCall& c) override
    {
        libs::Library lib(LibraryName);
        auto f = entry<int (*)(void*, void*, const char*, const char*, const char*, double, double, double, const char*)>(
            lib, "PBatchCallBillService");
        const QByteArray printer = text::toGbk(c.printer), point = text::toGbk(c.billingPoint), key = text::toGbk(c.key);
        return f(nullptr, nullptr, "", printer.constData(), point.constData(), double(c.operationCode), 0.0,
                 double(c.operatorId), key.constData());
    }

private:
    template <class F>
    static F entry(libs::Library& lib, const char* name)
    {
        // Both failures throw std::runtime_error, so a null function pointer is never called.
        // GetBillServiceMode and IssueSettlementBill catch it; the other callers in this class let
        // it pass on.
        if (!lib.load())
            throw std::runtime_error(S("不能加载HisCallBillPrint.dll，请拷贝该文件到应用程序目录下！").toStdString());
        F f = lib.entry<F>(name);
        if (!f)
            throw std::runtime_error(QStringLiteral("HisCallBillPrint.dll: %1").arg(QString::fromLatin1(name)).toStdString());
        return f;
    }
};

std::unique_ptr<BillServiceLibrary>& installed()
{
    // Starts empty and is filled on first use by billServiceLibrary() or beforehand by
    // setBillServiceLibrary().
    static std::unique_ptr<BillServiceLibrary> lib;
    return lib;
}

bool plausibleBillNo(const QString& number)
{
    // Accepts 1 to 40 letters, digits or hyphens. A number with a blank inside, such as "12 34",
    // is refused, which keeps garbage from the buffer out of the log.
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z-]{1,40}$"));
    return shape.match(number).hasMatch();
}

// What every call sends: the invoice printer, the billing point and the operator.
BillCall billCall(int code, const QString& key, qint64 operatorId)
{
    BillCall call;
    call.printer = session::gInvoicePrinter;
    call.billingPoint = session::gBillingPointName;
    call.operationCode = code;
    call.operatorId = operatorId;
    call.key = key;
    return call;
}

bool givenKey(const QString& key)
{
    // Blank and "0" both mean that no invoice number was given; " 0 " counts as "0" after
    // trimming.
    const QString k = key.trimmed();
    return !k.isEmpty() && k != u"0";
}

// One row of the sending log per call of the service, single or batch.
struct LoggedBillCall {
    int code = 0;
    qint64 patientId = 0, settlementNo = 0, invoiceId = 0;
    QString serial, sent, billNo;
    int result = -1;
};

void logBillCall(db::Connection& db, Ask& ask, const session::Operator& who, const LoggedBillCall& row)
{
    // The lambda captures by value, so it does not depend on the caller's row or operator still
    // existing when it runs.
    const qint64 op = who.id;
    const QString opName = who.name;
    SaveAfterCaller(db, ask, S("e-bill sending log"), [=](db::Connection& c) {
        // Read once, so the date and time columns describe the same moment even around midnight.
        const QDateTime now = c.serverNow();
        c.exec(S("INSERT INTO SF_PJFSXX (ID0000, BRID00, CZY000, CZYXM0, JZDH00, PJH000, PJXH00, CZRQ00, CZSJ00, JKLXBH, "
                 "FSZT00, FHPJH0, FHJG00, PJNR00) VALUES (:id, :br, :czy, :czyxm, :jz, :pj, :xh, :rq, :sj, :code, :zt, :fh, "
                 ":jg, :nr)"),
               {{S("id"), c.nextValue(S("SQ_SF_PJFSXX_ID0000"))},
                {S("br"), row.patientId},
                {S("czy"), op},
                {S("czyxm"), opName},
                {S("jz"), row.settlementNo},
                {S("pj"), row.invoiceId},
                {S("xh"), row.serial},
                {S("rq"), now.toString(S("yyyyMMdd"))},
                {S("sj"), now.toString(S("HH:mm:ss"))},
                {S("code"), row.code},
                {S("zt"), row.result == 0 ? S("1") : S("0")},
                {S("fh"), row.billNo},
                {S("jg"), QString::number(row.result)},
                {S("nr"), row.sent}});
    });
}

} // namespace

std::unique_ptr<BillServiceLibrary> makeBillPrintLibrary() { return std::make_unique<BillPrint>(); }

BillServiceLibrary& billServiceLibrary()
{
    if (!installed())
        installed() = makeBillPrintLibrary();
    return *installed();
}

// Destroys the previous library, so references obtained earlier from billServiceLibrary() become
// invalid. Passing null makes the next use create the default one again.
void setBillServiceLibrary(std::unique_ptr<BillServiceLibrary> library) { installed() = std::move(library); }

bool EBillService::libraryPresent()
{
    if (billServiceLibrary().present())
        return true;
    m_ask.message({}, S("未找到HisCallBillPrint.dll，请拷贝该文件到应用程序目录下！"), Icon::None);
    return false;
}

int EBillService::GetBillServiceMode()
{
    // Results: -1 when the setting is neither Y nor M, 0 when connected, and after a failed
    // connection 1 for Y or 2 for M. CheckBeforeSave stops the save on 2 but not on 1 alone.
    const QString mode = session::chargeParameters.numberBooks.useNewBillInterface;
    if (mode != u"Y" && mode != u"M")
        return -1;
    // Stays -1 if connecting throws, so an exception and an error code from the library lead to
    // the same mode.
    int r = -1;
    try {
        r = ConnectBillService();
    } catch (const std::exception& e) {
        qCWarning(lcEBill) << "connect failed:" << e.what();
        m_ask.message(S("错误"), QString::fromUtf8(e.what()), Icon::Critical);
    }
    if (r == 0)
        return 0;
    return mode == u"Y" ? 1 : 2;
}

int EBillService::ConnectBillService()
{
    if (!libraryPresent())
        return -1;
    return billServiceLibrary().connect();
}

int EBillService::CallBillService(const QString& key, int code, qint64 patientId, qint64 settlementNo,
                                  qint64 invoiceId, qint64 receiptBookId)
{
    // Nothing was sent in this case, so no row goes into the log.
    if (!libraryPresent())
        return -1;
    BillCall call = billCall(code, key, m_operator.id);
    call.patientId = patientId;
    call.settlementNo = settlementNo;
    call.invoiceId = invoiceId;
    call.receiptBookId = receiptBookId;
    QString billNo;
    const int result = billServiceLibrary().call(call, billNo);
    const bool done = result == 0;
    // Only the number is dropped; the call still counts as successful. The log row then has an
    // empty FHPJH0, which UpdateBillServiceFlags treats as no number returned.
    if (done && !billNo.isEmpty() && !plausibleBillNo(billNo)) {
        qCWarning(lcEBill) << "bill number refused, length" << billNo.size();
        billNo.clear();
    }
    LoggedBillCall row;
    row.code = code;
    row.patientId = patientId;
    row.settlementNo = settlementNo;
    row.invoiceId = invoiceId;
    row.serial = key.trimmed();
    row.result = result;
    row.billNo = billNo;
    // Failed calls are logged as well: result 0 gives FSZT00 '1', anything else '0', with the raw
    // result in FHJG00.
    logBillCall(m_db, m_ask, m_operator, row);
    return result;
}

int EBillService::CallBillServiceBatch(const QString& key, int code)
{
    if (!libraryPresent())
        return -1;
    const int result = billServiceLibrary().batch(billCall(code, key, m_operator.id));
    // The batch has a row of its own; the ids it carried are what it sent.
    LoggedBillCall row;
    row.code = code;
    row.result = result;
    row.sent = key;
    logBillCall(m_db, m_ask, m_operator, row);
    return result;
}

bool EBillService::UpdateBillServiceFlags(const QString& key, int code, qint64 patientId, qint64 settlementNo,
                                          qint64 invoiceId, qint64 receiptBookId)
{
    // Taken before the work is handed over. With a save open the lambda may run after this
    // function has returned, when numbered no longer exists, so it writes to that reference only
    // if atOnce is true. In the other case the function returns true and a missing number shows
    // only in the program log.
    const bool atOnce = !m_db.inSave();
    bool numbered = true;
    SaveAfterCaller(m_db, m_ask, S("e-bill flags"), [&numbered, atOnce, key, code, patientId, settlementNo, invoiceId,
                                                     receiptBookId](db::Connection& c) {
        // Codes 0 and 10 set the invoice to "1", code 1 to "3" and code 2 to "2". Codes 8 and 9
        // set the receipt book to "1" and "2" instead; other codes write nothing.
        if (code == 0 || code == 1 || code == 10) {
            const QString flag = code == 1 ? S("3") : S("1");
            // With an invoice number given only the state changes. Without one, the number the
            // service returned is stored along with it.
            if (givenKey(key)) {
                tables::InvoiceUsage::setElectronicState(c, invoiceId, flag);
                return;
            }
            // Takes the newest successful row for this patient, settlement and invoice, so after a
            // repeated issue the latest number wins. It relies on CallBillService having logged
            // its row first.
            const db::ResultSet rows = c.query(
                S("SELECT FHPJH0 FROM SF_PJFSXX WHERE FSZT00 = '1' AND BRID00 = :br AND JZDH00 = :jz AND PJH000 = :pj "
                  "ORDER BY ID0000 DESC"),
                {{S("br"), patientId}, {S("jz"), settlementNo}, {S("pj"), invoiceId}});
            const QString number = rows.empty() ? QString() : rows.first().str(u"FHPJH0").trimmed();
            if (number.isEmpty()) {
                qCWarning(lcEBill) << "the service returned no bill number for settlement" << settlementNo;
                if (atOnce)
                    numbered = false;
                return;
            }
            tables::InvoiceUsage::setElectronicState(c, invoiceId, flag, number);
        } else if (code == 2) {
            tables::InvoiceUsage::setElectronicState(c, invoiceId, S("2"));
        } else if (code == 8 || code == 9) {
            tables::ReceiptBooks::setElectronicBillState(c, receiptBookId, code == 8 ? S("1") : S("2"));
        }
    });
    if (!numbered)
        m_ask.message(S("错误"), S("财政电子票据未返回票据号,请在票据发送情况中核对！"), Icon::Warning);
    return numbered;
}

qint64 EBillService::GetSettlementInvoiceId(qint64 patientId, qint64 settlementNo)
{
    const db::ResultSet rows = m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE BRID00 = :br AND JZDH00 = :jz ORDER BY PJH000"),
                                          {{S("br"), patientId}, {S("jz"), settlementNo}});
    // A settlement may have several invoices; the lowest PJH000 is used, and 0 means none was
    // found.
    return rows.empty() ? 0 : rows.first().integer(u"PJH000");
}

bool EBillService::CheckBeforeSave(int mode, const QString& bookSent, const QString& invoiceNo)
{
    if (mode == 2) {
        m_ask.message(S("错误"), S("新财政发票远程连接失败,无法正常打印发票！"), Icon::Critical);
        return false;
    }
    // For modes 0 and 1 the book must have been sent, unless the invoice number is "0". Number
    // "1001" with bookSent "0" is stopped, while mode -1 passes without this check.
    if ((mode == 0 || mode == 1) && bookSent != u"1" && invoiceNo.trimmed() != u"0") {
        m_ask.message(S("错误"),
                      S("票据号[") + invoiceNo + S("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"),
                      Icon::Critical);
        return false;
    }
    return true;
}

SettlementBill EBillService::IssueSettlementBill(int mode, qint64 patientId, qint64 settlementNo, const QString& invoiceNo)
{
    // Mode 0 sends code 0; every other mode sends code 1, which also makes the paper invoice
    // follow below.
    const int code = mode == 0 ? 0 : 1;
    const QString key = invoiceNo.trimmed();
    SettlementBill bill;
    // Looked up before the call because the id is part of what is sent and logged, so the
    // settlement's invoice must already be visible in the view.
    bill.invoiceId = GetSettlementInvoiceId(patientId, settlementNo);
    // An exception becomes result -1 and takes the same path as a refused call, so the caller gets
    // a SettlementBill either way.
    try {
        bill.callResult = CallBillService(key, code, patientId, settlementNo, bill.invoiceId, 0);
    } catch (const std::exception& e) {
        qCWarning(lcEBill) << "call failed:" << e.what();
        bill.callResult = -1;
    }
    if (!bill.issued()) {
        // The settlement stands; the operator issues the bill again from the sending log.
        m_ask.message(S("错误"), S("财政电子票据开具失败,本次不打印发票！"), Icon::Critical);
        return bill;
    }
    // Reached only for an issued bill, so a failed call leaves the invoice's electronic state as
    // it was.
    UpdateBillServiceFlags(key, code, patientId, settlementNo, bill.invoiceId, 0);
    bill.paperInvoiceFollows = code != 0;
    return bill;
}

} // namespace his::invoice
