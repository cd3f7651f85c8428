/*
 * Turns one settlement into the text record, a string of key=value entries, with a tab after each,
 * in three marked sections: header, charge items and charge list. The invoice row is read first
 * because its visit, patient and invoice numbers drive the later queries. Header values come
 * mainly from that row with the visit row behind it, and the rest from lookups, session parameters
 * and the caller's arguments. One flag, worked out once, then decides whether both later sections
 * carry single lines or one total. The padding and key line functions stand apart from this and
 * touch no database.
 */
#include "InvoicingText.h"

#include "common/engine/Lookups.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::invoice {

namespace {


const QChar Tab = u'\t';

// A value as the database gives it.
QString plain(const db::Value& v)
{
    if (const auto* m = std::get_if<Money>(&v.variant()))
        return m->plainText();
    return v.toString();
}

// A number in its shortest decimal form ("12.5", "0"), whatever type the backend gives it as.
QString number(const db::Value& v)
{
    // Going through Money brings different column types to one form. Text that does not parse as
    // an amount passes through unchanged.
    const QString text = plain(v);
    const std::optional<Money> m = Money::parse(text.trimmed());
    return m ? m->plainText() : text;
}

// Fifteen significant digits without trailing zeros, so 1025.0 gives "1025"; from sixteen integer
// digits on, Qt would switch to exponent form.
QString shortest(double d) { return QString::number(d, 'g', 15); }

bool checkupSite() { return session::gSiteHospitalId == u"970576" || session::gSiteHospitalId == u"970836"; }

// The invoice row's columns, then the visit's for what the view does not carry; empty when neither has it.
class Source {
public:
    // Keeps references only, so both rows must outlive this object.
    Source(const db::Row& invoice, const db::Row& visit) : m_invoice(invoice), m_visit(visit) {}
    QString operator()(const char* column) const
    {
        // The presence of the column decides, not its content: an empty value in the invoice row
        // still hides the visit's value.
        const QString c = QString::fromLatin1(column);
        if (m_invoice.has(c))
            return plain(m_invoice.value(c));
        if (m_visit.has(c))
            return plain(m_visit.value(c));
        return {};
    }
    // The free function needs its qualifier here, because this member of the same name hides it.
    QString number(const char* column) const { return invoice::number(db::Value((*this)(column))); }
    // A missing column or unreadable amount counts as zero, so sums and comparisons need no test
    // of their own.
    Money money(const char* column) const { return Money::parse((*this)(column)).value_or(Money()); }

private:
    const db::Row& m_invoice;
    const db::Row& m_visit;
};

} // namespace

std::optional<QString> FitInvoiceNumber(const QString& number, int width)
{
    // With width 8, "12345" becomes "00012345" and a number of nine characters is refused. An
    // empty number is not refused but comes back as eight zeros, so a caller that must not send
    // one tests for it first.
    if (number.size() > width)
        return std::nullopt;
    return QString(width - number.size(), u'0') + number;
}

std::optional<QString> BuildInvoicingTypeLine(const QString& code, const QString& number)
{
    const std::optional<QString> fitted = FitInvoiceNumber(number, 8);
    if (!fitted)
        return std::nullopt;
    return S("票据类型=") + code + S("|") + S("票据号=") + *fitted;
}

InvoicingTextSources& invoicingTextSources()
{
    // One instance for the whole program, created on the first call. Handing out the reference
    // lets a subsystem assign its function in place.
    static InvoicingTextSources sources;
    return sources;
}

QString BuildInvoicingText(db::Connection& db, Ask& ask, qint64 settlementNo, const QString& operatorName,
                           Money depositRefund, std::optional<Money> insAccountBalance)
{
    using namespace session;
    const InvoicingTextSources& sources = invoicingTextSources();
    QString text = S("<&票据><&票据头>");
    // The tab is written after every entry, the last of a section included, so a closing marker
    // follows a tab.
    const auto entry = [&text](const QString& key, const QString& value) { text += key + value + Tab; };
    const auto add = [&entry](const char* key, const QString& value) { entry(S(key), value); };

    // Only the first row is used below. When a settlement has several invoices, the header and the
    // charge items therefore describe the one with the lowest PJH000.
    const db::ResultSet invoices =
        db.query(S("SELECT * FROM VW_SF_FP0000 WHERE JZDH00 = :jz ORDER BY PJH000"), {{S("jz"), settlementNo}});
    if (invoices.empty()) {
        ask.message(S("系统提示"), S("系统查找不到满足条件的发票信息!"), Icon::Question);
        return {};
    }
    const db::Row& inv = invoices.first();
    const qint64 visitId = inv.integer(u"MZID00");
    const qint64 patientId = inv.integer(u"BRID00");
    const db::ResultSet visits = db.query(S("SELECT * FROM SF_BRXXB0 WHERE GHID00 = :gh"), {{S("gh"), visitId}});
    // Without a visit row an empty one stands in, and columns missing from the invoice then read
    // as empty text instead of stopping the build.
    const db::Row visit = visits.empty() ? db::Row() : visits.first();
    const Source col(inv, visit);

    const db::ResultSet dept = db.query(
        S("SELECT COALESCE(a.BMMC00, '--') AS BMMC00 FROM SF_BRXXB0 b LEFT JOIN BM_BMBM00 a ON a.BMBH00 = b.JZKS00 "
          "WHERE b.GHID00 = :gh"),
        {{S("gh"), visitId}});
    const QString deptName = dept.empty() ? QString() : dept.first().str(u"BMMC00");
    const db::ResultSet patient =
        db.query(S("SELECT YBID00, FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :br"), {{S("br"), patientId}});
    const QString insId = patient.empty() ? QString() : patient.first().str(u"YBID00");
    const QString feeClass = patient.empty() ? QString() : plain(patient.first().value(u"FBBH00")).trimmed();
    // Stays zero unless the parameter is "Y", so the subtraction from the non-insured amount
    // further down then changes nothing.
    Money cardFee;
    if (chargeParameters.invoice.kpIckfsfddlc == u"Y")
        cardFee = db.queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) AS HJJE00 FROM VW_SF_RQDMX3 WHERE JZDH00 = :jz "
                                  "AND XMBH00 = :xm"),
                                {{S("jz"), settlementNo}, {S("xm"), chargeParameters.patients.cardFeeItemId}})
                      .toMoney();
    const bool regional = chargeParameters.invoicePaper.invoiceTypeFlag == u"1";

    add("流水号=", regional ? col("GHH000") : QString::number(settlementNo));
    add("姓名=", col("BRXM00"));
    add("门诊号=", col("BRBLH0"));
    // The registration date is written exactly once, at one of two places: here for the checkup
    // sites, after the medicine pick-up text for the others.
    if (checkupSite())
        add("挂号日期=", col("GHRQ00"));
    add("科室=", deptName);
    add("保险号=", insId);
    add("医保流水号=", col("YBGHH0"));
    text += S("ICK状态=正常") + Tab;
    // A balance the insurer reported is shown only for insured patients; without one, the stored.
    const Money balance = !insAccountBalance ? col.money("YBZHYE") : feeClass != u"3" ? Money() : *insAccountBalance;
    add("帐户余额=", balance.toString(2));
    if (regional && chargeParameters.invoice.xmfpsfxsyjjze == u"Y")
        add("预交金总额=", common::GetDepositTotalUntil(QString::number(patientId), col("JZRQ00") + col("JZSJ00")));
    add("帐户支付=", col.number("GRZHZF"));
    add("现金合计=", col.number("ZFJE00"));
    add("统筹基金=", col.number("TCJJZF"));
    // Reads the same column as the cash total above, so the two entries carry the same amount.
    add("其中:个人自付=", col.number("ZFJE00"));
    add("预交金账户余额=", common::GetAccountBalance(QString::number(patientId)));
    add("IC卡押金=", sources.cardDeposit ? sources.cardDeposit(patientId) : S("0"));
    // Pairs of key and column, written in table order; reordering the rows reorders the record.
    // YBYL14 to YBYL18 follow later, among other entries.
    static const char* const funds[][2] = {
        {"民政救助=", "YBYL01"}, {"计生救助=", "YBYL02"}, {"残联救助=", "YBYL03"}, {"单病种限额=", "YBYL04"},
        {"医院支付=", "YBYL05"}, {"低保基金支付=", "YBYL06"}, {"诊疗费补偿金额=", "YBYL07"},
        {"诊疗费费支付金额=", "YBYL08"}, {"特殊门诊起付线累计=", "YBYL09"}, {"特殊门诊基金累计=", "YBYL10"},
        {"健康账户支付=", "YBYL11"}, {"健康账户余额=", "YBYL12"}, {"共济账户支付=", "YBYL13"}};
    for (const auto& f : funds)
        add(f[0], col.number(f[1]));
    if (regional) {
        add("公务员补助=", col.number("GWYBZ0"));
        add("乙类自付=", col.number("YLZFJE"));
        add("保健基金支付=", col.number("JJZFE0"));
        add("超封顶线=", col.number("CFDXJE"));
        add("委托代扣=", {});
        Money nonInsured = col.money("FYBJE0");
        // The card fee has its own entry, so it is taken out of the non-insured amount: 30 with a
        // card fee of 5 gives 25 and 5. The clamp below turns 3 less 5 into 0 instead of a
        // negative amount.
        if (!nonInsured.isZero())
            nonInsured = nonInsured - cardFee;
        if (nonInsured < Money())
            nonInsured = Money();
        add("非医保费用=", nonInsured.plainText());
        add("IC卡费=", cardFee.plainText());
        add("时间=", col("FPDYRQ") + S(" ") + col("FPDYSJ"));
        add("就诊次数=", col.number("BCKBCS"));
        add("站点开票人=", operatorName);
        add("商业保险支付=", col.number("SYBXZF"));
    }
    add("特殊病种=", col("TSBZMC"));
    add("取药信息=", col("QYXX00"));
    if (!checkupSite())
        add("挂号日期=", col("GHRQ00"));
    add("共济账户余额=", col.number("YBYL14"));
    add("健康账户支付医保费用=", col.number("YBYL15"));
    add("健康账户支付非医保费用=", col.number("YBYL16"));
    add("医保减免金额=", col.number("YBYL17"));
    add("预交金退款金额=", depositRefund.plainText());
    add("民政补助金额=", col.number("YBYL18"));
    add("医保单据号=", col("YBDJH0"));
    text += S("</&票据头><&收费项目>");

    const db::ResultSet cls = db.query(S("SELECT b.LBMC00 FROM SF_BRXXB0 a, BM_GHLBB0 b WHERE a.GHLB00 = b.LBBH00 "
                                         "AND a.GHID00 = :lvGHID00 AND a.BRID00 = :br"),
                                       {{S("lvGHID00"), visitId}, {S("br"), patientId}});
    const QString className = cls.empty() ? QString() : cls.first().str(u"LBMC00").trimmed();
    const QString checkupItem =
        db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_TJPJDYXSFPBH'")).toString();
    const db::ResultSet items = db.query(S("SELECT * FROM SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pj ORDER BY XMBH00"),
                                         {{S("pj"), inv.integer(u"PJH000")}});
    // Leaving here discards the header already built, so the caller gets either a complete record
    // or an empty text.
    if (items.empty()) {
        ask.message(S("发票显示"), S("系统无法找到该发票对应的项目的信息!"), Icon::Question);
        return {};
    }
    // The invoice's own class, or the visit's if the invoice lacks the column. It can differ from
    // feeClass, which is read from the patient's record.
    const QString invoiceClass = col("FBBH00").trimmed();
    // Needs the parameter at "Y" plus either class 1 with a visit class name containing 体检, or
    // class 99 whatever the name.
    const bool summary = chargeParameters.invoice.tjpjdysftsxs == u"Y"
                         && ((invoiceClass == u"1" && className.contains(S("体检"))) || invoiceClass == u"99");
    if (summary) {
        // All items collapse into one entry: 120.00 and 30.50 are sent as a single 150.50 under
        // the configured item.
        Money total;
        for (const db::Row& r : items)
            total = total + r.money(u"XMJE00");
        add("收费项目=", checkupItem);
        add("金额=", total.toString(2));
    } else {
        const QString offset = parameterValue(S("SF_FPBHCSBSJK"), S("0"));
        for (const db::Row& r : items) {
            if (r.money(u"XMJE00").isZero())
                continue;
            QString code = number(r.value(u"XMBH00"));
            // The offset shifts the item numbers before they are sent: with an offset of 1000,
            // item 25 goes out as 1025. The default "0" leaves the code as read.
            if (offset != u"0")
                code = shortest(r.number(u"XMBH00") + offset.toDouble());
            // The extra 0 sits in the key but ends up in front of the value, so code 25 is sent as
            // 025 for patients of fee class 3.
            if (chargeParameters.invoice.csbsybfpsffkcl == u"Y" && feeClass == u"3")
                add("收费项目=0", code);
            else
                add("收费项目=", code);
            add("金额=", r.money(u"XMJE00").toString(2));
        }
    }
    text += S("</&收费项目><&收费清单>");

    // Only "N" marks an item as not insured; an empty or other value counts as insured.
    const auto insured = [](const db::Row& r) { return r.str(u"SFYBXM") != u"N" ? S("是否医保=是") : S("是否医保=否"); };
    if (summary) {
        // Text that is not a number converts to 0, and the query then leaves out item 0 only.
        const QString excluded = db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'TJ_ZEJMXMID'")).toString();
        const db::ResultSet list = db.query(S("SELECT * FROM VW_SF_RQDMX3 WHERE JZDH00 = :jz AND XMBH00 <> :xm"),
                                            {{S("jz"), settlementNo}, {S("xm"), excluded.trimmed().toLongLong()}});
        // The first remaining detail row lends its name, quantity, insured mark and own-pay share,
        // while the price and amount are the sum of the invoice's items. With no row left, the
        // list section stays empty and the record is still returned.
        if (!list.empty()) {
            Money total;
            for (const db::Row& r : items)
                total = total + r.money(u"XMJE00");
            const db::Row& r = list.first();
            add("项目名称=", r.str(u"XMMC00"));
            add("单价=", total.plainText());
            add("数量=", number(r.value(u"XMSL00")));
            add("金额=", total.plainText());
            text += insured(r) + Tab;
            add("自付比例=", number(r.value(u"ZFBL00")));
        }
    } else {
        const db::ResultSet list =
            db.query(S("SELECT * FROM VW_SF_RQDMX3 WHERE JZDH00 = :jz ORDER BY XMBH00"), {{S("jz"), settlementNo}});
        // Rows past the configured maximum are left out without a message: with a limit of 5,
        // eight rows send the five lowest by XMBH00. These rows belong to the whole settlement,
        // not just the invoice in the header.
        const int limit = std::min(list.size(), int(chargeParameters.invoice.kpSfqdzrxdts));
        for (int i = 0; i < limit; ++i) {
            const db::Row& r = list[i];
            add("项目名称=", r.str(u"XMMC00"));
            add("单价=", number(r.value(u"XMDJ00")));
            add("数量=", number(r.value(u"XMSL00")));
            add("金额=", number(r.value(u"HJJE00")));
            text += insured(r) + Tab;
            add("自付比例=", number(r.value(u"ZFBL00")));
        }
    }
    text += S("</&收费清单></&票据>");
    return text;
}

} // namespace his::invoice
