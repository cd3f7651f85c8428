#pragma once

#include <QString>
#include <functional>

namespace his::db {
class Connection;
}

namespace his::widgets {

// Results of VerifyUser below 1; above 0 the result is the operator's employee number.
namespace verify {
inline constexpr int UnknownUser = -1;        // password mode, or a mode not known: "用户名错误！"
inline constexpr int NoSystemRow = -2;        // also a failed connection: "用户名或密码错误！"
inline constexpr int InvalidCard = -3;        // card and password mode: "不是合法的员工卡！"
inline constexpr int WrongPassword = -4;      // password mode: "密码错误！"
inline constexpr int WrongCardPassword = -5;  // card and password mode: "密码错误！"
inline constexpr int InvalidCardAlone = -6;   // card-alone mode: "不是合法的员工卡！"
} // namespace verify

// Where the user name came from: typed, or read from an employee card by the reader. The
// card-alone mode accepts only a name read from a card.
enum class NameSource { Typed, CardRead };

// A login needs the card its mode asks for (modes "1" and "2"); a confirmation by an operator
// at the desk (a repeated password, an auditor) needs one only in card-alone mode.
enum class VerifyPurpose { Confirmation, Login };

// Checks a user name and password on the working connection by the login mode of the system
// (XT_YYXT00 DLFS00) and moves an operator still on the legacy form to the hash. The user name
// "0" only asks for the mode's refusal code.
int VerifyUser(db::Connection& db, const QString& systemCode, const QString& userName,
               const QString& password, NameSource source,
               VerifyPurpose purpose = VerifyPurpose::Confirmation);

// Connects "His_DB" in two steps with the operator's user name and password; true on success.
using ConnectDatabaseFn = std::function<bool(const QString& userName, const QString& password)>;

// Connects, then checks the operator for a login on "His_DB"; -2 when the connection fails.
// After a refusal (other than the mode question of user name "0") the working connection is closed.
int LoginUser(const ConnectDatabaseFn& connectDatabase, const QString& systemCode, const QString& userName,
              const QString& password, NameSource source);

} // namespace his::widgets
