#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"

#include <optional>

namespace his::tables {

// BM_PJLYQK: the numbered paper books handed out to operators (invoices, receipts, slips). The
// one place that finds an operator's book and advances it: every number handed to a patient is
// taken here, under the book's row lock, inside the save that prints it, so desks sharing a book
// get gapless, unique numbers. Numbers are digit strings of any length; leading zeros stay.
struct ReceiptBooks {
    static constexpr QLatin1String Table{"BM_PJLYQK"};
    static constexpr QLatin1String Id{"PJLYID"};
    static constexpr QLatin1String Holder{"PJSYR0"};    // the operator number, as text
    static constexpr QLatin1String InUse{"SYBZ00"};     // 'Y' the book in use
    static constexpr QLatin1String Type{"PJLXBM"};
    static constexpr QLatin1String Current{"PJDQH0"};   // the next number to hand out
    static constexpr QLatin1String Last{"PJZZH0"};      // the book's last number; empty: no end
    static constexpr QLatin1String Closed{"PJTZRQ"};    // the day it was used up

    // Book types (PJLXBM).
    static constexpr QLatin1String RegistrationSlips{"0"};
    static constexpr QLatin1String Invoices{"1"};
    static constexpr QLatin1String DepositRefunds{"2"};
    static constexpr QLatin1String DepositReceipts{"7"};
    static constexpr QLatin1String HandInSheets{"5"};
    // The book a deposit document is numbered from: receipts from type 7; refunds from type 2
    // when SF_YJJPJ0 is "N", else from type 7 too.
    static QLatin1String depositBook(bool refund, bool refundsOnTypeTwo);

    // The operator's book in use of a type.
    static Fragment inUse(QLatin1String type, qint64 operatorId);
    static Fragment inUse(const QString& type, qint64 operatorId);
    // Its current number, as shown before a save; "0" when the operator has none.
    static QString current(db::Connection& db, QLatin1String type, qint64 operatorId);
    // The operator's book in use of a type as read before a save: with several, the first by
    // PJLYID, the one a save takes from. The number as stored.
    struct CurrentBook {
        QString number;
        QString billState;   // FSJKBZ
    };
    static std::optional<CurrentBook> currentBook(db::Connection& db, const QString& type, qint64 operatorId);

    struct Taken {
        QString number;
        qint64 bookId = 0;
    };
    struct Take {
        std::optional<Taken> taken;  // the number handed out
        bool noBook = false;         // the operator has no book in use of the type
        QString refusal;             // used up, or a number the book has passed
        bool refused() const { return !refusal.isEmpty(); }
    };
    // At the save: the operator's book locked, its current number taken, the next one written
    // back and the book closed when used up. Numbers voided (SF_ZFFPXH) or typed ahead of the
    // book (a usage row) are passed over. `usedUp` is the refusal when nothing is left.
    static Take take(db::Connection& db, QLatin1String type, qint64 operatorId, const QString& usedUp);
    // A number the cashier typed, under the same lock: refused when the book has moved past it or
    // it was used or voided already; the book's own number taken when they agree; otherwise kept
    // (padded to the book's width), its usage row written in the same save reserving it.
    static Take takeTyped(db::Connection& db, QLatin1String type, qint64 operatorId, const QString& typed,
                          const QString& usedUp);

    // "0099" -> "0100", "999" -> "1000"; nothing for a text that is not all digits.
    static std::optional<QString> nextNumber(const QString& digits);
    // Digit strings compared as numbers (<0, 0, >0), whatever their length and leading zeros.
    static int compareNumbers(const QString& a, const QString& b);

    // The book's electronic-bill state (FSJKBZ), as the e-bill service reports it for the book.
    static void setElectronicBillState(db::Connection& db, qint64 bookId, const QString& state);

    // The keeper's record of one book, as the issue procedure writes it.
    struct Entry {
        qint64 id = 0;
        QString type, typeName, holder, prefix, first, last, current, issueDate;
        qint64 keeper = 0;
    };
    // Why the range may not be written (empty when it may): digit texts, the last not below the
    // first, the current within them, no overlap with another book of the type and prefix.
    static QString checkEntry(db::Connection& db, const Entry& e);
    // A new book; its id. It starts in use when its holder has no book of the type in use.
    static qint64 issue(db::Connection& db, const Entry& e);
    // Range, holder, type and date changed; refused (the text) when the book is in use and its
    // new holder already has one of the new type in use, or when its current number would move
    // back past a number already used.
    static QString amend(db::Connection& db, const Entry& e);
    static void remove(db::Connection& db, qint64 id);
    static void setBranch(db::Connection& db, qint64 id, const QString& hospitalId);
    // A book put into or out of use inside the caller's save; the refusal text when its holder
    // has another of the type in use (also when another station did it first) or it is used up.
    // A failure of the flag's own update is raised as FlagNotWritten, anything before it as it comes.
    static QString setInUse(db::Connection& db, qint64 id, bool inUse);
    struct FlagNotWritten : db::DbError {
        explicit FlagNotWritten(const db::DbError& e) : db::DbError(e) {}
    };
    static QString duplicateInUse();
    // A receipt type is in use once a book of it was issued or a receipt of it was used.
    static bool typeInUse(db::Connection& db, const QString& type);

    // The next serial of a day's prefix ("prefix" + `width` digits, from 1) among the existing
    // ones, taken under a lock held to the end of the save, so two desks never take one serial.
    static QString takeSerial(db::Connection& db, const QString& table, const QString& column, const QString& prefix,
                              int width);
    // The serial takeSerial would hand out now, read without the lock: what a window shows before
    // its save takes the serial.
    static QString peekSerial(db::Connection& db, const QString& table, const QString& column, const QString& prefix,
                              int width);
};

} // namespace his::tables
