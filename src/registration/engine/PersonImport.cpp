/*
 * Takes a sheet of students into the patient table under one configured fee class, lists patients
 * by date, class and record number, and moves chosen patients between that class and self-pay.
 * LoadImportFeeClass comes first: its result says whether the class can be used, and the import,
 * the list and the class change all take it as an argument. ImportPersons checks the class and the
 * columns before it writes, then inserts, updates, skips or rejects row by row. The import and the
 * class change each work in a single save, committed after their loop.
 */
#include "PersonImport.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/sheet/XlsWorkbook.h"
#include "server/tables/Patients.h"

#include <QRegularExpression>
#include <stdexcept>

namespace his::registration {

namespace {

const QStringList PersonColumns{S("XM"), S("XBMC"), S("XH"), S("CSNY")};

// Widths the patient record keeps, in characters.
constexpr int MaxNameChars = 50;
// The prefix letter counts towards this limit, so a student number itself may have up to 29
// characters.
constexpr int MaxRecordChars = 30;

} // namespace

// Each early return leaves usable false but keeps the class read so far, so a caller can still
// show it. A blank value, "-1" and text that is not a whole number all end this way.
ImportFeeClass LoadImportFeeClass(db::Connection& db)
{
    ImportFeeClass c;
    c.feeClass = db.queryValue(S("SELECT TRIM(VALUE0) FROM XT_XTCS00 WHERE NAME00 = 'SF_DRRYFBBH00' LIMIT 1")).toString().trimmed();
    if (c.feeClass.isEmpty() || c.feeClass == u"-1")
        return c;
    bool number = false;
    const int fee = c.feeClass.toInt(&number);
    if (!number)
        return c;
    c.name = db.queryValue(S("SELECT TRIM(FBMC00) FROM BM_BRFBB0 WHERE FBBH00 = :fb"), {{S("fb"), fee}}).toString();
    // The name query alone cannot tell a missing class from one with a blank name, so existence is
    // counted separately.
    const bool exists = db.queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0 WHERE FBBH00 = :fb"), {{S("fb"), fee}}).toInt() > 0;
    c.insClass = db.queryValue(S("SELECT TRIM(YBLB00) FROM IC_YBBRLB WHERE FBBH00 = :fb LIMIT 1"), {{S("fb"), fee}})
                     .toString()
                     .trimmed();
    c.usable = exists && !c.insClass.isEmpty();
    return c;
}

QString RecordPrefix(PersonKind kind) { return kind == PersonKind::Graduate ? S("N") : S("S"); }
QString PersonKindName(PersonKind kind) { return kind == PersonKind::Graduate ? S("研究生") : S("本科生"); }

QString ImportPanelCaption(PersonKind kind, const ImportFeeClass& cls)
{
    return S("导入人员：") + PersonKindName(kind) + S("  导入费别：") + cls.name + S("(") + cls.feeClass + S(")");
}

// A blank cell gives an empty string and is accepted; nullopt makes ImportPersons reject the row.
// "2004/9/1" gives "20040901".
std::optional<QString> ConvertBirthDate(const QString& csny)
{
    const QString t = csny.trimmed();
    if (t.isEmpty())
        return QString();
    static const QRegularExpression full(S("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    const QRegularExpressionMatch m = full.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            return d.toString(S("yyyyMMdd"));
        // Text in full date form with an impossible day, such as "2004-02-30", is refused here and
        // not tried as a year and month.
        return std::nullopt;
    }
    if (t.size() == 8 && QDate::fromString(t, S("yyyyMMdd")).isValid())
        return t;
    QString rest = t;
    // Only the first dash goes, and the month needs two digits: "2004-09" becomes "200409", but
    // "2004-9" becomes "20049" and is refused.
    const qsizetype dash = rest.indexOf(u'-');
    if (dash >= 0)
        rest.remove(dash, 1);
    static const QRegularExpression yearMonth(S("^\\d{4}(0[1-9]|1[0-2])$"));
    if (yearMonth.match(rest).hasMatch())
        return rest;
    return std::nullopt;
}

QStringList MissingPersonColumns(const sheet::XlsSheet& s)
{
    const sheet::SheetTable t(s);
    QStringList missing;
    for (const QString& c : PersonColumns)
        if (!t.hasColumn(c))
            missing << c;
    return missing;
}

PersonImportResult ImportPersons(db::Connection& db, const sheet::XlsSheet& s, PersonKind kind, const ImportFeeClass& cls,
                                 qint64 operatorId)
{
    if (!cls.usable)
        throw std::runtime_error("the import fee class is not set up");
    const QStringList missing = MissingPersonColumns(s);
    if (!missing.isEmpty())
        throw std::runtime_error(("the sheet lacks the columns " + missing.join(S(", "))).toStdString());
    const sheet::SheetTable t(s);
    PersonImportResult out;
    db::SaveScope save(db);
    const QDateTime now = db.serverNow();
    const QString date = now.date().toString(S("yyyyMMdd"));
    const QString time = now.time().toString(S("HH:mm:ss"));
    const int feeClass = cls.feeClass.toInt();
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString row = S("第%1行: ").arg(r + 2);
        const QString name = t.value(r, S("XM")).trimmed();
        const QString sex = t.value(r, S("XBMC")).trimmed();
        const QString number = t.value(r, S("XH")).trimmed();
        // A row with all four cells blank is passed over without an error; one filled cell is
        // enough to send it on to the checks.
        if (name.isEmpty() && number.isEmpty() && sex.isEmpty() && t.value(r, S("CSNY")).trimmed().isEmpty())
            continue;
        if (number.isEmpty()) {
            out.rowErrors << row + S("学号为空");
            continue;
        }
        if (name.isEmpty()) {
            out.rowErrors << row + S("姓名为空");
            continue;
        }
        const QString record = RecordPrefix(kind) + number;
        if (record.size() > MaxRecordChars || name.size() > MaxNameChars) {
            out.rowErrors << row + S("学号或姓名过长");
            continue;
        }
        if (!sex.isEmpty() && sex != u"男" && sex != u"女") {
            out.rowErrors << row + S("性别不是男或女: ") + sex;
            continue;
        }
        const std::optional<QString> birth = ConvertBirthDate(t.value(r, S("CSNY")));
        if (!birth) {
            out.rowErrors << row + S("出生日期无法识别: ") + t.value(r, S("CSNY")).trimmed();
            continue;
        }
        // The look-up runs for each row inside the save, so a second row of a student inserted
        // earlier in the loop finds that patient and updates him.
        const db::ResultSet holders =
            db.query(S("SELECT BRID00, FBBH00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh"), {{S("blh"), record}});
        if (holders.empty()) {
            save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, CZY000, CZRQ00, CZSJ00) "
                        "VALUES (:id, :blh, :xm, :xb, :csrq, :fb, :yb, :czy, :rq, :sj)"),
                      {{S("id"), db.nextValue(S("SQ_BM_BRXXB0_BRID00"))}, {S("blh"), record}, {S("xm"), name}, {S("xb"), sex},
                       {S("csrq"), *birth}, {S("fb"), feeClass}, {S("yb"), cls.insClass}, {S("czy"), operatorId},
                       {S("rq"), date}, {S("sj"), time}});
            ++out.inserted;
            continue;
        }
        // One holder with another fee class is enough for a clash, even when a second holder of
        // the same record number has the import class.
        bool clash = false;
        for (const db::Row& h : holders)
            clash = clash || h.integer(u"FBBH00") != feeClass;
        if (clash) {
            out.rowErrors << row + S("病历号") + record + S("已被其他病人使用,未导入");
            continue;
        }
        // The fee class in the WHERE repeats the clash rule in the statement itself. The count
        // below goes up by one for the sheet row, however many patients the statement touches.
        save.exec(S("UPDATE BM_BRXXB0 SET BRXM00 = :xm, BRXB00 = :xb, BRCSRQ = :csrq, FBBH00 = :fb, YBLB00 = :yb, CZY000 = :czy, "
                    "CZRQ00 = :rq, CZSJ00 = :sj WHERE BRBLH0 = :blh AND FBBH00 = :fb"),
                  {{S("xm"), name}, {S("xb"), sex}, {S("csrq"), *birth}, {S("fb"), feeClass}, {S("yb"), cls.insClass},
                   {S("czy"), operatorId}, {S("rq"), date}, {S("sj"), time}, {S("blh"), record}});
        ++out.updated;
    }
    save.commit();
    return out;
}

db::ResultSet ListImportedPatients(db::Connection& db, const PatientListFilter& f, const ImportFeeClass& cls)
{
    // MIN keeps each sub-select to one value when several rows share a class number. "WHERE 1 = 1"
    // lets every filter below start with AND, whichever of them apply.
    QString sql = S("SELECT BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, YBLB00, "
                    "(SELECT MIN(c.YBMC00) FROM IC_YBBRLB c WHERE c.YBLB00 = A.YBLB00) AS YBMC00, FBBH00, "
                    "(SELECT MIN(TRIM(b.FBMC00)) FROM BM_BRFBB0 b WHERE b.FBBH00 = A.FBBH00) AS FBMC00, CZRQ00 "
                    "FROM BM_BRXXB0 A WHERE 1 = 1");
    db::Params p;
    if (f.byDate) {
        // Dates given the wrong way round are swapped, because BETWEEN with the later date first
        // would match nothing.
        const QDate a = qMin(f.from, f.to), b = qMax(f.from, f.to);
        sql += S(" AND A.CZRQ00 BETWEEN :rq1 AND :rq2");
        p.push_back({S("rq1"), a.toString(S("yyyyMMdd"))});
        p.push_back({S("rq2"), b.toString(S("yyyyMMdd"))});
    }
    if (f.fee == PatientListFilter::Fee::Import) {
        sql += S(" AND A.FBBH00 = :fb");
        p.push_back({S("fb"), cls.feeClass.toInt()});
    } else if (f.fee == PatientListFilter::Fee::SelfPay) {
        sql += S(" AND A.FBBH00 = 1");
    }
    const QString from = f.recordFrom.trimmed(), to = f.recordTo.trimmed();
    // Two ends give a range, both included and compared as text, so "S10" comes before "S9". One
    // end alone asks for exactly that record number, not for an open range.
    if (!from.isEmpty() && !to.isEmpty()) {
        sql += S(" AND A.BRBLH0 BETWEEN :blh1 AND :blh2");
        p.push_back({S("blh1"), from});
        p.push_back({S("blh2"), to});
    } else if (!from.isEmpty() || !to.isEmpty()) {
        sql += S(" AND A.BRBLH0 = :blh");
        p.push_back({S("blh"), from.isEmpty() ? to : from});
    }
    sql += S(" ORDER BY A.BRBLH0, A.BRID00");
    return db.query(sql, p);
}

int ChangeFeeClass(db::Connection& db, const QList<qint64>& patientIds, bool toImport, const ImportFeeClass& cls,
                   qint64 operatorId, const QString& operatorName)
{
    if (toImport && !cls.usable)
        throw std::runtime_error("the import fee class is not set up");
    db::SaveScope save(db);
    const QDateTime now = db.serverNow();
    const qint64 feeClass = toImport ? cls.feeClass.toInt() : 1;
    int changed = 0;
    for (qint64 id : patientIds) {
        // The old class has to be read before the update overwrites it, as the log takes both. An
        // id without a patient is not logged, and its update adds nothing to the count.
        const db::Value before = db.queryValue(S("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), id}});
        if (!before.isNull())
            tables::Patients::logFeeClassChange(db, id, before.toInt(), feeClass, operatorId, operatorName);
        changed += save.exec(S("UPDATE BM_BRXXB0 SET FBBH00 = :fb, YBLB00 = :yb, CZY000 = :czy, CZRQ00 = :rq, CZSJ00 = :sj "
                               "WHERE BRID00 = :id"),
                             {{S("fb"), feeClass}, {S("yb"), toImport ? cls.insClass : S("0")},
                              {S("czy"), operatorId}, {S("rq"), now.date().toString(S("yyyyMMdd"))},
                              {S("sj"), now.time().toString(S("HH:mm:ss"))}, {S("id"), id}});
    }
    save.commit();
    return changed;
}

} // namespace his::registration
