#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace his::shell {

// The update share: a folder (on Linux a mounted network folder) reached with optional credentials.
class UpdateShare {
public:
    virtual ~UpdateShare() = default;
    virtual bool connect(const QString& path, const QString& user, const QString& password) = 0;
    virtual bool disconnect(const QString& path) = 0;
};

// Starts the separate updater program; true only when the program really started.
class UpdaterStarter {
public:
    virtual ~UpdaterStarter() = default;
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

// A share that is a folder: reachable when it exists; no credentials are kept.
class FolderShare : public UpdateShare {
public:
    bool connect(const QString& path, const QString& user, const QString& password) override;
    bool disconnect(const QString& path) override;
};

// Starts the program by its full path with an argument list (no shell, no command line to parse).
class ProcessStarter : public UpdaterStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override;
};

// The share text split at the first "@" (path) and the first "/" after it (user, password).
struct ShareText {
    QString path;
    QString user;
    QString password;
};
ShareText SplitShareText(const QString& text);
// The share text as it may be shown or logged: without its password.
QString ShareTextForDisplay(const QString& text);

QString IncludeBackslash(const QString& path);   // a trailing separator
QString FileBaseName(const QString& path);       // name without folder and extension

// Copies when the source's time stamp differs from the target's; the copy keeps the source's
// time stamp. Missing source: false; equal stamps: true without copying.
bool CopyFileIfChanged(const QString& source, const QString& target);

class AutoUpdateCheck {
public:
    // `localFolder` is the workstation folder; the share and the starter are outside parties.
    AutoUpdateCheck(QString localFolder, UpdateShare& share, UpdaterStarter& starter);

    // True when the updater started and the program is to end.
    bool CheckAutoUpdate(const QString& systemCode, int mode);
    bool ConnectUpdateServer(const QString& shareText, QString& user, QString& password);
    bool SectionHasChangedFiles(const QString& section) const;
    bool StartUpdater(const QString& systemCode, int mode);
    // The updater's full path: AutoUpdate.ini Option UpdaterProgram, a name resolved in the
    // workstation folder ("UZAutoUpdate.exe" by default).
    QString updaterPath() const;

private:
    QString m_local;
    QString m_sharePath;
    UpdateShare& m_share;
    UpdaterStarter& m_starter;
};

// The start-up's check with the real share and starter; tests may install their own.
void setUpdateParties(UpdateShare* share, UpdaterStarter* starter);
bool CheckAutoUpdate(const QString& systemCode, int mode);

} // namespace his::shell
