#pragma once

// The residents' insurance bridge stand-in in a test's workstation folder: the library, the
// installation's si_jm.ini, the stand-in's script, its ledger and its call log. The test target
// defines HIS_HNB_LIB and HIS_SI_JM_INI.

#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"
#include "schemes/engine/ResidentSubmission.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace his::test {

// One fee line as the residents' upload carries it: a single item of `amount`, 20% self-paid.
inline schemes::ResidentLine residentUploadLine(const char* name, const char* amount)
{
    schemes::ResidentLine l;
    l.name = QString::fromUtf8(name);
    l.insItemCode = QStringLiteral("Y01");
    l.hospitalCode = QStringLiteral("H01");
    l.invoiceItemCode = QStringLiteral("05");
    l.selfPayRatio = QStringLiteral("0.2");
    l.price = l.amount = QString::fromLatin1(amount);
    l.quantity = QStringLiteral("1");
    return l;
}

// Both Panyu bridges unloaded and their process values cleared.
inline void resetPanyuBridges()
{
    interfaces::resetResidentBridge();
    interfaces::resetEmployeeBridge();
    session::resetResidentInsurance();
    session::resetEmployeeInsurance();
}

inline void scriptResidentBridge(const QString& script)
{
    QFile f(workstation::filePath(QStringLiteral("HNBridge.ini")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(script.toUtf8());
}

inline bool installResidentBridge(const QString& script = {})
{
    const QString lib = libs::libraryPath(QStringLiteral("HNBridge.dll"));
    const QString si = workstation::filePath(QStringLiteral("si_jm.ini"));
    QFile::remove(lib);
    QFile::remove(si);
    for (const char* file : {"HNBridge.ledger", "HNBridge.log", "HNBridge.centre"})
        QFile::remove(workstation::filePath(QString::fromLatin1(file)));
    if (!QFile::copy(QStringLiteral(HIS_HNB_LIB), lib) || !QFile::copy(QStringLiteral(HIS_SI_JM_INI), si))
        return false;
    QFile(si).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    scriptResidentBridge(script);
    return true;
}

// A visit and its settlement the centre holds already (made before the test's own calls).
inline void residentCentreHolds(const QString& visit, const QString& business)
{
    QFile f(workstation::filePath(QStringLiteral("HNBridge.centre")));
    if (f.open(QIODevice::Append))
        f.write((QStringLiteral("VISIT|") + visit + QStringLiteral("\nSETTLED|") + visit + QLatin1Char('|') + business +
                 QStringLiteral("|0|0\n"))
                    .toUtf8());
}

// The lines of the stand-in's ledger or call log that start with `prefix`, oldest first.
inline QStringList residentBridgeLines(const char* file, const QString& prefix = {})
{
    QFile f(workstation::filePath(QString::fromLatin1(file)));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && text::fromGbk(line).startsWith(prefix))
            out << text::fromGbk(line);
    return out;
}

// A resident the stand-in knows, in the given insured state, with two approved diseases.
inline QString residentPersonScript(const QString& id, const QString& state = QStringLiteral("1"))
{
    return QStringLiteral("[PERSON:%1]\nGMSFHM=%1\nZKBH=JM0001\nXM=Li Si\nXB=2\nCSRQ=19500101\nRYLB=6\n"
                          "ZYYILCBRQ=20100101\nZYYILCBZT=%2\nZYYLKBJE=800.00\nJISFS=1\n"
                          "[DISEASES:%1]\nCount=2\n"
                          "Row1=TZDXSPH=JS01|BZDM=M01|KSSJ=20260101|ZZSJ=20261231|DXLB=1|DJBZ=0\n"
                          "Row2=TZDXSPH=JS02|BZDM=M02|KSSJ=20260301|ZZSJ=20261231|DXLB=1|DJBZ=0\n")
        .arg(id, state);
}

} // namespace his::test
