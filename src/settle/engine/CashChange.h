#pragma once

#include <QString>
#include <optional>

namespace his::settle {

// The cash change dialog's rule: the cash handed over less the amount to receive, as the cashier
// types. Books nothing.
class CashChange {
public:
    enum class Field { Due, Given };
    // A text that is not a number: its box (caption "系统提示") and the field to focus.
    struct Notice {
        QString text;
        Field field = Field::Given;
    };

    void setDue(const QString& text) { m_due = text; }
    void setGiven(const QString& text) { m_given = text; }
    const QString& due() const { return m_due; }
    const QString& given() const { return m_given; }
    const QString& changeText() const { return m_change; }

    // Showing: empty fields become "0", both are checked and the change computed. Without a
    // notice the announcer is to get act "3" with the amount to receive.
    std::optional<Notice> show();
    // The cashier changed the cash handed over (a non-empty text).
    std::optional<Notice> givenChanged(const QString& text);
    // Enter: the announcer's act "5" text, cash + "-" + change.
    QString paidText() const { return m_given + u'-' + m_change; }

private:
    void compute();
    QString m_due;
    QString m_given;
    QString m_change;
};

} // namespace his::settle
