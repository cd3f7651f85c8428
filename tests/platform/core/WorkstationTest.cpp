/*
 * Checks the file modes that are left behind when a workstation folder is set up. Each test works
 * under a temporary directory, calls writeDefaults or setFolder, and compares the result through a
 * mask that keeps just the owner, group and other bits. Together the tests hold one rule: what is
 * newly created is open to its owner alone, while a folder or file that already exists keeps its
 * mode, and the file its content.
 */
#include "platform/core/Workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace his;

namespace {

// QFile::permissions also reports separate bits for the current user (ReadUser and its siblings).
// Without this mask an exact comparison with the owner bits would fail.
constexpr QFileDevice::Permissions Everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions mode(const QString& path)
{
    return QFile::permissions(path) & Everyone;
}

TEST(Workstation, ANewFolderAndItsDefaultFilesAreTheOwnersAlone)
{
    QTemporaryDir root;
    // Neither level exists yet, so the parent has to be created too.
    const QString folder = root.filePath(QStringLiteral("user/his"));
    workstation::writeDefaults(folder);
    EXPECT_EQ(mode(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : {"Login.INI", "aliases.ini"}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::exists(file)) << name;
        EXPECT_EQ(mode(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner) << name;
    }
}

TEST(Workstation, AFolderGivenByATestOrToolIsCreatedForItsOwnerOnly)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("station"));
    const QString previous = QDir::currentPath();
    workstation::setFolder(folder);
    // The working directory belongs to the whole process. Putting it back keeps later tests from
    // running inside a folder that QTemporaryDir deletes, should setFolder have moved there.
    QDir::setCurrent(previous);
    EXPECT_EQ(mode(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(Workstation, AnExistingFolderAndFileKeepTheirModes)
{
    QTemporaryDir root;
    const QString folder = root.path();
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(folder, shared));
    QFile login(QDir(folder).filePath(QStringLiteral("Login.INI")));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write("[MAIN]\r\nSERVERNAME=CENTRAL\r\n");
    login.close();
    // Group read differs from the mode of a freshly written file, so replacing or tightening the
    // file would show below.
    ASSERT_TRUE(login.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    workstation::writeDefaults(folder);
    EXPECT_EQ(mode(folder), shared);
    EXPECT_EQ(mode(login.fileName()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(login.open(QIODevice::ReadOnly));
    EXPECT_EQ(login.readAll(), QByteArray("[MAIN]\r\nSERVERNAME=CENTRAL\r\n"));
    // This file was absent, so it is created with the owner-only mode even though its folder is
    // readable by the group.
    EXPECT_EQ(mode(QDir(folder).filePath(QStringLiteral("aliases.ini"))), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
