#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::receipts {

// The receipt-type dictionary BM_PJLXB0 edited in place: rows added, changed and removed stay in
// this cache until one save applies them all in one transaction, or a cancel drops them. A row
// keeps the number it was read with, so a changed number updates that row.
class ReceiptTypeCache {
public:
    // The grid's twelve columns, in order.
    static const QStringList Columns;
    // MZZYBZ "1" 门诊, "2" 住院, "3" 共用, anything else 无; and back, anything else "0".
    static QString wordOf(const QString& code);
    static QString codeOf(const QString& word);

    struct Row {
        QStringList values;         // by Columns
        QString readKey;            // PLBH00 as read; empty for a row added here
        bool changed = false;
        QString value(const QString& column) const { return values.value(int(Columns.indexOf(column))); }
    };

    void load(db::Connection& db);
    int size() const { return int(m_rows.size()); }
    const Row& row(int i) const { return m_rows[size_t(i)]; }
    QString value(int row, int column) const { return m_rows[size_t(row)].values.value(column); }
    void setValue(int row, int column, const QString& value);
    // A row with the add defaults: "Y", "N", "本", "100", "份", "箱", "10000"; its index.
    int append();
    void remove(int row);
    bool pending() const;
    // Drops every pending change.
    void cancel();

    // The first row, from the top, whose required column is blank: its message and column.
    struct Blank {
        int row = -1, column = -1;
        QString message;
    };
    std::optional<Blank> CheckRows() const;

    // Applies every pending change in one save; on a database failure nothing is kept, the cache
    // stays as it was, and the refusal names its cause.
    struct Saved {
        bool ok = true;
        QString message;   // "重复出错！" for a number already in use, else "保存出错！"
        QString detail;    // the database's own message
    };
    Saved apply(db::Connection& db);

private:
    std::vector<Row> m_rows;
    std::vector<Row> m_read;
    QStringList m_removed;   // read keys of removed rows
};

// The delete button: refused while receipt books, write-offs or issued receipts use the type.
struct TypeDelete {
    bool ok = true;
    QString message;   // what the warning box says
    QString detail;    // the database's message after a failed delete
};
TypeDelete deleteReceiptType(db::Connection& db, const QString& number);

} // namespace his::receipts
