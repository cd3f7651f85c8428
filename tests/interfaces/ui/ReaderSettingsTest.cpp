// The card-reader settings window and the insurance exchange database's connection.
#include "support/Fixtures.h"

#include "interfaces/engine/CardReaderSettings.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "interfaces/ui/TfrmICK_DKJXX.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "session/LoginIni.h"
#include "session/PasswordForms.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

// Holds what both sides of the settings window need: card kinds and reader models in the database,
// and Login.INI together with the session globals. The window tests call configure() before they
// create the window.
class ReaderSettingsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope save(db());
        // The kind codes are those configure() uses, so each configured kind has a row here;
        // SYBZ00 differs in all three rows.
        save.exec(S("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('SLE4442', '院内卡', '0', '1'), "
                    "('YB-SBK', '社保卡', '1', '2'), ('M1', '员工卡', '0', '3')"));
        save.exec(S("INSERT INTO IC_KJDM00 (KJDH00, KJMC00, SYBZ00) VALUES ('MW-CPU', '明华读卡器', 1), ('DK-100', '德卡读卡器', 2)"));
        save.commit();
    }
    void TearDown() override
    {
        // The exchange connection is kept by name for the whole run. Without closing it, the next
        // test's ConnectInsuranceFrontDb() would find this one and never read its own settings.
        db::closeConnection(QString::fromLatin1(InsuranceFrontDbName));
        DbTest::TearDown();
    }
    // Login.INI as the workstation had it, read in as the login reads it.
    void configure(const char* ports, const char* models, const char* kinds, const char* staff2)
    {
        ini::IniFile file(loginIni());
        // YGKL2 is OLD2 in the file whatever staff2 is, while the global below takes staff2. The
        // difference lets a test see whether confirming the window wrote the key.
        for (const auto& [key, value] : {std::pair{"COM", ports}, {"ICKJ", models}, {"BRKL", kinds}, {"YGKL2", "OLD2"},
                                         {"COMIN", "0"}, {"YGKL", "M1"}, {"YBKL", "YB-SBK"}})
            file.writeString(S("ICK"), S(key), S(value));
        file.save();
        // The lists in memory end with a semicolon and those in the file do not: ports "1;3" are
        // stored as "1;3" and held as "1;3;".
        session::gCardReaderPortsText = S(ports) + u';';
        session::gCardReaderTypesText = S(models) + u';';
        session::gPatientCardTypesText = S(kinds) + u';';
        session::gStaffCardType = S("M1");
        session::gStaffCardType2 = S(staff2);
        session::loginIni.insuranceClient.cardType = S("YB-SBK");
        session::gCardPortInUse = S("0");
        // This comes last because the reader globals the tests check, such as gCardReaderPorts,
        // are worked out from the texts set above.
        SetUpCardReaders();
    }
    QString loginIni() const { return QDir(workstation::folder()).filePath(S("Login.INI")); }
    // The file is opened anew for each call, so the value is the one on disk. The default "(none)"
    // tells a missing key from an empty one.
    QString ick(const char* key) const { return ini::IniFile(loginIni()).readString(S("ICK"), S(key), S("(none)")); }
};

TEST_F(ReaderSettingsTest, APortBeyondTheFourthIsUsbAndConfirmedAs100)
{
    configure("7", "MW-CPU", "SLE4442", "");
    TfrmICK_DKJXX w;
    w.show();
    // The first index is the page and the second the button. Buttons 0 to 3 stand for COM1 to COM4
    // and button 4 for USB, so port 7 lands on button 4.
    EXPECT_TRUE(w.RadioGroupKJ[0][4]->isChecked()) << "the reader shows USB";
    EXPECT_EQ(gCardReaderPorts[0], UsbReaderPort);
    EXPECT_FALSE(w.PageControl1->isTabVisible(1));
    // Checking this button makes the confirmation set gCardPortInUse to "1" for the running
    // program, while COMIN in the file keeps its "0".
    w.COMINOn->setChecked(true);
    w.BitBtn3Click();
    EXPECT_EQ(ick("COM"), S("100"));
    EXPECT_EQ(ick("ICKJ"), S("MW-CPU"));
    EXPECT_EQ(ick("BRKL"), S("SLE4442"));
    EXPECT_EQ(session::gCardPortInUse, S("1")) << "the port is held for this run";
    EXPECT_EQ(ick("COMIN"), S("0")) << "COMIN is never written";
    EXPECT_EQ(ick("YGKL2"), S("OLD2")) << "an empty second staff kind leaves the file's";
}

TEST_F(ReaderSettingsTest, OneReaderOnCom2AfterTwo)
{
    configure("1;3", "MW-CPU;DK-100", "SLE4442;YB-SBK", "NEW2");
    TfrmICK_DKJXX w;
    w.show();
    EXPECT_TRUE(w.PageControl1->isTabVisible(1));
    EXPECT_TRUE(w.RadioGroupKJ[1][2]->isChecked());
    // The argument is the number of readers, so 1 leaves just the first page visible.
    w.RdGroupKJSClick(1);
    EXPECT_FALSE(w.PageControl1->isTabVisible(1)) << "pages 2-4 hide with one reader";
    // Button 1 is COM2, so the window now differs from the configured port 1 and the write can be
    // told from the old value.
    w.RadioGroupKJ[0][1]->setChecked(true);
    w.BitBtn3Click();
    // Both old entries "1;3" give way to the single "2"; the second model and card kind are
    // dropped in the same way.
    EXPECT_EQ(ick("COM"), S("2"));
    EXPECT_EQ(ick("ICKJ"), S("MW-CPU"));
    EXPECT_EQ(ick("BRKL"), S("SLE4442"));
    EXPECT_EQ(ick("YGKL2"), S("NEW2"));
    // Confirming updates the globals as well as the file, so the running program uses the new
    // reader without a fresh login.
    EXPECT_EQ(gCardReaderCount, 1);
    EXPECT_EQ(gCardReaderPort, 2);
}

// The exchange database: the alias and login of ybjklogin.ini, the login's password from the
// password table; opened once for the run; no built-in login.
TEST_F(ReaderSettingsTest, TheExchangeDatabaseOpensOnceByItsAliasAndLogin)
{
    // The new alias points back at the test's own database, so rows written through db() can be
    // counted through the exchange connection.
    const db::ConnectParams& own = db().params();
    // On PostgreSQL the exchange login is the cluster's schema role with its password.
    const bool pg = own.alias.backend == db::Backend::Postgres;
    // PostgreSQL checks the password at connect time, so there it must be the real one, taken from
    // the environment when the connection parameters carry none. With SQLite a made-up value will
    // do.
    const QString secret = pg ? (own.password.isEmpty() ? qEnvironmentVariable("HIS_PG_SCHEMA_PASSWORD") : own.password) : S("plain-secret");
    {
        // The braces close the file, and so flush it, before the connection code looks up the
        // alias. Appending keeps the sections already there.
        QFile aliases(QDir(workstation::folder()).filePath(S("aliases.ini")));
        ASSERT_TRUE(aliases.open(QIODevice::Append | QIODevice::Text));
        QString section = S("\n[YBQZ]\n");
        if (own.alias.backend == db::Backend::Postgres)
            section += S("driver=postgres\nhost=%1\nport=%2\ndatabase=%3\n").arg(own.alias.host).arg(own.alias.port).arg(own.alias.database);
        else
            section += S("driver=sqlite\nfile=%1\n").arg(QDir(own.folder).absoluteFilePath(own.alias.file));
        aliases.write(section.toUtf8());
    }
    const QString login = pg ? (own.user.isEmpty() ? qEnvironmentVariable("HIS_PG_SCHEMA_ROLE") : own.user) : S("ybuser");
    {
        db::SaveScope save(db());
        // The login is stored in upper case and its password in encoded form. The 'sa' row would
        // also yield a password, so the first attempt below can fail just for want of a login
        // name.
        save.exec(S("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKMM0) VALUES (:u, '1', :p), ('sa', '1', :p)"),
                  {{S("u"), login.toUpper()}, {S("p"), session::LegacyEncodePassword(secret)}});
        save.commit();
    }
    const auto writeIni = [](const QString& text) {
        QFile f(QDir(workstation::folder()).filePath(S("ybjklogin.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    // No login named: nothing is opened, whatever the table holds for "sa".
    writeIni(S("[MAIN]\nSERVERNAME=YBQZ\nDBName=%1\n").arg(own.schema));
    // A failed connection shows two messages, each of which takes one queued answer.
    dialogs.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    EXPECT_FALSE(ConnectInsuranceFrontDb());
    EXPECT_FALSE(db::hasConnection(QString::fromLatin1(InsuranceFrontDbName)));
    ASSERT_GE(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(S("连接医保数据库失败！，请稍后再试。")));
    EXPECT_EQ(dialogs.shown()[1].text, S("连接医保前置服务器失败！"));
    for (const test::ShownDialog& d : dialogs.shown())
        EXPECT_FALSE(d.text.contains(secret)) << "the password never shows";
    // Emptied so that the last check of the test sees no messages but those of the successful
    // calls.
    dialogs.clear();

    writeIni(S("[MAIN]\nSERVERNAME=YBQZ\nDBName=%1\nUSERNAME=%2\n").arg(own.schema, login));
    ASSERT_TRUE(ConnectInsuranceFrontDb()) << (dialogs.shown().empty() ? std::string() : dialogs.shown()[0].text.toStdString());
    // Kept as a reference so its address can be compared after the second call.
    db::Connection& yb = db::connection(QString::fromLatin1(InsuranceFrontDbName));
    EXPECT_EQ(yb.queryValue(S("SELECT COUNT(*) FROM XT_DBMS00")).toInt(), 2);
    // Opened once: a second call reads neither the settings nor the password table.
    QFile::remove(QDir(workstation::folder()).filePath(S("ybjklogin.ini")));
    {
        db::SaveScope save(db());
        save.exec(S("DELETE FROM XT_DBMS00"));
        save.commit();
    }
    // The settings file and the password rows are both gone, so success here can come only from
    // the connection already open.
    EXPECT_TRUE(ConnectInsuranceFrontDb());
    EXPECT_EQ(&db::connection(QString::fromLatin1(InsuranceFrontDbName)), &yb);
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
