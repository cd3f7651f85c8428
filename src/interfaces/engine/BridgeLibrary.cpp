/*
 * Shared helpers for calling bridge libraries whose functions are described in an INI table. The
 * table's main section names a section for each function, and readFunction and paramNames turn
 * that into numbers and parameter lists. The library helpers load a DLL on demand, fetch its
 * message text and release an instance. Disease lists are read from the database once by the
 * caller and then searched in memory.
 */
#include "BridgeLibrary.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"

#include <stdexcept>

namespace his::interfaces::bridge {

namespace {
using SysMessageFn = int (*)(int, char*, int);
using DestroyInstanceFn = int (*)(int);
} // namespace

// The slot owns the library, so callers must not delete the result. After a failed load the object
// stays in the slot and the next call tries again; fileName counts only while the slot is empty.
libs::Library* loaded(std::unique_ptr<libs::Library>& slot, const char* fileName)
{
    if (!slot)
        slot = std::make_unique<libs::Library>(QString::fromLatin1(fileName));
    if (!slot->isLoaded() && !slot->load())
        return nullptr;
    return slot.get();
}

// A missing key counts as 0, but text that is no integer throws.
int tableCount(const ini::IniFile& f, const QString& section, const QString& key)
{
    const QString text = f.readString(section, key, QStringLiteral("0"));
    const std::optional<int> n = ini::parseInteger(text);
    if (!n)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return *n;
}

int functionCount(const ini::IniFile& f) { return tableCount(f, QStringLiteral("业务功能"), QStringLiteral("FUNCCOUNT")); }

BridgeFunction readFunction(const ini::IniFile& f, int position)
{
    BridgeFunction fn;
    // For position 3, FUNC3 holds the name of the section from which the counts below are read.
    fn.section = f.readString(QStringLiteral("业务功能"), QStringLiteral("FUNC") + QString::number(position), QStringLiteral("0"));
    fn.funcNo = tableCount(f, fn.section, QStringLiteral("FUNCNO"));
    fn.paramCount = tableCount(f, fn.section, QStringLiteral("PARAMCOUNT"));
    fn.datasetCount = tableCount(f, fn.section, QStringLiteral("DATASETCOUNT"));
    fn.returnCount = tableCount(f, fn.section, QStringLiteral("RETURNCOUNT"));
    return fn;
}

// Both lists hold paramCount + 1 entries. Entry 0 is the function number, so entry i belongs to
// PARAMi; a missing key adds "0" and keeps the lists aligned.
BridgeParamNames paramNames(const ini::IniFile& f, const BridgeFunction& fn, const QString& firstName)
{
    BridgeParamNames out;
    out.names << firstName;
    out.titles << QStringLiteral("功能号");
    for (int i = 1; i <= fn.paramCount; ++i) {
        out.names << f.readString(fn.section, QStringLiteral("PARAM") + QString::number(i), QStringLiteral("0"));
        out.titles << f.readString(fn.section, QStringLiteral("PARAMNAME") + QString::number(i), QStringLiteral("0"));
    }
    return out;
}

QString sysMessage(libs::Library& lib, int instance)
{
    char buffer[1024] = {};
    if (auto fn = lib.entry<SysMessageFn>("GetSysMessage"))
        fn(instance, buffer, int(sizeof buffer));
    // Ends the text even if the library filled the whole buffer. Without a GetSysMessage entry the
    // result is empty.
    buffer[sizeof buffer - 1] = '\0';
    return text::fromGbk(QByteArray(buffer));
}

void destroyInstance(Ask& ask, libs::Library& lib, int instance, const QString& libraryTitle)
{
    auto fn = lib.entry<DestroyInstanceFn>("DestroyInstance");
    // Only a result of 1 is success; a missing entry is reported the same way, and nothing is
    // thrown.
    if (!fn || fn(instance) != 1)
        ask.tell(QStringLiteral("系统错误"), libraryTitle + QStringLiteral("释放调用实例操作异常！"), Icon::Critical);
}

std::vector<BridgeDisease> loadDiseases(db::Connection& db, const QString& table)
{
    // The table name is one of the program's own two, never outside input.
    const db::ResultSet rows = db.query(QStringLiteral("SELECT BZDM00, BZMC00, JCXMLB FROM ") + table);
    std::vector<BridgeDisease> diseases;
    // Trimmed because findDisease compares codes exactly.
    for (const db::Row& r : rows)
        diseases.push_back({r.str(u"BZDM00").trimmed(), r.str(u"BZMC00").trimmed(), r.str(u"JCXMLB").trimmed()});
    return diseases;
}

// The first match wins, null means none. The pointer leads into the vector and is valid only while
// that stays unchanged.
const BridgeDisease* findDisease(const std::vector<BridgeDisease>& diseases, const QString& code)
{
    for (const BridgeDisease& d : diseases)
        if (d.code == code)
            return &d;
    return nullptr;
}

} // namespace his::interfaces::bridge
