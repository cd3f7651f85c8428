/*
 * Works on receipt usage rows for an audit: they are queried from VW_SF_PJSYQK, classified and
 * coloured, totalled, opened in detail and, for hand-in receipts, marked as audited or not.
 * QueryUsage supplies the rows, and the other methods follow the numbers in such a row into
 * further tables. The type PLBH00 decides which tables those are, and the state PJZT00 affects
 * what may be shown. Refusals are told to the operator and come back as a refused detail, 0 or
 * false. Only SetAudited opens a save.
 */
#include "ReceiptAudit.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "server/tables/Accounts.h"
#include "server/tables/HandIns.h"
#include "session/ChargeParameters.h"

namespace his::receipts {

namespace {

const QString& auditSystemCaption()
{
    static const QString t = S("系统提示");
    return t;
}

QString usageText(const db::Row& r, const char* column) { return r.str(QString::fromLatin1(column)).trimmed(); }

// A serial with a leading minus, such as -123, keeps the row out of the count and sums of
// totals().
bool serialSkipped(const db::Row& r) { return r.str(u"PJXH00").trimmed().startsWith(u'-'); }

} // namespace

// Has an entry for each kind auditKind can return, so auditColour finds a colour for all of them.
// Other carries a null caption, so code that shows captions must not take it from here unchecked.
const std::vector<AuditColour>& auditColours()
{
    static const std::vector<AuditColour> table = {
        {AuditKind::Valid, "black", "有效的票据"},           {AuditKind::Voided, "red", "已作废的票据"},
        {AuditKind::VoidedUnprinted, "purple", "未打印就作废的票据"}, {AuditKind::Virtual, "grey", "虚拟的票据"},
        {AuditKind::Merged, "blue", "合并后的票据"},          {AuditKind::Split, "teal", "拆分后的票据"},
        {AuditKind::Reversal, "green", "冲销的票据"},         {AuditKind::Other, "black", nullptr}};
    return table;
}

const std::vector<AuditColour>& auditLegend()
{
    // The legend's order; each caption sits on the colour its rows are drawn in.
    static const std::vector<AuditColour> legend = [] {
        // Colours and captions come from auditColours, so a change there reaches the legend by
        // itself, but a new kind shows only once it is listed here as well.
        const AuditKind order[] = {AuditKind::Valid, AuditKind::Voided, AuditKind::Split, AuditKind::Merged,
                                   AuditKind::Virtual, AuditKind::VoidedUnprinted, AuditKind::Reversal};
        std::vector<AuditColour> out;
        for (AuditKind k : order)
            for (const AuditColour& c : auditColours())
                if (c.kind == k)
                    out.push_back(c);
        return out;
    }();
    return legend;
}

// The sign of the cash splits each state but 0. State 1 is Virtual at -5.00 whatever the name
// says; at 5.00 the name decides between VoidedUnprinted and Voided. States 2 and 3 are both
// Reversal at -5.00, and Merged and Split at 5.00.
AuditKind auditKind(const db::Row& usage)
{
    const QString state = usage.str(u"PJZT00").trimmed();
    const Money cash = usage.money(u"XJJE00");
    const bool negative = cash < Money();
    if (state == u"0")
        return AuditKind::Valid;
    if (state == u"1") {
        if (negative)
            return AuditKind::Virtual;
        return usage.str(u"XM0000").trimmed() == u"票据作废" ? AuditKind::VoidedUnprinted : AuditKind::Voided;
    }
    if (state == u"2" || state == u"3") {
        if (negative)
            return AuditKind::Reversal;
        // Rounded to a whole number above 0.
        if (cash.rounded(0) > Money())
            return state == u"2" ? AuditKind::Merged : AuditKind::Split;
    }
    // Reached by an unlisted state, and by states 2 and 3 when the cash rounds to zero, for
    // example 0.30.
    return AuditKind::Other;
}

// QRBZ00 of 1 is tested first and wins over the kind, so even a voided row is then drawn in
// fuchsia, a colour the legend does not list.
QString auditColour(const db::Row& usage)
{
    if (usage.str(u"QRBZ00").trimmed() == u"1")
        return S("fuchsia");
    const AuditKind k = auditKind(usage);
    for (const AuditColour& c : auditColours())
        if (c.kind == k)
            return S(c.colour);
    return S("black");
}

bool auditOnSettlement(const db::Row& usage) { return usage.integer(u"JZDH00") != 0; }

db::ResultSet ReceiptAudit::QueryUsage(const Filter& f)
{
    // The condition that is true for every row lets each filter below be appended with AND,
    // whichever of them are set.
    QString sql = S("SELECT * FROM VW_SF_PJSYQK WHERE 1 = 1");
    db::Params p;
    const QString type = f.typeName.trimmed();
    if (!type.isEmpty() && type != u"所有票据") {
        sql += S(" AND PLMC00 = :lvPLMC00");
        p.push_back({S("lvPLMC00"), type});
    }
    // The date tests alone would admit rows of the first day before the start time and of the last
    // day after the end time; the joined date and time cuts those off.
    sql += S(" AND DYRQ00 >= :lvDYRQ00 AND DYRQ00 <= :lvDYRQ01 AND DYRQ00 || DYSJ00 >= :lvDYRQSJ AND DYRQ00 || DYSJ00 <= :lvDYRQSJ1");
    p.push_back({S("lvDYRQ00"), f.from.toString(S("yyyyMMdd"))});
    p.push_back({S("lvDYRQ01"), f.to.toString(S("yyyyMMdd"))});
    p.push_back({S("lvDYRQSJ"), f.from.toString(S("yyyyMMddHH:mm:ss"))});
    p.push_back({S("lvDYRQSJ1"), f.to.toString(S("yyyyMMddHH:mm:ss"))});
    // The card number is bound, never pasted into the statement.
    if (!f.cardNo.trimmed().isEmpty()) {
        sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :lvICKH00 AND ZT0000 = '1')");
        p.push_back({S("lvICKH00"), f.cardNo.trimmed()});
    }
    const std::pair<const char*, QString> texts[] = {
        {"CZYXM0", f.operatorName.trimmed()}, {"BLH000", f.recordNo.trimmed()}, {"GHH000", f.registrationNo.trimmed()}};
    for (const auto& [column, value] : texts) {
        if (value.isEmpty())
            continue;
        // Both placeholders take the column name: CZYXM0 gives TRIM(CZYXM0) = :lvCZYXM0, the name
        // bound on the next line. Only the fixed column names above enter the statement text; what
        // the operator typed is bound.
        sql += S(" AND TRIM(%1) = :lv%1").arg(S(column));
        p.push_back({S("lv") + S(column), value});
    }
    // The branch limits the list but not the print, so the two can differ for the same filter. A
    // branch of 0 or blank means no limit.
    if (!f.forPrint && f.branchId.trimmed() != u"0" && !f.branchId.trimmed().isEmpty()) {
        sql += S(" AND CZYKS0 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :lvYYID00)");
        p.push_back({S("lvYYID00"), f.branchId.trimmed()});
    }
    // Filter states run one above PJZT00: 1 asks for '0' and 4 for '3'. State 5 gathers the
    // negative rows of '2' and '3', the ones auditKind calls Reversal. A value outside 1 to 5 adds
    // no condition.
    if (f.state == 5) {
        sql += S(" AND (PJZT00 = '2' OR PJZT00 = '3') AND XJJE00 < 0");
    } else if (f.state >= 1 && f.state <= 4) {
        sql += S(" AND PJZT00 = :lvPJZT00");
        p.push_back({S("lvPJZT00"), QString::number(f.state - 1)});
        // In the list this keeps reversals out of the merged and split choices; the print leaves
        // them in.
        if (!f.forPrint && (f.state == 3 || f.state == 4))
            sql += S(" AND XJJE00 > 0");
    }
    // The receipt type leads in both orders, so newestFirst turns the order only within a type.
    sql += f.newestFirst ? S(" ORDER BY PLBH00, DYRQ00 DESC, DYSJ00 DESC") : S(" ORDER BY PLBH00, DYRQ00, DYSJ00");
    return m_db.query(sql, p);
}

// Negative rows lower the sums but still count: cash of 10.00 and -10.00 gives a count of 2 and a
// cash total of zero.
ReceiptAudit::Totals ReceiptAudit::totals(const db::ResultSet& rows)
{
    Totals t;
    for (const db::Row& r : rows) {
        if (serialSkipped(r))
            continue;
        ++t.count;
        t.cash += r.money(u"XJJE00");
        t.transfer += r.money(u"ZZJE00");
        t.card += r.money(u"YHKJE0");
    }
    return t;
}

// Tells the operator and returns the same texts in a fresh detail, so whatever the caller had
// already filled in its own is dropped.
ReceiptDetail ReceiptAudit::refused(const QString& caption, const QString& message)
{
    m_ask.message(caption, message, Icon::Information);
    ReceiptDetail d;
    d.kind = ReceiptDetail::Refused;
    d.caption = caption;
    d.message = message;
    return d;
}

// Each known type has its own branch that sets the kind and returns or refuses. An unlisted type
// falls through to the end and returns the untouched detail without a message.
ReceiptDetail ReceiptAudit::ShowReceiptDetail(const db::Row& usage)
{
    ReceiptDetail d;
    const QString type = usageText(usage, "PLBH00");
    const QString state = usageText(usage, "PJZT00");
    const QString serial = usageText(usage, "PJXH00");
    const qint64 id = usage.integer(u"PJH000");
    const bool voided = state == u"1";
    if (type == u"0") {
        const qint64 old = usage.integer(u"OLDPJH");
        // For a voided slip OLDPJH serves as the registration number itself. Otherwise the
        // registration must be linked to this receipt through SF_BRXXB0 and also carry the row's
        // GHH000.
        const db::ResultSet regs =
            voided && old != 0
                ? m_db.query(S("SELECT * FROM VW_SF_BRGH00 WHERE GHH000 = :gh"), {{S("gh"), QString::number(old)}})
                : m_db.query(S("SELECT * FROM VW_SF_BRGH00 WHERE GHID00 IN (SELECT GHID00 FROM SF_BRXXB0 WHERE PJH000 = :pj) "
                               "AND GHH000 = :gh"),
                             {{S("pj"), id}, {S("gh"), usageText(usage, "GHH000")}});
        if (regs.empty())
            return refused(S("提示"), S("系统未查找该挂号单对应的挂号信息,票据显示失败!"));
        const db::Row& g = regs.first();
        const Money paid = usage.money(u"XJJE00") + usage.money(u"ZZJE00");
        // A view without the ZFGHF0 column counts the fee as zero. With cash of 12.00 and a fee of
        // 5.00 the last two slip values are 5.00 and 7.00.
        const Money fee = g.has(S("ZFGHF0")) ? g.money(u"ZFGHF0") : Money();
        d.kind = ReceiptDetail::RegistrationSlip;
        d.serialText = session::gInvoiceTypeFlag == u"2" ? S("[稽核]") + serial : serial;
        // These values are told apart by position alone; the empty one holds a place, and
        // inserting another would shift those after it.
        d.slipValues = {d.serialText, g.str(u"GHH000").trimmed(), g.str(u"BRBLH0").trimmed(), g.str(u"XM0000").trimmed(),
                        g.str(u"XB0000").trimmed(), g.str(u"CSRQ00").trimmed(), g.str(u"GHLBMC").trimmed(),
                        g.str(u"GHKSMC").trimmed(), g.str(u"JZYSXM").trimmed(), g.str(u"GHRQ00").trimmed(),
                        g.str(u"GHYXM0").trimmed(), g.str(u"YBGHH0").trimmed(), paid.toString(2) + S("元"), QString(),
                        fee.toString(2), (usage.money(u"XJJE00") - fee).toString(2)};
        return d;
    }
    if (type == u"1") {
        if (state == u"2")
            return refused(auditSystemCaption(), S("该发票被合并，系统不显示其详细信息!"));
        if (state == u"3")
            return refused(auditSystemCaption(), S("该发票是拆分的发票，系统不显示其详细信息!"));
        d.usageId = QString::number(id);
        // Both the flag of 2 and the switch at Y are needed for the GuangzhouInvoice branch below;
        // any other pair is handled here.
        if (!(session::gInvoiceTypeFlag == u"2" && QString(session::gUseNewRegionalInvoice).trimmed() == u"Y")) {
            d.kind = ReceiptDetail::Invoice;
            if (!voided) {
                const db::ResultSet s = m_db.query(S("SELECT JZDH00, JFLBID FROM SF_JZB000 WHERE PJH000 = :pj"), {{S("pj"), id}});
                // A missing settlement row is no refusal here: the detail goes back with
                // settlement 0 and an empty class.
                d.settlementNo = s.empty() ? 0 : s.first().integer(u"JZDH00");
                d.accountClass = s.empty() ? QString() : s.first().str(u"JFLBID").trimmed();
                if (session::gInvoiceTypeFlag == u"2")
                    d.serialText = S("(稽核)NO:") + serial;
                else
                    d.serialText = (QString(session::gParamPjjhpjsfyzsfpqf).trimmed() == u"Y" ? S("(稽核)") : QString()) + S("NO:") + serial;
                return d;
            }
            // In a voided invoice row OLDPJH is used as the settlement number, while the
            // registration branch above uses the same column as a registration number.
            d.settlementNo = usage.integer(u"OLDPJH");
            if (d.settlementNo == 0)
                return refused(auditSystemCaption(), S("查看发票信息失败!原因:发票对应的结算单号已无效!"));
            d.serialText = S("(作废)NO:") + serial;
            return d;
        }
        d.kind = ReceiptDetail::GuangzhouInvoice;
        d.serialText = (voided ? S("(作废)") : S("(稽核)")) + usage.str(u"PJXH00");
        // The settlement is looked up by FZPJH0 here, not by the row's own PJH000 as in the branch
        // above. One found with a negative total is refused; a missing one gives settlement 0.
        const db::ResultSet s =
            m_db.query(S("SELECT JZDH00, BRZJE0 FROM SF_JZB000 WHERE PJH000 = :pj"), {{S("pj"), usage.integer(u"FZPJH0")}});
        if (!s.empty() && s.first().integer(u"JZDH00") != 0 && s.first().money(u"BRZJE0") < Money())
            return refused(auditSystemCaption(), S("发票的总金额为负数，系统不显示其详细信息!"));
        d.settlementNo = s.empty() ? 0 : s.first().integer(u"JZDH00");
        d.patientId = usage.integer(u"BRID00");
        return d;
    }
    if (type == u"2" || type == u"7") {
        const db::ResultSet pay = m_db.query(S("SELECT * FROM SF_BRJFB0 WHERE PJH000 = :pj"), {{S("pj"), id}});
        if (pay.empty())
            return refused(auditSystemCaption(), S("该票据已作废,系统不再显示其详细信息!"));
        const db::Row& j = pay.first();
        d.kind = ReceiptDetail::DepositSlips;
        d.serialText = S("(稽核)") + serial;
        // This query reaches the payment through FZPJH0 and needs a patient row, so it can be
        // empty although the payment was found above.
        const db::ResultSet more = m_db.query(S("SELECT d.BRBLH0, b.ZPDWMC, b.ZPKHYH, b.ZPH000, b.BRID00 FROM SF_PJSYQK a "
                                                "JOIN SF_BRJFB0 b ON a.FZPJH0 = b.PJH000 JOIN BM_BRXXB0 d ON b.BRID00 = d.BRID00 "
                                                "WHERE a.PJH000 = :pj"),
                                              {{S("pj"), id}});
        // A payment whose patient row is gone still reprints, without the record and cheque texts.
        const auto moreText = [&more](const char16_t* column) { return more.empty() ? QString() : more.first().str(column).trimmed(); };
        // The balance is the account total as read now, not as it stood when the payment was made;
        // without an account the text stays empty.
        const auto account = tables::Accounts::find(m_db, j.integer(u"BRID00"), tables::Accounts::DepositClass);
        const QString balance = account ? account->total.toString(2) : QString();
        const std::pair<const char*, const char*> amounts[] = {
            {"XJJE00", "现金"}, {"ZZJE00", "转账"}, {"YHKJE0", "银行卡"}, {"DZQBJE", "电子钱包"}};
        // Each means of payment with an amount gets its own slip: cash of 50.00 and a bank card
        // amount of -20.00 make two, flagged true and false, and zero amounts make none.
        for (const auto& [column, kind] : amounts) {
            const Money amount = usage.money(QString::fromLatin1(column));
            if (amount == Money())
                continue;
            d.slips.push_back({Money() < amount,
                               {S(kind), usageText(usage, "XM0000"), moreText(u"BRBLH0"), amount.toString(2), QString(),
                                moreText(u"ZPDWMC"), moreText(u"ZPKHYH"), moreText(u"ZPH000"),
                                j.str(u"DJH000").trimmed(), d.serialText, balance, QString(), S("0")}});
        }
        return d;
    }
    if (type == u"5") {
        const db::ResultSet sheet = m_db.query(S("SELECT JKDH00 FROM BM_JKB000 WHERE PJH000 = :pj"), {{S("pj"), id}});
        if (sheet.empty())
            return refused(auditSystemCaption(), S("该票据已作废,系统不再显示其详细信息!"));
        d.kind = ReceiptDetail::HandInReport;
        d.sheetNo = sheet.first().str(u"JKDH00").trimmed();
        d.serialText = S("(稽核)   ") + serial;
        return d;
    }
    return d;
}

// Returns 0 after telling the operator. It is stricter than SettlementOf: voided, merged and split
// invoices are all refused by their state.
qint64 ReceiptAudit::FeeListSettlement(const db::Row& usage)
{
    if (usageText(usage, "PLBH00") != u"1") {
        m_ask.message(S("提示"), S("您所选择的票据不是门诊发票,请选择门诊发票类型后再进行本操作!"), Icon::Information);
        return 0;
    }
    const QString state = usageText(usage, "PJZT00");
    if (state == u"1" || state == u"2" || state == u"3") {
        m_ask.message(auditSystemCaption(),
                      state == u"1"   ? S("该票据已作废，系统不显示其清单明细!")
                      : state == u"2" ? S("该票据为合并的票据，系统不显示其清单明细!")
                                      : S("该票据为拆分票据，系统不显示其清单明细!"),
                      Icon::Information);
        return 0;
    }
    // This goes by FZPJH0 while SettlementOf goes by PJH000, so the two are not interchangeable
    // for a row where these numbers differ.
    const db::ResultSet s = m_db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE PJH000 = :pj"), {{S("pj"), usage.integer(u"FZPJH0")}});
    if (s.empty()) {
        m_ask.message(auditSystemCaption(), S("该票据已作废,系统不再显示其详细信息!"), Icon::Information);
        return 0;
    }
    return s.first().integer(u"JZDH00");
}

// Unlike the fee list, this accepts a voided invoice, and it does not test for the merged or split
// state; such rows depend on whether a settlement carries their PJH000.
qint64 ReceiptAudit::SettlementOf(const db::Row& usage)
{
    if (usageText(usage, "PLBH00") != u"1") {
        m_ask.message(S("提示"), S("您所选择的票据不是门诊发票,请选择门诊发票类型后再进行本操作!"), Icon::Information);
        return 0;
    }
    if (usageText(usage, "PJZT00") == u"1") {
        if (usage.integer(u"OLDPJH") == 0) {
            m_ask.message(auditSystemCaption(), S("查看发票信息失败!原因:发票对应的结算单号已无效!"), Icon::Information);
            return 0;
        }
        // The stored number is returned as it stands; whether that settlement still exists is not
        // checked here.
        return usage.integer(u"OLDPJH");
    }
    const db::ResultSet s = m_db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE PJH000 = :pj"), {{S("pj"), usage.integer(u"PJH000")}});
    if (s.empty()) {
        m_ask.message(auditSystemCaption(), S("该票据已作废,系统不再显示其详细信息!"), Icon::Information);
        return 0;
    }
    return s.first().integer(u"JZDH00");
}

// Sets or withdraws the audit mark according to `audited`, for hand-in receipts that are not
// voided. Both refusals come before the save is opened, so they leave the database untouched.
bool ReceiptAudit::SetAudited(const db::Row& usage, bool audited)
{
    if (usageText(usage, "PLBH00") != u"5") {
        m_ask.message(S("提示"), S("您所选择的票据不是门诊缴款发票,请选择门诊缴款发票类型后再进行本操作!"), Icon::Information);
        return false;
    }
    if (usageText(usage, "PJZT00") == u"1") {
        m_ask.message(S("提示"), S("您所选择的门诊缴款发票已作废,不能进行审核!"), Icon::Information);
        return false;
    }
    db::SaveScope save(m_db);
    // One reading of the server clock supplies both date and time, so they cannot fall on
    // different sides of midnight, and the workstation's clock plays no part.
    const QDateTime now = m_db.serverNow();
    tables::HandIns::setAudited(m_db, usage.integer(u"PJH000"), usageText(usage, "PJBH00"), audited, now.toString(S("yyyyMMdd")),
                                now.toString(S("HH:mm:ss")), m_operator.id);
    save.commit();
    return true;
}

} // namespace his::receipts
