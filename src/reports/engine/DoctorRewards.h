#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace his::db {
class Connection;
}

// The outpatient doctors' workload rewards of a month: the fresh statistic, the month taken over
// into the reward table, its editing, deletions and audit. A month is not taken over (no rows),
// open or audited; every change ends in one save with the month's recount.
namespace his::reports {

struct RewardFilter {
    QDate day;                                // only its year and month count
    int days = -1;                            // -1 every day ("全部"), 0 normal shifts, 1 holidays
    QString doctorClass = QStringLiteral("-1");   // "0" in-house, "1" engaged from outside
    QString doctorClassText;                  // the class as the combo shows it
    QString department = QStringLiteral("-1");
    QString branch = QStringLiteral("-1");
    QString month() const { return day.toString(QStringLiteral("yyyyMM")); }
};

enum class RewardMonthState { NotTakenOver, Open, Audited };

// What a step tells the operator: a warning box, or the error form with caption, message and detail.
struct RewardOutcome {
    enum Kind { Nothing, Warning, Error, Done };
    Kind kind = Nothing;
    QString caption, text, detail;
    bool rerun = false;   // the statistic runs again afterwards
    static RewardOutcome warning(const QString& t) { return {Warning, {}, t, {}, false}; }
    static RewardOutcome error(const QString& c, const QString& t, const QString& d = {}) { return {Error, c, t, d, false}; }
};

// The categories with their grid captions and the names the grids read their four figures under.
struct RewardCategory {
    int base;
    const char* caption;
    const char* names[4];
};
const std::vector<RewardCategory>& rewardCategories();
// HJJE01, HJJE02, HJJE01_1, HJJE02_1, HJJE11, HJJE12: the totals' names.
QStringList rewardTotalNames();

// One row of the editing grid: the month's columns by their own names, plus YSXM00, XKH000 and BMMC00.
struct RewardEditRow {
    bool added = false;
    bool changed = false;
    std::map<QString, db::Value> values;
    std::map<QString, db::Value> original;     // the key as read: TJRQ00, BMBH00, SFXM201, YYID00, YSLB00
    QString text(const QString& column) const;
};

class DoctorRewards {
public:
    // `operatorId` is the logged-in operator, written as taker-over, adder and auditor.
    DoctorRewards(db::Connection& db, Ask& ask, qint64 operatorId);

    RewardMonthState state(const QString& month);
    bool takenOver(const QString& month);

    // "统计(&U)": a fresh batch while the month is not taken over, else the month's rows.
    struct Statistic {
        bool takenOver = false;
        qint64 batch = 0;                     // of a fresh statistic
        db::ResultSet rows;                   // by display names, with ysxm00, XKH000, BMMC00, ZT0000
        RewardOutcome failure;
    };
    Statistic statistic(const RewardFilter& f);
    // The row kinds a filter leaves visible in a month's read.
    static QList<int> shownKinds(const RewardFilter& f);
    // The monthly table's columns: figure 1..4 of a category, the totals 1..6; whether a
    // category's first figure is a count rather than an amount.
    static QString monthColumn(int base, int figure);
    static QString totalColumn(int figure);
    static bool countsCategory(int base);

    RewardOutcome takeOver(const RewardFilter& f, qint64 batch, bool statisticShown);

    // "修改(&E)": the month's open doctor rows into the editing rows.
    RewardOutcome beginEdit(const RewardFilter& f);
    bool editing() const { return m_editing; }
    void endEdit() { m_editing = false; m_rows.clear(); }
    std::vector<RewardEditRow>& rows() { return m_rows; }
    // Only a new row takes a doctor or department; an existing row keeps its own.
    static bool keyEditable(const RewardEditRow& row) { return row.added; }
    bool setDoctor(int row, qint64 employee);
    bool setDepartment(int row, qint64 department);
    // A figure typed into a cell: a number, else refused. A count of appointments or assistances
    // sets its reward.
    bool setFigure(int row, const QString& column, const QString& text);
    RewardOutcome addRow(const RewardFilter& f);
    RewardOutcome save(const RewardFilter& f);

    // "删除(&D)": one doctor's rows; in the read-only view `shown` is the statistic row.
    RewardOutcome deleteDoctor(const RewardFilter& f, const db::Row* shown, int editRow);
    // "删除本月数据(&G)"; rerun tells whether the operator wants the statistic again.
    RewardOutcome deleteMonth(const RewardFilter& f);
    RewardOutcome audit(const RewardFilter& f);

    // The print texts of "打印(&T)".
    static QString printTitle(const QString& hospitalShortName, int days);
    static QString printSubtitle(const QString& month);
    static QString printFooter(const QString& operatorName, const QDate& today);

private:
    RewardOutcome recountInSave(const QString& month, bool& failed);
    bool anyAudited(const RewardFilter& f, bool doctorRowsOnly, bool withDepartment);

    db::Connection& m_db;
    Ask& m_ask;
    qint64 m_operator;
    bool m_editing = false;
    std::vector<RewardEditRow> m_rows;
};

} // namespace his::reports
