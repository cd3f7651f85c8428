#include "Road.h"

#include "platform/db/Connection.h"
#include "printing/ui/LayoutForm.h"
#include "support/PageAssert.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

class SettleRoad : public Road {
protected:
    static QString text(QWidget* w, const char* name)
    {
        auto* e = child<QLineEdit>(w, name);
        return e ? e->text() : QString();
    }
    static QString money(QWidget* w, const char* name)
    {
        const auto m = his::Money::parse(text(w, name).trimmed());
        return m ? m->toString(2) : QStringLiteral("(not a number)");
    }
    static QStringList column(QTableWidget* grid, int c)
    {
        QStringList cells;
        for (int r = 0; r < grid->rowCount(); ++r)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return cells;
    }
    // F4, the record number typed into its field, Enter, "No" to the today-only question and Space
    // on 刷新: the settlement window with the account's open bills of every day, or null.
    QWidget* openAccountBills(const QString& recordNo)
    {
        mainWindow()->activateWindow();
        press(Qt::Key_F4);
        QWidget* w = activeChild();
        if (!w || w->objectName() != QLatin1String("frmMZSF_FYJS00")) {
            ADD_FAILURE() << "F4 opened no settlement window";
            return nullptr;
        }
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        settle();
        typeText(recordNo);
        answer(ui::Answer::No);
        press(Qt::Key_Return);
        return w;
    }
};

// F4 opens the settlement window; the cashier types the record number and one Enter finds the
// deposit account, No to the today-only question keeps every open bill since the
// account was opened: the bills of several days, two registrations and the placeholder-dated one.
TEST_F(SettleRoad, F4FindsAnAccountByRecordNumber)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F4);
        QWidget* settleWindow = activeChild();
        ASSERT_TRUE(settleWindow);
        ASSERT_EQ(settleWindow->objectName(), QStringLiteral("frmMZSF_FYJS00"));
        auto* confirm = child<QPushButton>(settleWindow, "BtnConfirm");
        ASSERT_TRUE(confirm);
        EXPECT_FALSE(confirm->isEnabled()) << "nothing loaded yet";

        auto* record = child<QLineEdit>(settleWindow, "edBRBLH0");
        QTest::mouseClick(record, Qt::LeftButton);
        settle();
        ASSERT_EQ(focused(), record);
        typeText(QStringLiteral("BL900101"));
        answer(ui::Answer::No);
        press(Qt::Key_Return);

        EXPECT_TRUE(messages().contains(QStringLiteral("结算确认|是否只结算本日的费用?\n\rY:结算本日, N:结算所有费用")))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(settleWindow, "edBRXM00"), QStringLiteral("陈志强"));
        EXPECT_EQ(text(settleWindow, "edJFLBMC"), QStringLiteral("门诊预交金"));
        EXPECT_EQ(money(settleWindow, "edXJYE00"), QStringLiteral("300.00"));
        EXPECT_EQ(money(settleWindow, "edHJJE00"), QStringLiteral("81.70"));
        auto* items = child<QTableWidget>(settleWindow, "DBGrid1");
        ASSERT_TRUE(items);
        EXPECT_EQ(column(items, 0), (QStringList{QStringLiteral("合计"), QStringLiteral("西药费"), QStringLiteral("检查费"),
                                                 QStringLiteral("化验费"), QStringLiteral("治疗费"), QStringLiteral("材料费")}))
            << column(items, 0).join(u',').toStdString();
        auto* lines = child<QTableWidget>(settleWindow, "DBGridEh1");
        EXPECT_EQ(lines->rowCount(), 5) << "the total row lists every line";
        EXPECT_TRUE(confirm->isEnabled());

        // A click on 西药费 lists its line alone; Down moves to 检查费.
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(1, 0)).center());
        settle();
        ASSERT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(lines->item(0, 0)->text(), QStringLiteral("阿莫西林胶囊"));
        press(Qt::Key_Down);
        EXPECT_EQ(items->currentRow(), 2);
        ASSERT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(lines->item(0, 0)->text(), QStringLiteral("心电图"));
    });
}

// The fee window's bill for a visit on the deposit account: F12 saves it and hands the patient
// over to the settlement window; today only, the bill just charged.
TEST_F(SettleRoad, AccountBillF12HandsOverToTheSettlementWindow)
{
    // Self-pay patients without a card keep the deposit account at this site, and their charge goes
    // on to the settlement.
    {
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_BRBYKFB', '1', '999'), ('SF_SFFYDJTZFYJS', 'Y', '999')"));
        save.commit();
    }
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // 郑欣 came without her card: her visit on the deposit account is found by its number.
        const QString visit = db().queryValue(QStringLiteral("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = 800105")).toString();
        nextModal([&](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(visit);
            press(Qt::Key_Return);
            auto* grid = child<QTableWidget>(&search, "DBGrid1");
            ASSERT_TRUE(grid && grid->rowCount() > 0);
            press(Qt::Key_Return);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == QLatin1String("frmMZSF_FYXX00_REG000"));
        auto pickFirst = [&](const QString& more) {
            nextModal([more](QDialog& picker) {
                typeText(more);
                press(Qt::Key_Return);
            });
        };
        pickFirst(QStringLiteral("dt"));
        press(Qt::Key_X);
        pickFirst(QStringLiteral("q"));
        press(Qt::Key_Z);
        EXPECT_EQ(money(fee, "edHJJE00"), QStringLiteral("20.00"));

        // On to the settlement; today only: the bill just charged.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Yes);
        press(Qt::Key_F12);
        settle();
        QWidget* settleWindow = activeChild();
        ASSERT_TRUE(settleWindow) << messages().join(u'\n').toStdString();
        ASSERT_EQ(settleWindow->objectName(), QStringLiteral("frmMZSF_FYJS00")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(settleWindow, "edBRXM00"), QStringLiteral("郑欣"));
        EXPECT_EQ(text(settleWindow, "edJFLBMC"), QStringLiteral("门诊预交金"));
        EXPECT_EQ(money(settleWindow, "edHJJE00"), QStringLiteral("20.00"));
        auto* items = child<QTableWidget>(settleWindow, "DBGrid1");
        ASSERT_TRUE(items);
        ASSERT_EQ(items->rowCount(), 2);
        EXPECT_EQ(items->item(1, 0)->text(), QStringLiteral("检查费"));
        EXPECT_TRUE(child<QPushButton>(settleWindow, "BtnConfirm")->isEnabled());
        EXPECT_FALSE(db().inSave());
        EXPECT_TRUE(messages().contains(QStringLiteral("提示|病人费用登记成功! 由于系统设置自费病人登记完跳转到费用结算,"
                                                       "系统将继续进行费用结算，是否继续?")))
            << messages().join(u'\n').toStdString();
    });
}

// F4, the account found by its record number, then "确定": the cashier confirms and the open
// bills of every day are booked onto one settlement, the deposit account charged with them.
TEST_F(SettleRoad, ConfirmSettlesTheAccountsOpenBills)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* settleWindow = openAccountBills(QStringLiteral("BL900101"));
        ASSERT_TRUE(settleWindow);
        ASSERT_EQ(money(settleWindow, "edHJJE00"), QStringLiteral("81.70"));

        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(QStringLiteral("结算确认|确定要对病人进行费用结算吗?"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(messages().last(), QStringLiteral("提示|请准备好发票，开始打印！"));
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 900101 AND JZDH00 = 0")).toInt(), 0);
        const qint64 settlement = db().queryValue(QStringLiteral("SELECT MAX(JZDH00) FROM SF_JZB000 WHERE BRID00 = 900101")).toInt();
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT HJJE00 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{QStringLiteral("jz"), settlement}})
                      .toMoney()
                      .toString(2),
                  QStringLiteral("81.70"));
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 900101 AND JFLBID = 1")).toMoney().toString(2),
                  QStringLiteral("218.30"));
        EXPECT_FALSE(db().inSave());
        EXPECT_NE(activeChild(), settleWindow) << "the window closes after the settlement";
    });
}

// Clearing an account from the settlement window: the open bills settled, what is left on the
// deposit account paid out, and the invoice printed.
class SettleClearingRoad : public SettleRoad {
protected:
    void SetUp() override
    {
        SettleRoad::SetUp();
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        printing::setPrintOutput({});
        SettleRoad::TearDown();
    }
    Money amount(const QString& sql) { return db().queryValue(sql).toMoney(); }

    std::vector<report::Document> printed;
};

// F4, the account found by its record number, "清账" and "确定" by their keys: the bills are
// settled, the cash left is refunded in the same run and the invoice names the clearing.
TEST_F(SettleClearingRoad, ClearingPaysOutTheBalanceAndNamesItOnTheInvoice)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* settleWindow = openAccountBills(QStringLiteral("BL900101"));
        ASSERT_TRUE(settleWindow);
        ASSERT_EQ(Money::parse(child<QLineEdit>(settleWindow, "edHJJE00")->text().trimmed()), Money::fromFen(8170));

        press(Qt::Key_Z, Qt::AltModifier);
        ASSERT_TRUE(child<QRadioButton>(settleWindow, "ckJS_QZ")->isChecked());
        answer(ui::Answer::Yes); // 结算清账
        answer(ui::Answer::Ok);  // the invoice paper
        answer(ui::Answer::Ok);  // the refund slip paper
        press(Qt::Key_Q, Qt::AltModifier);

        EXPECT_TRUE(messages().contains(QStringLiteral("结算确认|确定要对病人进行结算清账吗?"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 900101 AND JZDH00 = 0")).toInt(), 0);
        EXPECT_EQ(amount(QStringLiteral("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 900101 AND JFLBID = 1")), Money());
        EXPECT_EQ(amount(QStringLiteral("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 900101 AND ZFFSMC = '现金' AND JFJE00 < 0")),
                  -Money::fromFen(21830));
        EXPECT_TRUE(messages().contains(QStringLiteral("打印提示|请准备好打印机,放入退款单!"))) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(db().inSave());
        // The invoice, then the refund slip of the cash paid out.
        ASSERT_EQ(printed.size(), 2u) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(findTextContaining(printed[0], QStringLiteral("(清账)")).empty()) << "the deposit line names the clearing";
        EXPECT_EQ(findTextContaining(printed[1], QStringLiteral("(￥218.30)")).size(), 1u);
        EXPECT_NE(activeChild(), settleWindow) << "the window closes after the settlement";
    });
}

} // namespace
} // namespace his::test
