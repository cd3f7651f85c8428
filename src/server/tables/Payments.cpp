/*
 * Writes, copies and corrects payment rows in SF_BRJFB0, one row per document number and payment
 * mode. A payment starts as one row from insert; splitOff then moves parts of a cash row to rows
 * of other modes, and read with negation prepares the row that reverses it. Later calls tie rows
 * to a settlement, a receipt or a hand-in sheet. A sheet number of 0 or NULL means not handed in,
 * and splitOff and moveToReceipt leave rows already on a sheet as they are.
 */
#include "Payments.h"

#include "Accounts.h"
#include "PaymentModes.h"
#include "RowInsert.h"

using namespace Qt::StringLiterals;

namespace his::tables {

qint64 Payments::insert(db::Connection& db, const PaymentRow& row)
{
    // A non-zero document is used as the key as it stands, so a row copied through read needs its
    // document set to 0 before it is inserted as a new one.
    const qint64 id = row.document != 0 ? row.document : db.nextValue(u"SQ_SF_BRJFB0_DJH000"_s);
    RowInsert values;
    values.set(u"DJH000", id);
    values.set(u"BRID00", row.patientId);
    values.set(u"JFLBID", row.accountClass);
    values.set(u"JFJE00", row.amount);
    values.set(u"JFRQ00", row.date);
    values.set(u"JFSJ00", row.time);
    values.set(u"ZFFS00", row.mode);
    // Only an unset name is looked up by mode; a name that is set but empty is written empty.
    values.set(u"ZFFSMC", row.modeName ? *row.modeName : PayMode::name(row.mode));
    values.set(u"JZDH00", row.settlement);
    values.set(u"JFCZY0", row.operatorId);
    values.set(u"CZYXM0", row.operatorName);
    // An explicit flag wins over refund, which lets a copied row keep flags such as "2" or "3"
    // that flagOf never gives.
    values.set(u"JFBZ00", row.flag ? *row.flag : QString::fromLatin1(PayMode::flagOf(row.refund)));
    values.setIf(u"CZYKS0", row.department);
    values.setIf(u"PJXH00", row.receiptNo);
    values.setIf(u"PJH000", row.receiptId);
    values.setIf(u"ZPH000", row.chequeNo);
    values.setIf(u"ZPKHYH", row.bank);
    values.setIf(u"ZPDWMC", row.payerUnit);
    values.setIf(u"ZPZH00", row.cardNo);
    values.setIf(u"SHCZY0", row.approver);
    values.setIf(u"JKBID0", row.sheet);
    values.exec(db, "SF_BRJFB0");
    return id;
}

std::optional<PaymentRow> Payments::read(db::Connection& db, qint64 document)
{
    const db::ResultSet rows = db.query(u"SELECT * FROM SF_BRJFB0 WHERE DJH000 = :djh"_s, {{u"djh"_s, document}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    PaymentRow p;
    p.document = document;
    p.patientId = r.integer(u"BRID00");
    p.accountClass = r.integer(u"JFLBID");
    p.amount = r.money(u"JFJE00");
    p.mode = int(r.integer(u"ZFFS00"));
    p.modeName = r.str(u"ZFFSMC");
    p.settlement = r.integer(u"JZDH00");
    p.operatorId = r.integer(u"JFCZY0");
    p.operatorName = r.str(u"CZYXM0");
    p.date = r.str(u"JFRQ00");
    p.time = r.str(u"JFSJ00");
    // A column left empty stays unset, so a copy leaves it to the table's default as it was.
    const auto text = [&r](const char16_t* column) {
        return r.isNull(column) ? std::optional<QString>() : std::optional<QString>(r.str(column));
    };
    const auto number = [&r](const char16_t* column) {
        return r.isNull(column) ? std::optional<qint64>() : std::optional<qint64>(r.integer(column));
    };
    p.flag = text(u"JFBZ00");
    // True for flag "1" alone; an unset flag or any other value leaves it false.
    p.refund = p.flag == QString::fromLatin1(PayMode::flagOf(true));
    p.department = number(u"CZYKS0");
    p.receiptNo = text(u"PJXH00");
    p.receiptId = number(u"PJH000");
    p.chequeNo = text(u"ZPH000");
    p.bank = text(u"ZPKHYH");
    p.payerUnit = text(u"ZPDWMC");
    p.cardNo = text(u"ZPZH00");
    p.approver = number(u"SHCZY0");
    p.sheet = number(u"JKBID0");
    return p;
}

// The date, operator, settlement, receipt and sheet are not carried over, so the caller fills in
// what the new row needs.
PaymentRow Payments::negation(const PaymentRow& paid)
{
    PaymentRow back;
    back.patientId = paid.patientId;
    back.accountClass = paid.accountClass;
    back.amount = -paid.amount;
    back.mode = paid.mode;
    back.modeName = paid.modeName ? *paid.modeName : QString();
    // The direction follows the sign of the original: reversing 50 gives -50 as a refund, while
    // reversing -50 gives 50 as money taken.
    back.refund = paid.amount > Money();
    back.bank = paid.bank;
    back.department = paid.department;
    return back;
}

// The document's own row was written in cash for the whole amount due; each other mode gets its row
// and what stays on the document's row is the cash net of the change. A part paid from the deposit
// account is taken from it here, once.
QString Payments::splitOff(db::Connection& db, qint64 document, int mode, const QString& modeName, Money amount,
                           const QString& bank, const QString& cardNo)
{
    // An empty result means there is nothing to report; any other text is the message refusing the
    // split. Cash needs no row of its own, as it is what remains on the document's row.
    if (PayMode::category(mode) == PayMode::Category::Cash || amount.isZero())
        return {};
    // The row is locked because its amount is read here and written back reduced at the end; two
    // splits at once would otherwise both subtract from the same starting amount.
    const db::ResultSet heads =
        db.query(u"SELECT BRID00, ZFFS00, JFJE00, JKBID0 FROM SF_BRJFB0 WHERE DJH000 = :djh"_s + db.dialect().forUpdate(),
                 {{u"djh"_s, document}});
    if (heads.empty() || heads.first().integer(u"ZFFS00") != PayMode::Cash)
        return {};
    const db::Row& head = heads.first();
    // A row on a sheet has been counted in a hand-in, so its amount must no longer change.
    if (head.integer(u"JKBID0") != 0)
        return u"支付单据[%1]已缴款,不能再支付!"_s.arg(document);
    if (mode == PayMode::Deposit) {
        const qint64 patient = head.integer(u"BRID00");
        // A negative part is money going back: -30 credits 30 to the deposit account, while 30 is
        // debited and refused when the debit fails.
        if (amount < Money())
            Accounts::credit(db, patient, Accounts::DepositClass, -amount, Money());
        else if (!Accounts::debit(db, patient, Accounts::DepositClass, amount, Accounts::DebitRule::WithinArrears))
            return u"病人预交金余额不足!"_s;
    }
    const bool card = PayMode::category(mode) == PayMode::Category::BankCard;
    // The new row takes date, operator, settlement, flag and receipt from the document's row, but
    // its own number, amount and mode, and sheet 0 so that it can still be handed in.
    db.exec(u"INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, "
            "CZYXM0, JFBZ00, PJH000, PJXH00, ZPKHYH, ZPZH00, CZYKS0, JKBID0) SELECT :new, BRID00, JFLBID, :je, JFRQ00, "
            "JFSJ00, :zffs, :mc, JZDH00, JFCZY0, CZYXM0, JFBZ00, PJH000, PJXH00, :bank, :card, CZYKS0, 0 "
            "FROM SF_BRJFB0 WHERE DJH000 = :djh"_s,
            {{u"new"_s, db.nextValue(u"SQ_SF_BRJFB0_DJH000"_s)},
             {u"je"_s, amount},
             {u"zffs"_s, mode},
             {u"mc"_s, modeName},
             {u"bank"_s, card ? bank : QString()},
             {u"card"_s, cardNo},
             {u"djh"_s, document}});
    // With 100 on the row, splitting off 60 leaves 40, and a further 10 leaves 30, so the rows
    // still add up to 100.
    db.exec(u"UPDATE SF_BRJFB0 SET JFJE00 = :je WHERE DJH000 = :djh"_s,
            {{u"je"_s, head.money(u"JFJE00") - amount}, {u"djh"_s, document}});
    return {};
}

int Payments::moveToReceipt(db::Connection& db, qint64 oldReceipt, qint64 newReceipt, const QString& serial)
{
    // Payments already on a sheet stay with the old receipt; the others take both the new id and
    // its serial.
    return db.exec(u"UPDATE SF_BRJFB0 SET PJH000 = :id, PJXH00 = :xh WHERE PJH000 = :old AND COALESCE(JKBID0, 0) = 0"_s,
                   {{u"id"_s, newReceipt}, {u"xh"_s, serial}, {u"old"_s, oldReceipt}});
}

void Payments::repointReceipt(db::Connection& db, qint64 oldReceipt, qint64 newReceipt)
{
    // Unlike moveToReceipt, this also moves rows on a sheet and leaves their serial PJXH00
    // unchanged.
    db.exec(u"UPDATE SF_BRJFB0 SET PJH000 = :id WHERE PJH000 = :old"_s, {{u"id"_s, newReceipt}, {u"old"_s, oldReceipt}});
}

void Payments::setCashAmount(db::Connection& db, qint64 document, Money amount)
{
    // The mode test keeps the amount of a document paid in another mode from being overwritten.
    db.exec(u"UPDATE SF_BRJFB0 SET JFJE00 = :je WHERE DJH000 = :djh AND ZFFS00 = 1"_s, {{u"je"_s, amount}, {u"djh"_s, document}});
}

int Payments::markSheet(db::Connection& db, qint64 sheet, const Fragment& open)
{
    // The condition's own binds are kept and the sheet is added, so the condition must not be
    // empty or use the bind name sheet itself.
    db::Params binds = open.params;
    binds.push_back({u"sheet"_s, sheet});
    return db.exec(u"UPDATE SF_BRJFB0 SET JKBID0 = :sheet WHERE "_s + open.sql, binds);
}

void Payments::receiptPaidBy(db::Connection& db, qint64 receipt, int mode, Money amount)
{
    // The mode must be neither 1 nor 5, since the next update sets the rows of those modes to 0.
    db.exec(u"UPDATE SF_BRJFB0 SET JFJE00 = :je WHERE ZFFS00 = :mode AND PJH000 = :pj"_s,
            {{u"je"_s, amount}, {u"mode"_s, mode}, {u"pj"_s, receipt}});
    db.exec(u"UPDATE SF_BRJFB0 SET JFJE00 = 0 WHERE ZFFS00 IN (1, 5) AND PJH000 = :pj"_s, {{u"pj"_s, receipt}});
}

void Payments::joinSettlement(db::Connection& db, qint64 document, qint64 settlement)
{
    // Only a row whose settlement is 0 is joined, so a repeated call cannot move a payment from
    // one settlement to another.
    db.exec(u"UPDATE SF_BRJFB0 SET JZDH00 = :jz WHERE JZDH00 = 0 AND DJH000 = :djh"_s, {{u"jz"_s, settlement}, {u"djh"_s, document}});
}

void Payments::setFlag(db::Connection& db, qint64 document, const QString& flag)
{
    db.exec(u"UPDATE SF_BRJFB0 SET JFBZ00 = :bz WHERE DJH000 = :djh"_s, {{u"bz"_s, flag}, {u"djh"_s, document}});
}

} // namespace his::tables
