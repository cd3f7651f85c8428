#pragma once

#include "ClassDictionary.h"

#include "platform/db/Connection.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace his::registration {

// The departments that may take registrations of the staff ("职工") and continuing-visit ("续诊")
// classes (BM_ZGLBKS), each pairing in use ("1") or stopped ("0").
struct StaffPairing {
    qint64 deptNo = 0;
    QString deptName;
    qint64 classNo = 0;
    QString className;
};

// The list: every pairing with its state's name (YQBZZW), in the order they were added.
QString staffPairingListSql();
// The classes that may be paired: names containing "职工" or "续诊", with their numbers.
std::vector<std::pair<QString, qint64>> staffClasses(db::Connection& db);
// "你所输入的数据不完整,请重新输入!" when the department or the class is missing.
std::optional<Question> staffPairingRefusal(const StaffPairing& p);
// A new pairing (editMode "1"), or the current row's department and class changed (editMode "2"),
// as its own save; the row's id.
qint64 saveStaffPairing(db::Connection& db, const QString& editMode, qint64 rowId, const StaffPairing& p);
// The switch button: "停用" stops the row, "启用" puts it back into use; nothing is deleted.
void toggleStaffPairing(db::Connection& db, qint64 rowId, const QString& buttonCaption);

} // namespace his::registration
