#pragma once

#include "support/Fixtures.h"
#include "shell/ui/DataModule.h"
#include "session/LoginIni.h"
#include "session/PasswordForms.h"
#include "session/StaffCard.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimerEvent>
#include <gtest/gtest.h>

namespace his::test {

using namespace his::shell;

inline const QString Hospital = QStringLiteral("100001");

// A workstation whose aliases.ini and Login.INI point at the test database, with one hospital,
// the schema password stored the way an installation stores it, and the operator A1001 (no. 7).
class ConnectedWorkstation : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        gTerminateRequested = false;
        dm = std::make_unique<TfrmDB>();
        const db::ConnectParams p = test::database().programParams();
        const QByteArray aliases = testAliasesIni(p);
        write(QStringLiteral("aliases.ini"), aliases);
        write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n");
        schemaPassword = p.alias.backend == db::Backend::Postgres ? p.password : QStringLiteral("any");
        exec(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES (:id, '岚舟市第一人民医院', '岚舟一院', '1')"),
             {{QStringLiteral("id"), Hospital}});
        exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00) VALUES (7, 'A1001', '张敏', '1')"));
        storePassword(session::EncodePassword(Hospital, schemaPassword), QString());
    }
    void TearDown() override
    {
        gTerminateRequested = false;
        dm.reset();
        DbTest::TearDown();
    }
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(workstationDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
    void storePassword(const QString& desForm, const QString& legacyForm)
    {
        exec(QStringLiteral("DELETE FROM XT_DBMS00"));
        exec(QStringLiteral("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, SJKMM0) VALUES ('his_mzsf_01', '1', :kl, :mm)"),
             {{QStringLiteral("kl"), desForm}, {QStringLiteral("mm"), legacyForm}});
    }
    bool connect(const QString& user = QStringLiteral("a1001"))
    {
        return dm->ConnectDatabase(QStringLiteral("secret"), user, QStringLiteral("岚舟门诊收费管理台"), QStringLiteral("4"));
    }
    qint64 logRows()
    {
        return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTLJ00")).toInt();
    }
    QString schemaPassword;
    std::unique_ptr<TfrmDB> dm;
};


// Alt+<key> as the operator presses it on an active window. The button the shortcut reaches
// shows itself pressed and clicks when its short press animation ends; the test ends the
// animation at once instead of waiting for it. False when no button was pressed.
inline bool pressMnemonic(QWidget* window, Qt::Key key, QAbstractButton* button)
{
    QTest::keyClick(window, key, Qt::AltModifier);
    if (!button->isDown())
        return false;
    for (const QAbstractEventDispatcher::TimerInfo& t : QAbstractEventDispatcher::instance()->registeredTimers(button)) {
        QTimerEvent end(t.timerId);
        QCoreApplication::sendEvent(button, &end);
    }
    return true;
}

// Hands out the employee card the test puts in the reader.
class FakeStaffCards : public session::StaffCardReader {
public:
    void PrepareCardReaders() override { ++prepared; }
    bool ReadValidIcCard(const QString&, QString& cardNo, int& employeeNo, QString&, QString&) override
    {
        ++reads;
        if (employee <= 0)
            return false;
        cardNo = QStringLiteral("C0007");
        employeeNo = employee;
        return true;
    }
    void SendVoiceShow(const QString&, const QString&) override {}
    int employee = 0;
    int reads = 0;
    int prepared = 0;
};

// Password logins for system "4": operator A1001 (no. 7, password "pw") at the cash desk 101 and
// B2002 (no. 8, "pb") at the emergency cash desk 102.
inline void seedTwoDesks(db::Connection& c)
{
    c.exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES ('4', '0', '1')"));
    c.exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES "
                          "(101, '门诊收费处', '101', '1', :h), (102, '急诊收费处', '102', '1', :h)"),
           {{QStringLiteral("h"), Hospital}});
    c.exec(QStringLiteral("UPDATE BM_YGBM00 SET BMBH00 = 101, YHKL00 = :h WHERE YGBH00 = 7"),
           {{QStringLiteral("h"), session::HashPassword(7, QStringLiteral("pw"))}});
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YHKL00) "
                          "VALUES (8, 'B2002', '李强', '1', 102, :h)"),
           {{QStringLiteral("h"), session::HashPassword(8, QStringLiteral("pb"))}});
}

} // namespace his::test
