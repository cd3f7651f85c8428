#pragma once

#include "Road.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace his::test {

// The insurance client's stand-in as its own process on the workstation's exchange folder
// (Login.INI YBJK DIR), scripted by its INI; and the program's wait for it, whose poll timer the
// road moves on while the client answers in real time.
class InsuranceClientStation {
public:
    explicit InsuranceClientStation(const QString& workstation) : m_folder(workstation) {}
    ~InsuranceClientStation() { stop(); }

    // Points the workstation's Login.INI at the folder.
    bool addToLoginIni() const
    {
        // The main window asks at login when the folder is missing.
        QFile ini(QDir(m_folder).filePath(QStringLiteral("Login.INI")));
        if (!QDir(m_folder).mkpath(QStringLiteral("ybjk")) || !ini.open(QIODevice::Append))
            return false;
        ini.write("[YBJK]\r\nDIR=" + QDir(m_folder).filePath(QStringLiteral("ybjk")).toUtf8() + "\r\nEXE=YYSFJK\r\n");
        return true;
    }
    bool start(const QByteArray& scenario)
    {
        QFile ini(QDir(m_folder).filePath(QStringLiteral("YYSFJK.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[MAIN]\nDIR=ybjk\nPOLLMS=20\n" + scenario);
        ini.close();
        m_process.start(QStringLiteral(HIS_INSURANCE_CLIENT), {ini.fileName()});
        return m_process.waitForStarted(5000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // Runs the wait dialog until the client's reply closes it (ten seconds at most): its poll
    // timer is moved on while the client answers in real time.
    static void pump(QDialog& wait, ManualTimers& timers)
    {
        for (int round = 0; round < 500 && wait.isVisible(); ++round) {
            timers.advanceMs(100);
            QTest::qWait(20);
        }
    }

private:
    QString m_folder;
    QProcess m_process;
};

} // namespace his::test
