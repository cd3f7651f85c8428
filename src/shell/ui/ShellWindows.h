#pragma once

#include "shell/ui/AutoUpdate.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace his::db {
class Connection;
}

namespace his::shell {

// "关于...".
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    QLabel *lblSystem, *lblVerSJXTBB, *lblVer, *lblSJDBBB, *lblDBVer, *lbHID, *lbHName, *lbServerName, *lbInstance,
        *lblCXRBH0, *lblCompileTime, *Label12;
    QPushButton* btnOK;
};
// The database's version (XT_DBMS00 DBBB00): empty without a row, "-1" when the query fails.
QString DatabaseVersion(db::Connection& db);

// The skins: style sheets "*.skn" in skins/ of the workstation folder; "无" is none.
QString skinsFolder();
QStringList SkinChoices(const QString& folder);
QString StoredSkin(db::Connection& db, qint64 operatorId);
// Stores the operator's skin (XT_YHCS00 SYSTEMSKIN) in a short save of its own, after an open
// save when one is open. Throws DbError when the save fails.
void StoreSkin(db::Connection& db, qint64 operatorId, const QString& skin);
// Applies a skin for the rest of the run: "无" (or a missing file) leaves the windows plain.
void ApplySkin(const QString& skin);
QString appliedSkin();

// "皮肤设置".
class TfrmSetSkin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetSkin(QWidget* parent = nullptr);
    void BitBtn2Click();
    QComboBox* ComboBox1;
    QPushButton *BitBtn2, *BitBtn1;
};

// What the database switch does beyond its checks: tests install their own.
struct DatabaseSwitchParties {
    UpdaterStarter* starter = nullptr;      // starts the program again
    std::function<void()> release;         // releases the instance lock and the connection
};
void setDatabaseSwitchParties(DatabaseSwitchParties parties);
// Releases the single-instance lock the start-up holds (the start-up installs it).
void setInstanceLockRelease(std::function<void()> release);

// "正式库与查询库切换".
class TFrmZSKYCXKQH : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZSKYCXKQH(QWidget* parent = nullptr);
    // "切换正式库" (production) or "切换查询库".
    void SwitchTo(bool production);
    QPushButton *btnZSK, *btnCXK;
};

} // namespace his::shell
