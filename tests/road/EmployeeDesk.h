#pragma once

#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/CentreLedgers.h"
#include "support/EmployeeBridgeStandIn.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

namespace his::test {

// The demo's Panyu employee-scheme patient (郭番禺) at F5: the bridge confirms him, the cashier
// picks his special disease and the employee-scheme fee window opens; the stand-in of the bridge
// plays the centre.
class EmployeeDesk : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYPYYBJK', 'Y', '999')"));
        save.commit();
        ASSERT_TRUE(installEmployeeBridge(employeeBridgePersonScript(S("440126197001011234"))));
        recordPrinting();
    }
    void TearDown() override
    {
        EXPECT_TRUE(centreAgreesWithHospital(BridgeCentre::Employee)); // the program's connection is closed
        Road::TearDown();
    }

    QString employeeVisitNo() { return db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = 800681")).toString(); }

    QWidget* openEmployeeVisit()
    {
        const QString visit = employeeVisitNo();
        nextModal([&](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(visit);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
        });
        answer(ui::Answer::Yes); // 该病人为番禺医保病人,是否连番禺医保接口？
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_pyyb_tsbz"));
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(child<QLineEdit>(&picker, "edtbrxm")->text(), S("Zhang"));
            list->setFocus();
            list->setCurrentRow(1);
            press(Qt::Key_Space);
            EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
            press(Qt::Key_S, Qt::AltModifier);
        });
        answer(ui::Answer::Yes); // 您确认所选择的特殊病种为"恶性肿瘤放疗",确认吗?
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        EXPECT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyyb")) << messages().join(u'\n').toStdString();
        return fee;
    }
    // The visit's window with its examination (检查费, 20.00) keyed from the picker; null when the
    // window did not open or the bill is not that.
    QWidget* openEmployeeVisitWithItsExamination()
    {
        QWidget* fee = openEmployeeVisit();
        if (!fee)
            return nullptr;
        pickFirst(S("dt"));
        press(Qt::Key_X);
        EXPECT_EQ(money(fee, "edHJJE00"), S("20.00"));
        return money(fee, "edHJJE00") == S("20.00") ? fee : nullptr;
    }
    // That window's bill submitted, the settlement accepted and the payment left (the test offers
    // the payment's cancel first): the settlement stands unsaved; null when it does not.
    QWidget* openEmployeeVisitWithAStandingSettlement()
    {
        QWidget* fee = openEmployeeVisitWithItsExamination();
        if (!fee)
            return nullptr;
        submitAndLeavePayment("frmMZSF_PYYBSFXX");
        const int standing = db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE CXZT00 = '0' AND JZDH00 = 0")).toInt();
        EXPECT_EQ(standing, 1) << messages().join(u'\n').toStdString();
        return standing == 1 ? fee : nullptr;
    }
    void pickFirst(const QString& more)
    {
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            ASSERT_GT(rows->rowCount(), 0) << "the picker offers nothing for what was typed";
            press(Qt::Key_Return);
        });
    }
    // Alt+W submits the bill; the centre's settlement is accepted, the self-paid part paid, the
    // invoice taken and the next-patient question declined.
    void submitAndPay()
    {
        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        press(Qt::Key_W, Qt::AltModifier);
        settle();
    }
};

} // namespace his::test
