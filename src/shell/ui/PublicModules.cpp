/*
 * Calls into two native libraries, publicdll.dll and EraseTempFile.dll, which are loaded for one
 * call, searched for an entry by name and unloaded afterwards. Text crosses the border as UTF-8 C
 * strings. RunPublicModule returns silently when the library or entry can't be had, whereas
 * EraseTempFiles throws if the library is there but unusable.
 */
#include "shell/ui/PublicModules.h"

#include "shell/ui/TfrmMain.h"

#include "platform/core/Log.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace his::shell {

namespace {

// The identity record handed to the module library, by value.
struct TallvarRecord {
    // Order and types of the fields are the binary interface of dll_public. The pointers are
    // borrowed from byte arrays in RunPublicModule and hold only during the call.
    const char* operatorName;
    const char* badgeNo;
    int operatorId;
    const char* hospitalFullName;
    const char* departmentName;
    int departmentId;
};

} // namespace

void RunPublicModule(const QString& moduleName, QWidget* parent)
{
    libs::Library library(QStringLiteral("publicdll.dll"));
    if (!library.present() || !library.load())
        return;
    using Entry = void (*)(const char*, TallvarRecord, const char*, void*, void*);
    const auto call = library.entry<Entry>("dll_public");
    if (!call)
        return;
    // Named locals keep the buffers alive until the call returns; constData() of a temporary would
    // dangle.
    const QByteArray name = moduleName.toUtf8();
    const QByteArray operatorName = gLoginSnapshot.operatorName.toUtf8();
    const QByteArray badge = gLoginSnapshot.badgeNo.toUtf8();
    const QByteArray hospital = gLoginSnapshot.hospitalFullName.toUtf8();
    const QByteArray department = gLoginSnapshot.departmentName.toUtf8();
    const QByteArray connection = db::connection(QStringLiteral("His_DB")).qtName().toUtf8();
    const TallvarRecord identity{operatorName.constData(), badge.constData(), int(gLoginSnapshot.operatorId),
                                 hospital.constData(),     department.constData(), int(gLoginSnapshot.departmentId)};
    try {
        call(name.constData(), identity, connection.constData(), QCoreApplication::instance(), QGuiApplication::primaryScreen());
    } catch (...) {
        // Any C++ exception ends here, so the unload below still runs.
        ui::message(parent, QString(), QStringLiteral("dll_public   Error!"), ui::Icon::None);
    }
    library.unload();
}

bool EraseTempFiles(const QString& folder, const QString& patterns)
{
    libs::Library library(QStringLiteral("EraseTempFile.dll"));
    if (!library.present())
        return false;
    if (!library.load())
        throw std::runtime_error(QStringLiteral("不能加载EraseTempFile.dll，请拷贝该文件到应用程序目录下！").toStdString());
    using Entry = int (*)(const char*, const char*);
    const auto erase = library.entry<Entry>("DelDirFromFileType");
    if (!erase)
        throw std::runtime_error(QStringLiteral("DelDirFromFileType: 找不到指定的程序。").toStdString());
    const QByteArray f = folder.toUtf8();
    const QByteArray p = patterns.toUtf8();
    // A zero from the entry gives false, the same result as an absent library.
    const bool result = erase(f.constData(), p.constData()) != 0;
    library.unload();
    return result;
}

} // namespace his::shell
