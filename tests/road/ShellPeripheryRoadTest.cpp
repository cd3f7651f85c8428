#include "Road.h"

#include "platform/core/Text.h"
#include "widgets/ui/MessageWindows.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TfrmMain.h"
#include "shell/ui/WindowTabBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace his::test {
namespace {

// The shell's periphery walked by 张敏: the waiting notice at the login, the message window and
// the tray pop-up, the skin chooser, the about window, the database switch's refusal, the tab bar
// and the deposit query's column filter and chooser.
class ShellPeripheryRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        // Three deposits of today to filter.
        int no = 0;
        for (const char* amount : {"777.77", "12.00", "300.00"})
            save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, CZYXM0, JFBZ00) "
                        "VALUES (:djh, 990001, 1, :je, :rq, '09:00:00', 1, '现金', 0, 1001, '张敏', '0')"),
                      {{S("djh"), 990001 + no++}, {S("je"), Money::parse(S(amount)).value()}, {S("rq"), today}});
        // 张敏's group holds the database-switch module.
        save.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('+', '01', '+$1')"));
        save.commit();
        QDir(workstationDir.path()).mkpath(S("skins"));
        QFile skin(workstationDir.filePath(S("skins/蓝色.skn")));
        ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
        skin.write("QPushButton { color: navy; }");
    }
    // A notice of this system for 门诊收费处, valid for a week.
    void postNotice()
    {
        const QDate today = db().serverNow().date();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTTSXX (XH0000, XTDM00, TITLE0, XXNR00, FOOTER, CZYKS0, CZRQ00, YXQ000, XXXZ00, JSKSBH) "
                    "VALUES (9901, '4', '窗口调整通知', '下周起三号窗口改为医保窗口。', '信息科', 102, :rq, :yxq, '1', '101')"),
                  {{S("rq"), today.toString(S("yyyyMMdd"))}, {S("yxq"), today.addDays(7).toString(S("yyyyMMdd"))}});
        save.commit();
    }
    QAction* entryByText(const char* text) const
    {
        for (QMenu* m : mainWindow()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->text().contains(S(text)) && a->isVisible() && a->isEnabled())
                    return a;
        return nullptr;
    }
};

TEST_F(ShellPeripheryRoad, MessagesSkinAboutAndTheSwitchRefusal)
{
    postNotice();
    QString atLogin;
    start(
        [&](QDialog& d) {
            loginAs(S("1001"), S("1234"))(d);
            // The waiting notice opens the message window before the main window.
            nextModal([&](QDialog& browser) {
                atLogin = child<QTextEdit>(&browser, "RichEdit1")->toPlainText();
                press(Qt::Key_C, Qt::AltModifier);
            });
        },
        [&] {
            EXPECT_TRUE(atLogin.contains(S("窗口调整通知"))) << atLogin.toStdString();
            EXPECT_TRUE(atLogin.contains(S("发布科室:门诊挂号室")));

            // 消息查询: the expired notices by the check box, walked to by Tab.
            QAction* messagesEntry = entryByText("消息查询");
            ASSERT_TRUE(messagesEntry);
            nextModal([&](QDialog& browser) {
                auto* expired = child<QCheckBox>(&browser, "chkExpired");
                expired->setFocus();
                press(Qt::Key_Space);
                const QString text = child<QTextEdit>(&browser, "RichEdit1")->toPlainText();
                EXPECT_TRUE(text.contains(S("已过期通知"))) << text.toStdString();
                EXPECT_FALSE(text.contains(S("窗口调整通知")));
                press(Qt::Key_C, Qt::AltModifier);
            });
            messagesEntry->trigger();
            settle();

            // The polling tick finds the unread messages; the tray pop-up shows them one by one.
            manualTimers->advanceMs(60000);
            settle();
            widgets::TFrmUserMessage* popup = widgets::userMessageWindow();
            ASSERT_TRUE(popup);
            EXPECT_TRUE(popup->trayIconOn());
            const int before = db().queryValue(S("SELECT COUNT(*) FROM XT_YHXXRZ WHERE JSYGBH = 1001")).toInt();
            popup->TrayIconDblClick();   // the operator's double-click on the tray icon
            settle();
            EXPECT_EQ(popup->lblTitle->text(), S("张敏（1001），您好"));
            while (popup->ImgNext->isEnabled())
                QTest::mouseClick(popup->ImgNext, Qt::LeftButton);
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_YHXXRZ WHERE JSYGBH = 1001")).toInt(), before + 3);
            QTest::mouseClick(popup->ImgClose, Qt::LeftButton);
            EXPECT_FALSE(popup->isVisible());

            // 系统换肤: the blue skin by the arrow key, stored with Enter.
            QAction* skinEntry = entryByText("系统换肤");
            ASSERT_TRUE(skinEntry);
            nextModal([&](QDialog& chooser) {
                auto* list = child<QComboBox>(&chooser, "ComboBox1");
                EXPECT_EQ(list->currentText(), S("无"));
                list->setFocus();
                press(Qt::Key_Down);
                EXPECT_EQ(list->currentText(), S("蓝色.skn"));
                EXPECT_TRUE(qApp->styleSheet().contains(S("navy")));
                press(Qt::Key_Return);
            });
            skinEntry->trigger();
            settle();
            EXPECT_EQ(db().queryValue(S("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = 1001 AND NAME00 = 'SYSTEMSKIN'")).toString(),
                      S("蓝色.skn"));

            // 关于: the versions, closed with Enter.
            QAction* about = entryByText("关于门诊收费");
            ASSERT_TRUE(about);
            nextModal([&](QDialog& w) {
                EXPECT_EQ(child<QLabel>(&w, "lblSystem")->text(), S("岚舟门诊收费管理台"));
                EXPECT_EQ(child<QLabel>(&w, "lblVerSJXTBB")->text(), S("【05.00.140816.002】"));
                EXPECT_EQ(child<QLabel>(&w, "lbHName")->text(), S("岚舟市第一人民医院"));
                press(Qt::Key_Return);
            });
            about->trigger();
            settle();

            // The public module of the database switch: no query database is configured here.
            QAction* publicSwitch = entryByText("正式库与查询库相互切换");
            ASSERT_TRUE(publicSwitch);
            nextModal([&](QDialog& w) {
                child<QPushButton>(&w, "btnCXK")->setFocus();
                answer(ui::Answer::Ok);
                press(Qt::Key_Space);
                EXPECT_TRUE(messages().last().endsWith(S("您没有定义查询库，无法切换!"))) << messages().last().toStdString();
                press(Qt::Key_Escape);
            });
            publicSwitch->trigger();
            settle();
        });
}

// A child window shares the main window's keys: its own Alt+letter comes first, and a letter it has
// no control for still opens the main menu.
TEST_F(ShellPeripheryRoad, TheOpenWindowsMnemonicsComeBeforeTheMainMenus)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_BR_YYJ_Cir"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_MZYJJ0_Cir000"));
        auto* grid = child<QTableView>(query, "DBGridEh1");
        ASSERT_EQ(grid->model()->rowCount(), 0);
        // "查询(&U)" against the main menu's "系统维护(&U)".
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_GE(grid->model()->rowCount(), 3);

        // No control of the window answers to K: "就诊卡(&K)" opens.
        press(Qt::Key_K, Qt::AltModifier);
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), S("就诊卡(&K)"));
        QTest::keyClick(menu, Qt::Key_Escape);
        settle();
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    });
}

TEST_F(ShellPeripheryRoad, TabsAndTheDepositQuerysColumnFilterAndChooser)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        auto* main = qobject_cast<shell::TfrmMain*>(mainWindow());
        ASSERT_TRUE(main && main->windowTabs());
        QTabBar* tabs = main->windowTabs()->tabs();
        click(S("Action_BR_YYJ_Cir"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_MZYJJ0_Cir000"));
        manualTimers->advanceMs(200);
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), query->windowTitle());

        // All of today's deposits, then the amount column narrowed to 700 .. 800.
        QTest::mouseClick(child<QPushButton>(query, "btnQuery"), Qt::LeftButton);
        settle();
        auto* grid = child<QTableView>(query, "DBGridEh1");
        const int all = grid->model()->rowCount();
        ASSERT_GE(all, 3);
        const int amountColumn = 6;
        int row777 = -1;
        for (int r = 0; r < all; ++r)
            if (grid->model()->index(r, amountColumn).data().toString() == S("777.77"))
                row777 = r;
        ASSERT_GE(row777, 0);
        const QModelIndex cell = grid->model()->index(row777, amountColumn);
        grid->setCurrentIndex(cell);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("查询条件"));
            EXPECT_EQ(focused(), child<QLineEdit>(&d, "EdtNotString1"));
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            typeText(S("800"));
            press(Qt::Key_Return);
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            typeText(S("700"));
            press(Qt::Key_Return);
            press(Qt::Key_Return);   // 确定
        });
        grid->scrollTo(cell);
        settle();
        const QRect rect = grid->visualRect(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        settle();
        int shown = 0;
        for (int r = 0; r < all; ++r)
            shown += grid->isRowHidden(r) ? 0 : 1;
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(grid->isRowHidden(row777));

        // 设  置: every column but the first two moved out and back.
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("设置选项"));
            auto* right = child<QListWidget>(&d, "lstRight");
            EXPECT_EQ(right->count(), grid->model()->columnCount());
            press(Qt::Key_4, Qt::AltModifier);   // <<(&4)
            auto* left = child<QListWidget>(&d, "lstLeft");
            EXPECT_EQ(right->count(), 0);
            left->setFocus();
            left->setCurrentRow(0);
            press(Qt::Key_1, Qt::AltModifier);   // >(&1)
            left->setCurrentRow(0);
            press(Qt::Key_1, Qt::AltModifier);
            EXPECT_EQ(right->count(), 2);
            press(Qt::Key_Q, Qt::AltModifier);   // 确定(&Q)
        });
        QTest::mouseClick(child<QPushButton>(query, "btnSetColumns"), Qt::LeftButton);
        settle();
        EXPECT_FALSE(grid->isColumnHidden(0));
        EXPECT_FALSE(grid->isColumnHidden(1));
        EXPECT_TRUE(grid->isColumnHidden(amountColumn));

        // A new query clears the filter.
        QTest::mouseClick(child<QPushButton>(query, "btnQuery"), Qt::LeftButton);
        settle();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            EXPECT_FALSE(grid->isRowHidden(r));

        // The window closed by its own button loses its tab within one tick.
        QTest::mouseClick(child<QPushButton>(query, "btnExit"), Qt::LeftButton);
        settle();
        manualTimers->advanceMs(200);
        EXPECT_EQ(tabs->count(), 0);
    });
}

} // namespace
} // namespace his::test
