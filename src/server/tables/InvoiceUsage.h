#pragma once

#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <optional>

namespace his::tables {

// SF_PJSYQK (with its item lines SF_PJSYMX): the papers handed to patients, invoices, receipts and
// slips, with the money each carries and the hand-in sheet it is on (JKDID0). Papers printed in
// place of others go through here, so each replacement carries the money and the sheet of the paper
// it replaces, and the old one is taken back pointing to it.
struct InvoiceUsage {
    // A new paper as its desk hands it over; the optional columns are written only when set, so
    // what a desk never fills keeps the table's default.
    struct Paper {
        qint64 id = 0;                      // PJH000; 0: the next of its sequence
        std::optional<qint64> mainId;       // FZPJH0
        bool mainIsItself = false;          // FZPJH0 the paper itself
        QString number;                     // PJXH00
        QString state = QStringLiteral("0");   // PJZT00: "0" valid, "1" voided
        QString type;                       // PLBH00
        std::optional<QString> typeName;    // PLMC00
        std::optional<QString> printed;     // SFDY00
        std::optional<QString> reprint;     // SFBD00
        std::optional<QString> date, time;  // DYRQ00, DYSJ00
        std::optional<QString> name, sex;   // XM0000, XB0000
        std::optional<qint64> patientId;    // BRID00
        std::optional<qint64> bookId;       // PJLYID
        std::optional<qint64> operatorId;   // CZY000
        std::optional<QString> operatorName;   // CZYXM0
        std::optional<Money> cash, transfer, card, wallet;   // XJJE00, ZZJE00, YHKJE0, DZQBJE
        std::optional<qint64> department;   // CZYKS0
        std::optional<QString> feeClass;    // FBBH00
        std::optional<qint64> sheet;        // JKDID0
        std::optional<qint64> source;       // YPJH00: the invoice a split one replaces
        std::optional<qint64> settlement;   // OLDPJH: on a void record, the settlement of the invoice
    };
    // The paper in the caller's save; its id.
    static qint64 insert(db::Connection& db, const Paper& p);
    // The void record of a paper taken back with its settlement's refund or cancellation: its
    // number, type, patient and book, its money negated, naming the settlement. Its id.
    static qint64 voidRecord(db::Connection& db, qint64 paperId, qint64 settlement, qint64 operatorId, const QString& operatorName,
                             const QString& date, const QString& time);
    struct Replacement {
        qint64 oldId = 0;
        QString number;             // PJXH00, from the operator's book
        qint64 bookId = 0;          // PJLYID; 0: none kept
        QString type;               // PLBH00; empty: the old paper's
        bool mainIsItself = false;  // FZPJH0 the new paper itself
        qint64 mainId = 0;          // else FZPJH0 this paper (0: none)
        bool withItems = false;     // its item lines copied (an invoice's)
        qint64 operatorId = 0;
        QString operatorName;
        QString date, time;
    };
    // The new paper, valid and printed, in the caller's save; the old one taken back. Its id.
    static qint64 replace(db::Connection& db, const Replacement& r);
    // The paper `oldId` folded into `mergedId` in the caller's save: its item lines and money move
    // over, the merged paper takes its hand-in sheet when it has none yet (money already handed in
    // stays on a sheet), and the old one is taken back.
    static void absorb(db::Connection& db, qint64 mergedId, qint64 oldId, const QString& date, const QString& time,
                       const QString& operatorName);
    // A valid paper taken back as voided, pointing to the one that replaced or absorbed it.
    static void retire(db::Connection& db, qint64 oldId, qint64 newId, const QString& date, const QString& time,
                       const QString& operatorName);
    // A paper taken back as voided with its take-back stamp, replaced by none.
    static void takeBack(db::Connection& db, qint64 id, const QString& date, const QString& time, const QString& operatorName);
    // A paper marked voided and pointing to the one that replaced it, without a take-back stamp.
    static void supersede(db::Connection& db, qint64 oldId, qint64 newId);
    // The papers filed under `oldMain` (itself left out) filed under `newMain`.
    static void refile(db::Connection& db, qint64 oldMain, qint64 newMain);
    // A paper issued for the first time on a number of the operator's book, printed.
    static void issue(db::Connection& db, qint64 id, const QString& number, qint64 bookId, qint64 operatorId,
                      const QString& operatorName, qint64 departmentId);
    // The source of a split marked split into `count` papers, the first being `firstNew`.
    static void markSplit(db::Connection& db, qint64 sourceId, int count, qint64 firstNew);
    // A paper's money by mode: cash, transfer, bank card and wallet.
    static void setMoney(db::Connection& db, qint64 id, Money cash, Money transfer, Money card, Money wallet);
    // The valid papers of a settlement's invoice given the number the outside invoicing system printed.
    static void renumberSettlement(db::Connection& db, qint64 settlement, const QString& number);
    // A paper's number (PJXH00) set; a correction of serials swaps two in one save.
    static void setNumber(db::Connection& db, qint64 id, const QString& number);

    // The papers of the payments just marked with a hand-in sheet, directly or through their
    // settlement (its invoice and those that replaced or joined it) and the void records naming a
    // settlement they reverse, each taken onto the sheet once: papers on a sheet already stay.
    static void markSheet(db::Connection& db, qint64 sheet);

    // Who printed a paper and when, with its cash: a check-up unit's invoice on its first print
    // (marked printed) or a refund's new invoice (its transfer part nothing, as it is paid in cash).
    struct PrintStamp {
        qint64 operatorId = 0;
        QString operatorName;
        QString date, time;
        Money cash;
    };
    static void stampFirstPrint(db::Connection& db, qint64 id, const PrintStamp& s);
    static void stampCashInvoice(db::Connection& db, qint64 id, const PrintStamp& s);
    // A paper's cash moved whole to the transfer or the bank card part (the mode it was paid by).
    enum class CashTo { Transfer, BankCard };
    static void moveCash(db::Connection& db, qint64 id, CashTo to);

    // Item lines: one line of a split paper; the lines of a settlement (SF_JZMX00) on its invoice;
    // the lines of `fromId` copied onto a reprint `toId`.
    struct Item {
        qint64 item = 0;     // XMBH00
        QString name;        // XMMC00
        Money amount;        // XMJE00
        double ratio = 0;    // ZFBL00, the self-paid share
    };
    static void addItem(db::Connection& db, qint64 id, const Item& item);
    static void itemsOfSettlement(db::Connection& db, qint64 id, qint64 settlement);
    static void copyItems(db::Connection& db, qint64 toId, qint64 fromId);

    // A valid invoice put on a public-medical slip; false (nothing written) when it is voided or on a
    // slip already, so an invoice is on one slip at most.
    static bool putOnSlip(db::Connection& db, qint64 id, qint64 slip);
    // Every invoice of a slip taken off it (the slip is made again).
    static void clearSlip(db::Connection& db, qint64 slip);

    // The state of an invoice's electronic bill (FSJKBZ), with the bill number the service gave
    // when it has one.
    static void setElectronicState(db::Connection& db, qint64 id, const QString& state,
                                   const std::optional<QString>& number = std::nullopt);
};

} // namespace his::tables
