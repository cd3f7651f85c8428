/*
 * Fills the registration slip record from the database, passes it to the receipt-printing library,
 * and reports registrations to the invoicing system. For a library slip, the fill method of its
 * kind has to run before HandSlipToLibrary, which only arranges what the record already holds. The
 * amounts travel as text in that record and are parsed again for each sum. The invoicing report is
 * a separate path: it builds a tagged text from its own queries, sends it and logs the outcome.
 */
#include "slips/engine/RegistrationSlipData.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "slips/engine/ReceiptPrintingLibrary.h"

#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcSlips, "his.slips")

namespace his::slips {

namespace {


// The slip record's amount texts are the program's own: blank or no number is 0.
Money slipAmountOf(const QString& text) { return common::SafeStrToMoney(text); }

// A running sum kept as text, as the slip record holds it.
void addShare(QString& sum, Money share) { sum = (slipAmountOf(sum) + share).toString(2); }

// The patient's part of an item: 20.00 at a ratio of 0.3 gives 6.00. ZFBL00 is read through Money
// too, because timesRatio takes the ratio in Money's units.
Money share(const db::Row& r)
{
    return r.money(u"XMJE00").timesRatio(r.money(u"ZFBL00").units());
}

} // namespace

// The bill supplies the fee text, its items the three amounts. Without a bill the fee reads "0.00"
// and the items are looked up under bill number 0.
void RegistrationSlipData::FillLibrarySlip3(RegistrationSlipValues& slip, const QDate& today)
{
    const db::ResultSet bill = m_db.query(
        S("SELECT B.HJJE00, B.DJH000 FROM SF_BRXXB0 A, SF_BRFY00 B WHERE A.GHID00 = B.MZID00 AND A.GHH000 = :ghh"),
        {{S("ghh"), slip.gRegSlipRegNo.trimmed()}});
    const qint64 billNo = bill.empty() ? 0 : bill.first().integer(u"DJH000");
    slip.gRegSlipFeeText = (bill.empty() ? Money() : bill.first().money(u"HJJE00")).toString(2);
    slip.gRegSlipDate = today.toString(S("yyyy  MM  dd"));
    // The sums are reset first because addShare adds to whatever text is there; a record filled
    // before would otherwise count twice.
    slip.gRegSlipSelfPayTotal = slip.gRegSlipOtherAmount = slip.gRegSlipFeeAmount = S("0.00");
    slip.gRegSlipQueueText.clear();
    const db::ResultSet items = m_db.query(
        S("SELECT A.XMMC00, A.HJJE00 AS XMJE00, B.XMMC00 AS FPXMMC, A.ZFBL00 FROM SF_FYMX00 A, BM_YYSFXM C, BM_FPXM00 B "
          "WHERE A.XMBH00 = C.SFXMID AND C.MZFPID = B.FPXMID AND A.DJH000 = :bill ORDER BY A.MXID00"),
        {{S("bill"), billNo}});
    for (const db::Row& r : items) {
        const Money part = share(r);
        const QString item = r.str(u"XMMC00"), invoiceItem = r.str(u"FPXMMC");
        // A record-book item is shown in the queue text and skips the three sums. If there are
        // several, the last one stays.
        if (item.contains(S("病历"))) {
            slip.gRegSlipQueueText = S("病历工本费 :") + part.toString(2) + S("元");
            continue;
        }
        // The three tests are independent, so one item can enter two sums: invoice item "诊察费" with
        // item name "专家号" counts in both of the first two. The last sum takes what the invoice
        // item's name leaves unclaimed.
        if (invoiceItem.contains(S("诊")))
            addShare(slip.gRegSlipOtherAmount, part);
        if (invoiceItem.contains(S("挂")) || item.contains(S("号")))
            addShare(slip.gRegSlipFeeAmount, part);
        if (!invoiceItem.contains(S("挂")) && !invoiceItem.contains(S("号")) && !invoiceItem.contains(S("诊")))
            addShare(slip.gRegSlipSelfPayTotal, part);
    }
}

// Reads the receipt's settlement items instead of the bill's. It leaves the slip's date and queue
// text as the caller set them.
QString RegistrationSlipData::FillLibrarySlip9(RegistrationSlipValues& slip)
{
    const QString regNo = slip.gRegSlipRegNo.trimmed();
    const QString note = m_db.queryValue(S("SELECT ZSXX00 FROM SF_BRXXB0 B WHERE B.GHH000 = :ghh"), {{S("ghh"), regNo}})
                             .toString()
                             .trimmed();
    const db::ResultSet receipt = m_db.query(
        S("SELECT A.SFNLYD, A.GHJE00, B.XJJE00, A.PJH000 FROM SF_BRXXB0 A, SF_PJSYQK B "
          "WHERE A.PJH000 = B.PJH000 AND A.GHH000 = :ghh"),
        {{S("ghh"), regNo}});
    const qint64 receiptNo = receipt.empty() ? 0 : receipt.first().integer(u"PJH000");
    slip.gRegSlipFeeText = (receipt.empty() ? Money() : receipt.first().money(u"XJJE00")).toString(2);
    // Starts at "0" and not "0.00", so an amount that no item feeds prints as a plain "0".
    slip.gRegSlipSelfPayTotal = slip.gRegSlipOtherAmount = slip.gRegSlipFeeAmount = S("0");
    const db::ResultSet items = m_db.query(
        S("SELECT XMMC00, XMJE00, ZFBL00 FROM SF_JZMX00 WHERE JZDH00 IN (SELECT JZDH00 FROM SF_JZB000 WHERE PJH000 = :pjh) "
          "ORDER BY JZDH00, XMBH00"),
        {{S("pjh"), receiptNo}});
    for (const db::Row& r : items) {
        const Money part = share(r);
        const QString item = r.str(u"XMMC00");
        // Here all tests look at the item's own name, as this query brings no invoice item. Only
        // 诊察 feeds the first sum, while any 诊 keeps an item out of the last.
        if (item.contains(S("诊察")))
            addShare(slip.gRegSlipOtherAmount, part);
        if (item.contains(S("挂")) || item.contains(S("号")))
            addShare(slip.gRegSlipFeeAmount, part);
        if (!item.contains(S("挂")) && !item.contains(S("号")) && !item.contains(S("诊")))
            addShare(slip.gRegSlipSelfPayTotal, part);
    }
    return note.isEmpty() ? QString() : u'(' + note + u')';
}

QString RegistrationSlipData::VisitCountText(const RegistrationSlipValues& slip)
{
    // The day comes from the database server, so a workstation with a wrong clock still counts the
    // right day.
    const QString today = m_db.serverNow().date().toString(S("yyyyMMdd"));
    // Counts up to and including this registration by GHID00: with 101, 104 and 109 in the
    // department today, 109 gives 3. An unknown registration number makes the inner query null and
    // the count 0. The department is matched by its name.
    const qint64 count =
        m_db.queryValue(S("SELECT COUNT(*) AS GHRC00 FROM SF_BRXXB0 WHERE GHID00 <= (SELECT GHID00 FROM SF_BRXXB0 "
                          "WHERE GHH000 = :ghh) AND THBZ00 = '1' AND GHRQ00 = :rq AND GHKS00 IN (SELECT BMBH00 FROM "
                          "BM_BMBM00 WHERE BMMC00 = :dept)"),
                        {{S("ghh"), slip.gRegSlipRegNo.trimmed()}, {S("rq"), today}, {S("dept"), slip.gRegSlipDeptName}})
            .toInt();
    return S("今日第") + QString::number(count) + S("人次");
}

std::array<QString, 15> LibrarySlipTexts(const RegistrationSlipValues& s, int kind, const QString& visitNote)
{
    const bool nine = kind == 9;
    // The order is Print_MZGHD's parameter order. The visit note and registration type are filled
    // for kind 9 only; for other kinds they stay empty and reach the library as null.
    return {s.gRegSlipPatientName, s.gRegSlipSerialNo,     s.gRegSlipOperator,
            s.gRegSlipFeeAmount,   s.gRegSlipOtherAmount,  s.gRegSlipFeeText,
            s.gRegSlipDeptName,    nine ? visitNote : QString(), nine ? s.gRegSlipRegTypeName : QString(),
            s.gRegSlipQueueText,   s.gRegSlipDoctorName,   s.gRegSlipTime,
            s.gRegSlipDate,        s.gRegSlipRegNo,        s.gRegSlipSelfPayTotal};
}

void HandSlipToLibrary(RegistrationSlipValues& slip, int kind, const QString& visitNote, int last)
{
    receiptPrintingLibrary().Print_MZGHD(kind, LibrarySlipTexts(slip, kind, visitNote), last);
    // Reached only when the call did not throw, so a failed print is not counted.
    ++gRegSlipPrintCount;
}

QString GuangzhouConsultation(const RegistrationSlipValues& s)
{
    const Money selfPay = slipAmountOf(s.gRegSlipSelfPayTotal);
    // With other self-paid items the consultation is what remains of the fee: 50.00 less 12.00
    // self-paid and 8.00 registration gives "30.00元". Otherwise the stored amount is used as it
    // stands.
    if (selfPay > Money())
        return (slipAmountOf(s.gRegSlipFeeText) - selfPay - slipAmountOf(s.gRegSlipFeeAmount)).toString(2) + S("元");
    return s.gRegSlipOtherAmount + S("元");
}

std::optional<QString> BuildRegistrationInvoicingText(db::Connection& db, const QString& regNo)
{
    const db::ResultSet reg =
        db.query(S("SELECT GHID00, YBGHH0 FROM SF_BRXXB0 WHERE GHH000 = :ghh"), {{S("ghh"), regNo.trimmed()}});
    if (reg.empty())
        return std::nullopt;
    const qint64 regId = reg.first().integer(u"GHID00");
    const db::ResultSet view =
        db.query(S("SELECT XM0000, GHH000, GHKSMC, BRID00 FROM VW_SF_BRGH00 WHERE GHID00 = :id"), {{S("id"), regId}});
    // A registration missing from the view yields empty values, and the keys are still sent.
    const auto visit = [&](const char* column) {
        return view.empty() ? QString() : view.first().str(QString::fromLatin1(column));
    };
    // One field of the text, as in "门诊号=123" followed by a tab.
    const auto item = [](const char* key, const QString& value) { return S(key) + u'=' + value + u'\t'; };
    QString text = S("<&票据><&票据头>");
    text += item("姓名", visit("XM0000")) + item("门诊号", visit("GHH000")) + item("科室", visit("GHKSMC")) +
            item("专家门诊号", {});
    const QString insuranceId = view.empty() ? QString()
                                             : db.queryValue(S("SELECT YBID00 FROM BM_BRXXB0 WHERE BRID00 = :id"),
                                                             {{S("id"), view.first().integer(u"BRID00")}})
                                                   .toString();
    // The registration's own serial: a registration without insurance has none.
    text += item("保险号", insuranceId) + item("医保流水号", reg.first().str(u"YBGHH0"));
    text += S("</&票据头><&收费项目>");
    const db::ResultSet parts =
        db.query(S("SELECT FPBH00, FPXMJE FROM VW_SF_BRGHFZCF WHERE MZID00 = :id ORDER BY FPBH00"), {{S("id"), regId}});
    // One pair of item number and amount for each invoice item; a registration without any leaves
    // the section empty.
    for (const db::Row& r : parts)
        text += item("收费项目", r.str(u"FPBH00")) + item("金额", r.money(u"FPXMJE").toString(2));
    text += S("</&收费项目></&票据>");
    return text;
}

void TransferRegistrationToInvoicingSystem(db::Connection& db, Ask& ask, const QString& regNo, const session::Operator& op)
{
    // The steps run in a fixed order: connect, read the current invoice number, build the text,
    // transfer, log. A missing registration throws before the transfer, so nothing is sent or
    // logged for it.
    invoice::InvoicingSystem kp(db, ask, op);
    if (kp.ConnectInvoicingSystem() != 1) {
        ask.message(S("操作失败"), S("开票系统连接未成功,转入开票失败!"), Icon::Critical);
        return;
    }
    const QString typeCode = session::gParameter ? session::gParameter->GetCS(S("SF_KP_MZGHPDYPLBH")).trimmed() : QString();
    try {
        const QString invoiceNo = kp.GetInvoicingCurrentNo(typeCode);
        const std::optional<QString> data = BuildRegistrationInvoicingText(db, regNo);
        // Thrown as UTF-8 text, which the handler below turns back with fromUtf8.
        if (!data)
            throw std::runtime_error(S("挂号记录不存在").toStdString());
        const QString reply = invoice::invoicingLibrary().transfer(*data, 1, typeCode);
        const bool done = reply.contains(S("成功"));
        // Accepted and refused transfers are both logged, before the user is told of a refusal;
        // the reply is cut to 200 characters.
        kp.LogInvoicingTransfer(typeCode, invoiceNo, S("0"), 0, done ? S("1") : S("0"), reply.left(200));
        if (!done) {
            qCWarning(lcSlips) << "registration transfer refused";
            ask.message(S("转入开票不成功"), reply, Icon::Critical);
        }
    } catch (const std::exception& e) {
        ask.message(session::appTitle(), S("取得开票所需信息时发生错误!") + QString::fromUtf8(e.what()), Icon::Critical);
    }
}

} // namespace his::slips
