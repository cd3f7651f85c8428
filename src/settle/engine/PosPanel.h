#pragma once

#include "interfaces/engine/BankPos.h"
#include "interfaces/engine/PosJournal.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
class SaveScope;
} // namespace his::db

namespace his::settle {

class PaymentSheet;

// An amount in its shortest form, as the panel writes amounts back ("88", "12.3").
QString shortestText(Money amount);

// What the POS panel of the payment-modes dialog shows: hidden at 480 pixels without the POS
// interface or the right "4POS00"; otherwise 560 pixels with each button by its right.
struct PosPanelSetup {
    bool shown = false;
    int dialogWidth = 480;
    bool signIn = false, sale = false, reprint = false, cancel = false, balance = false, settle = false;
};
PosPanelSetup SetupPosPanel();
// The same for any window: the interface switch and the operator's modules as given.
PosPanelSetup SetupPosPanel(bool posInterface, const std::function<bool(const QString& module)>& holds);

// What the POS amount dialog hands on for the request (for a reprint `amount` holds the MIS
// serial number typed and `misSerialNo` the terminal serial number).
struct PosEntry {
    QString amount;          // "00", "01", "02": the amount as 12 fen digits
    QString misSerialNo;
    QString origSerialNo;
    QString referenceNo;
};

// The entry checks and journal checks of the POS amount dialog for one transaction code: the
// amount typed and the three fields. An empty text passes; otherwise the box's text, caption and
// the field (1-4) to focus; `warning` marks a journal check's warning box ("操作提示").
struct PosEntryCheck {
    QString text;
    QString caption;
    int field = 1;
    bool warning = false;
    PosEntry entry;
    bool passed() const { return text.isEmpty(); }
};
PosEntryCheck CheckPosEntry(db::Connection& db, const QString& code, qint64 patientId, const QString& edit1,
                            const QString& edit2, const QString& edit3, const QString& edit4);

// How a transaction of the panel ended.
struct PosOutcome {
    bool ran = false;             // the bank library was called
    bool approved = false;
    bool rowsFilled = false;      // the bank-card rows took the sale
    bool saveRolledBack = false;  // the caller's save was rolled back: the dialog must end
    QString formCaption;          // the error form, when not empty
    QString formText;
    QString formDetail;
};

// The bank-card work of the payment-modes dialog: the exchange area with the bank library, the
// durable record of each call, the text log and the journal row in the caller's save.
class PosPanel {
public:
    // `op`: who runs the terminal, as the caller's session gives it.
    PosPanel(db::Connection& db, const session::Operator& op);

    void setPatient(qint64 patientId, const QString& name);
    qint64 patientId() const { return m_party.patientId; }
    void setCashDesk(const QString& ipv4) { m_cashDesk = ipv4; }
    const QByteArray& exchange() const { return m_exchange; }

    // CheckSingleBankCardRow: the amount of the one "银行卡" row among grid rows 1 to 5, or the
    // message that stops the swipe.
    static std::optional<QString> CheckSingleBankCardRow(const PaymentSheet& sheet, QString& amountText);
    // Fills every "银行卡" row of grid rows 1 to 5 with the amount and the reference number.
    static void FillBankCardRows(PaymentSheet& sheet, Money amount, const QString& reference);

    // RunPosTransaction after the amount dialog (for "00", "01", "02" and "04"; the others need
    // no entry). Boxes go through the Ask; the journal row of an approved sale, cancellation,
    // refund or settlement is written in `save`, and a journal failure that needs a rollback
    // rolls `save` back. An approved sale or refund is handed to `approved` with its amount.
    using Approved = std::function<void(Money amount, const interfaces::PosReply& reply)>;
    PosOutcome RunPosTransaction(Ask& ask, db::SaveScope& save, const QString& code, const PosEntry& entry,
                                 const Approved& approved);
    // The payment-modes dialog's: an approved sale fills the bank-card rows.
    PosOutcome RunPosTransaction(Ask& ask, db::SaveScope& save, const QString& code, const PosEntry& entry,
                                 PaymentSheet& sheet);
    // The last sale cancelled at the terminal at once (a booking that failed after it); the
    // cancellation is logged and journalled in `save`. True when the bank approved it.
    bool CancelLastSale(Ask& ask, db::SaveScope& save);

    // The calls left on disk by an earlier run (a rolled-back save, a killed station), each shown
    // to the cashier: approved sales are journalled as unpaid and may be cancelled at once at the
    // terminal (the cancellation journalled in `save`) or kept for "POS补交"; calls the bank
    // never answered are named for the cashier to look up at the terminal. Returns how many.
    int ReplayPosRecords(Ask& ask, db::SaveScope& save);
    int ReplayPosRecords(Ask& ask, db::SaveScope& save, PaymentSheet&) { return ReplayPosRecords(ask, save); }

private:
    QByteArray request(const QString& code, const PosEntry& entry) const;
    void log(const QString& code);
    bool cancelAtOnce(Ask& ask, const QString& record);
    QString m_lastRecord;

    db::Connection& m_db;
    interfaces::PosParty m_party;
    QString m_cashDesk;
    QByteArray m_exchange;
    interfaces::PosCallRecords m_records;
};

} // namespace his::settle
