#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
class SaveScope;
} // namespace his::db

namespace his::settle {

// The grid columns of the payment sheet: row number, mode, category (currency or bank-card
// class), amount in that currency, rate, yuan, bank-card number.
enum PaymentColumn { ColNo = 0, ColMode = 1, ColCategory = 2, ColAmount = 3, ColRate = 4, ColYuan = 5, ColCardNo = 6 };
inline constexpr int PaymentColumns = 7;
// Grid rows (the header row included) up to which Enter in the card-number column adds a row.
inline constexpr int MaxPaymentGridRows = 200;

// A check's box (caption "提示") and where the cursor goes: a cell of the grid, or a control.
struct SheetNotice {
    enum class Focus { Cell, Grid, ChangeCurrency };
    QString text;
    Focus focus = Focus::Cell;
    int row = 0;
    int column = 0;
};

// Where Enter in the grid leaves the cursor; a notice instead when the grid is full.
struct GridMove {
    int row = 0;
    int column = 0;
    std::optional<QString> notice;
};

// How a confirmation ended. Stay: a check failed or the cashier said No (the notice, if any, was
// put through the Ask; focus says where the cursor goes). Paid: every row booked and the caller's
// save committed. Failed: the save was rolled back; the window shows the error form.
struct ConfirmOutcome {
    enum class Kind { Stay, Paid, Failed };
    Kind kind = Kind::Stay;
    SheetNotice focus;
    QString caption;     // Failed: the error form
    QString message;
    QString detail;
    QString voiceText;   // Paid: received total + "-" + change, for the announcer's act "5"
};

// What the caller of the payment-modes dialog tells it: a charge or a refund, and which of its
// pre-filled rows the cashier may not change.
struct PaymentTerms {
    int refundFlag = 0;  // 0 a charge, 1 a refund
    Money lockedAmount;  // 0 every row free; above 0 the first lockedRows rows fixed; else all
    int lockedRows = 0;
};

// The payment sheet of the payment-modes dialog: the caller's amounts, the payment rows, the
// totals, the change and its rounding, and the booking of one SP_SF_BRZFMX row per counted row,
// which ends the caller's save. Cells are kept as the cashier typed them; amounts are computed
// as money. Rows are numbered from 1 as in the grid.
class PaymentSheet {
public:
    // `op`: who books the rows, as the caller's session gives it.
    PaymentSheet(db::Connection& db, const session::Operator& op);

    // The caller's set-up, in the order the callers follow.
    void setTerms(const PaymentTerms& terms) { m_terms = terms; }
    const PaymentTerms& terms() const { return m_terms; }
    void setAmounts(Money total, Money due, Money onAccount);
    Money total() const { return m_total; }
    Money due() const { return m_due; }
    Money onAccount() const { return m_onAccount; }
    void setPatient(qint64 patientId);
    qint64 patientId() const { return m_patientId; }
    const QString& patientName() const { return m_patientName; }
    // Keeps the number and recomputes the totals (a notice of the recomputation is returned).
    std::optional<SheetNotice> setPaymentDocNo(qint64 documentNo);
    qint64 paymentDocNo() const { return m_documentNo; }
    // edYJJZF0 "Y": the deposit account may pay.
    void setDepositAllowed(bool allowed) { m_depositAllowed = allowed; }
    bool depositAllowed() const { return m_depositAllowed; }
    // Another operator books the rows.
    void setOperator(qint64 id, const QString& name)
    {
        m_operatorId = id;
        m_operatorName = name;
    }

    // "应付(元)" / "应退(元)" and "合计实收(￥)" / "合计实退(￥)" by the sign of the amount due.
    QString dueLabel() const;
    QString receivedLabel() const;

    // The mode list, bank-card classes and currencies (the first currency becomes the change
    // currency); the current row becomes the number of pre-filled rows.
    void loadLists();
    const QStringList& modes() const { return m_modes; }
    const QStringList& cardClasses() const { return m_cardClasses; }
    const QStringList& currencies() const { return m_currencies; }
    // The items of the category editor for the row: card classes for "银行卡", else currencies.
    const QStringList& categoriesFor(int row) const;

    // The grid.
    int rowCount() const { return int(m_rows.size()); }
    int gridRowCount() const { return rowCount() + 1; }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void appendRow();
    // Rows whose mode is filled (the caller's pre-filled rows).
    int filledRows() const;
    bool isFixed(int row) const;
    bool canType(int row, int column) const;
    // Whether a typed character may enter the amount cell as it is.
    static bool amountKeyAllowed(const QString& cellText, QChar key);

    // Leaving the mode editor with the choice (empty: the first mode).
    std::optional<SheetNotice> chooseMode(int row, const QString& choice);
    // Leaving the category editor with the choice (empty: the first item).
    std::optional<SheetNotice> chooseCategory(int row, const QString& choice);
    std::optional<SheetNotice> deletePaymentRow(int row);
    GridMove enterInGrid(int row, int column);

    // RecomputeTotals: the row numbers, the yuan column, the bank-card cap and the totals; a
    // check that stops it is returned. The change follows when the received total's text changes.
    std::optional<SheetNotice> recomputeTotals();
    const QString& receivedText() const { return m_receivedText; }      // edHJSSJE
    bool cashPartShown() const { return m_cashPartShown; }               // edHJXJJE visible
    const QString& cashPartText() const { return m_cashPartText; }

    // The change: its currency (edHBLX00), rate (edHL0000) and amount in that currency (edZHJE00).
    // The caller presets "人民币", "1.00" and "0".
    void presetChange(const QString& currency, const QString& rate, const QString& changeText);
    const QString& changeCurrency() const { return m_changeCurrency; }
    const QString& changeRateText() const { return m_changeRateText; }
    const QString& changeText() const { return m_changeText; }
    Money change() const { return m_change; }         // in yuan, after rounding
    Money rounding() const { return m_rounding; }     // the part of the change dropped by rounding
    // Choosing the change currency: the notice "请选择系统所设置的货币类型！" when it is not one
    // (the currency is then emptied).
    std::optional<QString> chooseChangeCurrency(const QString& currency);

    // The wallet button with the balance read from the card: cash becomes an "电子钱包" row of
    // at most the balance (nothing changes with a balance of 0 or a wallet row already there).
    std::optional<SheetNotice> applyWalletBalance(Money balance);

    // BtnConfirm: the checks, the question, the booking and the commit of the caller's save;
    // a refused or failed booking rolls the save back.
    ConfirmOutcome confirm(Ask& ask, db::SaveScope& save);
    // BtnCancel: the caller's save is rolled back.
    static void cancel(db::SaveScope& save);

private:
    using Row = std::array<QString, PaymentColumns>;
    enum class ChangeKind { Total, Currency };
    Row& rowAt(int row);
    const Row& rowAt(int row) const;
    void setReceived(Money received);
    void computeChange(ChangeKind kind);
    ConfirmOutcome book(Ask& ask, db::SaveScope& save);
    // The refusal of a row that gives money back to a card without the card's refund call.
    std::optional<QString> negativeCardRowRefusal(int row) const;
    void linkPosSale(db::Connection& db, const Row& row);
    bool payWalletRows(Ask& ask, db::Connection& db, QStringList& records);

    db::Connection& m_db;
    PaymentTerms m_terms;
    Money m_total;
    Money m_due;
    Money m_onAccount;
    qint64 m_patientId = 0;
    QString m_patientName;
    qint64 m_documentNo = 0;
    bool m_depositAllowed = false;
    qint64 m_operatorId = 0;
    QString m_operatorName;
    QStringList m_modes;
    QStringList m_cardClasses;
    QStringList m_currencies;
    std::vector<Row> m_rows;
    QString m_receivedText;
    bool m_cashPartShown = false;
    QString m_cashPartText = QStringLiteral("0.00");
    QString m_changeCurrency;
    QString m_changeRateText;
    QString m_changeText;
    Money m_change;
    Money m_rounding;
    int m_walletBalanceFen = 0;
};

// Amounts as the sheet reads a cell: a plain decimal, else nothing.
std::optional<Money> sheetNumber(const QString& text);
// Half to even at one decimal (how the change is rounded to the jiao).
Money roundJiaoHalfEven(Money value);

} // namespace his::settle
