#pragma once

#include "ReportDescription.h"
#include "platform/db/ResultSet.h"
#include "server/tables/Fragment.h"

#include <map>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::reports {

struct StatisticResult;

// The operator's typed name ("操作员", edCZY000) over the employees' names.
FilterDef operatorFilter();

// What the system parameters make of the insured settlement report.
struct SettlementReportOptions {
    bool grossTotal = true;        // SF_GRZFSFBHSB "Y": the total as stored; else less the commercial parts
    bool byDoctor = false;         // SF_YBJSRBBZJYS "Y": the details by settlement date, the operator as the doctor
    bool withDepartment = false;   // SF_YBJSRBBGHKS "Y": the registration department's name in the details
    bool itemColumns = false;      // SF_YBJSBBXSFPMX "Y": the details and patients by invoice item, without the two subsidies
    bool patientItemColumns = false;   // SF_YBJSBBBRXXXSFPMX "Y" (the former not): the patients by invoice item
    bool perSettlement = false;    // SF_YBJSRBBZJYS "M": the details one row per settlement of the second batch
    static SettlementReportOptions fromParameters();
};

// "医保病人结算报表": the first batch's pages, each row with its page in PAGE: 0 by centre,
// sub-centre and operator, 1 by patient and operator, 2 by centre and sub-centre, 3 by patient.
// A total row ("合计") ends each page.
ReportDescription insuredSettlementReport(const SettlementReportOptions& o);
// The second batch's pages: 5 (and 6, the same rows by invoice item) one row per settlement, 7 one
// row per registration department; with perSettlement also page 1, the details by settlement
// number (GHKS99), patient and operator.
ReportDescription insuredSettlementList(const SettlementReportOptions& o);

// The first batch's pages, summed from the batch's settlements (see insuredSettlementReport),
// ordered by page, the total row last, then centre, sub-centre, operator, record and date.
db::ResultSet settlementPages(db::Connection& db, qint64 batch, const SettlementReportOptions& o);
// The same pages summed from the settlements as the batch would hold them (the query
// server::insuredSettlementRows gives), its total row summed here.
db::ResultSet settlementPages(db::Connection& db, const tables::Fragment& settlements, const SettlementReportOptions& o);
// Makes the description's statistic read the first batch's pages under `o`: the settlements read
// and summed at once, without the batch (the procedure and its batch remain for run(inputs)).
void readSettlementPages(ReportDescription& d, const SettlementReportOptions& o);
// The read of the second batch's pages.
QString settlementListSql(const SettlementReportOptions& o);

// The fields and titles a page shows, in its order (numbered invoice items not among them).
std::vector<ColumnRule> settlementPageColumns(int page, const SettlementReportOptions& o);
// The invoice items a page shows after its own columns: each item (GHKS17-37, item nn - 15) with
// an amount on any row of the page, under the item's name; none where the options give none.
std::vector<ColumnRule> settlementItemColumns(const StatisticResult& pages, int page, const SettlementReportOptions& o,
                                              const std::map<int, QString>& names);
// Page 4, read from the settlements themselves: the maternity and work-injury visits' parts by
// insurance centre, then their total row "合计". The inputs' operator, centre, category and branch
// narrow it as they narrow the statistic.
db::ResultSet maternityWorkInjury(db::Connection& db, const ReportInputs& in);

// The invoice items' names by their number (BM_FPXM00.FPXMID): the settlement list's GHKS(20 + n).
std::map<int, QString> invoiceItemCaptions(db::Connection& db);
// The patient categories of a centre (its YBZXLB; "-1" all): "全部" ("-1") alone for all centres,
// the one category alone when the centre has one, else "全部" before them.
std::vector<FilterEntry> patientCategoryChoices(db::Connection& db, const QString& centre);
// The patients of the settlement list: "合 计(共" + n + "人)".
QString settlementListFooter(const StatisticResult& list);

} // namespace his::reports
