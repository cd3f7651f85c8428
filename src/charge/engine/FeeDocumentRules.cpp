/*
 * Routines the fee window uses for bill-wide changes and card entry. Those that take a FeeBill
 * work on it in place or read it; the ones that change amounts leave the totals stale, so the
 * caller runs recalcTotals afterwards. The usual path for a cash flag is prescriptionsOnGrid, then
 * recordCashFlag and refreshPrescriptionLines for each number found. Database access here is
 * reading plus drawing a sequence number; cash flags are collected in DocumentMarks and not
 * written.
 */
#include "FeeDocumentRules.h"

#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

namespace his::charge {

ParsedRatio parseRatioInput(const QString& text)
{
    ParsedRatio out;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return out;
    // Both bounds belong to the valid range: "0" and "1" are Valid, "1.5" is AboveOne and "-0.1"
    // Invalid. out.ratio is filled for Valid alone, so check kind before using it.
    const std::optional<Fixed4> ratio = Fixed4::parse(t);
    if (!ratio || *ratio < Fixed4()) {
        out.kind = RatioInput::Invalid;
        return out;
    }
    if (*ratio > Fixed4::whole(1)) {
        out.kind = RatioInput::AboveOne;
        return out;
    }
    out.kind = RatioInput::Valid;
    out.ratio = *ratio;
    return out;
}

int applyBillSelfPayRatio(FeeBill& bill, Fixed4 ratio)
{
    int changed = 0;
    for (int i = 0; i < bill.lineCount(); ++i) {
        FeeLine& l = bill.line(i);
        // Besides the account lines, lines whose document text is RegFeeDocText are skipped, and
        // they are not priced again either.
        if (!l.hasItem() || l.isRegAccountLine() || l.docNo.trimmed() == RegFeeDocText)
            continue;
        // With a new ratio of 0.2, lines at 0.5 and 1 end at 0.2 and 1, and the result is 1.
        // Applying 1 pins a line: a later call finds 1 and leaves it.
        if (l.shownRatio != Fixed4::whole(1)) {
            l.shownRatio = ratio;
            l.selfPayRatio = ratio;
            ++changed;
        }
        bill.priceLine(i);
    }
    return changed;
}

QStringList prescriptionsOnGrid(const FeeBill& bill)
{
    QStringList out;
    for (const FeeLine& l : bill.lines()) {
        const QString doc = l.docNo.trimmed();
        if (l.rowKind != RowKindRx || !l.hasItem() || doc.isEmpty() || doc == QLatin1String("0"))
            continue;
        if (!bill.isRxOnBill(doc) || out.contains(doc))
            continue;
        out.append(doc);
    }
    return out;
}

void recordCashFlag(DocumentMarks& marks, const QString& rxNo, const QString& flag)
{
    // Numbers are compared exactly, without trimming; prescriptionsOnGrid hands them over trimmed,
    // which keeps one entry for each prescription.
    for (auto& entry : marks.cashFlags)
        if (entry.first == rxNo) {
            entry.second = flag;
            return;
        }
    marks.cashFlags.emplace_back(rxNo, flag);
}

int refreshPrescriptionLines(db::Connection& c, FeeBill& bill, const QString& rxNo, bool insured)
{
    const db::ResultSet details =
        c.query(QStringLiteral("SELECT * FROM VW_SF_CFMX00 WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rxNo}});
    int updated = 0;
    for (const db::Row& r : details) {
        // A blank id has to be dropped here, since it would match grid lines that have no detail
        // id.
        const QString detailId = r.str(u"CFID00").trimmed();
        if (detailId.isEmpty())
            continue;
        for (int i = 0; i < bill.lineCount(); ++i) {
            FeeLine& l = bill.line(i);
            // Only the prescription's own lines: order lines number their details elsewhere.
            if (l.detailId.trimmed() != detailId || l.rowKind != RowKindRx || l.docNo.trimmed() != rxNo.trimmed())
                continue;
            l.selfPaidAmount = r.money(u"QZFJE0");
            l.otherAmount = r.money(u"GFJE00");
            l.price = r.money(u"LSDJ00");
            l.amount = r.money(u"AMOUNT");
            l.shownRatio = Fixed4::parseOrZero(r.str(u"ZFBL00"));
            // The wholly cash split reads l.amount, so it must follow the assignment above. An
            // amount of 50 gives cash 50, self-paid 50, account 0 and other 0, whatever split the
            // row holds.
            if (insured) {
                l.cash = l.amount;
                l.account = his::Money();
                l.other = his::Money();
                l.selfPaid = l.amount;
            } else {
                l.cash = r.money(u"ZFJE00");
                l.account = r.money(u"JZJE00");
                l.other = r.money(u"GFJE00");
                l.selfPaid = r.money(u"QZFJE0");
            }
            ++updated;
        }
    }
    return updated;
}

CardPatient patientByCard(db::Connection& c, const QString& cardNo)
{
    CardPatient p;
    const QString card = cardNo.trimmed();
    if (card.isEmpty())
        return p;
    const db::ResultSet rs = c.query(QStringLiteral("SELECT BRXM00, BRXB00, BRCSRQ, BRBLH0 FROM BM_BRXXB0 WHERE BRID00 IN "
                                                    "(SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card)"),
                                     {{QStringLiteral("card"), card}});
    if (rs.empty())
        return p;
    const db::Row& r = rs.first();
    p.found = true;
    p.name = r.str(u"BRXM00").trimmed();
    p.sex = r.str(u"BRXB00").trimmed();
    p.birthDate = r.str(u"BRCSRQ").trimmed();
    p.recordNo = r.str(u"BRBLH0").trimmed();
    return p;
}

QString newTempRecordNo(db::Connection& c)
{
    return QStringLiteral("HZF") + QString::number(c.nextValue(QStringLiteral("SQ_BM_BRXXB0_BRBLH0")));
}

QString cardSwipedFlag(qint64 msSinceFirstKey)
{
    // A negative time yields "N". With the window at 200 ms, 199 counts as swiped and 200 does
    // not.
    return msSinceFirstKey >= 0 && msSinceFirstKey < CardSwipeWindowMs ? QStringLiteral("Y") : QStringLiteral("N");
}

QString orderExclusionList(const FeeBill& bill)
{
    // The leading "0" keeps the list from being empty when the bill has no orders. Orders 12 and
    // 15 give "0 , 12 , 15".
    QString list = QStringLiteral("0");
    for (const QString& no : bill.orderNumbers())
        if (!no.trimmed().isEmpty())
            list += QStringLiteral(" , ") + no;
    return list;
}

bool orderPatientFromCard(qint64 openerAccountClass, const QString& registrationNo)
{
    return openerAccountClass != 0 || registrationNo.trimmed().isEmpty();
}

} // namespace his::charge
