/*
 * Runs a report's statistic and turns what it wrote into rows, captions and display columns. run()
 * with ReportInputs picks the variant, builds the inputs and sees to the day sums, which commit
 * saves of their own and so come before the scratch save; then it calls runOnce once, or once for
 * each repeated value. runOnce executes the procedure and reads batch and captions while its
 * scratch save is still open. The free functions further down work on the finished result in
 * memory, to filter, sort, caption, format and sum it.
 */
#include "StatisticRun.h"

#include "DaySumWorker.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/IncomeDays.h"

#include <QDate>
#include <algorithm>
#include <stdexcept>

namespace his::reports {

StatisticRun::StatisticRun(db::Connection& db, const ReportDescription& description) : m_db(db), m_d(description) {}

QHash<QString, QString> StatisticRun::procedureInputs(const ReportDescription& d, const ReportInputs& in)
{
    QHash<QString, QString> p;
    if (d.singleMoment) {
        p.insert(S("AS_TJRQ00"), in.fromDate.toString(S("yyyyMMdd")));
        p.insert(S("AS_TJSJ00"), in.fromTime.toString(S("HH:mm:ss")));
    } else {
        p.insert(S("AS_KSRQ00"), in.fromDate.toString(S("yyyyMMdd")));
        p.insert(S("AS_KSSJ00"), in.fromTime.toString(S("HH:mm:ss")));
        p.insert(S("AS_JSRQ00"), in.toDate.toString(S("yyyyMMdd")));
        p.insert(S("AS_JSSJ00"), in.toTime.toString(S("HH:mm:ss")));
    }
    for (const FilterDef& f : d.filters) {
        if (f.parameter.isEmpty())
            continue;
        QString v = in.value(f.objectName);
        // Only a typed list left blank is replaced by its blankText; other kinds pass their value
        // on as it is, even when empty.
        if (f.kind == FilterKind::TypedList && v.trimmed().isEmpty() && !f.blankText.isEmpty())
            v = f.blankText;
        p.insert(f.parameter, v);
    }
    // Runs last, so the extras see the period and filter inputs and may replace them.
    if (d.extraParams)
        d.extraParams(in, p);
    return p;
}

ReportVariant StatisticRun::baseVariant() const
{
    ReportVariant v;
    v.procedure = m_d.procedure;
    v.resultSql = m_d.resultSql;
    v.readBatch = m_d.readBatch;
    v.failureText = m_d.failureText;
    v.captionSource = m_d.captionSource;
    v.numbered = !m_d.numberedPrefix.isEmpty();
    return v;
}

StatisticResult StatisticRun::run(const ReportInputs& in)
{
    const ReportVariant v = m_d.variant ? m_d.variant(m_db, in) : baseVariant();
    QHash<QString, QString> inputs = procedureInputs(m_d, in);
    // The names are removed rather than blanked, because runOnce sets every entry of the map on
    // the procedure.
    if (!v.periodInputs)
        for (const char* name : {"AS_KSRQ00", "AS_KSSJ00", "AS_JSRQ00", "AS_JSSJ00"})
            inputs.remove(QString::fromLatin1(name));
    // Inserted after the filters, so a variant's value replaces a filter's value of the same name.
    for (auto it = v.params.begin(); it != v.params.end(); ++it)
        inputs.insert(it.key(), it.value());
    StatisticResult result;
    // Must come before runOnce opens its scratch save, or the sums would be undone with it. A
    // stopped run returns with ok false and neither message nor failure text, so callers have to
    // look at `stopped`.
    if (!sumClosedDays(inputs)) {
        result.stopped = true;
        result.inputs = in;
        return result;
    }
    if (!m_d.repeatOver) {
        result = runOnce(v, inputs);
    } else {
        // Set before the loop, so an empty list of values counts as a successful run without rows.
        result.ok = true;
        for (const QString& value : m_d.repeatOver(m_db, in)) {
            inputs.insert(m_d.repeatParameter, value);
            StatisticResult one = runOnce(v, inputs);
            // One refusal ends the whole run: the refused result replaces everything gathered so
            // far, rows of earlier values included.
            if (!one.ok) {
                result = std::move(one);
                break;
            }
            // Tests the columns, not the rows, so a first value without rows still fixes the
            // layout. Later rows are appended to it, which needs the same select for each value.
            // The batch kept is the last one, while the first caption of a number wins.
            if (result.rows.columns().isEmpty())
                result.rows = one.rows;
            else
                result.rows.appendRows(one.rows);
            result.batch = one.batch;
            for (auto it = one.captions.begin(); it != one.captions.end(); ++it)
                if (!result.captions.contains(it.key()))
                    result.captions.insert(it.key(), it.value());
        }
    }
    result.inputs = in;
    result.failureText = v.failureText;
    return result;
}

// Takes ready inputs and skips the variant, the day sums and the repeats. result.inputs stays at
// its defaults, which is what adjustColumns will then be given.
StatisticResult StatisticRun::run(const QHash<QString, QString>& inputs)
{
    return runOnce(baseVariant(), inputs);
}

bool StatisticRun::sumClosedDays(const QHash<QString, QString>& inputs)
{
    if (m_d.daySumProcedure.isEmpty())
        return true;
    if (!m_d.daySumPeriods)
        return reports::sumClosedDays(m_db, m_d.daySumProcedure, inputs, daySumProgress);
    // The first stopped period ends the loop; the periods before it stay summed.
    for (const QHash<QString, QString>& period : m_d.daySumPeriods(inputs))
        if (!reports::sumClosedDays(m_db, m_d.daySumProcedure, period, daySumProgress))
            return false;
    return true;
}

bool sumClosedDays(db::Connection& db, const QString& procedure, const QHash<QString, QString>& period, const DaySumProgress& progress)
{
    if (db.inSave())
        return true;
    // Read from the lines, a month of days costs a statistic less than summing them first.
    const tables::HandIns::Period p{period.value(S("AS_KSRQ00")), period.value(S("AS_KSSJ00"), S("00:00:00")),
                                    period.value(S("AS_JSRQ00")), period.value(S("AS_JSSJ00"), S("23:59:59"))};
    const int unsummed = tables::IncomeDays::unsummedDays(db, p);
    if (unsummed == 0)
        return true;
    // With 31 unsummed days the statistic goes on at once. With 32 they are summed here first,
    // which at seven days a save takes at least five saves.
    if (unsummed <= LiveDaysAtMost) {
        DaySumWorker::askRunning(p.fromDate, p.toDate);
        return true;
    }
    return sumEveryClosedDay(db, procedure, period, DaysPerSumSave, progress);
}

bool sumEveryClosedDay(db::Connection& db, const QString& procedure, const QHash<QString, QString>& period, int perSave,
                       const DaySumProgress& progress)
{
    if (db.inSave())
        return true;
    // Bounded by the period's days: each call sums at least one day or says none is left.
    const qint64 days = QDate::fromString(period.value(S("AS_KSRQ00")), S("yyyyMMdd"))
                            .daysTo(QDate::fromString(period.value(S("AS_JSRQ00")), S("yyyyMMdd")));
    qint64 done = 0;
    for (qint64 i = 0; i <= days; ++i) {
        db::SaveScope save(db);
        db::StoredProc proc(db, procedure);
        for (const char* name : {"AS_KSRQ00", "AS_KSSJ00", "AS_JSRQ00", "AS_JSSJ00"})
            proc.set(S(name), period.value(S(name)));
        proc.set(S("AD_ZDTS00"), std::max(perSave, 1));
        proc.execProc();
        // Committed before the progress call, so a stop loses none of the days just summed.
        save.commit();
        const QString day = proc.str(S("AS_RQ0000")).trimmed();
        if (day.isEmpty())
            break;
        // Counts at least one day a pass. The total is days + 1, and `done` is capped at it: in a
        // period of 31 days, 28 followed by 7 is reported as 31, not 35.
        done += std::max<qint64>(proc.integer(S("AD_TS0000")), 1);
        if (progress && !progress(int(std::min(done, days + 1)), int(days + 1), day))
            return false;
    }
    return true;
}

StatisticResult StatisticRun::runOnce(const ReportVariant& v, const QHash<QString, QString>& inputs)
{
    StatisticResult result;
    result.failureText = v.failureText;
    // Opened before the tables are shadowed and never committed. All reads of the batch have to
    // happen before this function returns, since the procedure's rows go with the save.
    db::SaveScope scratch(m_db, db::SaveKind::Scratch);
    if (m_db.inScratch())
        m_db.shadowTables(m_d.scratchTables);
    // A report without a procedure reads the shared tables with its own select alone.
    if (!v.procedure.isEmpty()) {
        db::StoredProc proc(m_db, v.procedure);
        for (auto it = inputs.begin(); it != inputs.end(); ++it)
            proc.set(it.key(), it.value());
        proc.execProc();
        result.message = proc.str(S("AS_YHMSG0"));
        // Any text that isn't blank in AS_YHMSG0 is a refusal: ok stays false and neither rows nor
        // captions are read.
        if (!result.message.trimmed().isEmpty()) {
            result.detail = proc.str(S("AS_SYSMSG"));
            return result;
        }
        result.batch = proc.integer(m_d.batchOutput);
    }
    // Without a procedure the batch is still 0 and is bound as such. Only the select in the last
    // branch below uses these binds.
    db::Params binds{{S("lvID0000"), result.batch}};
    for (auto it = v.resultBinds.begin(); it != v.resultBinds.end(); ++it)
        binds.push_back({it.key(), it.value()});
    // The first source present wins: readRows, then readBatch, then the select made by
    // batchResultSql, then the fixed resultSql.
    if (v.readRows)
        result.rows = v.readRows(m_db);
    else if (v.readBatch)
        result.rows = v.readBatch(m_db, result.batch);
    else
        result.rows = m_db.query(v.batchResultSql ? v.batchResultSql(m_db, result.batch) : v.resultSql, binds);
    // A description's own caption read takes precedence over `numbered`. The other sources alias
    // their columns to BH0000 and GHKSMC, the two names numberedCaptions looks for.
    if (m_d.readCaptions) {
        result.captions = m_d.readCaptions(m_db, result.batch, inputs);
    } else if (v.numbered) {
        result.captions = numberedCaptions(
              v.captionSource == CaptionSource::AccountingItems ? m_db.query(S("SELECT XLH000 AS BH0000, XMMC00 AS GHKSMC FROM BM_PARAMS"))
            : v.captionSource == CaptionSource::InvoiceItems  ? m_db.query(S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00"))
                : m_db.query(S("SELECT BH0000, GHKSMC FROM BM_GHKSTJ_KSDY00 WHERE ID0000 = :lvID0000"), {{S("lvID0000"), result.batch}}));
    }
    if (whileOpen)
        whileOpen();
    // A statistic reads and writes its own copies only; a write to a shared table would hold
    // the lock every cashier's save waits for.
    if (m_db.holdsWriteLock() && m_db.inScratch())
        throw std::logic_error("the statistic " + v.procedure.toStdString() + " wrote a shared table");
    result.ok = true;
    return result;
}

StatisticResult StatisticRun::inScratch(db::Connection& db, const QStringList& tables, const std::function<StatisticResult()>& body)
{
    db::SaveScope scratch(db, db::SaveKind::Scratch);
    if (db.inScratch())
        db.shadowTables(tables);
    // The body must read its rows into the result itself, because the tables it filled are no
    // longer there for the caller.
    StatisticResult result = body();
    if (db.holdsWriteLock() && db.inScratch())
        throw std::logic_error("a statistic wrote a shared table");
    return result;
}

QHash<QString, QString> numberedCaptions(const db::ResultSet& rows)
{
    QHash<QString, QString> out;
    for (const db::Row& r : rows) {
        const QString number = r.str(u"BH0000").trimmed();
        if (!out.contains(number))
            out.insert(number, r.str(u"GHKSMC").trimmed());
    }
    return out;
}

// Any level but "2" reads the first-level view. The join drops a slot whose code the view lacks;
// that slot then has no caption, and resultColumns hides its column.
QString accountingItemCaptionSql(const QString& level)
{
    return level.trimmed() == u"2"
               ? S("SELECT b.BH0000, a.HSXMMC AS GHKSMC FROM BM_GHKSTJ_KSDY00 b JOIN VW_BM_EJHSXM a ON a.EJHSBH = TRIM(b.GHKSMC) "
                   "WHERE b.ID0000 = :lvID0000")
               : S("SELECT b.BH0000, a.HSXMMC AS GHKSMC FROM BM_GHKSTJ_KSDY00 b JOIN VW_BM_YJHSXM a ON a.YJHSBH = TRIM(b.GHKSMC) "
                   "WHERE b.ID0000 = :lvID0000");
}

namespace {

void appendRow(db::ResultSet& rows, const db::Row& r)
{
    std::vector<db::Value> values;
    for (int i = 0; i < r.columnCount(); ++i)
        values.push_back(r.at(i));
    rows.append(std::move(values));
}

} // namespace

// Works on a copy, so `all` can be filtered again with another condition.
StatisticResult filteredResult(const StatisticResult& all, const std::function<bool(const db::Row&)>& keep)
{
    StatisticResult out = all;
    out.rows = all.rows.withoutRows();
    for (const db::Row& r : all.rows)
        if (keep(r))
            appendRow(out.rows, r);
    return out;
}

void sortResultRows(StatisticResult& result, const std::vector<RowSortKey>& keys)
{
    std::vector<std::pair<int, bool>> marks;   // column, descending
    const QStringList& columns = result.rows.columns();
    // Each mark is resolved to the first column of that name, ignoring case. If none is found, the
    // rows stay as they are.
    for (const RowSortKey& k : keys)
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(k.field.trimmed(), Qt::CaseInsensitive) == 0) {
                marks.emplace_back(i, k.descending);
                break;
            }
    if (marks.empty())
        return;
    const auto empty = [](const db::Value& v) { return v.isNull() || v.toString().trimmed().isEmpty(); };
    // Ascending: below 0 when a comes first; an empty value after any other. A decimal column
    // compares as numbers even where the driver hands its values over as text (PostgreSQL).
    const auto compare = [&empty, &result](int column, const db::Value& a, const db::Value& b) {
        // Two empty values are equal. One empty value compares as the greater, so the reversal for
        // a descending mark moves it to the front.
        if (empty(a) || empty(b))
            return empty(a) == empty(b) ? 0 : (empty(a) ? 1 : -1);
        // Amounts handed over as text must not be compared as text: "100" would come before "20".
        // As Money, 20 comes before 100.
        if (result.rows.decimalColumn(column) ||
            (!std::holds_alternative<QString>(a.variant()) && !std::holds_alternative<QString>(b.variant()))) {
            const Money x = a.toMoney(), y = b.toMoney();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const QByteArray x = text::toGbk(a.toString()), y = text::toGbk(b.toString());
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    // Row indexes are sorted instead of rows, so the comparison can read result.rows unchanged
    // until the new order is complete.
    std::vector<int> order(size_t(result.rows.size()));
    for (int i = 0; i < int(order.size()); ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        for (const auto& [column, descending] : marks) {
            const int c = compare(column, result.rows[l].at(column), result.rows[r].at(column));
            // The first mark that tells the two rows apart decides. When none does, false is
            // returned both ways round, and stable_sort keeps the earlier order.
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
    db::ResultSet sorted = result.rows.withoutRows();
    for (const int i : order)
        appendRow(sorted, result.rows[i]);
    result.rows = std::move(sorted);
}

QString LookupItemColumnCaption(const StatisticResult& result, const QString& columnName)
{
    // Skips four characters and takes up to three: SFXM07 looks up "07", SFXM101 looks up "101".
    // The key is text, so "7" would not find "07".
    return result.captions.value(columnName.mid(4, 3));
}

QString formatAmount(const db::Value& value)
{
    if (value.isNull())
        return {};
    const QString plain = value.toMoney().toString(2);
    const bool negative = plain.startsWith(u'-');
    QString whole = plain.mid(negative ? 1 : 0, plain.indexOf(u'.') - (negative ? 1 : 0));
    const QString decimals = plain.mid(plain.indexOf(u'.'));
    // Commas go in from the right. For -1234567.80, `whole` is 1234567 without its sign; inserting
    // at 4 and then at 1 gives 1,234,567, and sign and decimals are put back after that.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? S("-") : QString()) + whole + decimals;
}

QString formatCount(const db::Value& value)
{
    if (value.isNull())
        return {};
    // Rounded before the zero test, so 0.4 shows as an empty cell and not as 0.
    const Money m = value.toMoney().rounded(0);
    if (m.isZero())
        return {};
    QString whole = m.toString(0);
    const bool negative = whole.startsWith(u'-');
    if (negative)
        whole.remove(0, 1);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? S("-") : QString()) + whole;
}

QString cellText(const ResultColumn& column, const db::Value& value)
{
    // `plain` wins over both formats, and `count` matters only while `amount` is set.
    if (column.plain || !column.amount)
        return value.toString();
    return column.count ? formatCount(value) : formatAmount(value);
}

QHash<QString, Money> footerSums(const ReportDescription& d, const db::ResultSet& rows)
{
    QHash<QString, Money> sums;
    const QStringList& fields = rows.columns();
    for (const QString& name : d.footerSums) {
        // Result fields are looked up by the name in upper case. A field the result lacks gets no
        // entry, while one without rows gets a sum of zero.
        const qsizetype i = fields.indexOf(name.toUpper());
        if (i < 0)
            continue;
        Money sum;
        for (const db::Row& r : rows)
            sum += r.at(int(i)).toMoney();
        sums.insert(fields[i], sum);
    }
    return sums;
}

std::vector<ResultColumn> resultColumns(const ReportDescription& d, const StatisticResult& result)
{
    std::vector<ResultColumn> out;
    const QStringList& fields = result.rows.columns();
    for (int i = 0; i < fields.size(); ++i) {
        ResultColumn c;
        c.field = fields[i];
        c.caption = c.field;
        c.amount = result.rows.decimalColumn(i);
        bool ruled = false, count = false;
        // The loop doesn't stop at a match: a later rule for the same field overrides width and
        // visibility, but its caption only if it has one.
        for (const ColumnRule& rule : d.columns) {
            if (rule.field.compare(c.field, Qt::CaseInsensitive) != 0)
                continue;
            // A count rule leaves `ruled` false, so a numbered column under it still takes its
            // caption and visibility from the batch and loses only the amount format.
            ruled = !rule.count;
            count = rule.count;
            if (!rule.caption.isEmpty())
                c.caption = rule.caption;
            c.widthChars = rule.widthChars;
            c.visible = !rule.hidden;
        }
        // Numbered columns without a rule are treated as amounts whatever type the result reports,
        // and a slot without a caption is hidden.
        if (!ruled && !d.numberedPrefix.isEmpty() && c.field.startsWith(d.numberedPrefix, Qt::CaseInsensitive)) {
            c.caption = LookupItemColumnCaption(result, c.field);
            c.visible = !c.caption.isEmpty();
            c.amount = true;
        }
        if (count)
            c.amount = false;
        out.push_back(c);
    }
    // Called last, on the finished columns.
    if (d.adjustColumns)
        d.adjustColumns(result.inputs, result, out);
    return out;
}

} // namespace his::reports
