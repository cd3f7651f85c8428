/*
 * Links the program to the external invoicing system behind KpJk.dll: it connects with the
 * operator's account, reads the current number and card, transfers a settlement's invoice text and
 * voids invoices. InvoicingSystem carries out these steps through the InvoicingLibrary interface,
 * whose single shared instance is made on first use and can be replaced. Transfers and voids leave
 * rows in SF_ZRKPQK, from which the re-transfer window can send failed ones again. These writes go
 * through SaveAfterCaller, which holds them back while the caller has a save open.
 */
#include "InvoicingSystem.h"

#include "InvoicingText.h"
#include "SaveAfterCaller.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "server/tables/InvoiceUsage.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/PasswordForms.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcInvoicing, "his.invoice.invoicing")

namespace his::invoice {

KpValues kpValues;

void resetKpValues() { kpValues = KpValues(); }

namespace {


const QString Success = QStringLiteral("成功");
const QString ErrorCaption = QStringLiteral("错误");

// Buffer sizes the library writes into, as it was built for.
constexpr int NumberBuffer = 50;
// The library is not told any buffer length, so making one of these sizes smaller could let it
// write past the end.
constexpr int TransferBuffer = 1800;
constexpr int VoidBuffer = 1500;

// Each method finds its entry point by name and calls it. Texts are first converted to GBK in
// named locals, because the pointers handed over must stay valid until the call returns.
class KpJk final : public InvoicingLibrary {
public:
    int connect() override { return entry<int (*)()>("PConnect")(); }
    int advConnect(const QString& user, const QString& password, const QString& taxNo) override
    {
        QByteArray u = text::toGbk(user), p = text::toGbk(password), t = text::toGbk(taxNo);
        const int r = entry<int (*)(const char*, const char*, const char*)>("PAdvConnect")(u.constData(), p.constData(),
                                                                                           t.constData());
        // Overwrites the GBK copy of the password as soon as the call is back.
        p.fill('\0');
        return r;
    }
    QString cardNo() override
    {
        QByteArray buf(NumberBuffer + 1, '\0');
        return kept(buf, entry<int (*)(char*)>("PGetCardh")(buf.data()));
    }
    QString currentNo(const QString& typeCode) override
    {
        const QByteArray code = text::toGbk(typeCode);
        QByteArray buf(NumberBuffer + 1, '\0');
        return kept(buf, entry<int (*)(const char*, char*)>("PGetCurPh")(code.constData(), buf.data()));
    }
    QString transfer(const QString& dataText, int printMode, const QString& typeCode) override
    {
        const QByteArray data = text::toGbk(dataText), code = text::toGbk(typeCode);
        QByteArray buf(TransferBuffer + 1, '\0');
        const int n = entry<int (*)(const char*, int, const char*, const char*, char*)>("PZrPj")(
            data.constData(), printMode, code.constData(), "", buf.data());
        return kept(buf, n);
    }
    QString voidInvoice(const QString& typeLine) override
    {
        const QByteArray line = text::toGbk(typeLine);
        QByteArray buf(VoidBuffer + 1, '\0');
        return kept(buf, entry<int (*)(const char*, char*)>("PDelPj")(line.constData(), buf.data()));
    }
    void disconnect() override { entry<void (*)()>("PDisConnect")(); }

private:
    // The DLL is loaded by the first call that needs it, not when the object is made. F must match
    // the exported function exactly, since the compiler cannot check it. A DLL or entry point that
    // is not found is thrown as a runtime_error, so callers need a handler.
    template <class F>
    F entry(const char* name)
    {
        if (!m_lib.isLoaded() && !m_lib.load())
            throw std::runtime_error(m_lib.errorString().toStdString());
        F f = m_lib.entry<F>(name);
        if (!f)
            throw std::runtime_error(QStringLiteral("KpJk.dll: %1").arg(QString::fromLatin1(name)).toStdString());
        return f;
    }
    // Exactly the characters the library says it wrote, never past the buffer.
    static QString kept(const QByteArray& buf, int n)
    {
        // The last byte is left out as the closing zero. With a 51-byte buffer a returned length
        // of 80 is cut to 50, and a negative return code becomes 0 and gives an empty text.
        return text::fromGbk(buf.left(std::clamp(n, 0, int(buf.size()) - 1)));
    }
    libs::Library m_lib{QStringLiteral("KpJk.dll")};
};

std::unique_ptr<InvoicingLibrary>& invoicingInstalled()
{
    static std::unique_ptr<InvoicingLibrary> lib;
    return lib;
}

bool plausibleNumber(const QString& number)
{
    // Takes 1 to 20 plain letters or digits. "00123456" passes; an empty text, "12-34" or a
    // message in Chinese does not.
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{1,20}$"));
    return shape.match(number).hasMatch();
}

} // namespace

// Keeps a side write from disturbing the caller's own save. With a save open, the write is queued
// and has not run when this returns; otherwise it runs at once in a save of its own. Because it
// may run late, `write` must hold copies of what it needs and no references to the caller's
// locals.
void SaveAfterCaller(db::Connection& db, Ask& ask, const QString& name,
                     const std::function<void(db::Connection&)>& write, const QString& failure, const QString& caption)
{
    // On this path the failure text and caption are not used, as nothing has been tried yet.
    if (db.inSave()) {
        db.afterSave(name, write);
        return;
    }
    try {
        db::SaveScope own(db);
        write(db);
        own.commit();
    } catch (const std::exception& e) {
        qCWarning(lcInvoicing) << name << "failed:" << e.what();
        if (!failure.isEmpty())
            ask.message(caption, failure, Icon::Critical);
    }
}

std::unique_ptr<InvoicingLibrary> makeKpJkLibrary() { return std::make_unique<KpJk>(); }

InvoicingLibrary& invoicingLibrary()
{
    if (!invoicingInstalled())
        invoicingInstalled() = makeKpJkLibrary();
    return *invoicingInstalled();
}

// Destroys the library installed before, so a reference from invoicingLibrary() must not be kept
// across this call. Passing null makes the next use create a KpJk again.
void setInvoicingLibrary(std::unique_ptr<InvoicingLibrary> library) { invoicingInstalled() = std::move(library); }

bool InvoicingSystemOn()
{
    // Both switches must be exactly "Y"; either one alone leaves the invoicing system off.
    return session::chargeParameters.invoice.useFiscalBillInterface == u"Y" && session::chargeParameters.operatorPrinting.useInvoicingSystem == u"Y";
}

void DisconnectInvoicingSystem()
{
    if (!InvoicingSystemOn())
        return;
    try {
        invoicingLibrary().disconnect();
    } catch (const std::exception& e) {
        qCWarning(lcInvoicing) << "disconnect failed:" << e.what();
    }
}

// Returns the library's own result, or 0 when an account is needed and none is found, or when an
// exception was caught. It also refreshes gKpUser and gKpTaxNo for the operator, whichever way of
// connecting is used.
int InvoicingSystem::ConnectInvoicingSystem()
{
    try {
        // Both sides are upper-cased, so the badge matches in any case. Only accounts with SYZT00
        // '1' count, and the first row found is used.
        const db::ResultSet rows = m_db.query(
            S("SELECT USER00, TZH000, PWS000 FROM BM_KPYHDY WHERE SYZT00 = '1' AND UPPER(XKH000) = :badge"),
            {{S("badge"), m_operator.badgeNo.toUpper()}});
        QString password;
        if (!rows.empty()) {
            gKpUser = rows.first().str(u"USER00");
            gKpTaxNo = rows.first().str(u"TZH000");
            // The accounts' passwords are stored in the legacy encoding.
            password = session::LegacyDecodePassword(rows.first().str(u"PWS000").trimmed());
        } else {
            // Another operator's account must never be used for this one.
            resetKpValues();
        }
        // With a value other than 0 the library connects without being given an account, so a
        // missing row is no obstacle. With 0 the account row is required.
        if (session::chargeParameters.invoice.kpLjdlkpxtfs != 0)
            return invoicingLibrary().connect();
        if (rows.empty())
            return 0;
        const int r = invoicingLibrary().advConnect(gKpUser, password, gKpTaxNo);
        password.fill(u'\0');
        return r;
    } catch (const std::exception& e) {
        qCWarning(lcInvoicing) << "connect failed:" << e.what();
        m_ask.message(ErrorCaption, S("连接开票系统发生错误"), Icon::Critical);
        return 0;
    }
}

QString InvoicingSystem::ShowInvoicingSystemState(int mode)
{
    QString text;
    try {
        if (ConnectInvoicingSystem() != 1) {
            text = S("-连接开票系统失败！");
            m_ask.message(ErrorCaption, S("连接开票系统失败！"), Icon::Critical);
            return text;
        }
        if (mode == 0) {
            text = S("-连接开票系统成功!");
        } else if (mode == 1) {
            // For number "00123456" the text becomes "-连接开票系统成功!,当前可用票号:00123456".
            // GetInvoicingCurrentNo deals with its own errors, so after a failure the text simply
            // ends without a number.
            const QString number = GetInvoicingCurrentNo(session::chargeParameters.numberBooks.kpInvoiceTypeCode.trimmed());
            text = S("-连接开票系统成功!") + S(",当前可用票号:") + number;
        } else {
            const QString number = GetInvoicingCurrentNo(session::chargeParameters.numberBooks.kpInvoiceTypeCode.trimmed());
            // The card look-up has no handler of its own. If it throws, the catch below shows the
            // box and the returned text is empty, because it is assigned only after both values
            // are read.
            const QString card = GetInvoicingCardNo();
            text = S("-连接开票系统成功!") + S("开票卡号:") + card + S(",当前可用票号:") + number;
        }
    } catch (const std::exception&) {
        m_ask.message(ErrorCaption, S("连接并显示开票系统信息发生错误！"), Icon::Critical);
    }
    return text;
}

// A refused value and an exception both fall through to the same box and an empty result, so
// callers need to test only for empty. The log gets the length of a refused value, not the value.
QString InvoicingSystem::GetInvoicingCurrentNo(const QString& typeCode)
{
    try {
        const QString number = invoicingLibrary().currentNo(typeCode);
        if (plausibleNumber(number))
            return number;
        qCWarning(lcInvoicing) << "current number refused, length" << number.size();
    } catch (const std::exception& e) {
        qCWarning(lcInvoicing) << "current number failed:" << e.what();
    }
    m_ask.message(ErrorCaption, S("取得开票系统当前票据号时发生错误，当前票据号为空"), Icon::Critical);
    return {};
}

QString InvoicingSystem::GetInvoicingCardNo() { return invoicingLibrary().cardNo(); }

// The log rows written here carry state "0" for a transfer, while VoidInvoiceInInvoicingSystem
// writes "1". The success mark is "1" or "0", with the start of the reply as remark.
bool InvoicingSystem::TransferInvoiceToInvoicingSystem(const QString& typeCode, const QString& invoiceNo, int printMode,
                                                       qint64 settlementNo, Money depositRefund,
                                                       std::optional<Money> insAccountBalance)
{
    try {
        const QString data = BuildInvoicingText(m_db, m_ask, settlementNo, m_operator.name, depositRefund, insAccountBalance);
        if (data.isEmpty() || invoiceNo.isEmpty()) {
            // Nothing is sent empty; the row lets the re-transfer window send it again.
            LogInvoicingTransfer(typeCode, invoiceNo, S("0"), settlementNo, S("0"), {});
            return false;
        }
        const QString reply = invoicingLibrary().transfer(data, printMode, typeCode);
        if (reply.contains(Success)) {
            LogInvoicingTransfer(typeCode, invoiceNo, S("0"), settlementNo, S("1"), reply.left(200));
            // The settlement takes over the number only on this path, so a transfer that was not
            // accepted leaves its serial in place.
            SetSettlementInvoiceSerial(invoiceNo, settlementNo);
            return true;
        }
        LogInvoicingTransfer(typeCode, invoiceNo, S("0"), settlementNo, S("0"), reply.left(200));
        m_ask.message(S("转入开票不成功"), reply, Icon::Critical);
    } catch (const std::exception& e) {
        m_ask.message(session::appTitle(), S("取得开票所需信息时发生错误!") + QString::fromUtf8(e.what()), Icon::Critical);
    }
    return false;
}

bool InvoicingSystem::VoidInvoiceInInvoicingSystem(const QString& typeCode, const QString& invoiceNo, qint64 settlementNo)
{
    // True here means that no void is called for, not that one was made: nothing is sent and
    // nothing is logged.
    if (session::chargeParameters.invoice.kpCxzrsfzfyfp == u"N")
        return true;
    // Every failed void is logged, so the re-transfer window sends it again.
    if (ConnectInvoicingSystem() == 0) {
        LogInvoicingTransfer(typeCode, invoiceNo, S("1"), settlementNo, S("0"), S("开票系统连接未成功"));
        m_ask.message(S("操作失败"), S("开票系统连接未成功,作废发票失败!"), Icon::Critical);
        return false;
    }
    const std::optional<QString> line = BuildInvoicingTypeLine(typeCode, invoiceNo.trimmed());
    if (!line) {
        qCWarning(lcInvoicing) << "void refused: the invoice number is longer than its key";
        return false;
    }
    try {
        const QString reply = invoicingLibrary().voidInvoice(*line);
        if (reply.contains(Success)) {
            LogInvoicingTransfer(typeCode, invoiceNo, S("1"), settlementNo, S("1"), reply.left(200));
            return true;
        }
        LogInvoicingTransfer(typeCode, invoiceNo, S("1"), settlementNo, S("0"), reply.left(200));
        m_ask.message(S("操作失败"), reply, Icon::Critical);
    } catch (const std::exception& e) {
        qCWarning(lcInvoicing) << "void failed:" << e.what();
        // The reply is lost with the exception, so the row carries a fixed remark instead.
        LogInvoicingTransfer(typeCode, invoiceNo, S("1"), settlementNo, S("0"), S("作废失败"));
    }
    return false;
}

void InvoicingSystem::LogInvoicingTransfer(const QString& typeCode, const QString& invoiceNo, const QString& state,
                                           qint64 settlementNo, const QString& success, const QString& remark)
{
    // Copied into locals because the lambda may run after this object is gone. Using m_operator
    // inside it would capture `this` instead of the values.
    const qint64 op = m_operator.id;
    const QString opName = m_operator.name;
    SaveAfterCaller(
        m_db, m_ask, S("invoicing transfer log"),
        [=](db::Connection& c) {
            // The time is read when the write runs, so a queued row bears the time of its saving
            // and not of the transfer. Date and time come from one reading and cannot fall on
            // different sides of midnight.
            const QDateTime now = c.serverNow();
            c.exec(S("INSERT INTO SF_ZRKPQK (ZRKPID, PLBH00, JZDH00, PJXH00, ZRRQ00, ZRSJ00, CZY000, CZYXM0, PJZT00, "
                     "CGBZ00, BZ0000) VALUES (:id, :plbh00, :jzdh00, :pjxh00, :rq, :sj, :czy000, :czyxm0, :pjzt00, "
                     ":cgbz00, :bz0000)"),
                   {{S("id"), c.nextValue(S("SQ_SF_ZRKPQK_ZRKPID"))},
                    {S("plbh00"), typeCode},
                    {S("jzdh00"), settlementNo},
                    {S("pjxh00"), invoiceNo},
                    {S("rq"), now.toString(S("yyyyMMdd"))},
                    {S("sj"), now.toString(S("HH:mm:ss"))},
                    {S("czy000"), op},
                    {S("czyxm0"), opName},
                    {S("pjzt00"), state},
                    {S("cgbz00"), success},
                    {S("bz0000"), remark.left(200)}});
        },
        S("记录转入开票信息时发生错误"), S("错误！"));
}

void InvoicingSystem::SetSettlementInvoiceSerial(const QString& invoiceNo, qint64 settlementNo)
{
    // A number of the wrong shape is dropped without a message and the settlement keeps its
    // serial.
    if (!plausibleNumber(invoiceNo))
        return;
    // The empty failure text means that an error in this step is only logged, with no box for the
    // operator.
    SaveAfterCaller(
        m_db, m_ask, S("invoicing serial"),
        [=](db::Connection& c) {
            tables::InvoiceUsage::renumberSettlement(c, settlementNo, invoiceNo);
        },
        {}, {});
}

} // namespace his::invoice
