/*
 * Lowers what a patient owes on documents that are not yet charged, either by the unit prices
 * listed for a discount disease or by dropping the patient's own share for hardship. Both
 * procedures take the same path: a loader locks the header and fills a Document, handledLines
 * finds the lines already recorded, writeLine updates a line and writeRecord stores what it was
 * before. That stored record is also what stops a second run from touching the line again, so the
 * update and its record must stay together in one save. Prescriptions and orders live in different
 * tables, and the rx flag of the Document picks between them.
 */
#include "Procedures.h"

#include "FixedPoint.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/DiscountRecords.h"
#include "server/tables/Orders.h"
#include "server/tables/Patients.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <cmath>
#include <cstdint>
#include <vector>

namespace his::server {

namespace {

// Kinds of re-pricing records in SF_YHBRJL.
const QString DiscountRecord = QStringLiteral("1");
// The kind is part of the lookup in handledLines, so each kind blocks only itself: a line already
// discounted under 1 can still get the hardship treatment under 2.
const QString HardshipRecord = QStringLiteral("2");

// price x count (ten-thousandths) to the cent, as the document views compute a line's amount.
Money amountOf(Money price, std::int64_t count)
{
    // The count is itself a ratio in ten-thousandths, so 3 pieces are 30000: a price of 0.3333
    // gives 0.9999, which rounds to 1.00.
    return price.timesRatio(count).rounded(2);
}

// A fixed share of a line (other part, wholly self-paid part, reduction) follows the line's amount
// when its price changes, and never exceeds it.
Money scaledShare(Money share, Money oldAmount, Money newAmount)
{
    // An old amount of zero cannot be divided by, and an unchanged amount needs no scaling, but
    // the cap still holds: a share of 5.00 on a line that now comes to 3.00 becomes 3.00.
    if (oldAmount.isZero() || oldAmount == newAmount)
        return share > newAmount ? newAmount : share;
    // A share of 6.00 in an old amount of 20.00 becomes 4.50 at a new amount of 15.00 (60000 x
    // 150000 / 200000 = 45000 units). The product is taken in 128 bits because two large amounts
    // in ten-thousandths can exceed 64 bits before the division brings them down again.
    const Money scaled =
        Money::fromUnits(roundedDiv(__int128(share.units()) * newAmount.units(), oldAmount.units())).rounded(2);
    // A share that was larger than its old amount stays too large after scaling: 25.00 on 20.00
    // scales to 18.75 for a new amount of 15.00 and is cut to 15.00.
    return scaled > newAmount ? newAmount : scaled;
}

// One priced line of an uncharged prescription or medical-technology order.
struct Line {
    // The key in the line's own table, CFID00 for a prescription and ID0000 for an order, so it
    // means nothing without the rx flag of its Document.
    qint64 id = 0;
    // The charge item, matched against SFXMID of the disease's price list in discountedPrices.
    qint64 item = 0;
    // The price as loaded. It keeps the old value after writeLine has stored a new one, because
    // writeRecord still needs it for the record.
    Money price;
    std::int64_t count = 0;  // ten-thousandths
    std::int64_t ratio = 0;  // self-pay ratio, ten-thousandths
    // Amounts in money, not ratios, so scaledShare has to adjust them when the price moves. The
    // reduction of a prescription line is loaded as a constant 0.
    Money other, selfPaid, reduction;
    QString code, name, spec, unit;
};

struct Document {
    // Decides which table writeLine updates, which documents handledLines searches and the Y or N
    // in the record.
    bool rx = true;  // a prescription, else a medical-technology order
    QString no;
    qint64 patient = 0, visit = 0;
    QString regNo, patientName;
    // Only loadOrder fills the ordering department; for a prescription it keeps its default. In
    // the discount run neither field is used, since the call's own parameters go into the record.
    db::Value orderingDept, doctor;
    std::vector<Line> lines;
};

// Unknown also covers an order number that is not a number. Charged stands for whatever bars
// re-pricing, a reversal included. The Document is filled only when the answer is Open.
enum class DocState { Unknown, Charged, Open };

// Reads a prescription with its lines; its header stays locked to the end of the save, so two

// A document line from either loader's row (both alias their columns alike).
Line lineFromRow(const db::Row& r)
{
    Line l;
    l.id = r.integer(u"LINEID");
    l.item = r.integer(u"ITEMID");
    l.price = r.money(u"PRICE");
    // Quantities become whole ten-thousandths here, 2.5 turning into 25000, so that later
    // arithmetic stays in integers.
    l.count = tenThousandths(r.number(u"QTY"));
    // A missing ratio counts as 10000, the patient paying in full. Read as 0 it would make
    // hardshipPricing take the line for one that already costs the patient nothing and skip it.
    l.ratio = r.isNull(u"ZFBL00") ? 10000 : tenThousandths(r.number(u"ZFBL00"));
    l.other = r.money(u"GFJE00");
    l.selfPaid = r.money(u"QZFJE0");
    l.reduction = r.money(u"JMJE00");
    l.code = r.str(u"BH0000");
    l.name = r.str(u"NAME");
    l.spec = r.str(u"SPEC");
    l.unit = r.str(u"UNIT");
    return l;
}
// saves cannot re-price it at once.
DocState loadPrescription(db::Connection& db, const QString& no, Document& d)
{
    // The header is locked before its state is judged and before the lines are read, so the answer
    // still holds when the lines are written.
    const db::ResultSet heads = db.query(QStringLiteral("SELECT BRID00, GHID00, GHH000, BRXM00, YSGZH0, CFZT00, BCCFH0, DJH000 "
                                                        "FROM YF_MZCF00 WHERE CFLSH0 = :no") +
                                             db.dialect().forUpdate(),
                                         {{QStringLiteral("no"), no}});
    if (heads.empty())
        return DocState::Unknown;
    const db::Row& h = heads.first();
    // A bill number, a reference to the prescription it reverses, or a state other than 0 each
    // rule the prescription out on their own.
    if (h.integer(u"DJH000") != 0 || !h.str(u"BCCFH0").trimmed().isEmpty() || h.str(u"CFZT00").trimmed() != u"0")
        return DocState::Charged;
    d.rx = true;
    d.no = no;
    d.patient = h.integer(u"BRID00");
    d.visit = h.integer(u"GHID00");
    d.regNo = h.str(u"GHH000").trimmed();
    d.patientName = h.str(u"BRXM00");
    d.doctor = h.value(u"YSGZH0");
    // The left join keeps a line whose item is gone from the catalogue; it merely lacks the item
    // code, as name, specification and unit come from the prescription line. The aliases must
    // match those of loadOrder, because lineFromRow reads both.
    for (const db::Row& r :
         db.query(QStringLiteral("SELECT d.CFID00 AS LINEID, d.YPNM00 AS ITEMID, d.LSDJ00 AS PRICE, d.YPZSL0 AS QTY, d.ZFBL00, "
                                 "d.GFJE00, d.QZFJE0, 0 AS JMJE00, i.BH0000, d.YPMC00 AS NAME, d.YPGG00 AS SPEC, d.CFDW00 AS UNIT "
                                 "FROM YF_MZCFMX d LEFT JOIN BM_YYSFXM i ON i.SFXMID = d.YPNM00 "
                                 "WHERE d.CFLSH0 = :no ORDER BY d.CFID00"),
                  {{QStringLiteral("no"), no}}))
        d.lines.push_back(lineFromRow(r));
    return DocState::Open;
}

// Reads a medical-technology order with its lines, its header locked as above.
DocState loadOrder(db::Connection& db, const QString& no, Document& d)
{
    // Order numbers are numeric in the table, so text that does not parse, an empty one included,
    // is answered as Unknown without a query.
    bool numeric = false;
    const qint64 orderNo = no.toLongLong(&numeric);
    if (!numeric)
        return DocState::Unknown;
    const db::ResultSet heads = db.query(QStringLiteral("SELECT BRID00, ZYGHID, ZYHGHH, KDKSBH, KDYS00, SFDJH0, CXDJH0, XMZT00 "
                                                        "FROM YJ_YW0000 WHERE YJDJH0 = :no") +
                                             db.dialect().forUpdate(),
                                         {{QStringLiteral("no"), orderNo}});
    if (heads.empty())
        return DocState::Unknown;
    const db::Row& h = heads.first();
    const tables::Orders::Row order = tables::Orders::read(h);
    if (!order.isOpen())
        return DocState::Charged;
    d.rx = false;
    // The number is written back from its parsed form, so 0012 is kept as 12 and a later run finds
    // the records under the same text.
    d.no = QString::number(orderNo);
    d.patient = order.patientId;
    d.visit = order.visitId;
    d.regNo = order.regNo;
    // The order header is read without a name, so it comes from the patient's own row; without
    // such a row the name stays empty and the order is still handled.
    if (const auto patient = tables::Patients::find(db, d.patient))
        d.patientName = patient->name;
    d.orderingDept = h.value(u"KDKSBH");
    d.doctor = h.value(u"KDYS00");
    for (const db::Row& r :
         db.query(QStringLiteral("SELECT d.ID0000 AS LINEID, d.SFXMID AS ITEMID, d.JJJE00 AS PRICE, d.SFCS00 AS QTY, d.ZFBL00, "
                                 "d.GFJE00, d.QZFJE0, d.JMJE00, i.BH0000, i.XMMC00 AS NAME, i.GG0000 AS SPEC, i.DW0000 AS UNIT "
                                 "FROM YJ_YWJJ00 d LEFT JOIN BM_YYSFXM i ON i.SFXMID = d.SFXMID WHERE d.YJDJH0 = :no ORDER BY d.ID0000"),
                  {{QStringLiteral("no"), orderNo}}))
        d.lines.push_back(lineFromRow(r));
    return DocState::Open;
}

// The lines of a document that already carry a record of this kind: they are not re-priced again.
QSet<qint64> handledLines(db::Connection& db, const QString& kind, const Document& d)
{
    QSet<qint64> ids;
    // The rx flag goes into the condition along with the number, because prescriptions and orders
    // are numbered in separate tables and a number alone would not tell them apart.
    const tables::Fragment where = tables::Fragment{QStringLiteral("CLLB00 = :kind"), {{QStringLiteral("kind"), kind}}} &&
                                   tables::DiscountRecords::ofDocument(d.rx, d.no);
    for (const db::Row& r : db.query(QStringLiteral("SELECT YJCFID FROM SF_YHBRJL WHERE ") + where.sql, where.params))
        ids.insert(r.integer(u"YJCFID"));
    return ids;
}

// Writes a line at its new price and self-pay ratio. A prescription keeps only price, ratio and
// its fixed shares (VW_SF_CFMX00 computes the rest); an order line keeps its split as the order
// editor computes it: the other part first, the ratio on the rest, the remainder to the account.
// Returns the line's new amount.
Money writeLine(db::Connection& db, const Document& d, const Line& l, Money price, std::int64_t ratio, bool clearSelfPaid)
{
    // The old amount is worked out from the loaded price and count in the same way as the new one,
    // so the two differ only through the price and scaledShare gets a consistent pair.
    const Money oldAmount = amountOf(l.price, l.count);
    const Money amount = amountOf(price, l.count);
    const Money other = scaledShare(l.other, oldAmount, amount);
    const Money selfPaid = clearSelfPaid ? Money() : scaledShare(l.selfPaid, oldAmount, amount);
    // The column holds a fraction, so 3000 is stored as 0.3.
    const double ratioValue = double(ratio) / 10000.0;
    if (d.rx) {
        db.exec(QStringLiteral("UPDATE YF_MZCFMX SET LSDJ00 = :price, ZFBL00 = :ratio, GFJE00 = :other, QZFJE0 = :selfPaid "
                               "WHERE CFID00 = :id"),
                {{QStringLiteral("price"), price}, {QStringLiteral("ratio"), ratioValue}, {QStringLiteral("other"), other},
                 {QStringLiteral("selfPaid"), selfPaid}, {QStringLiteral("id"), l.id}});
        return amount;
    }
    // With an amount of 100.00, an other part of 20.00 and a ratio of 3000, cash is 24.00 and the
    // account bears 56.00. The account part is found by subtraction, so it absorbs the rounding
    // and the three parts add up to the amount.
    const Money cash = (amount - other).timesRatio(ratio).rounded(2);
    db.exec(QStringLiteral("UPDATE YJ_YWJJ00 SET JJJE00 = :price, ZFBL00 = :ratio, ZFJE00 = :cash, JZJE00 = :account, "
                           "GFJE00 = :other, QZFJE0 = :selfPaid, JMJE00 = :reduction WHERE ID0000 = :id"),
            {{QStringLiteral("price"), price}, {QStringLiteral("ratio"), ratioValue}, {QStringLiteral("cash"), cash},
             {QStringLiteral("account"), amount - other - cash}, {QStringLiteral("other"), other},
             {QStringLiteral("selfPaid"), selfPaid},
             {QStringLiteral("reduction"), scaledShare(l.reduction, oldAmount, amount)}, {QStringLiteral("id"), l.id}});
    return amount;
}

// Who and what a record names besides the line itself.
struct RecordContext {
    // The two procedures fill different parts of this. The discount run sets disease, discountItem
    // and centreClass but no operator name; the hardship run sets the operator name and leaves
    // those three at their defaults.
    QString kind;
    db::Value disease, discountItem;
    db::Value feeClass, insCategory, centreClass;
    db::Value operatorId, operatorName;
    db::Value orderingDept, doctor;
};

// Stores one handled line. The Line passed in must still hold its old price and ratio, which go
// into YDJ000 and BL0000; the new price and amount come as separate arguments. CLLB00 and YJCFID
// are what handledLines reads back.
void writeRecord(db::Connection& db, const RecordContext& c, const Document& d, const Line& l, Money newPrice, Money amount)
{
    // The server clock is read once for both columns, so date and time cannot fall on different
    // sides of midnight.
    const QDateTime now = db.serverNow();
    const auto patient = tables::Patients::find(db, d.patient);
    const db::Value patientClass = patient ? db::Value(patient->insuredClass) : db::Value();
    db.exec(QStringLiteral("INSERT INTO SF_YHBRJL (JLID00, CLLB00, BRID00, MZID00, GHH000, BRXM00, FBBH00, YBBRLB, YBLB00, "
                           "YBZXLB, YHBZID, YHXMID, SFYP00, XMBM00, MC0000, GG0000, DW0000, YDJ000, XDJ000, BL0000, SL0000, "
                           "ZJE000, SFYID0, CZYXM0, KDKS00, KDYS00, YJCFH0, YJCFID, CZRQ00, CZSJ00) VALUES (:jlid, :kind, "
                           ":patient, :visit, :regNo, :name, :feeClass, :patientClass, :insCategory, :centre, :disease, "
                           ":discountItem, :rx, :code, :itemName, :spec, :unit, :oldPrice, :newPrice, :ratio, :count, "
                           ":amount, :operator, :operatorName, :dept, :doctor, :doc, :line, :date, :time)"),
            {{QStringLiteral("jlid"), db.nextValue(QStringLiteral("SQ_SF_YHBRJL_JLID00"))},
             {QStringLiteral("kind"), c.kind},
             {QStringLiteral("patient"), d.patient},
             {QStringLiteral("visit"), d.visit},
             {QStringLiteral("regNo"), d.regNo},
             {QStringLiteral("name"), d.patientName},
             {QStringLiteral("feeClass"), c.feeClass},
             {QStringLiteral("patientClass"), patientClass},
             {QStringLiteral("insCategory"), c.insCategory},
             {QStringLiteral("centre"), c.centreClass},
             {QStringLiteral("disease"), c.disease},
             {QStringLiteral("discountItem"), c.discountItem},
             {QStringLiteral("rx"), d.rx ? QStringLiteral("Y") : QStringLiteral("N")},
             {QStringLiteral("code"), l.code},
             {QStringLiteral("itemName"), l.name},
             {QStringLiteral("spec"), l.spec},
             {QStringLiteral("unit"), l.unit},
             {QStringLiteral("oldPrice"), l.price},
             {QStringLiteral("newPrice"), newPrice},
             {QStringLiteral("ratio"), double(l.ratio) / 10000.0},
             {QStringLiteral("count"), double(l.count) / 10000.0},
             {QStringLiteral("amount"), amount},
             {QStringLiteral("operator"), c.operatorId},
             {QStringLiteral("operatorName"), c.operatorName},
             {QStringLiteral("dept"), c.orderingDept},
             {QStringLiteral("doctor"), c.doctor},
             {QStringLiteral("doc"), d.no},
             {QStringLiteral("line"), l.id},
             {QStringLiteral("date"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("time"), now.toString(QStringLiteral("HH:mm:ss"))}});
}

// SP_SF_YJCF00_YHDJCL: re-prices the lines of one uncharged prescription ("0") or order ("1")
// whose items the discount disease lists to the disease's unit price (SF_YHXM00), recording
// each line in SF_YHBRJL. A line already discounted keeps its price, so a second run changes
// nothing; a document without listed items is left as it is.
void discountedPrices(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString diseaseName = call.str(QStringLiteral("AS_BZMC00")).trimmed();
    const QString no = call.str(QStringLiteral("AS_YJCFH0")).trimmed();
    const QString kind = call.str(QStringLiteral("AS_BZ0000")).trimmed();
    // Checked before anything is read, because the kind decides which tables the number is looked
    // up in.
    if (kind != u"0" && kind != u"1")
        return call.refuse(QStringLiteral("单据类别错误!"), QStringLiteral("AS_BZ0000=") + kind);
    const db::ResultSet diseases = db.query(QStringLiteral("SELECT YHBZID FROM SF_YHBZ00 WHERE TRIM(YHBZMC) = :name"),
                                            {{QStringLiteral("name"), diseaseName}});
    // An empty name is refused even if the query matched a disease with a blank name.
    if (diseaseName.isEmpty() || diseases.empty())
        return call.refuse(QStringLiteral("优惠病种不存在!"), QStringLiteral("YHBZMC=") + diseaseName);
    const qint64 disease = diseases.first().integer(u"YHBZID");

    Document d;
    const bool rx = kind == u"0";
    const DocState state = rx ? loadPrescription(db, no, d) : loadOrder(db, no, d);
    const QString detail = (rx ? QStringLiteral("CFLSH0=") : QStringLiteral("YJDJH0=")) + no;
    if (state == DocState::Unknown)
        return call.refuse(rx ? QStringLiteral("处方单不存在!") : QStringLiteral("医技单不存在!"), detail);
    if (state == DocState::Charged)
        return call.refuse(rx ? QStringLiteral("处方单已收费,不能进行优惠单价处理!")
                              : QStringLiteral("医技单已收费或已冲销,不能进行优惠单价处理!"),
                           detail);

    // The id of the price entry travels with the price, so the record can name the entry that set
    // it.
    struct Discount {
        qint64 id;
        Money price;
    };
    // Keyed by charge item for one lookup per line. If the disease lists an item twice, the row
    // read last replaces the earlier one.
    QHash<qint64, Discount> discounts;
    for (const db::Row& r : db.query(QStringLiteral("SELECT YHXMID, SFXMID, XDJ000 FROM SF_YHXM00 WHERE YHBZID = :id"),
                                     {{QStringLiteral("id"), disease}}))
        discounts.insert(r.integer(u"SFXMID"), {r.integer(u"YHXMID"), r.money(u"XDJ000").rounded(4)});

    RecordContext c;
    c.kind = DiscountRecord;
    c.disease = disease;
    c.feeClass = call.integer(QStringLiteral("AD_FBBH00"));
    c.insCategory = call.str(QStringLiteral("AS_YBLB00"));
    c.centreClass = call.str(QStringLiteral("AS_YBZXLB"));
    c.operatorId = call.integer(QStringLiteral("AD_CZY000"));
    c.orderingDept = call.integer(QStringLiteral("AD_KDKS00"));
    c.doctor = call.integer(QStringLiteral("AD_KDYS00"));
    const QSet<qint64> done = handledLines(db, DiscountRecord, d);
    for (const Line& l : d.lines) {
        const auto it = discounts.constFind(l.item);
        // A line already at the listed price is passed over without a record, so it can still be
        // discounted later should its price differ then.
        if (it == discounts.cend() || done.contains(l.id) || it->price == l.price)
            continue;
        // The ratio is kept and the wholly self-paid part is scaled rather than cleared. Two
        // pieces at 10.00 re-priced to 8.00 come to 16.00, and an other part of 5.00 shrinks to
        // 4.00.
        const Money amount = writeLine(db, d, l, it->price, l.ratio, false);
        c.discountItem = it->id;
        writeRecord(db, c, d, l, it->price, amount);
    }
}

// SP_SF_YJD000_TKTSCL: special hardship. The hospital bears the patient's own part of every
// uncharged prescription and outpatient order of the patient: each line's self-pay ratio and
// wholly self-paid amount become 0 (the price stays), recorded in SF_YHBRJL with the ratio it
// had. Lines already handled are left alone, so a second run changes nothing.
void hardshipPricing(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 patient = call.integer(QStringLiteral("AS_BRID00"));
    const QString feeClassName = call.str(QStringLiteral("AS_FBMC00")).trimmed();
    // The class name has to contain these characters, not equal them, so a longer name passes; an
    // empty one is refused.
    if (!feeClassName.contains(QStringLiteral("特困")))
        return call.refuse(QStringLiteral("该病人不是特困病人,不能进行特困特殊处理!"), QStringLiteral("FBMC00=") + feeClassName);

    const db::Params byPatient{{QStringLiteral("patient"), patient}};
    // Only the numbers are gathered here, without a lock. Both lists are sorted and prescriptions
    // are worked through before orders, so two runs for one patient take their locks in the same
    // order.
    QStringList rxNos, orderNos;
    for (const db::Row& r : db.query(QStringLiteral("SELECT CFLSH0 FROM YF_MZCF00 WHERE BRID00 = :patient "
                                                    "AND COALESCE(DJH000, 0) = 0 AND BCCFH0 IS NULL AND CFZT00 = '0' "
                                                    "ORDER BY CFLSH0"),
                                     byPatient))
        rxNos << r.str(u"CFLSH0").trimmed();
    const tables::Fragment openOrders = tables::Orders::ofPatient(patient);
    for (const db::Row& r : db.query(QStringLiteral("SELECT YJDJH0 FROM YJ_YW0000 WHERE ") + openOrders.sql + QStringLiteral(" AND ") +
                                         tables::Orders::openOrder() + QStringLiteral(" AND COALESCE(MZZYBZ, '0') = '0' ORDER BY YJDJH0"),
                                     openOrders.params))
        orderNos << r.str(u"YJDJH0").trimmed();
    // One kind of document is enough to go on; the refusal needs both lists to be empty.
    if (rxNos.isEmpty() && orderNos.isEmpty())
        return call.refuse(QStringLiteral("该病人没有未收费的处方单或医技单!"), QStringLiteral("BRID00=%1").arg(patient));

    const db::ResultSet patients = db.query(QStringLiteral("SELECT FBBH00, YBLB00 FROM BM_BRXXB0 WHERE BRID00 = :patient"),
                                            byPatient);
    RecordContext c;
    c.kind = HardshipRecord;
    // A patient without a row does not stop the run: the records are then written with these two
    // fields at their defaults.
    if (!patients.empty()) {
        c.feeClass = patients.first().value(u"FBBH00");
        c.insCategory = patients.first().value(u"YBLB00");
    }
    c.operatorId = call.integer(QStringLiteral("AD_CZY000"));
    c.operatorName = call.str(QStringLiteral("AS_CZYXM0"));

    // One context serves the whole run, so the department and doctor are overwritten for each
    // document before its lines are recorded.
    const auto handle = [&](Document& d) {
        c.orderingDept = d.orderingDept;
        c.doctor = d.doctor;
        const QSet<qint64> done = handledLines(db, HardshipRecord, d);
        for (const Line& l : d.lines) {
            // A line with ratio 0 but a wholly self-paid amount of 5.00 is still handled; one with
            // neither has nothing left to waive and gets no record.
            if (done.contains(l.id) || (l.ratio == 0 && l.selfPaid.isZero()))
                continue;
            // The price goes in unchanged, so the other part and the reduction are not scaled. An
            // order line of 100.00 with an other part of 20.00 and a ratio of 3000 goes from 24.00
            // cash and 56.00 account to 0 and 80.00.
            const Money amount = writeLine(db, d, l, l.price, 0, true);
            writeRecord(db, c, d, l, l.price, amount);
        }
    };
    // Each document is read again under its lock: one charged meanwhile is skipped.
    for (const QString& no : rxNos) {
        // A new Document for each number is needed because the loaders append to its lines; a
        // reused one would still carry those of the document before.
        Document d;
        if (loadPrescription(db, no, d) == DocState::Open)
            handle(d);
    }
    for (const QString& no : orderNos) {
        Document d;
        if (loadOrder(db, no, d) == DocState::Open)
            handle(d);
    }
}

} // namespace

// Ties each procedure name to its handler, with the parameters under exactly the names the handler
// asks for. Both are declared as writing.
void registerRepricingProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_YJCF00_YHDJCL"),
                 {{QStringLiteral("AS_BZMC00"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_YJCFH0"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_BZ0000"), db::ParamDir::In, QStringLiteral("0")},
                  {QStringLiteral("AD_CZY000"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_KDKS00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_KDYS00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_FBBH00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_YBLB00"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_YBZXLB"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 discountedPrices,
                 db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_SF_YJD000_TKTSCL"),
                 {{QStringLiteral("AS_BRID00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_CZY000"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_CZYXM0"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_FBMC00"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 hardshipPricing,
                 db::ProcAccess::Writes});
}

} // namespace his::server
