#pragma once

// The employee-insurance bridge stand-in in a test's workstation folder: the library, the
// installation's si.ini, the stand-in's script and the ledger of what the centre did. The test
// target defines HIS_HNHIS_LIB and HIS_SI_INI.

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace his::test {

inline bool installEmployeeBridge(const QString& script = {})
{
    const QString lib = libs::libraryPath(QStringLiteral("HNHISBridge.dll"));
    const QString si = workstation::filePath(QStringLiteral("si.ini"));
    QFile::remove(lib);
    QFile::remove(si);
    if (!QFile::copy(QStringLiteral(HIS_HNHIS_LIB), lib) || !QFile::copy(QStringLiteral(HIS_SI_INI), si))
        return false;
    QFile(si).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile f(workstation::filePath(QStringLiteral("HNHISBridge.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(script.toUtf8());
    return true;
}

inline void scriptEmployeeBridge(const QString& script)
{
    QFile f(workstation::filePath(QStringLiteral("HNHISBridge.ini")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(script.toUtf8());
}

// A settlement the centre holds already (made before the test's own calls), as its ledger keeps it.
inline void employeeCentreHolds(const QString& visit, const QString& business)
{
    QFile f(workstation::filePath(QStringLiteral("HNHISBridge.ledger")));
    if (f.open(QIODevice::Append))
        f.write((QStringLiteral("2018|FUNCNO=2018|YYLSH=|rows=0|JZJLH=") + visit + QStringLiteral("|JSYWH=") + business +
                 QStringLiteral("|ZYZJE=0.00|SBZFJE=0.00\n"))
                    .toUtf8());
}

// The centre's reversal of a settlement it holds, made outside the test's own calls.
inline void employeeCentreReverses(const QString& visit, const QString& business)
{
    QFile f(workstation::filePath(QStringLiteral("HNHISBridge.ledger")));
    if (f.open(QIODevice::Append))
        f.write((QStringLiteral("2005|JZJLH=") + visit + QStringLiteral("|JSYWH=") + business + QStringLiteral("|accepted\n")).toUtf8());
}

// The ledger's lines, oldest first (the stand-in writes GBK).
inline QStringList employeeBridgeLedger(const QString& prefix = {})
{
    QFile f(workstation::filePath(QStringLiteral("HNHISBridge.ledger")));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && line.startsWith(prefix.toLatin1()))
            out << text::fromGbk(line);
    return out;
}

// A person the stand-in knows, with two special diseases.
inline QString employeeBridgePersonScript(const QString& id, const QString& state = QStringLiteral("3"))
{
    return QStringLiteral("[PERSON:%1]\nGMSFHM=%1\nZKBH=PY0001\nXM=Zhang\nDWMC=Panyu Works\nXB=ba1\nCSRQ=19700101\n"
                          "JBYILCBRQ=20000101\nJBYILKBJE=1200.00\nBCYLKBJE=300.00\nJBYILCBZT=%2\nRYLB=11\n"
                          "[DISEASES:%1]\nCount=2\n"
                          "Row1=TZDXSPH=SP01|BZDM=B001|XYTS=30|ZYTS=0|KSSJ=20260101|ZZSJ=20261231|DXLB=1|DJBZ=0\n"
                          "Row2=TZDXSPH=SP02|BZDM=B002|XYTS=15|ZYTS=7|KSSJ=20260301|ZZSJ=20261231|DXLB=1|DJBZ=0\n")
        .arg(id, state);
}

} // namespace his::test
