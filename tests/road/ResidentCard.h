#pragma once

#include "demo/schemes/ResidentDemoData.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "server/tables/Accounts.h"

#include <QDir>
#include <QFile>

namespace his::test {

// The demo's Panyu resident at the card reader: his visit card "K800691" in the reader of the
// workstation folder (the card library and its script) and his deposit account. False when a file
// could not be put in place.
inline bool putResidentCardInReader(db::Connection& db, const QString& workstationFolder)
{
    const QDir workstationDir(workstationFolder);
    db::SaveScope save(db);
    save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('K800691', 'K800691', :p, '1')"),
              {{S("p"), schemes::DemoPanyuResidentPatient}});
    tables::Accounts::open(db, schemes::DemoPanyuResidentPatient, tables::Accounts::DepositClass, Money(), Money(), {});
    save.commit();
    if (!QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))))
        return false;
    QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[PORT1]\r\nCard=1\r\nCardNo=K800691\r\nInnerNo=K800691\r\n");
    return true;
}

} // namespace his::test
