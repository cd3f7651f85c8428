/*
 * Computes the hospital's deposit reports as SQL over payment rows, settlement rows and the stored
 * daily balances, and hands each back as a result set; nothing is kept between calls. The balance
 * check runs in two steps: DepositCheckFiguresOf works out opening, increase, decrease and
 * closing, and DepositCheckRows lays them out as a table. Moments are texts of day plus time
 * compared as strings, with a plain day comparison beside them. The procedure-based receipt report
 * writes scratch rows inside a save that it rolls back.
 */
#include "DepositBalanceReports.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <stdexcept>

namespace his::accounts {

namespace {

// The deposit rule: every deposit-account payment but modes 14 and 15, less the payments in modes
// 10 and 11 of patients of insurance class "Z". Summed apart, the whole history is read from the
// payments' index alone and only the few rows of modes 10 and 11 look their patient up.
const char* const DepositSum = "SELECT COALESCE(SUM(C.JFJE00), 0) FROM SF_BRJFB0 C WHERE C.JFLBID = 1 AND C.ZFFS00 NOT IN (14, 15)";
// Subtracted from DepositSum over the same bounds: a class "Z" payment of 50 in mode 10 is added
// there and taken off here, so it nets to 0. It keeps the alias C because the callers pass the
// same column names to both statements.
const char* const ClassZSum =
    "SELECT COALESCE(SUM(C.JFJE00), 0) FROM SF_BRJFB0 C JOIN BM_BRXXB0 D ON C.BRID00 = D.BRID00 "
    "WHERE C.JFLBID = 1 AND C.ZFFS00 IN (10, 11) AND TRIM(D.YBLB00) = 'Z'";
// Like the other two bases it ends inside its WHERE clause, so the helpers can append conditions
// that start with AND.
const char* const SettledSum = "SELECT COALESCE(SUM(A.ZFJE00), 0) FROM SF_BRFY00 A WHERE A.JFLBID = 1";

// A moment's day first, so the day's index narrows the rows before the texts are compared.
QString dayOf(const QString& moment) { return moment.left(8); }

// Adds inclusive bounds to one of the base statements. The base, date and time arguments are
// pasted in as SQL text and must be constants; the moments are bound. A row without a time
// compares as its bare day, which sorts before "00:00:00" of that day.
Money sumBetween(db::Connection& db, const char* base, const char* date, const char* time, const QString& from, const QString& to)
{
    QString sql = S(base);
    db::Params p;
    // Without a lower moment no lower condition is written and the sum reaches back to the first
    // row. With "2024010508:00:00", :d1 is "20240105" and :m1 the whole text, so a payment at
    // 07:59:59 that day passes the day test and fails the second.
    if (!from.isEmpty()) {
        sql += S(" AND ") + S(date) + S(" >= :d1 AND ") + S(date) + S(" || COALESCE(") + S(time) + S(", '') >= :m1");
        p.push_back({S("d1"), dayOf(from)});
        p.push_back({S("m1"), from});
    }
    sql += S(" AND ") + S(date) + S(" <= :d2 AND ") + S(date) + S(" || COALESCE(") + S(time) + S(", '') <= :m2");
    p.push_back({S("d2"), dayOf(to)});
    p.push_back({S("m2"), to});
    return db.queryValue(sql, p).toMoney();
}

// The strict counterpart of sumBetween: a row exactly at the moment is left out here and counted
// by a period starting there, so opening and increase do not share it. The day test stays "<="
// because earlier times of the same day still belong to the sum.
Money sumBefore(db::Connection& db, const char* base, const char* date, const char* time, const QString& moment)
{
    return db
        .queryValue(S(base) + S(" AND ") + S(date) + S(" <= :d AND ") + S(date) + S(" || COALESCE(") + S(time) + S(", '') < :m"),
                    {{S("d"), dayOf(moment)}, {S("m"), moment}})
        .toMoney();
}

// The time must be zero-filled, since moments are compared as text: "9:00:00" would sort after
// "10:00:00".
QString startMoment(const ReportPeriod& p) { return p.fromDate.toString(S("yyyyMMdd")) + p.fromTime; }
QString endMoment(const ReportPeriod& p) { return p.toDate.toString(S("yyyyMMdd")) + p.toTime; }

// The figures of the stored daily rows, each NULL column counting 0.
const char* const DailyFigures =
    "COALESCE(BRZJ00, 0) AS BQZJ00, COALESCE(BRJS00, 0) AS BQJS00, COALESCE(YJJSR0, 0) AS YJJSR0, "
    "COALESCE(BRZJ00, 0) - COALESCE(YJJSR0, 0) - COALESCE(GRZHZF, 0) - COALESCE(TCJJZF, 0) - COALESCE(DZQBSR, 0) "
    "- COALESCE(DZQBTC, 0) AS YJJTC0, COALESCE(GRZHZF, 0) + COALESCE(TCJJZF, 0) AS YBZR00, COALESCE(DZQBSR, 0) AS DZQBSR, "
    "COALESCE(DZQBTC, 0) AS DZQBTC";
// Needs a subquery that selects DailyFigures, whose aliases it sums. There BRZJ00 100, YJJSR0 60,
// GRZHZF 10, TCJJZF 5 and DZQBSR 20 give YJJTC0 5 and YBZR00 15. Over no rows each sum is NULL, so
// callers that need 0 wrap it themselves.
const char* const DailySums =
    "SUM(BQZJ00) AS BQZJ00, SUM(BQJS00) AS BQJS00, SUM(YJJSR0) AS YJJSR0, SUM(YJJTC0) AS YJJTC0, SUM(YBZR00) AS YBZR00, "
    "SUM(DZQBSR) AS DZQBSR, SUM(DZQBTC) AS DZQBTC";

} // namespace

// Both sums get the same bounds, so the deduction touches just the rows that were added: 1000 of
// deposits with 200 of class "Z" among them gives 800.
Money DepositsTaken(db::Connection& db, const QString& fromMoment, const QString& toMoment)
{
    return sumBetween(db, DepositSum, "C.JFRQ00", "C.JFSJ00", fromMoment, toMoment)
           - sumBetween(db, ClassZSum, "C.JFRQ00", "C.JFSJ00", fromMoment, toMoment);
}

Money DepositsTakenBefore(db::Connection& db, const QString& moment)
{
    return sumBefore(db, DepositSum, "C.JFRQ00", "C.JFSJ00", moment) - sumBefore(db, ClassZSum, "C.JFRQ00", "C.JFSJ00", moment);
}

// Settlements are dated by their own CZRQ00 and CZSJ00 and have no class "Z" deduction.
Money DepositsSettled(db::Connection& db, const QString& fromMoment, const QString& toMoment)
{
    return sumBetween(db, SettledSum, "A.CZRQ00", "A.CZSJ00", fromMoment, toMoment);
}

Money DepositsSettledBefore(db::Connection& db, const QString& moment)
{
    return sumBefore(db, SettledSum, "A.CZRQ00", "A.CZSJ00", moment);
}

// The increase and decrease are summed from payments and settlements in both cases; `useStored`
// changes the opening alone. An opening of 500, an increase of 300 and a decrease of 120 give a
// closing of 680 and a difference of 180.
DepositCheckFigures DepositCheckFiguresOf(db::Connection& db, const ReportPeriod& period, bool useStored)
{
    DepositCheckFigures f;
    const QString from = startMoment(period), to = endMoment(period);
    if (useStored) {
        f.beforeStored = true;
        // For a start of "2024010500:00:00" a row of 20240104 without a time counts as
        // "2024010423:59:59" and qualifies, while one of 20240105 without a time does not. The SUM
        // inside COALESCE turns a missing row into 0.
        f.before = db.queryValue(S("SELECT COALESCE(SUM(BQJC00), 0) FROM SF_YJJYE0 WHERE BRID00 = 0 AND CZRQ00 = "
                                   "(SELECT MAX(CZRQ00) FROM SF_YJJYE0 WHERE BRID00 = 0 AND CZRQ00 <= :d "
                                   "AND CZRQ00 || COALESCE(CZSJ00, '23:59:59') < :m)"),
                                 {{S("d"), dayOf(from)}, {S("m"), from}})
                       .toMoney();
    } else {
        // Reads the whole history before the start, which costs more than the stored row but does
        // not depend on the daily rows.
        f.before = DepositsTakenBefore(db, from) - DepositsSettledBefore(db, from);
    }
    f.increase = DepositsTaken(db, from, to);
    f.decrease = DepositsSettled(db, from, to);
    f.after = f.before + f.increase - f.decrease;
    return f;
}

QString DepositCheckTitle() { return S("预交金余额核对报表"); }

// Values are placed by position, so each appended row must follow the column list above it. The
// check table carries a sixth column, the difference, and keeps its figures as amounts.
db::ResultSet DepositCheckRows(const DepositCheckFigures& f, bool checkTable)
{
    if (checkTable) {
        db::ResultSet rows(QStringList{S("XMMC00"), S("QQJC00"), S("BQZJ00"), S("BQJS00"), S("BQJC00"), S("BQYE00")});
        rows.append({S(" 现  金 "), f.before, f.increase, f.decrease, f.after, f.difference()});
        return rows;
    }
    db::ResultSet rows(QStringList{S("XMMC00"), S("QQJC00"), S("BQZJ00"), S("BQJS00"), S("BQJC00")});
    // The summary's figures are texts.
    rows.append({S("收费处      "), f.before.toString(2), f.increase.toString(2), f.decrease.toString(2), f.after.toString(2)});
    for (const char* office : {"财务科      ", "财务科调拨  ", "财务科调整数"})
        rows.append({S(office), db::Value(), db::Value(), db::Value(), db::Value()});
    return rows;
}

// Tells the caller to swap; DepositCheckRows itself returns the same column order for every
// hospital.
bool DepositCheckSwapsLastColumns(const QString& hospitalId) { return hospitalId.trimmed() == u"970263"; }

// Rows with BRID00 = 0 are the hospital's own daily balances, the others belong to patients.
// Mixing the two would count every amount twice, so each query states which kind it reads.
db::ResultSet DepositBalanceDetails(db::Connection& db, const QString& fromDate, const QString& toDate, BalanceDetail detail)
{
    const db::Params period{{S("ks"), fromDate}, {S("js"), toDate}};
    if (detail == BalanceDetail::ByDay)
        return db.query(S("SELECT CZRQ00 AS JFRQ00, SQJC00, BQZJ00, YJJSR0, YJJTC0, YBZR00, DZQBSR, DZQBTC, BQJS00, BQJC00 FROM "
                          "(SELECT CZRQ00, SQJC00, BQJC00, ")
                            + S(DailyFigures)
                            + S(" FROM SF_YJJYE0 WHERE BRID00 = 0 AND CZRQ00 >= :ks AND CZRQ00 <= :js) T ORDER BY CZRQ00"),
                        period);

    // These names are both the output columns and the keys appendRow looks up. A column added here
    // must also be selected by the total query and the patient query.
    const QStringList columns{S("BRBLH0"), S("BRXM00"), S("SQJC00"), S("BQZJ00"), S("YJJSR0"), S("YJJTC0"),
                              S("YBZR00"), S("DZQBSR"), S("DZQBTC"),  S("BQJS00"), S("BQJC00")};
    db::ResultSet out(columns);
    // The hospital-wide total: its own opening and closing rows, which may be missing.
    const db::ResultSet total = db.query(
        S("SELECT (SELECT MAX(SQJC00) FROM SF_YJJYE0 WHERE BRID00 = 0 AND CZRQ00 = :ks) AS SQJC00, "
          "(SELECT MAX(BQJC00) FROM SF_YJJYE0 WHERE BRID00 = 0 AND CZRQ00 = :js) AS BQJC00, S.* FROM (SELECT ")
            + S(DailySums) + S(" FROM (SELECT ") + S(DailyFigures)
            + S(" FROM SF_YJJYE0 WHERE BRID00 = 0 AND CZRQ00 >= :ks AND CZRQ00 <= :js) T) S"),
        period);
    // Copies by name from index 2 on, so the two queries may select their columns in different
    // orders. Record number and name are passed in because the total row has neither.
    const auto appendRow = [&](const db::Row& r, const QString& record, const QString& name) {
        std::vector<db::Value> values{record, name};
        for (int i = 2; i < columns.size(); ++i)
            values.push_back(r.value(columns[i]));
        out.append(std::move(values));
    };
    // The total query aggregates without GROUP BY and therefore yields one row even for a period
    // without data. The opening comes from the row of the first day, the closing from that of the
    // last.
    appendRow(total.first(), S("合计"), QString());

    // Each patient's closing balance of the latest day before the start and on or before the end,
    // and the sums of the period's days.
    QString sql =
        S("SELECT * FROM (SELECT H.BRBLH0, H.BRXM00, "
          "COALESCE((SELECT C.BQJC00 FROM SF_YJJYE0 C WHERE C.BRID00 = K.BRID00 AND C.CZRQ00 = "
          "(SELECT MAX(D.CZRQ00) FROM SF_YJJYE0 D WHERE D.BRID00 = K.BRID00 AND D.CZRQ00 < :ks)), 0) AS SQJC00, "
          "COALESCE((SELECT C.BQJC00 FROM SF_YJJYE0 C WHERE C.BRID00 = K.BRID00 AND C.CZRQ00 = "
          "(SELECT MAX(D.CZRQ00) FROM SF_YJJYE0 D WHERE D.BRID00 = K.BRID00 AND D.CZRQ00 <= :js)), 0) AS BQJC00, "
          "COALESCE(S.BQZJ00, 0) AS BQZJ00, COALESCE(S.BQJS00, 0) AS BQJS00, COALESCE(S.YJJSR0, 0) AS YJJSR0, "
          "COALESCE(S.YJJTC0, 0) AS YJJTC0, COALESCE(S.YBZR00, 0) AS YBZR00, COALESCE(S.DZQBSR, 0) AS DZQBSR, "
          "COALESCE(S.DZQBTC, 0) AS DZQBTC "
          "FROM SF_BRZHXX K JOIN BM_BRXXB0 H ON K.BRID00 = H.BRID00 LEFT JOIN (SELECT BRID00, ")
        + S(DailySums) + S(" FROM (SELECT BRID00, ") + S(DailyFigures)
        + S(" FROM SF_YJJYE0 WHERE BRID00 <> 0 AND CZRQ00 >= :ks AND CZRQ00 <= :js) T GROUP BY BRID00) S ON S.BRID00 = K.BRID00");
    // The test is made on single days, not on the period's sums: an increase of 50 one day and -50
    // another still lists the patient. DISTINCT keeps several such days from repeating the
    // patient's row.
    if (detail == BalanceDetail::SettledPatients)
        sql += S(" JOIN (SELECT DISTINCT BRID00 FROM SF_YJJYE0 WHERE CZRQ00 >= :ks AND CZRQ00 <= :js "
                 "AND (COALESCE(BRZJ00, 0) <> 0 OR COALESCE(BRJS00, 0) <> 0) AND BRID00 <> 0) P ON P.BRID00 = K.BRID00");
    sql += S(" WHERE K.JFLBID = 1) R");
    // Applied outside R because the computed columns have no names inside it. A patient who opened
    // at 0, paid 100 and settled 100 closes at 0 but stays, since the increase is not 0.
    if (detail == BalanceDetail::ByPatient)
        sql += S(" WHERE BQJC00 <> 0 OR BQZJ00 <> 0 OR BQJS00 <> 0 OR SQJC00 <> 0");
    sql += S(" ORDER BY BRBLH0");
    for (const db::Row& r : db.query(sql, period))
        appendRow(r, r.str(u"BRBLH0"), r.str(u"BRXM00"));
    return out;
}

// The query returns one row per direction and payment mode; the loop turns these into two fixed
// rows of five groups. Both rows appear even when the period has no payments.
db::ResultSet DepositInOutSummary(db::Connection& db, const ReportPeriod& period, const QString& cashierName)
{
    QString sql = S("SELECT CASE WHEN JFBZ00 IN ('0', '2') THEN 0 ELSE 1 END AS FX, ZFFS00, COUNT(*) AS NUM, "
                    "SUM(COALESCE(JFJE00, 0)) AS JE0000 FROM SF_BRJFB0 WHERE JFLBID = 1 AND ZFFS00 IN (1, 2, 3, 4, 10, 11, 8, 18) "
                    "AND JFBZ00 IN ('0', '1', '2', '3') AND JFRQ00 >= :d1 AND JFRQ00 <= :d2 "
                    "AND JFRQ00 || COALESCE(JFSJ00, '') >= :m1 AND JFRQ00 || COALESCE(JFSJ00, '') <= :m2");
    db::Params p{{S("d1"), period.fromDate.toString(S("yyyyMMdd"))},
                 {S("d2"), period.toDate.toString(S("yyyyMMdd"))},
                 {S("m1"), startMoment(period)},
                 {S("m2"), endMoment(period)}};
    // Blanks alone mean no cashier filter; otherwise the name is bound as typed, untrimmed.
    if (!cashierName.trimmed().isEmpty()) {
        sql += S(" AND CZYXM0 = :czy");
        p.push_back({S("czy"), cashierName});
    }
    sql += S(" GROUP BY CASE WHEN JFBZ00 IN ('0', '2') THEN 0 ELSE 1 END, ZFFS00 ORDER BY 1, 2");

    // Per row ("收入", "退出"): amount and count of cash, transfer, insurance, bank card, wallet.
    struct Figures {
        Money amount[5];
        qint64 count[5] = {};
    } rows[2];
    for (const db::Row& r : db.query(sql, p)) {
        const Money amount = r.money(u"JE0000");
        // A negative sum goes to the refund row, and a sum of 0 to the receipt row.
        Figures& f = rows[amount < Money() ? 1 : 0];
        const int mode = int(r.integer(u"ZFFS00"));
        const int group = mode == 1 ? 0 : mode == 2 ? 1 : mode >= 3 && mode <= 6 ? 2 : mode == 8 ? 3 : mode == 18 ? 4 : -1;
        if (group < 0)
            continue;   // modes 10 and 11
        // Several modes share this group, so amounts are added: 500 from 5 payments in mode 3 and
        // 200 from 2 in mode 4 show as 700 with a count of 5.
        if (group == 2) {
            f.amount[2] += amount;
            if (mode == 3)
                f.count[2] += r.integer(u"NUM");
        } else {
            f.amount[group] = amount;
            f.count[group] = r.integer(u"NUM");
        }
    }
    // The amount and count pairs after HJ follow the group indexes 0 to 4, and HJ is the sum of
    // the five amounts.
    db::ResultSet out(QStringList{S("XM"), S("HJ"), S("XJJE"), S("XJZS"), S("YHJE"), S("YHZS"), S("YBJE"), S("YBZS"), S("KJE"),
                                  S("KZS"), S("DZQBJE"), S("DZQBZS")});
    for (int i = 0; i < 2; ++i) {
        const Figures& f = rows[i];
        Money total;
        for (const Money& m : f.amount)
            total += m;
        std::vector<db::Value> values{i == 0 ? S("收入") : S("退出"), total};
        for (int g = 0; g < 5; ++g) {
            values.push_back(f.amount[g]);
            values.push_back(f.count[g]);
        }
        out.append(std::move(values));
    }
    return out;
}

// The ORDER BY positions are day, SX and cashier, so each day's subtotal follows its cashiers and
// "99999999" puts the grand total last. That total has no GROUP BY, so an empty period still
// returns its row, with NULL sums.
db::ResultSet DailyDepositTakings(db::Connection& db, const QString& fromDate, const QString& toDate)
{
    return db.query(
        S("SELECT JFRQ00 AS CZRQ00, JFRQ00, CZYXM0, SUM(JFJE00) AS JFJE00, SUM(TFJE00) AS TFJE00, SUM(JFJE00) - SUM(TFJE00) AS YE0000, "
          "1 AS SX FROM VM_SFYYJJ WHERE JFRQ00 >= :ks AND JFRQ00 <= :js GROUP BY JFRQ00, CZYXM0 "
          "UNION ALL SELECT '' AS CZRQ00, JFRQ00, '小 计' AS CZYXM0, SUM(JFJE00), SUM(TFJE00), SUM(JFJE00) - SUM(TFJE00), 2 AS SX "
          "FROM VM_SFYYJJ WHERE JFRQ00 >= :ks AND JFRQ00 <= :js GROUP BY JFRQ00 "
          "UNION ALL SELECT '' AS CZRQ00, '99999999' AS JFRQ00, '合 计' AS CZYXM0, SUM(JFJE00), SUM(TFJE00), "
          "SUM(JFJE00) - SUM(TFJE00), 3 AS SX FROM VM_SFYYJJ WHERE JFRQ00 >= :ks AND JFRQ00 <= :js "
          "ORDER BY 2, 7, 3"),
        {{S("ks"), fromDate}, {S("js"), toDate}});
}

// The joins are inner: a payment needs its patient, its receipt and its cashier's staff row to be
// listed. The department is the payment's own CZYKS0, or the cashier's department when that is 0
// or NULL, and it decides the hospital filter.
db::ResultSet DepositModeStatistics(db::Connection& db, const DepositModeFilter& f)
{
    QString sql = S("SELECT A.DJH000, C.PJXH00, B.BRBLH0, B.BRXM00, A.JFRQ00, A.JFSJ00, A.CZYXM0, A.JFJE00, A.ZFFSMC, A.JKBID0, "
                    "A.ZPDWMC FROM SF_BRJFB0 A JOIN BM_BRXXB0 B ON A.BRID00 = B.BRID00 JOIN SF_PJSYQK C ON A.PJH000 = C.PJH000 "
                    "JOIN BM_YGBM00 E ON A.JFCZY0 = E.YGBH00 "
                    "JOIN BM_BMBM00 D ON D.BMBH00 = CASE WHEN COALESCE(A.CZYKS0, 0) = 0 THEN E.BMBH00 ELSE A.CZYKS0 END "
                    "WHERE A.JFRQ00 >= :d1 AND A.JFRQ00 <= :d2 AND A.JFRQ00 || COALESCE(A.JFSJ00, '') >= :m1 "
                    "AND A.JFRQ00 || COALESCE(A.JFSJ00, '') <= :m2 AND C.PLBH00 IN ('2', '7') AND A.ZFFS00 IN (1, 2, 8, 18)");
    db::Params p{{S("d1"), f.period.fromDate.toString(S("yyyyMMdd"))},
                 {S("d2"), f.period.toDate.toString(S("yyyyMMdd"))},
                 {S("m1"), startMoment(f.period)},
                 {S("m2"), endMoment(f.period)}};
    if (!f.cashierName.trimmed().isEmpty()) {
        sql += S(" AND A.CZYXM0 = :czy");
        p.push_back({S("czy"), f.cashierName});
    }
    const QString hospital = f.hospital.trimmed().isEmpty() ? S("0") : f.hospital.trimmed();
    if (hospital != u"0") {
        sql += S(" AND TRIM(D.YYID00) = :yy");
        p.push_back({S("yy"), hospital});
    }
    // A box ticked adds its flags; none or all three narrow nothing.
    QStringList flags;
    if (f.received)
        flags << S("'0'") << S("'2'");
    if (f.refunded)
        flags << S("'1'") << S("'3'");
    if (f.voided)
        flags << S("'2'") << S("'3'");
    // Received and voided together give '0', '2', '2', '3', which becomes '0', '2', '3'.
    flags.removeDuplicates();
    // Boxes are counted rather than flags: received and refunded together name all four flags, yet
    // the condition is still written and drops rows with any other flag.
    const int boxes = int(f.received) + int(f.refunded) + int(f.voided);
    if (boxes > 0 && boxes < 3)
        sql += S(" AND A.JFBZ00 IN (") + flags.join(S(", ")) + u')';
    QStringList modes;
    for (const auto& [ticked, code] : {std::pair{f.cash, "1"}, {f.transfer, "2"}, {f.bankCard, "8"}, {f.wallet, "18"}})
        if (ticked)
            modes << S(code);
    // Cash and wallet give IN (1,18). The codes are constants from the list above, so they can be
    // pasted into the statement.
    if (!modes.isEmpty() && modes.size() < 4)
        sql += S(" AND A.ZFFS00 IN (") + modes.join(u',') + u')';
    sql += S(" ORDER BY A.JFRQ00, A.JFSJ00, A.DJH000");
    return db.query(sql, p);
}

db::ResultSet DepositInvoiceUsage(db::Connection& db, const ReportPeriod& period)
{
    db::ResultSet rows;
    // The scratch rows are read inside the save that wrote them and go with its rollback.
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_PJRTJB"));
    proc.set(S("PQSRQ00"), period.fromDate.toString(S("yyyyMMdd")));
    proc.set(S("PQSSJ00"), period.fromTime);
    proc.set(S("PJZRQ00"), period.toDate.toString(S("yyyyMMdd")));
    proc.set(S("PJZSJ00"), period.toTime);
    // The procedure must leave the commit to the caller, or the rollback below could no longer
    // remove its rows.
    proc.set(S("PCOMMIT"), S("N"));
    proc.execProc();
    // PZXJG00 comes back from the procedure and picks out the rows of this run.
    rows = db.query(S("SELECT BMMC00, TEMP01, TEMP02, TEMP03, TEMP04, TEMP05 FROM BM_ZHTJ00_TEMP00 WHERE FLAG00 = :flag ORDER BY XH0000"),
                    {{S("flag"), proc.str(S("PZXJG00"))}});
    save.rollback();
    return rows;
}

} // namespace his::accounts
