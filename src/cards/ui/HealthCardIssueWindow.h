#pragma once

#include "cards/engine/HealthCardIssue.h"
#include "cards/ui/CardIssueBody.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::cards {

class AddressLevels;

// What a health card window is besides the body they share: its names and captions, and the few
// behaviours in which the windows part.
struct HealthCardWindowPolicy {
    const char* objectName;
    std::array<const char*, 3> kindNames;   // the formal, temporary and outside card buttons
    const char* outsideCaption;             // the outside card button's caption
    const char* dateName;                   // the birth date edit
    const char* nameCaption;
    const char* sexCaption;
    const char* ageCaption;
    const char* postcodeCaption;
    const char* relationCaption;
    bool monthsStartAtZero = false;         // the months edit shows "0" when built
    bool relationHint = false;              // the relation edit says whose relation it is
    bool cardNoReadOnly = false;            // the card number is read or made, never typed
    bool caseNoTakesNoFocus = false;
    int ageOnlyWidth = 60;                  // the years edit's width when months are not shown
    bool blankReceiptIsZero = false;        // no current deposit receipt shows "0"
    bool checkBlankRecordNo = false;        // leaving a blank record number still looks it up
    bool prefixOutsideCardNo = false;       // an outside card's number takes the health card prefix
    RecordBookFormats recordBooks = RecordBookFormats::All;
    const char* iniSection = "";            // the window's sections in mzjksetfocus.INI
    bool iniOnlyFocusable = false;
};

// "门诊病人建卡登记" with a health card: the body the city health card window and the citizen card
// window share (their patient box, the bottom bar, the card kinds, the address levels, the outside
// and temporary cards, the form and the keys); each window adds its account box and its own rules.
class HealthCardIssueWindow : public CardIssueBody {
    Q_OBJECT
public:
    ~HealthCardIssueWindow() override;
    bool applySetup(const widgets::SetupCall& call) override;

    QLineEdit *edBRFBMC, *edYBZXMC, *edBRZJBH, *edBRJKQK, *edBRGJ00, *edBRDH00,
        *edBRYB00, *edBRDZSF, *edBRDZS0, *edBRDZZ0, *edBRJTDZ, *edBRLXXM, *edBRLXGX, *edBRLXDH, *edBRLXDZ, *edTYDWMC, *edTYDWID,
        *edMRN000, *edJKKH00, *edICKH00;
    QComboBox *edBRDYFW, *edBRZJLX, *edBRZY00, *edBRXX00, *edBRMZ00, *edBRHYZK, *edBRZTQK, *edBRLX00;
    QLabel *lbSui, *lbYue, *lbBRXM00, *lbBRXB00;
    QCheckBox *ChkboxYD, *ckGetBLF000;
    widgets::TInputEditBDE* EditZCMC;
    // The account box's controls both windows have; each window lays its box out.
    QComboBox* edJFLBMC = nullptr;
    QLineEdit *edBJJE00 = nullptr, *edTYJE00 = nullptr, *edYXQFJE = nullptr, *edZPH000 = nullptr,
              *edZPYH00 = nullptr;
    QRadioButton *rbCash00 = nullptr, *rbYHZZ00 = nullptr;

protected:
    HealthCardIssueWindow(const HealthCardWindowPolicy& policy, QWidget* parent);

    // The window's own parts of the body.
    virtual const HealthCardSettings& cardSettings() const = 0;
    virtual void fieldChanged() = 0;
    virtual void birthDateChanged() = 0;
    virtual void payKindClick() = 0;
    // The fields beyond the shared ones a new kind clears (while the changes are held).
    virtual void clearOwnFields() {}
    virtual void PrepareCardMode(HealthCardKind kind) = 0;
    // The outside card's holder filled in: the birth date shown, then what follows the filling.
    virtual void showBirthDate(const QDate& date) = 0;
    virtual void outsideCardFilled() = 0;
    // A focus change or a key the window handles before the body: true when it took it.
    virtual bool ownFocusOut(QObject*) { return false; }
    virtual bool digitsOnly(QObject* watched) const;
    // Enter in a field (the record number already numbered when asked; the age edits and the
    // deposit move on alike in both windows).
    virtual void enterPressed(QWidget* field) = 0;
    virtual void addressChosen(int level) = 0;

    // The account box below the patient box, with the controls both windows have (the limits shown
    // as "0" and read-only, the pay kinds captioned as given and handled); the window adds its own and
    // lays it out.
    QGroupBox* addAccountBox(const char* cashCaption, const char* transferCaption);
    // The bottom bar, the handlers of the shared controls and the key filter over every edit;
    // called once the window's own controls are built.
    void finishBody();
    // What FormShow loads alike: the receipt serial, the limits, the age edits, the address
    // defaults, the account classes and work states, and the record book box.
    void loadBody(db::Connection& db);
    void kindClick(QRadioButton* kind);
    void ClearPatientFields();
    void readOutsideCard();
    void MakeTemporaryCard();
    void recordNoExit();
    // The shared fields of the form; the birth date, the pay kind and the transfer unit are the window's.
    void fillForm(HealthCardForm& r) const;
    // A failed check's message and focus; false when the check passed.
    bool showFailedCheck(const CheckOutcome& check);
    void printDepositSlip(const CardIssueForm& form, const CardIssueOutcome& save, const QString& cardNo);
    // The record book of the saved patient as the print parameters ask.
    void printRecordBook(const CardIssueForm& form);

    QString feeClassText() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const HealthCardWindowPolicy m_policy;
    std::array<QRadioButton*, 3> m_kinds;
    QHBoxLayout* m_top;
    QDateEdit* m_birth;
    QHBoxLayout* m_birthRow;
    std::unique_ptr<AddressLevels> m_address;
    HealthCardKind m_kind = HealthCardKind::Formal;
    qint64 DepositDocNo = 0;
    bool m_filling = false;
};

} // namespace his::cards
