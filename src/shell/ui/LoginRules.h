#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace his::shell {

// The captions, user, password and department fields the login and lock windows share, named as
// the windows' controls, with the keys each field accepts.
struct LoginFields {
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* edtUser;
    QLineEdit* edtPasswd;
    QComboBox* cmbDept;
};
LoginFields CreateLoginFields(QWidget* owner);
// Moves the focus to a login field with its text selected, so the next typing replaces it (also
// while the window is not yet active and no focus event arrives).
void EnterLoginField(QLineEdit* field);

// What the login window and the lock window share of a login: the departments an operator may
// log in to, the right to use the system and the department kinds the system admits.

struct LoginDepartment {
    QString name;
    int id = 0;
};

// The login departments of the user name (badge) in their order, by the allowed kinds (BMXZ00 of
// XT_YYXT00, one character a kind; empty: the employee's own department) and the workstation's
// Login.INI limits.
QList<LoginDepartment> LoginDepartments(db::Connection& db, const QString& systemCode, const QString& userName,
                                        const QString& allowedDeptKinds);

// Whether the verified operator (employee number) holds some right of the system, through a group
// or a module. The operator, not the text in the user field: that may have changed since the check.
bool HasSystemRight(db::Connection& db, const QString& systemCode, qint64 operatorId);

// BMXZ00 of this system's XT_YYXT00 row; empty without one.
QString ReadDeptKinds(db::Connection& db, const QString& systemCode);

} // namespace his::shell
