#include "RegistrationDesk.h"

#include "platform/libs/Library.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {

// A registration just made goes on as a valid visit: the order window takes it and the
// settlement by registration raises no cancellation. The site hands a self-paid bill on the
// deposit account over to the settlement, which settles by registration.
class RegistrationOnwardRoad : public RegistrationDeskRoad {
protected:
    void SetUp() override
    {
        RegistrationDeskRoad::SetUp();
        recordPrinting();
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_BRBYKFB', '1', '999'), "
                                 "('SF_SFFYDJTZFYJS', 'Y', '999'), ('SF_YBSFAGHDJS', 'Y', '999'), ('SF_SFYXSFCDLYJXM', 'Y', '999')"));
        save.commit();
    }
};

TEST_F(RegistrationOnwardRoad, ANewRegistrationIsValidInTheOrderWindowAndAtTheSettlement)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // F2, the other page, a new record for 赵新, 陈立's table, F4 and the cash.
        mainWindow()->activateWindow();
        press(Qt::Key_F2);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmMZSF_BRGH00"));
        press(Qt::Key_G, Qt::AltModifier);
        settle();
        press(Qt::Key_1, Qt::AltModifier);
        typeText(QStringLiteral("*"));
        press(Qt::Key_Return);
        settle();
        typeText(QStringLiteral("赵新"));
        press(Qt::Key_Return);
        settle();
        QTest::mouseClick(child<QLineEdit>(w, "edBRLL00_2"), Qt::LeftButton);
        typeText(QStringLiteral("36"));
        QTest::mouseClick(child<QLineEdit>(w, "edYSXM00_2"), Qt::LeftButton);
        settle();
        nextModal([&](QDialog&) {
            typeText(QStringLiteral("l"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_C);
        settle();
        const QString fee = text(w, "edGHF000_2");
        answer(ui::Answer::Yes); // the registration confirmed
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), QStringLiteral("frmMZSF_CASHZF"));
            settle();
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        answer(ui::Answer::Yes); // the cash received confirmed
        press(Qt::Key_F4);
        settle();
        const db::ResultSet regs = db().query(
            QStringLiteral("SELECT r.GHH000, r.THBZ00 FROM SF_BRXXB0 r JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00 WHERE p.BRXM00 = :name"),
            {{QStringLiteral("name"), QStringLiteral("赵新")}});
        ASSERT_EQ(regs.size(), 1) << fee.toStdString() << "\n" << messages().join(u'\n').toStdString();
        const QString regNo = regs.first().str(u"GHH000").trimmed();
        {
            // 赵新 leaves 100.00 on his deposit account at the desk, and his visit is kept on that
            // account (payment class 1).
            const qint64 patient = db().queryValue(QStringLiteral("SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :no"),
                                                   {{QStringLiteral("no"), regNo}})
                                       .toInt();
            db::SaveScope save(db());
            save.exec(QStringLiteral("DELETE FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{QStringLiteral("id"), patient}});
            save.exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0) "
                                     "VALUES (:id, 1, 100, 100, 0, 0, 0, '0', '0')"),
                      {{QStringLiteral("id"), patient}});
            save.exec(QStringLiteral("UPDATE SF_BRXXB0 SET LBBH00 = 1 WHERE GHH000 = :no"), {{QStringLiteral("no"), regNo}});
            save.commit();
        }

        // F5 finds the visit by its number; Insert opens the order window on it.
        nextModal([&](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(regNo);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        settle();
        QWidget* feeWindow = activeChild();
        ASSERT_TRUE(feeWindow && feeWindow->objectName() == QLatin1String("frmMZSF_FYXX00_REG000"))
            << messages().join(u'\n').toStdString();
        // Two items keyed into the bill.
        for (const char* more : {"dt", "q"}) {
            nextModal([more](QDialog&) {
                typeText(QString::fromLatin1(more));
                press(Qt::Key_Return);
            });
            press(more[0] == 'd' ? Qt::Key_X : Qt::Key_Z);
        }
        ASSERT_EQ(text(feeWindow, "edHJJE00"), QStringLiteral("20.00"));

        // A deposit-account visit is looked for by its card first: with none in the reader the
        // cashier types the registration number.
        QString orderName;
        answer(ui::Answer::Ok);
        nextModal([&](QDialog& order) {
            EXPECT_EQ(order.objectName(), QStringLiteral("frmYJ_xmsq"));
            settle();
            auto* number = child<QLineEdit>(&order, "UMEdtZYHGHH");
            ASSERT_TRUE(number);
            QTest::mouseClick(number, Qt::LeftButton);
            number->clear();
            typeText(regNo);
            press(Qt::Key_Return);
            settle();
            orderName = text(&order, "Edtxm");
            EXPECT_TRUE(child<QPushButton>(&order, "BtnSave")->isEnabled());
            QTest::mouseClick(child<QPushButton>(&order, "BtnExit"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(feeWindow, "btnYJDL"), Qt::LeftButton);
        settle();
        EXPECT_EQ(orderName, QStringLiteral("赵新"));
        EXPECT_FALSE(messages().join(u'\n').contains(QStringLiteral("没有有效挂号！"))) << messages().join(u'\n').toStdString();

        // F12: the bill goes on to the settlement by this registration.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Yes);
        press(Qt::Key_F12);
        settle();
        QWidget* settleWindow = activeChild();
        ASSERT_TRUE(settleWindow && settleWindow->objectName() == QLatin1String("frmMZSF_FYJS00"))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(settleWindow, "edGHH000").trimmed(), regNo);
        answer(ui::Answer::No); // the settlement's question, left unsettled
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        const QStringList shown = messages();
        EXPECT_EQ(shown.last(), QStringLiteral("结算确认|确定要对病人进行费用结算吗?")) << shown.join(u'\n').toStdString();
        EXPECT_FALSE(shown.join(u'\n').contains(QStringLiteral("该挂号号已做退号申请!")));
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
