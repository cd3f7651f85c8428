#pragma once

#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace his::db {
class Connection;
}
namespace his::ini {
class IniFile;
}
namespace his::libs {
class Library;
}

// What the Panyu bridges (employees' HNHISBridge.dll, residents' HNBridge.dll) share: the library
// loaded on first use, the function table of their INI file, the library's own message, the
// destruction of a call instance and the disease dictionary.
namespace his::interfaces {

// One function of a table (position 1 on; position 0 stays empty).
struct BridgeFunction {
    QString section;
    int funcNo = 0, paramCount = 0, datasetCount = 0, returnCount = 0;
};

// The parameter names of an entry: the function number's own name first, then the PARAM keys;
// titles "功能号" then PARAMNAME.
struct BridgeParamNames {
    QStringList names, titles;
};

// One entry of a disease dictionary (bm_pybzbm, bm_pyjmbz).
struct BridgeDisease {
    QString code, name, itemKind;
};

namespace bridge {

// The library in `slot`, loaded on first use; nothing when it cannot be loaded.
libs::Library* loaded(std::unique_ptr<libs::Library>& slot, const char* fileName);

// A count of the table: a non-number is refused rather than read as 0.
int tableCount(const ini::IniFile& f, const QString& section, const QString& key);

// The counts of the entry at `position` of section "业务功能" (its FUNCn names the section).
BridgeFunction readFunction(const ini::IniFile& f, int position);
// FUNCCOUNT of the table.
int functionCount(const ini::IniFile& f);

BridgeParamNames paramNames(const ini::IniFile& f, const BridgeFunction& fn, const QString& firstName);

// GetSysMessage of an instance.
QString sysMessage(libs::Library& lib, int instance);

// DestroyInstance; a refusal is told as "<library>释放调用实例操作异常！".
void destroyInstance(Ask& ask, libs::Library& lib, int instance, const QString& libraryTitle);

// The dictionary table's rows (BZDM00, BZMC00, JCXMLB); nothing when it is empty.
std::vector<BridgeDisease> loadDiseases(db::Connection& db, const QString& table);
const BridgeDisease* findDisease(const std::vector<BridgeDisease>& diseases, const QString& code);

} // namespace bridge

} // namespace his::interfaces
