#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// Guarantees (担保) and allowed arrears (欠费) on a patient's deposit account: the two lists, their
// cancel, and the registration dialog's checks. The rows and the account's arrears allowed are
// written by the procedures through the account's owner.
namespace his::accounts {

enum class GrantKind { Guarantee, Arrears };

// The texts and codes of a kind, as the windows show them.
struct GrantKindTexts {
    QString word;          // "担保" / "欠费"
    QString code;          // AS_SSLB00 "1" / "2"
    QString dialogCaption, approverGroup, amountLabel;
    QString noRows;        // the list's words when nothing is found
    QString invalidRow;    // cancel of a row no longer valid
    QString cancelQuestion;
};
const GrantKindTexts& grantTexts(GrantKind kind);

struct GrantFilter {
    bool inUse = true;
    QString cardNo, recordNo;
};
// Expired rows leave their accounts first (SP_SF_BRDB00_CIR000, its own save), then the rows of
// the kind from VW_SF_BRDB00: the twelve shown columns (GrantListShown), then BRDBID, BRID00,
// SSLB00, JFLBID and SFYX00.
inline constexpr int GrantListShown = 12;
db::ResultSet ListGrants(db::Connection& db, GrantKind kind, const GrantFilter& filter);

// The cancel of a listed row: refused when it is no longer valid, asked, then the procedure in its
// own save. What the window shows after it.
struct GrantCancel {
    bool cancelled = false;
    QString formCaption, formMessage, formDetail;   // the procedure's refusal for the error form
};
GrantCancel CancelGrant(db::Connection& db, Ask& ask, GrantKind kind, const db::Row& row, qint64 operatorId,
                        const QString& operatorName);

// The patient of the dialog, found by a valid card (or, without one, the first patient listed).
struct GrantPatient {
    qint64 id = 0;
    QString recordNo, caseNo, feeClass, unit, name, sex;
};
std::optional<GrantPatient> FindGrantPatient(db::Connection& db, const QString& cardNo);

// The staff who may approve the kind, with their stored password forms.
struct GrantApprover {
    qint64 id = 0;
    QString name, badge, department, hash, legacy;
};
std::vector<GrantApprover> GrantApprovers(db::Connection& db, GrantKind kind);

// The stored password forms: the hash of the employee's password, and the older encoding.
struct PasswordForms {
    std::function<QString(qint64 employeeNo, const QString& password)> hash;
    std::function<QString(const QString& password)> legacy;
};
// The typed password against the approver's stored form: the hash when there is one, else the
// older encoding (encoded and compared, never decoded). An approver with neither cannot approve.
bool ApproverPasswordMatches(const GrantApprover& approver, const QString& typed, const PasswordForms& forms);

struct GrantEntry {
    std::optional<GrantPatient> patient;
    std::optional<GrantApprover> approver;
    QString approverLabel = QStringLiteral("姓    名");
    QString password, amountText, remark;
    QDate endDate;
    QTime endTime;
};
// The registration: the checks in the dialog's order, then SP_SF_BRDB00_REG000 committed in its
// own save. On a refusal the message and the control to focus; the procedure's refusal goes to
// the error form.
struct GrantOutcome {
    bool registered = false;
    QString caption, message, focus;
    QString formMessage, formDetail;
};
GrantOutcome RegisterGrant(db::Connection& db, GrantKind kind, const GrantEntry& entry, const PasswordForms& forms,
                           qint64 operatorId, const QString& operatorName);

// The notice's lines after "担保责任通知单".
QStringList GuaranteeNoticeLines(const QString& approver, const QDate& today, const QString& patient,
                                 const QString& recordNo, const QString& amountText);

} // namespace his::accounts
