#include "Payments.h"

#include "Accounts.h"
#include "PaymentModes.h"

using namespace Qt::StringLiterals;

namespace his::tables {

qint64 Payments::insert(db::Connection& db, const PaymentRow& row)
{
    const qint64 id = db.nextValue(u"SQ_SF_BRJFB0_DJH000"_s);
    db.exec(u"INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, CZYXM0, "
            "JFBZ00, CZYKS0) VALUES (:djh, :brid, :lb, :je, :rq, :sj, :zffs, :mc, :jz, :czy, :czyxm, :bz, :ks)"_s,
            {{u"djh"_s, id},
             {u"brid"_s, row.patientId},
             {u"lb"_s, row.accountClass},
             {u"je"_s, row.amount},
             {u"rq"_s, row.date},
             {u"sj"_s, row.time},
             {u"zffs"_s, row.mode},
             {u"mc"_s, PayMode::name(row.mode)},
             {u"jz"_s, row.settlement},
             {u"czy"_s, row.operatorId},
             {u"czyxm"_s, row.operatorName},
             {u"bz"_s, QString::fromLatin1(PayMode::flagOf(row.refund))},
             {u"ks"_s, row.department ? db::Value(*row.department) : db::Value()}});
    return id;
}

// The document's own row was written in cash for the whole amount due; each other mode gets its row
// and what stays on the document's row is the cash net of the change. A part paid from the deposit
// account is taken from it here, once.
QString Payments::splitOff(db::Connection& db, qint64 document, int mode, const QString& modeName, Money amount,
                           const QString& bank, const QString& cardNo)
{
    if (PayMode::category(mode) == PayMode::Category::Cash || amount.isZero())
        return {};
    const db::ResultSet heads =
        db.query(u"SELECT BRID00, ZFFS00, JFJE00, JKBID0 FROM SF_BRJFB0 WHERE DJH000 = :djh"_s + db.dialect().forUpdate(),
                 {{u"djh"_s, document}});
    if (heads.empty() || heads.first().integer(u"ZFFS00") != PayMode::Cash)
        return {};
    const db::Row& head = heads.first();
    if (head.integer(u"JKBID0") != 0)
        return u"支付单据[%1]已缴款,不能再支付!"_s.arg(document);
    if (mode == PayMode::Deposit) {
        const qint64 patient = head.integer(u"BRID00");
        if (amount < Money())
            Accounts::credit(db, patient, Accounts::DepositClass, -amount, Money());
        else if (!Accounts::debit(db, patient, Accounts::DepositClass, amount, Accounts::DebitRule::WithinArrears))
            return u"病人预交金余额不足!"_s;
    }
    const bool card = PayMode::category(mode) == PayMode::Category::BankCard;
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
    db.exec(u"UPDATE SF_BRJFB0 SET JFJE00 = :je WHERE DJH000 = :djh"_s,
            {{u"je"_s, head.money(u"JFJE00") - amount}, {u"djh"_s, document}});
    return {};
}

int Payments::moveToReceipt(db::Connection& db, qint64 oldReceipt, qint64 newReceipt, const QString& serial)
{
    return db.exec(u"UPDATE SF_BRJFB0 SET PJH000 = :id, PJXH00 = :xh WHERE PJH000 = :old AND COALESCE(JKBID0, 0) = 0"_s,
                   {{u"id"_s, newReceipt}, {u"xh"_s, serial}, {u"old"_s, oldReceipt}});
}

} // namespace his::tables
