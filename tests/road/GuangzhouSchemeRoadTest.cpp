/*
 * Drives the running program by key and mouse through two charges that a separate insurer process
 * settles, then checks the outcome in the database. SetUp stores the exchange login and writes two
 * ini files into the workstation directory before start() logs in. Both tests go through
 * matchAndChoose, which leaves a fee window open, and then chargeThroughTheInsurer, which submits
 * the item, runs the insurer process and takes the payment. The registration numbers typed and the
 * visit numbers looked up share one date, the server's, kept in today.
 */
#include "Road.h"

#include "charge/ui/FeeGridModel.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/PasswordForms.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// The demo's Guangzhou patient 陈广州: his visit found in the Guangzhou search, matched to the
// insurer's registration through the picker, an item keyed, "提交医保", the insurer's client (its
// stand-in) settles, F12 takes the settlement, the patient pays his part and the invoice prints.
class GuangzhouSchemeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        const db::ConnectParams p = database().programParams();
        const bool pg = p.alias.backend == db::Backend::Postgres;
        // On Postgres the exchange login is the program's own user and password, elsewhere the
        // fixed pair YBJK and any. The same user goes into the XT_DBMS00 row and into
        // ybjklogin.ini, which holds no password itself.
        const QString user = pg ? p.user : S("YBJK");
        const QString password = pg ? p.password : S("any");
        {
            db::SaveScope save(db());
            // The exchange login may be the program's own: its row then carries the password.
            const db::Params login{{S("u"), user.toUpper()}, {S("p"), session::LegacyEncodePassword(password)}};
            // A result of 0 means no row was changed, and then one is inserted. Both sides of the
            // comparison are upper-cased, so a name stored in lower case is updated and gets no
            // second row.
            if (save.exec(S("UPDATE XT_DBMS00 SET SJKMM0 = :p, SYZT00 = '1' WHERE UPPER(SJKYH0) = :u"), login) == 0)
                save.exec(S("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKMM0) VALUES (:u, '1', :p)"), login);
            save.commit();
        }
        write("ybjklogin.ini", S("[MAIN]\r\nSERVERNAME=TESTDB\r\nDBName=%1\r\nUSERNAME=%2\r\n").arg(p.schema, user));
        write("ExchangeInsurer.ini", S("[Database]\r\nAlias=TESTDB\r\nUser=%1\r\nPassword=%2\r\nSchema=%3\r\n[Settle]\r\nFundRatio=0.6\r\n")
                                         .arg(p.user, p.password, p.schema));
        recordPrinting();
        today = db().serverNow().date().toString(S("yyyyMMdd"));
    }
    void write(const char* name, const QString& text)
    {
        QFile f(workstationDir.filePath(QString::fromLatin1(name)));
        // A failed open ends this helper alone; SetUp records the failure and carries on with its
        // next step.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The insurer's client takes the submitted items and settles the visit.
    void insurerSettles(const char* kind, const QString& visitNo)
    {
        QProcess standIn;
        standIn.start(QString::fromUtf8(HIS_EXCHANGE_INSURER),
                      {workstationDir.filePath(S("ExchangeInsurer.ini")), S("settle"), QString::fromLatin1(kind), visitNo});
        // A run longer than 60 seconds is fatal for this helper. A nonzero exit code is recorded
        // with both output streams, and the caller goes on.
        ASSERT_TRUE(standIn.waitForFinished(60000));
        EXPECT_EQ(standIn.exitCode(), 0) << standIn.readAllStandardError().toStdString() << standIn.readAllStandardOutput().toStdString();
    }
    // In the search: the visit by its registration number, matched through the picker (no number
    // typed), then chosen; the fee window opens.
    void matchAndChoose(QDialog& search, qint64 visit)
    {
        QLineEdit* field = clickSearchRegistrationField(search);
        ASSERT_TRUE(field);
        // The last four digits of the visit, zero-padded, follow the date: 800891 % 10000 is 891,
        // typed as 0891. The tests build their visit numbers with the same ending.
        typeText(today + QString::number(visit % 10000).rightJustified(4, u'0'));
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableWidget>(&search, "DBGrid1");
        ASSERT_TRUE(grid && grid->rowCount() == 1) << messages().join(u'\n').toStdString();
        auto* match = child<QPushButton>(&search, "btnYBDY");
        ASSERT_TRUE(match && match->isEnabled());
        // The replies are lined up before the click because the dialogs open while the click is
        // still being handled: input, picker, then the success message.
        dialogs.cancelInput();
        nextModal([](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), S("医保对应---选择就医登记号"));
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows && rows->rowCount() == 1);
            press(Qt::Key_Return);
        });
        answer(ui::Answer::Ok); // 医保挂号对应操作成功！
        QTest::mouseClick(match, Qt::LeftButton);
        settle();
        ASSERT_TRUE(child<QPushButton>(&search, "btnSelect")->isEnabled()) << messages().join(u'\n').toStdString();
        dialogs.drive([](QDialog&) { return int(QDialog::Rejected); }); // the visit's special disease: none
        QTest::mouseClick(child<QPushButton>(&search, "btnSelect"), Qt::LeftButton);
        settle();
    }
    // An item keyed, submitted, settled by the insurer, saved with F12 and paid.
    void chargeThroughTheInsurer(QWidget* fee, const char* kind, const QString& visitNo, const char* settlements)
    {
        auto* g = child<QTableView>(fee, "SGridSFXM00");
        ASSERT_TRUE(g);
        const QModelIndex name = g->model()->index(0, charge::FeeGridModel::Name);
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // table itself.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(name).center());
        settle();
        // The picker comes up on the X key sent below, so its handler has to be registered first.
        nextModal([](QDialog& picker) {
            typeText(S("dt"));
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows && rows->rowCount() > 0);
            press(Qt::Key_Return);
        });
        press(Qt::Key_X);
        settle();
        const QString total = child<QLineEdit>(fee, "edHJJE00")->text();
        ASSERT_FALSE(total.isEmpty()) << messages().join(u'\n').toStdString();

        answer(ui::Answer::Ok); // 医保费用提交成功！
        QTest::mouseClick(child<QPushButton>(fee, "btnTJYB"), Qt::LeftButton);
        settle();
        ASSERT_TRUE(child<QPushButton>(fee, "btnOK")->isEnabled()) << messages().join(u'\n').toStdString();
        // The insurer process settles what was submitted, so it runs after btnTJYB and before F12,
        // which needs its result.
        insurerSettles(kind, visitNo);

        nextModal([](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes); // 确认合计实收[折合人民币]为：…
        answer(ui::Answer::Ok); // 请准备好发票，开始打印！
        // press() names no target widget, so the fee window and its button get the focus before
        // F12 is sent.
        fee->activateWindow();
        child<QPushButton>(fee, "btnOK")->setFocus();
        press(Qt::Key_F12);
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT DRBZ FROM %1 WHERE JYDJH = :j").arg(QString::fromLatin1(settlements)), {{S("j"), visitNo}}).toInt(), 1)
            << messages().join(u'\n').toStdString();
        // The count has no condition: it expects exactly one row in the whole table, so it relies
        // on SF_GDYBJS being empty when the test starts.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBJS")).toInt(), 1);
        EXPECT_FALSE(printed.empty()) << "the invoice";
        // A reply left over would mean that an expected dialog did not appear.
        EXPECT_EQ(dialogs.pending(), 0) << messages().join(u'\n').toStdString();
    }
    QString today;
};

TEST_F(GuangzhouSchemeRoad, ShiftF2MatchesSubmitsAndChargesWithTheInsurersSettlement)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // Here the search is modal: the visit is matched and chosen inside the handler, and the
        // fee window is looked up once the key press has returned.
        nextModal([&](QDialog& search) {
            EXPECT_EQ(search.objectName(), S("frmMZSF_FYXX00_Search_gdyb"));
            matchAndChoose(search, 800891);
        });
        press(Qt::Key_F2, Qt::ShiftModifier);
        settle();
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gdyb")) << messages().join(u'\n').toStdString();
        chargeThroughTheInsurer(fee, "mz", S("GZ") + today + S("0891"), "HIS_MZJS");
    });
}

TEST_F(GuangzhouSchemeRoad, ShiftF3DoesTheSameForTheSpecialOutpatient)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        press(Qt::Key_F3, Qt::ShiftModifier);
        settle();
        QDialog* search = nullptr;
        // This search is not caught by a modal handler but looked up among the visible top-level
        // windows. It stays open during the charge and is closed at the end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("frmMZSF_FYXX00_Search_gdmt") && w->isVisible())
                search = qobject_cast<QDialog*>(w);
        ASSERT_TRUE(search);
        matchAndChoose(*search, 800892);
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gdmt")) << messages().join(u'\n').toStdString();
        chargeThroughTheInsurer(fee, "mt", S("MT") + today + S("0892"), "HIS_FYJS");
        search->close();
        settle();
    });
}

} // namespace
} // namespace his::test
