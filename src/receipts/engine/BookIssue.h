#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::receipts {

// The receipt keeper's books (BM_PJLYQK): the list, the issue dialog's save, putting a book into
// and out of use, and its push to and recall from the e-bill service. Every write is one save,
// ended once; the book rows are written only through tables::ReceiptBooks.
class BookIssue {
public:
    BookIssue(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    // The outpatient receipt-type names, by name.
    QStringList outpatientTypeNames();

    struct Filter {
        QString typeName, holderName, keeperName, status;   // status "所有", "已用", "在用", "未用"
        QDate from, to;
    };
    db::ResultSet QueryBooks(const Filter& f);
    // The receipts printed from a book (its type, holder, issue day and range).
    db::ResultSet QueryUsage(const db::Row& book);

    // The dialog's fields; flag "1" add, "2" edit, "3" delete.
    struct Form {
        QString flag, typeName, prefix, first, last, current, holderId, hospitalId;
        QDate issueDate;
        qint64 bookId = 0;
    };
    // The count message of the dialog ("本次领用" .. "共" n "本"); nothing after telling the operator
    // what is wrong with the receipts-per-book parameter or the numbers.
    std::optional<QString> CountText(const Form& f);
    // Whether the holder must confirm with his own password first (ZY_PJLYXYLYQR "Y").
    static bool needsHolderConfirmation();
    // The procedure and the branch in one save; `confirmedBy` the employee number the holder's
    // password gave (0 none). False after telling the operator (the save rolled back).
    bool Save(const Form& f, qint64 confirmedBy = 0);

    // "启用(&F)" / "停用(&F)" after the question; false when refused or answered No. A failed update
    // is "系统操作失败!" with the error; any other failure ToggleFailedText.
    static constexpr const char* ToggleFailedText = "系统操作失败,请稍候再试!";
    bool ToggleBookInUse(qint64 bookId, bool inUseNow);
    // "下发" (8) and "回退" (9); false after a failed connection or call (nothing changes).
    bool PushOrRecall(qint64 bookId, int code);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

} // namespace his::receipts
