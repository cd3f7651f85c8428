#pragma once

#include "platform/core/Ask.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::receipts {

// The receipt-type entries of the swap and void windows: name and code.
std::vector<std::pair<QString, QString>> correctionTypes(db::Connection& db, bool forVoid);

// Two printed receipts of the operator exchange their serials, in one save.
class SerialSwap {
public:
    SerialSwap(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    enum Field { None, Type, SerialA, SerialB };
    struct Outcome {
        bool swapped = false;
        Field focus = None;              // where a refusal puts the focus
        QString nameA, nameB;            // the patients beside the serials found
    };
    // Serials matched exactly as typed.
    Outcome Swap(const QString& typeName, const QString& a, const QString& b);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

// An unused number of the operator's book voided: the procedure, then the e-bill void, then one
// commit; a refusal sends nothing outside.
class NumberVoid {
public:
    NumberVoid(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    // The operator's current serial of the type (SF_ZY_GETPJXH), trimmed.
    QString CurrentSerial(const QString& typeCode);

    struct Outcome {
        bool voided = false;
        bool another = false;        // the operator wants to void another one
        QString fieldText;           // what the number field shows afterwards (empty: unchanged)
    };
    Outcome Void(const QString& typeCode, const QString& typeName, const QString& typed, bool current);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

} // namespace his::receipts
