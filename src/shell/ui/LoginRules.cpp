/*
 * Answers what a login may do and builds the fields it is typed into. The kinds string from
 * ReadDeptKinds is meant to be passed to LoginDepartments, where it decides which of two queries
 * is built; HasSystemRight then works from the employee number alone. The SQL text is put together
 * from fixed fragments, while user, system, kinds and limits are bound as parameters. The
 * workstation's limits are read from the session globals at the time of the call.
 */
#include "shell/ui/LoginRules.h"
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QLabel>
#include <QComboBox>

#include "session/LoginIni.h"

#include <QStringList>

namespace his::shell {

QList<LoginDepartment> LoginDepartments(db::Connection& db, const QString& systemCode, const QString& userName,
                                        const QString& allowedDeptKinds)
{
    const QString upperUser = userName.trimmed().toUpper();
    db::Params params{{QStringLiteral("xtdm"), systemCode}, {QStringLiteral("user"), upperUser}};
    // Used twice in the first query; both places share the one :user parameter. The comparison is
    // in upper case on both sides, so the case typed does not matter.
    const QString operatorIds =
        QStringLiteral("(SELECT YGBH00 FROM BM_YGBM00 WHERE CZBZ00 = '1' AND UPPER(XKH000) = :user)");
    QString sql;
    if (!allowedDeptKinds.isEmpty()) {
        QStringList kinds;
        // Each character becomes its own parameter: for "13" the list reads ":k0, :k1", with k0 =
        // "1" and k1 = "3".
        for (qsizetype i = 0; i < allowedDeptKinds.size(); ++i) {
            const QString name = QStringLiteral("k%1").arg(i);
            kinds << u':' + name;
            params.emplace_back(name, QString(allowedDeptKinds[i]));
        }
        sql = QStringLiteral("SELECT a.BMMC00, a.BMBH00 FROM BM_BMBM00 a "
                             "JOIN (SELECT BMBH00, PLXH00 FROM VW_XT_YHBMQX WHERE XTDM00 = :xtdm AND YGBH00 IN ") +
              operatorIds + QStringLiteral(") b ON a.BMBH00 = b.BMBH00 WHERE a.FLAG00 = '1' AND a.BMXZ00 IN (") +
              kinds.join(QStringLiteral(", ")) + u')';
        if (!session::gFixedLoginDept.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND a.BMBH00 = :fixed");
            params.emplace_back(QStringLiteral("fixed"), session::gFixedLoginDept.trimmed().toLongLong());
        }
        sql += QStringLiteral(" AND a.BMBH00 IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00 = :xtdm AND YGBH00 IN ") +
               operatorIds + u')';
        // Both "0" and blank mean no limit here. Like the fixed department above, the value is
        // converted to a number; text that is not a number converts to 0.
        if (session::gDeptOnly.trimmed() != u"0" && !session::gDeptOnly.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND a.BMBH00 = :only");
            params.emplace_back(QStringLiteral("only"), session::gDeptOnly.trimmed().toLongLong());
        }
    } else {
        // Without kinds the employee's own department is the only candidate, and the two
        // department limits above are not applied.
        sql = QStringLiteral("SELECT a.BMMC00, a.BMBH00 FROM BM_BMBM00 a WHERE a.FLAG00 = '1' "
                             "AND a.BMBH00 IN (SELECT BMBH00 FROM BM_YGBM00 WHERE CZBZ00 = '1' AND UPPER(XKH000) = :user)");
    }
    // The hospital limit is added to either query, which works because both name BM_BMBM00 as a
    // and already have a WHERE clause.
    if (!session::gWorkstationHospitalId.isEmpty()) {
        sql += QStringLiteral(" AND a.YYID00 = :yyid");
        params.emplace_back(QStringLiteral("yyid"), session::gWorkstationHospitalId);
    }
    // PLXH00 comes from the joined subquery b, which exists only in the query with kinds, so this
    // test must stay the same as the one that chose the query.
    sql += allowedDeptKinds.isEmpty() ? QStringLiteral(" ORDER BY a.BH0000 NULLS LAST")
                                      : QStringLiteral(" ORDER BY b.PLXH00 NULLS LAST, a.BH0000 NULLS LAST");
    QList<LoginDepartment> departments;
    for (const db::Row& r : db.query(sql, params))
        departments.append({r.str(u"BMMC00"), int(r.integer(u"BMBH00"))});
    return departments;
}

bool HasSystemRight(db::Connection& db, const QString& systemCode, qint64 operatorId)
{
    // Only an active employee holds rights.
    const QString active = QStringLiteral("(SELECT YGBH00 FROM BM_YGBM00 WHERE CZBZ00 = '1' AND YGBH00 = :ygbh)");
    // Rights come through a group or directly through a module, and one row from either half is
    // enough. The active-employee subquery stands in both halves; leaving it out of one would let
    // an inactive employee through there.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT XTDM00 FROM XT_ZBQX00 WHERE XTDM00 = :xtdm AND ZBDM00 IN "
                       "(SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00 IN ") + active + QStringLiteral(") "
                       "UNION SELECT XTDM00 FROM VW_XT_YHMKQX WHERE XTDM00 = :xtdm AND YGBH00 IN ") + active,
        {{QStringLiteral("ygbh"), operatorId}, {QStringLiteral("xtdm"), systemCode}});
    return !rows.empty();
}

QString ReadDeptKinds(db::Connection& db, const QString& systemCode)
{
    const db::ResultSet rows = db.query(QStringLiteral("SELECT BBXH00, BMXZ00 FROM XT_YYXT00 WHERE XTDM00 = :xtdm"),
                                        {{QStringLiteral("xtdm"), systemCode}});
    // The empty result for a missing row is also what makes LoginDepartments fall back to the
    // employee's own department.
    return rows.empty() ? QString() : rows.first().str(u"BMXZ00");
}

// The program's moves into a login field (Enter, a refusal) select its text, so the next typing
// replaces a rejected entry instead of adding to it; a mouse click places the cursor as usual.
void EnterLoginField(QLineEdit* field)
{
    field->setFocus();
    // Needed because QLineEdit selects its text by itself only for keyboard focus changes such as
    // Tab, not for a plain setFocus.
    field->selectAll();
}

LoginFields CreateLoginFields(QWidget* owner)
{
    // Gives the widget its object name, by which findChild can locate it, and returns it with its
    // own type so that it fits the struct member.
    auto named = [owner](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    LoginFields f{};
    f.Label1 = named(new QLabel(QStringLiteral("请输入有效的用户名与口令"), owner), "Label1");
    f.Label2 = named(new QLabel(QStringLiteral("用户名"), owner), "Label2");
    f.Label3 = named(new QLabel(QStringLiteral("口  令"), owner), "Label3");
    f.Label4 = named(new QLabel(QStringLiteral("部  门"), owner), "Label4");
    f.edtUser = named(new QLineEdit(owner), "edtUser");
    // Owned by the field and destroyed with it. Other characters are refused as they are typed; an
    // empty field is accepted, so emptiness has to be checked elsewhere.
    f.edtUser->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9A-Za-z]*$")), f.edtUser));
    f.edtPasswd = named(new QLineEdit(owner), "edtPasswd");
    // The pattern set next is "!" and three ranges, # to &, ( to [ and ] to ~. The gaps between
    // them are what shuts out the double quote, the single quote and the backslash.
    f.edtPasswd->setEchoMode(QLineEdit::Password);
    // Printable ASCII without the blank, the quotes and the backslash.
    f.edtPasswd->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[!#-&(-\\[\\]-~]*$")), f.edtPasswd));
    f.cmbDept = named(new QComboBox(owner), "cmbDept");
    // The widgets belong to owner but are not placed, and the department list is still empty; both
    // are left to the caller.
    return f;
}

} // namespace his::shell
