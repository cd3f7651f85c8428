/*
 * Sends doctor credentials and visit diagnoses of settled bills to the insurance client again. An
 * operator may first import a check list from a workbook, which ImportCheckList stores under the
 * operator's id in SF_YSZJSC_TEMP00. LoadSettlements then finds the bills by that list or by the
 * ordinary filters, BillOfRow turns a row into a bill, and UploadBill sends one or both requests
 * for it. The result records which requests went out and the lines they were built from.
 */
#include "CredentialReupload.h"

#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceItemRules.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/sheet/XlsWorkbook.h"
#include "session/LoginIni.h"
#include "settle/engine/SettlementQueries.h"

namespace his::registration {

using interfaces::SplashTimer;

namespace {

QString ymd(const QDate& d) { return d.toString(S("yyyyMMdd")); }

// The work-table column each check-list column (by position) fills.
const char* const CheckListColumns[] = {"FWWDMC", "YBDJH0", "YSBZ00", "JSFS00", "YSXM00",
                                        "YSZJ00", "JYQK00", "JSRQ00", "KSBM00", "KSMC00"};

} // namespace

// Returns -1 for an unknown name. LoadSettlements binds that value as it is, so a mistyped cashier
// still restricts the list instead of lifting the filter.
qint64 FindEmployeeIdByName(db::Connection& db, const QString& name)
{
    const db::ResultSet rows =
        db.query(S("SELECT YGBH00 FROM BM_YGBM00 WHERE ZWXM00 = :lvZWXM00 LIMIT 1"), {{S("lvZWXM00"), name.trimmed()}});
    return rows.empty() ? -1 : rows.first().integer(u"YGBH00");
}

// Joins date and time into one text, so the window runs without a break between two moments. From
// May 1 08:00 to May 3 12:00 the bounds are "2024050108:00:00" and "2024050312:00:00", and a bill
// of May 2 at 20:00 is included although 20:00 lies after the closing time of day.
db::ResultSet LoadSettlements(db::Connection& db, const ReuploadFilter& f)
{
    QString sql = S("SELECT A.* FROM VW_SF_YSZJBC A WHERE A.JZRQ00 >= :lvKSRQ00 AND A.JZRQ00 <= :LVJSRQ00 "
                    "AND A.JZRQ00 || A.JZSJ00 >= :lvKSSJ00 AND A.JZRQ00 || A.JZSJ00 <= :lvJSSJ00");
    db::Params p{{S("lvKSRQ00"), ymd(f.fromDate)},
                 {S("LVJSRQ00"), ymd(f.toDate)},
                 {S("lvKSSJ00"), ymd(f.fromDate) + f.fromTime.toString(S("HH:mm:ss"))},
                 {S("lvJSSJ00"), ymd(f.toDate) + f.toTime.toString(S("HH:mm:ss"))}};
    // The imported list of this operator is matched on the registration number, held in its YSBZ00
    // column, or on the document number. Blank and '0' numbers are excluded, since an empty cell
    // in the list would otherwise match each bill without a number. The conditions on FBBH00 and
    // CXJZDH apply only without a list.
    if (f.byImportedList) {
        sql += f.byRegistrationNo
                   ? S(" AND TRIM(A.YBGHH0) IN (SELECT DISTINCT TRIM(YSBZ00) FROM SF_YSZJSC_TEMP00 WHERE CZY000 = :lvCZY000) "
                       "AND COALESCE(NULLIF(TRIM(A.YBGHH0), ''), '0') <> '0'")
                   : S(" AND TRIM(A.YBDJH0) IN (SELECT DISTINCT TRIM(YBDJH0) FROM SF_YSZJSC_TEMP00 WHERE CZY000 = :lvCZY000) "
                       "AND COALESCE(NULLIF(TRIM(A.YBDJH0), ''), '0') <> '0'");
        p.push_back({S("lvCZY000"), f.operatorId});
    } else {
        sql += S(" AND COALESCE(NULLIF(TRIM(A.YBDJH0), ''), '0') <> '0' AND A.FBBH00 = 3 AND A.CXJZDH = 0");
    }
    if (!f.cashierName.trimmed().isEmpty()) {
        sql += S(" AND A.JZY000 = :lvJZY000");
        p.push_back({S("lvJZY000"), FindEmployeeIdByName(db, f.cashierName)});
    }
    if (!f.schemeName.trimmed().isEmpty()) {
        sql += S(" AND A.YBMC00 = :lvybmc00");
        p.push_back({S("lvybmc00"), f.schemeName.trimmed()});
    }
    if (!f.number.trimmed().isEmpty()) {
        // byRegistrationNo picks the column here as well, so the typed number and the imported
        // list are read as the same kind of number.
        sql += f.byRegistrationNo ? S(" AND TRIM(A.YBGHH0) = :lvYBDJH0") : S(" AND TRIM(A.YBDJH0) = :lvYBDJH0");
        p.push_back({S("lvYBDJH0"), f.number.trimmed()});
    }
    sql += S(" ORDER BY A.JZDH00");
    return db.query(sql, p);
}

// Texts are trimmed here because they go into request lines and lookups as they stand.
ReuploadBill BillOfRow(const db::Row& r)
{
    ReuploadBill b;
    b.cardNo = r.str(u"YBKH00").trimmed();
    b.personId = r.str(u"YBID00").trimmed();
    b.patientId = r.integer(u"BRID00");
    b.settlementNo = r.integer(u"JZDH00");
    b.registrationNo = r.str(u"GHH000").trimmed();
    b.insuranceRegNo = r.str(u"YBGHH0").trimmed();
    b.insuranceDocNo = r.str(u"YBDJH0").trimmed();
    b.deptName = r.str(u"YBKSMC").trimmed();
    b.specialDisease = r.str(u"TSBZBH").trimmed();
    return b;
}

// Gets the bill's lines by letting the procedure stage them, reading them and rolling back, then
// builds the request from the copy in memory. A procedure message or an empty result ends the
// upload with credentialsSent still false and no request lines.
BillUpload UploadDoctorCredentials(db::Connection& db, Ask& ask, const ReuploadBill& bill,
                                   const interfaces::InsuranceWaitFn& wait)
{
    BillUpload out;
    db::ResultSet items;
    {
        // The procedure stages the bill's lines as work rows; they are read and dropped.
        db::SaveScope scope(db);
        db::StoredProc p(db, S("SP_SF_MZSF00_YBJK00"));
        p.set(S("AD_BRID00"), bill.patientId);
        p.set(S("AD_JFLBID"), qint64(1));
        p.set(S("AS_GHH000"), bill.registrationNo);
        p.set(S("AS_YBMC00"), QString());
        p.set(S("AD_JZDH00"), bill.settlementNo);
        p.set(S("AD_ID0000"), qint64(0));
        p.set(S("as_TSBZBH"), bill.specialDisease);
        p.execProc();
        out.procedureMessage = p.str(S("AS_YHMSG0")).trimmed();
        // AD_ID0000 goes in as 0 and is read back after the call as the key of the staged rows.
        // The query has to run before the rollback, which removes them.
        if (out.procedureMessage.isEmpty())
            items = db.query(S("SELECT XMBH00, YSZJHM, YPYL00, YPTS00, YPPL00 FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000 "
                               "ORDER BY SFXMID, XMBH00"),
                             {{S("lvID0000"), p.integer(S("AD_ID0000"))}});
        scope.rollback();
    }
    if (!out.procedureMessage.isEmpty() || items.empty())
        return out;
    // The section [mzbcmx] has no keys: each item is five lines in fixed order, so a blank value
    // must still take up its line. With two items, cfxms0 is 2 and ten lines follow the eleven of
    // the head.
    QStringList& l = out.credentialLines;
    l << S("[mzxxbc]") << S("request=TRUE") << S("success=") << S("error=") << S("cardno=") + bill.cardNo
      << S("mzlsh0=") + bill.insuranceRegNo << S("djlsh0=") + bill.insuranceDocNo
      << S("ksbm00=") + interfaces::GetVisitInsuranceCode(bill.registrationNo, 0, bill.patientId)
      << S("ksmc00=") + bill.deptName << S("cfxms0=") + QString::number(items.size()) << S("[mzbcmx]");
    for (const db::Row& r : items)
        l << r.str(u"XMBH00").trimmed() << r.str(u"YSZJHM").trimmed() << r.str(u"YPYL00").trimmed().left(12)
          << r.str(u"YPTS00").trimmed() << r.str(u"YPPL00").trimmed();
    // On failure the lines stay in the result, so the caller can still see what was to be sent.
    if (!interfaces::SaveInsuranceRequest(ask, l, session::loginIni.insuranceClient.exchangeDir))
        return out;
    // Records that the request was handed over and says nothing about the reply. Without a wait
    // function the upload ends here.
    out.credentialsSent = true;
    interfaces::InsuranceReply reply;
    if (wait)
        wait(SplashTimer::Timer_mzxxbc, reply);
    return out;
}

// The diagnoses are looked up by registration number, patient and date range. If the first code is
// blank there is nothing to report, and the result comes back empty.
BillUpload UploadVisitDiagnoses(db::Connection& db, Ask& ask, const ReuploadBill& bill, const QDate& fromDate,
                                const QDate& toDate, const interfaces::InsuranceWaitFn& wait)
{
    Q_UNUSED(db);
    BillUpload out;
    interfaces::VisitDiagnoses d =
        interfaces::LoadVisitDiagnoses(bill.registrationNo, ymd(fromDate), ymd(toDate), bill.patientId);
    // Cleared before the lines are built and the request is sent, since both use this same object
    // and would otherwise include the symptoms.
    d.symptomTexts = {};
    d.symptomNames = {};
    if (d.codes[0].trimmed().isEmpty())
        return out;
    settle::SettleInsuranceVisit visit;
    visit.patientId = bill.patientId;
    visit.insCardNo = bill.cardNo;
    visit.insuranceId = bill.personId;
    visit.insSerialNo = bill.insuranceRegNo;
    out.diagnosisLines = interfaces::DiagnosisRequestLines(d, bill.insuranceRegNo, bill.cardNo);
    if (!settle::SendDiagnosisRequest(ask, visit, d))
        return out;
    out.diagnosesSent = true;
    interfaces::InsuranceReply reply;
    if (wait)
        wait(SplashTimer::Timer_BRZDXX, reply);
    return out;
}

// The two uploads are independent: the diagnoses are sent even if the credentials were refused.
// Only the diagnosis fields are copied over, so that the credential result and the procedure's
// message survive.
BillUpload UploadBill(db::Connection& db, Ask& ask, UploadKind kind, const ReuploadBill& bill, const QDate& fromDate,
                      const QDate& toDate, const interfaces::InsuranceWaitFn& wait)
{
    BillUpload out;
    if (kind != UploadKind::Diagnoses)
        out = UploadDoctorCredentials(db, ask, bill, wait);
    if (kind != UploadKind::Credentials) {
        const BillUpload d = UploadVisitDiagnoses(db, ask, bill, fromDate, toDate, wait);
        out.diagnosesSent = d.diagnosesSent;
        out.diagnosisLines = d.diagnosisLines;
    }
    return out;
}

// Checks all rows before the database is touched, then replaces the operator's previous list in
// one save. Faulty rows are reported in rowErrors and left out without stopping the import, so ok
// can be true alongside errors.
CheckListImport ImportCheckList(db::Connection& db, const QString& path, qint64 operatorId)
{
    CheckListImport out;
    const sheet::XlsReadResult book = sheet::ReadXlsWorkbook(path);
    // A workbook that opens but has no sheets is refused too, with its own text because book.error
    // has nothing to say then.
    if (!book.ok() || book.sheets.empty()) {
        out.caption = S("出错");
        out.message = S("打开EXECL文件失败！") + (book.ok() ? S("工作簿没有工作表") : book.error);
        return out;
    }
    const sheet::XlsSheet& first = book.sheets.front();
    struct Good {
        QStringList values;
    };
    std::vector<Good> good;
    // Starts at 1 to pass over the heading row.
    for (int r = 1; r < first.rows.size(); ++r) {
        QStringList v;
        bool blank = true;
        for (int c = 0; c < 10; ++c) {
            // value() yields an empty text for cells beyond the end of a short row, so ten values
            // are there for the insert below.
            const QString cell = first.rows[r].value(c).trimmed().left(50);
            blank = blank && cell.isEmpty();
            v << cell;
        }
        if (blank)
            continue;
        // Counts from one, as a spreadsheet does: index 1 is reported as row 2.
        const QString row = S("第%1行: ").arg(r + 1);
        const QDate date = QDate::fromString(v[7], S("yyyyMMdd"));
        // Position 7 is JSRQ00 in CheckListColumns. The length test insists on all eight digits.
        if (v[7].size() != 8 || !date.isValid()) {
            out.rowErrors << row + S("结算日期不是YYYYMMDD的日期: ") + v[7];
            continue;
        }
        // One of the two numbers is enough, since LoadSettlements matches on either YBDJH0 or
        // YSBZ00.
        if (v[1].isEmpty() && v[2].isEmpty()) {
            out.rowErrors << row + S("医保单据号和医保挂号号都为空");
            continue;
        }
        good.push_back({v});
        // The span covers accepted rows only and stays unset when there are none.
        if (!out.firstDate || date < *out.firstDate)
            out.firstDate = date;
        if (!out.lastDate || date > *out.lastDate)
            out.lastDate = date;
    }
    db::SaveScope save(db);
    // Limited to this operator, so lists of others remain. If no row was accepted, the old list is
    // still removed.
    save.exec(S("DELETE FROM SF_YSZJSC_TEMP00 WHERE CZY000 = :lvCZY000"), {{S("lvCZY000"), operatorId}});
    for (const Good& g : good) {
        db::Params p{{S("CZY000"), operatorId}, {S("WDJB00"), QString()}};
        // Pairs values with columns by position, so the order of CheckListColumns must follow the
        // sheet. The insert names its columns, and its own order is free.
        for (int c = 0; c < 10; ++c)
            p.push_back({S(CheckListColumns[c]), g.values[c]});
        save.exec(S("INSERT INTO SF_YSZJSC_TEMP00 (CZY000, YBDJH0, FWWDMC, WDJB00, JSFS00, YSXM00, YSZJ00, YSBZ00, JSRQ00, "
                    "JYQK00, KSBM00, KSMC00) VALUES (:CZY000, :YBDJH0, :FWWDMC, :WDJB00, :JSFS00, :YSXM00, :YSZJ00, :YSBZ00, "
                    ":JSRQ00, :JYQK00, :KSBM00, :KSMC00)"),
                  p);
    }
    save.commit();
    // Set only after the commit, so ok means that the list is stored.
    out.ok = true;
    out.rows = int(good.size());
    return out;
}

} // namespace his::registration
