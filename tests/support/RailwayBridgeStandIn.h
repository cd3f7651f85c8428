#pragma once

// The railway-insurance bridge stand-in in a test's workstation folder: the library, the
// installation's gtyb.ini, the stand-in's script, its ledger and its call log. The test target
// defines HIS_HG_LIB and HIS_GTYB_INI.

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace his::test {

inline void scriptRailwayBridge(const QString& script)
{
    QFile f(workstation::filePath(QStringLiteral("HG_interface.ini")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(script.toUtf8());
}

inline bool installRailwayBridge(const QString& script = {})
{
    const QString lib = libs::libraryPath(QStringLiteral("HG_interface.dll"));
    const QString ini = workstation::filePath(QStringLiteral("gtyb.ini"));
    QFile::remove(lib);
    QFile::remove(ini);
    QFile::remove(workstation::filePath(QStringLiteral("HG_interface.centre")));
    if (!QFile::copy(QStringLiteral(HIS_HG_LIB), lib) || !QFile::copy(QStringLiteral(HIS_GTYB_INI), ini))
        return false;
    QFile(ini).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    scriptRailwayBridge(script);
    return true;
}

// A settlement the centre holds already (made before the test's own calls).
inline void railwayCentreHolds(const QString& serial, const QString& type)
{
    QFile f(workstation::filePath(QStringLiteral("HG_interface.centre")));
    if (f.open(QIODevice::Append))
        f.write((QStringLiteral("SETTLED|") + serial + QLatin1Char('|') + type + QLatin1Char('\n')).toUtf8());
}

// The centre's reversal of a settlement it holds, made outside the test's own calls.
inline void railwayCentreReverses(const QString& serial)
{
    QFile f(workstation::filePath(QStringLiteral("HG_interface.centre")));
    if (f.open(QIODevice::Append))
        f.write((QStringLiteral("REVERSED|") + serial + QLatin1Char('\n')).toUtf8());
}

// A key of gtyb.ini changed in place (the stand-in's table is the installation's).
inline void setGtybValue(const QString& key, const QString& value)
{
    QFile f(workstation::filePath(QStringLiteral("gtyb.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    for (QString& line : lines)
        if (line.startsWith(key + QLatin1Char('=')))
            line = key + QLatin1Char('=') + value;
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
}

// The lines of the stand-in's ledger or log, oldest first (GBK).
inline QStringList railwayBridgeLines(const QString& file, const QString& prefix = {})
{
    QFile f(workstation::filePath(file));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && text::fromGbk(line).startsWith(prefix))
            out << text::fromGbk(line);
    return out;
}
inline QStringList railwayBridgeLedger(const QString& prefix = {})
{
    return railwayBridgeLines(QStringLiteral("HG_interface.ledger"), prefix);
}
inline QStringList railwayBridgeLog(const QString& prefix = {})
{
    return railwayBridgeLines(QStringLiteral("HG_interface.log"), prefix);
}

// The card in the reader and the person the centre knows by it, for the ordinary (1010), chronic
// (1310, with two approved diseases) and special (1610) queries.
inline QString railwayPersonScript(const QString& card = QStringLiteral("GT0001"),
                                   const QString& indi = QStringLiteral("8800123"))
{
    const QString person = QStringLiteral("indi_id=%1|name=Li Tie|sex=1|idcard=440102196505051234|insr_code=GTB0001|"
                                          "corp_name=Railway Works|last_balance=856.40|pers_name=在职|"
                                          "official_name=无|position_name=工人|special_name=无|work_type=无|"
                                          "city_name=|folk_name=汉族")
                               .arg(indi);
    return QStringLiteral("[CARD]\nCardNo=%1\n"
                          "[FUNC:1010]\nAnswer=1\nRows=1\nRow1=%2\n"
                          "[FUNC:1310]\nAnswer=1\nRows=1\nRow1=%2\nspecinfo.Rows=2\n"
                          "specinfo.Row1=icd=M001|disease=高血压|apply_type=门慢|apply_date=20260101|valid_date=20261231|serial_apply=A1\n"
                          "specinfo.Row2=icd=M002|disease=糖尿病|apply_type=门慢|apply_date=20260201|valid_date=20261231|serial_apply=A2\n"
                          "[FUNC:1610]\nAnswer=1\nRows=1\nRow1=%2\n")
        .arg(card, person);
}

} // namespace his::test
