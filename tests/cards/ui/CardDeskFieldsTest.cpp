// The card desks read the fields they name alike into the card form, whatever control shows each.
#include "cards/ui/TfrmMZSF_BuyCardInfo.h"
#include "cards/ui/TfrmMZSF_BuyCardInfo_GZ.h"
#include "platform/core/Text.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QLineEdit>

using namespace his;
using namespace his::cards;

namespace {

// A pointer to member sits beside the object name, so the same table drives both the filling of
// the controls and the reading of the form. A row whose control name matches no child fails at the
// lookup, and a member that is not a QString does not compile.
const struct {
    const char* control;
    QString CardIssueForm::*field;
} kDeskFields[] = {
    {"edBRXM00", &CardIssueForm::name},         {"edBRXB00", &CardIssueForm::sex},
    {"edBRBLH0", &CardIssueForm::recordNo},     {"edMRN000", &CardIssueForm::caseRecordNo},
    {"edYBZXMC", &CardIssueForm::insuranceCategory}, {"edBRZJLX", &CardIssueForm::certKind},
    {"edBRZJBH", &CardIssueForm::certNo},       {"edBRMZ00", &CardIssueForm::nation},
    {"edBRGJ00", &CardIssueForm::nationality},  {"edBRZY00", &CardIssueForm::occupation},
    {"edBRHYZK", &CardIssueForm::marital},      {"edBRZTQK", &CardIssueForm::workState},
    {"edBRDYFW", &CardIssueForm::area},         {"edBRJTDZ", &CardIssueForm::detail},
    {"edBRYB00", &CardIssueForm::postcode},     {"edBRDH00", &CardIssueForm::homePhone},
    {"edTYDWMC", &CardIssueForm::unitName},     {"edTYDWID", &CardIssueForm::unitId},
    {"edBRLXXM", &CardIssueForm::contactName},  {"edBRLXDH", &CardIssueForm::contactPhone},
    {"edBRLXDZ", &CardIssueForm::contactAddress}, {"edBRLXGX", &CardIssueForm::contactRelation},
    {"edBRXX00", &CardIssueForm::bloodType},    {"edBRJKQK", &CardIssueForm::health},
    {"edBRLX00", &CardIssueForm::patientType},  {"edYBICKH", &CardIssueForm::insCardNo},
    {"edYBH000", &CardIssueForm::insPersonId},  {"edYJJE00", &CardIssueForm::deposit},
    {"edZPH000", &CardIssueForm::accountNo},    {"edZPYH00", &CardIssueForm::bank},
    {"edZZDW00", &CardIssueForm::transferUnit}, {"edBJJE00", &CardIssueForm::warningLimit},
    {"edTYJE00", &CardIssueForm::stopLimit},    {"edYXQFJE", &CardIssueForm::arrears},
    {"edYJJPJH", &CardIssueForm::receiptSerial},
};

// Each control shows a text of its own: its name behind a mark.
void fillEach(QWidget& desk)
{
    // The text carries the control name, so no two fields hold the same value: edBRXM00 shows
    // v-edBRXM00, and a form that took its name from edBRXB00 would hold v-edBRXB00 and fail by
    // name.
    for (const auto& f : kDeskFields) {
        const QString text = S("v-") + S(f.control);
        QWidget* w = desk.findChild<QWidget*>(S(f.control));
        ASSERT_NE(w, nullptr) << f.control;
        // An item is appended and selected so that the list's current text is the mark whether or
        // not the list can be typed into. Whatever is not a QComboBox is cast to QLineEdit without
        // a check, so a control of another type needs a branch of its own here.
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            list->addItem(text);
            list->setCurrentIndex(list->count() - 1);
        } else {
            static_cast<QLineEdit*>(w)->setText(text);
        }
    }
}

void expectEach(const CardIssueForm& form, const char* desk)
{
    for (const auto& f : kDeskFields)
        EXPECT_EQ(form.*f.field, S("v-") + S(f.control)) << desk << " " << f.control;
}

class CardDeskFieldsTest : public test::DbTest {};

TEST_F(CardDeskFieldsTest, BothDesksReadEachNamedFieldFromItsOwnControl)
{
    TfrmMZSF_BuyCardInfo desk;
    fillEach(desk);
    expectEach(desk.form(), "desk");
    TfrmMZSF_BuyCardInfo_GZ regional;
    fillEach(regional);
    // The regional form holds the common fields in its base member, so the same table applies to
    // both desks.
    expectEach(regional.form().base, "regional");
}

} // namespace
