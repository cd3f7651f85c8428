// Stand-in of the public-module library: dll_public records each call in "publicdll.log" beside
// itself (the module name, the identity record, and the number of modules it reads through the
// connection it was handed), and raises an error for a module its "publicdll.ini" names under
// [publicdll] Raise.

#include "DeviceIni.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <fstream>
#include <stdexcept>
#include <string>

#define PUBLIC_EXPORT extern "C" __attribute__((visibility("default")))

// The identity record as the program passes it, by value.
struct TallvarRecord {
    const char* operatorName;
    const char* badgeNo;
    int operatorId;
    const char* hospitalFullName;
    const char* departmentName;
    int departmentId;
};

PUBLIC_EXPORT void dll_public(const char* moduleName, TallvarRecord identity, const char* connectionName, void* application,
                              void* screen)
{
    const std::string folder = ickdll::libraryFolder();
    const std::string module = moduleName ? moduleName : "";
    long modules = -1;
    QSqlDatabase db = QSqlDatabase::database(QString::fromUtf8(connectionName ? connectionName : ""), false);
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM XT_XTMK00")) && q.next())
            modules = q.value(0).toLongLong();
    }
    std::ofstream(folder + "publicdll.log", std::ios::app | std::ios::binary)
        << module << '|' << identity.operatorName << '|' << identity.badgeNo << '|' << identity.operatorId << '|'
        << identity.hospitalFullName << '|' << identity.departmentName << '|' << identity.departmentId << '|' << modules
        << '|' << (application ? "app" : "-") << '|' << (screen ? "screen" : "-") << '\n';
    const ickdll::DeviceIni ini(folder + "publicdll.ini");
    if (!module.empty() && ini.get("publicdll", "Raise") == module)
        throw std::runtime_error("module failed");
}
