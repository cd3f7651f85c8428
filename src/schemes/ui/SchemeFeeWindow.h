#pragma once

#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "schemes/engine/SchemeSubmission.h"

#include <QAbstractItemView>
#include <QStringList>
#include <functional>
#include <optional>

class QPushButton;

namespace his::schemes {

// What the scheme fee windows that submit before they save share beyond the base fee window.
class SchemeFeeWindow : public charge::TfrmMZSF_FYXX00_REG000 {
    Q_OBJECT
public:
    using charge::TfrmMZSF_FYXX00_REG000::TfrmMZSF_FYXX00_REG000;

    // CheckChargeEntries: true when the charge must not go on (its message shown): the card in the
    // reader when it is re-read, the patient's name and sex, the account class, every line's department and doctor, and a total above 0.
    bool CheckChargeEntries(Ask& ask);

    // The scheme's submit button and the hidden reversal button ("撤消提交"), both disabled.
    QPushButton* btnPYYB = nullptr;
    QPushButton* btnCXTJ = nullptr;

protected:
    // The steps every submission starts with: the empty rows removed, the grid recalculated, the
    // entry checks, and the question about slips of the visit not on the bill. False when the
    // submission stops (the message shown or the cashier adds the slips first).
    bool readyToSubmit(Ask& ask);
    // Puts the two buttons before the save button, which becomes "费用登记", hidden and disabled
    // (the settlement dialog's confirmation saves); the totals' changes and the buttons call the
    // window's handlers.
    void addSubmitButtons(const QString& submitCaption, const std::function<void()>& totalsChanged,
                          const std::function<void()>& submit, const std::function<void()>& reverse);
    // The items of the bill without an insurance code under the scheme's fee class, shown; true
    // when there are none.
    bool itemsMapped(Ask& ask, const QString& mappingFeeClassName);
    // The patient's address and telephone (BRJTDZ, BRDH00 of his row), trimmed; empty without them.
    void readPatientContact(QString& address, QString& phone);
    // btnOKClick's guard: the bill stored must be the bill the centre settled (its message shown).
    bool BillIsTheSettledOne(Ask& ask, his::Money settled, bool settles);
    // While the centre's settlement stands its items are held: the grid is read-only and the bill
    // saved must still hold them. Held once when it starts standing, let go when it ends.
    void holdSubmittedItems(bool standing);
    // btnOKClick's guard: the bill holds the items submitted (else its message shown).
    bool BillHoldsTheSubmittedItems(Ask& ask);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SubmittedItems m_submittedItems;
    QAbstractItemView::EditTriggers m_gridTriggers;
};

} // namespace his::schemes
