#pragma once

#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;

// Small routines around a window's card-number edit and the card fee recorded on a card.
namespace his::cards {

// The invoice line of a card fee and its caption ("<item name>:" or "诊疗卡押金:").
struct CardDepositLine {
    QString label;
    QString text;
};

// Prepares the read button and the card-number edit for the card kinds in use; a hidden button
// leaves its width to the edit.
void SetupCardNoEdit(QAbstractButton* button, QLineEdit* edit);
// Asks for the card (1 hospital card, 2 insurance card) when the site reads cards that way.
void PromptInsertCard(int kind);
// Focuses the edit when magnetic cards are in use.
void FocusCardNoEdit(QWidget* edit);
// False when, with the re-read switched on, the card in the reader is missing or another card.
bool CheckCardMatchesPatient(const QString& cardNo);
// Clears the card fee recorded on the card inside the caller's save (never commits); a failure
// is shown and leaves the caller's save usable. Always 0.
int ResetCardDepositFee(const QString& cardNo);
// The invoice line of the patient's unsettled card fee ("<item>:<fee>"), or empty text; a database
// error is shown to the operator and gives no line.
CardDepositLine GetCardDepositLine(qint64 patientId);
// The card fee as "0.00" when the patient has an unsettled one, else "0".
QString GetCardDepositAmount(qint64 patientId);

// A key of a search window's card-number edit: through the magnetic card routine (state "1",
// output "1"), whose failure empties the edit. True for Enter, which the window then acts on.
bool CardEditKey(QLineEdit* edit, int key);

} // namespace his::cards
