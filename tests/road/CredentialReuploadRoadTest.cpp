#include "InsuranceClientStation.h"
#include "Road.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// The insurance centre's check list names 郑保民's bill of 1 November: the clerk imports it and
// sends the bill's doctor credentials and diagnoses again, for the whole list.
class CredentialReuploadRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        ASSERT_TRUE(client.addToLoginIni());
        // One scripted answer per exchange name, both successful. A fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(client.start(S("[mzxxbc]\nanswer=success\n\n[mzzdxx]\nanswer=success\n").toUtf8()));
    }
    QString received() const
    {
        // An unreadable file gives an empty string, so the caller's search for [mzxxbc] yields -1
        // and its assertion fails there.
        QFile f(QDir(exchange).filePath(S("received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }
    // Taking a QAbstractButton lets radio buttons and check boxes go through the same
    // focus-and-Space path as push buttons. The assertion returns from this helper only; the
    // caller carries on after a failure.
    static void pressButton(QWidget* w, const char* name)
    {
        auto* b = child<QAbstractButton>(w, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }

    QString exchange;
    // Built before SetUp runs; workstationDir is a base class member and therefore already exists.
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(CredentialReuploadRoad, TheCheckListsBillGoesAgainWithCredentialsAndDiagnoses)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString list = QDir(workstationDir.path()).filePath(S("医保核对单.xls"));
        ASSERT_TRUE(QFile::exists(list));
        // A fatal assertion inside the handler leaves only the handler, so this flag tells the
        // outer body whether the walk reached its end.
        bool walked = false;
        nextModal([&](QDialog& w) {
            EXPECT_EQ(w.objectName(), S("FrmMZSF_YSZJBC"));
            EXPECT_TRUE(child<QRadioButton>(&w, "RBYSZJBC")->isChecked());
            EXPECT_FALSE(child<QPushButton>(&w, "BTEXECL")->isEnabled());

            // The check list.
            pressButton(&w, "CBDRYBDJH");
            nextModal([&](QDialog& open) {
                auto* files = qobject_cast<QFileDialog*>(&open);
                ASSERT_TRUE(files);
                // The file name typed into the dialog's own name field, then Enter.
                auto* name = child<QLineEdit>(files, "fileNameEdit");
                ASSERT_TRUE(name);
                name->setFocus();
                name->selectAll();
                typeText(list);
                press(Qt::Key_Return);
            });
            answer(ui::Answer::Ok);
            pressButton(&w, "BTEXECL");
            EXPECT_EQ(child<QLabel>(&w, "Label6")->text(), S("数据源记录数：1")) << messages().join(u'\n').toStdString();
            EXPECT_TRUE(messages().join(u'\n').endsWith(S("数据导入成功")));
            auto* grid = child<QTableView>(&w, "DBGridEh1");
            ASSERT_EQ(grid->model()->rowCount(), 1);

            // Both kinds for the whole list: a credential exchange, then a diagnosis exchange.
            pressButton(&w, "RBYSZJZDXX");
            EXPECT_EQ(grid->model()->rowCount(), 0) << "another kind closes the list";
            pressButton(&w, "BtnQuery");
            ASSERT_EQ(grid->model()->rowCount(), 1);
            int waits = 0;
            // Counting each wait window shows that the two kinds go out as two separate exchanges:
            // one handler is queued for each, and waits must end at 2.
            const auto waitForTheClient = [&](QDialog& wait) {
                EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
                ++waits;
                InsuranceClientStation::pump(wait, *manualTimers);
            };
            nextModal(waitForTheClient);
            nextModal(waitForTheClient);
            pressButton(&w, "btplbc");
            EXPECT_EQ(waits, 2);
            pressButton(&w, "BitBtn3");
            walked = true;
        });
        click(S("Action_SF_YSZJBC"));
        settle();
        ASSERT_TRUE(walked);
        // One snapshot serves both searches, so the two positions can be compared.
        const QString all = received();
        const qsizetype credentials = all.indexOf(S("[mzxxbc]"));
        ASSERT_GE(credentials, 0) << all.toStdString();
        // The count cfxms0=2 is followed by two rows under [mzbcmx], YB-X966001 and YB-X966002,
        // both with credential YSZ966001. The blank lines between the values are part of the
        // expected text.
        EXPECT_TRUE(all.mid(credentials).contains(
            S("\r\ncardno=YBK966001\r\nmzlsh0=YBOLD966002\r\ndjlsh0=DJ966001\r\nksbm00=201\r\nksmc00=内科门诊\r\ncfxms0=2\r\n"
              "[mzbcmx]\r\nYB-X966001\r\nYSZ966001\r\n\r\n1\r\n\r\nYB-X966002\r\nYSZ966001\r\n")))
            << all.mid(credentials).toStdString();
        const qsizetype diagnoses = all.indexOf(S("[mzzdxx]"));
        // Proves the order as well as the presence: credentials is at least 0 here, so a missing
        // section at -1 fails too.
        ASSERT_GT(diagnoses, credentials) << all.toStdString();
        EXPECT_TRUE(all.mid(diagnoses).contains(S("\r\nmzlsh0=YBOLD966002\r\ncardno=YBK966001\r\nmzzd01=J06.9\r\nzdmc01=急性上呼吸道感染\r\n")))
            << all.mid(diagnoses).toStdString();
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
