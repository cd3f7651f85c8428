#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// Public-medical accounting: the slip classes and certificate heads, the grouping of invoices
// into numbered account slips per class and merge month, and their queries.
namespace his::accounts {

// ---- Slip classes (BM_GYFPHZ) and certificate heads (BM_GYZTWH)

struct PatientClass {
    QString code;   // IC_YBBRLB.YBLB00
    int feeClass = 0;
    QString name;
};
std::vector<PatientClass> PatientClasses(db::Connection& db);
// HZDLB0, HZDMC0, HZDWB0, HZDPY0 of the valid classes, by class.
db::ResultSet SlipClassList(db::Connection& db);
// The patient classes (code, fee class) of a slip class.
std::vector<std::pair<QString, int>> SlipClassMembers(db::Connection& db, qint64 classId);

struct SlipClassEntry {
    QString mode;   // "1" add, "2" edit, "3" delete
    qint64 id = 0;  // the class; taken from the sequence when adding
    QString name, pinyin, wubi;
    std::vector<PatientClass> ticked;
};
struct SlipClassSave {
    bool saved = false;
    qint64 id = 0;
    QString box;               // a check's box ("提示")
    QString message, detail;   // a procedure's refusal, for the error form "操作失败"
};
// In one save: an edit's old rows removed, every ticked patient class handed to
// SP_SF_GYBRJZD_EDIT00, each call's answer checked; committed only when all went through.
SlipClassSave SaveSlipClass(db::Connection& db, const SlipClassEntry& entry);

// A.YBMC00 and the head rows (BRLB00, ZTBH00, FBBH00 ...).
db::ResultSet CertificateHeads(db::Connection& db);
struct HeadSave {
    QString refusal;   // the box's text, empty when written or already there
    QString focus;     // "EditBRLB" or "EditZT"
    bool written = false;
};
HeadSave AddCertificateHead(db::Connection& db, const QString& patientClass, int feeClass, const QString& head,
                            qint64 operatorId);
void RemoveCertificateHead(db::Connection& db, const QString& patientClass, int feeClass, const QString& head);

// ---- Account slips (SF_GYJZDH, SF_GYZDMX, SF_PJSYQK.GYJZD0)

// SF_JZDFPS read as a whole number; 50 when missing or not one.
int SlipInvoiceLimit(db::Connection& db);
// "月份无效", "合并年月不能是未来时间" or empty for an accepted "YYYY-MM".
QString CheckMergeMonth(const QString& month, const QDate& serverDate);
// "YYYY-MM" -> "YYYYMM".
QString MergeMonthDigits(const QString& month);

struct GroupInvoice {
    qint64 serial = 0;   // PJH000
    QString number, record, registration, name, certificate, sex, date, time, operatorName;
    Money amount;
    qint64 patient = 0;
};
struct OpenSlip {
    qint64 id = -1;
    std::vector<GroupInvoice> invoices;
};
// The latest slip of the class and month when it holds fewer invoices than the limit.
OpenSlip LoadOpenSlip(db::Connection& db, qint64 classId, const QString& month6, int limit);

struct AvailableFilter {
    qint64 classId = 0;
    QString from, to;           // print dates "YYYYMMDD"
    QString operatorName;       // blank: any
    QString certificate;        // a certificate's beginning; "123*" only "123"
    qint64 openSlip = -1;
    std::vector<qint64> listed; // in the group list already
};
// FLAG00 ('N'), PJH000, FPBH00, BRBLH0, GHH000, BRXM00, BRXB00, BRGFZH, BRZJE0, CZYXM0, FPDYRQ, FPDYSJ, ...
db::ResultSet AvailableInvoices(db::Connection& db, const AvailableFilter& f);
std::optional<GroupInvoice> ReadGroupInvoice(db::Connection& db, qint64 serial);
// The highest group number of the class and month; 0 without a slip.
int LastGroupNumber(db::Connection& db, qint64 classId, const QString& month6);

// Saves the group in one save under the class's lock: an open slip's old rows replaced under
// its identifier (it keeps its group number), otherwise a new slip numbered one above the
// highest of the class and month; every invoice through SP_SF_GYJZDHZ, each answer checked.
// Returns the slip; throws (nothing written) on a failure.
qint64 SaveSlipGroup(db::Connection& db, qint64 openSlip, qint64 classId, const QString& month6, qint64 operatorId,
                     const std::vector<GroupInvoice>& invoices);

// ---- Slip queries

// The slips merged between from and to ("YYYYMMDD" + "HH:NN:SS").
db::ResultSet MergedSlips(db::Connection& db, const QString& fromDate, const QString& fromTime, const QString& toDate,
                          const QString& toTime);
db::ResultSet SlipInvoiceLines(db::Connection& db, qint64 slipId);
db::ResultSet SlipItemLines(db::Connection& db, qint64 slipId);

} // namespace his::accounts

namespace his::accounts {
// SP_YK_GETPYWB: pinyin and wubi codes of a name.
std::pair<QString, QString> SearchCodesOf(db::Connection& db, const QString& name);
}

#include "slips/engine/PublicMedicalSlip.h"

namespace his::accounts {

// ---- Slip statistics and reimbursement reports (batches read and rolled back)

struct StatPeriod {
    QString fromDate, fromTime, toDate, toTime;   // "YYYYMMDD", "HH:NN:SS"
};
// By certificate head (SP_SF_GYJZDTJZT): FZHMC0, GHKS50, XMHJ00, GHKS51, SJJZ00, GHKS01..30 of the
// ticked heads (all without any) and the total row "合  计" of those rows.
slips::BatchRun SlipHeadStatistics(db::Connection& db, const StatPeriod& p, const QStringList& heads);
// By slip group (SP_SF_GYJZDTJZB): FZHMC0 (the group number), SFXM50, XMHJ00, YPHJ00, SJJZ00,
// SFXM01..30 of the slips of the ticked classes (all without any) and their total row.
slips::BatchRun SlipGroupStatistics(db::Connection& db, const StatPeriod& p, const std::vector<qint64>& classes);

// The printable card of one group-statistics row: a heading line, the items with an amount in
// that row (captions and values, in column order), and the totals line.
struct SlipCard {
    QString heading;
    std::vector<std::pair<QString, QString>> items;
    QString totals;
};
struct SlipCards {
    int columns = 0;   // item columns with an amount in the total row
    std::vector<SlipCard> cards;
};
SlipCards GroupCards(const db::ResultSet& rows, const std::vector<slips::StatColumn>& columns);

// SP_SF_GYFYHZ_BXB000 of the provincial or the city patients: BRXM00, GFZH00 ("合计" on the total
// row) and the batch's columns.
slips::BatchRun ReimbursementTable(db::Connection& db, const QString& from, const QString& to, bool provincial);
// SP_SF_TYDWHZ_BB0000 by accounting level ("0", "1", "2"): BRXM00, BRZJBH, XMHJ00, SFXM80, SFXM79,
// SFXM78, BMBH00, YPHJ00, SFXM01..SFXM77, ordered by patient.
slips::BatchRun UnitSlipSummary(db::Connection& db, const QString& from, const QString& to, int level);
// A unit-summary item column's caption by level; empty: hidden.
QString UnitSummaryCaption(db::Connection& db, const QString& column, int level);

} // namespace his::accounts
