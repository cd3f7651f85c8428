#include "StatisticRun.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <stdexcept>

namespace his::reports {

StatisticRun::StatisticRun(db::Connection& db, const ReportDescription& description) : m_db(db), m_d(description) {}

QHash<QString, QString> StatisticRun::procedureInputs(const ReportDescription& d, const ReportInputs& in)
{
    QHash<QString, QString> p;
    p.insert(S("AS_KSRQ00"), in.fromDate.toString(S("yyyyMMdd")));
    p.insert(S("AS_KSSJ00"), in.fromTime.toString(S("HH:mm:ss")));
    p.insert(S("AS_JSRQ00"), in.toDate.toString(S("yyyyMMdd")));
    p.insert(S("AS_JSSJ00"), in.toTime.toString(S("HH:mm:ss")));
    for (const FilterDef& f : d.filters) {
        if (f.parameter.isEmpty())
            continue;
        QString v = in.value(f.objectName);
        if (f.kind == FilterKind::TypedList && v.trimmed().isEmpty() && !f.blankText.isEmpty())
            v = f.blankText;
        p.insert(f.parameter, v);
    }
    if (d.extraParams)
        d.extraParams(in, p);
    return p;
}

StatisticResult StatisticRun::run(const ReportInputs& in)
{
    return run(procedureInputs(m_d, in));
}

StatisticResult StatisticRun::run(const QHash<QString, QString>& inputs)
{
    StatisticResult result;
    db::SaveScope scratch(m_db, db::SaveKind::Scratch);
    if (m_db.inScratch())
        m_db.shadowTables(m_d.scratchTables);
    db::StoredProc proc(m_db, m_d.chooseProcedure ? m_d.chooseProcedure() : m_d.procedure);
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        proc.set(it.key(), it.value());
    proc.execProc();
    result.message = proc.str(S("AS_YHMSG0"));
    if (!result.message.trimmed().isEmpty()) {
        result.detail = proc.str(S("AS_SYSMSG"));
        return result;
    }
    result.batch = proc.integer(S("AD_ID0000"));
    result.rows = m_db.query(m_d.resultSql, {{S("lvID0000"), result.batch}});
    if (m_d.readCaptions) {
        result.captions = m_d.readCaptions(m_db, result.batch, inputs);
    } else if (!m_d.numberedPrefix.isEmpty()) {
        const db::ResultSet captions =
            m_d.captionSource == CaptionSource::AccountingItems
                ? m_db.query(S("SELECT XLH000 AS BH0000, XMMC00 AS GHKSMC FROM BM_PARAMS"))
                : m_db.query(S("SELECT BH0000, GHKSMC FROM BM_GHKSTJ_KSDY00 WHERE ID0000 = :lvID0000"), {{S("lvID0000"), result.batch}});
        for (const db::Row& r : captions) {
            const QString number = r.str(u"BH0000");
            if (!result.captions.contains(number))
                result.captions.insert(number, r.str(u"GHKSMC"));
        }
    }
    if (whileOpen)
        whileOpen();
    // A statistic reads and writes its own copies only; a write to a shared table would hold
    // the lock every cashier's save waits for.
    if (m_db.holdsWriteLock() && m_db.inScratch())
        throw std::logic_error("the statistic " + m_d.procedure.toStdString() + " wrote a shared table");
    result.ok = true;
    return result;
}

QString LookupItemColumnCaption(const StatisticResult& result, const QString& columnName)
{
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
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return (negative ? S("-") : QString()) + whole + decimals;
}

std::vector<ResultColumn> resultColumns(const ReportDescription& d, const StatisticResult& result)
{
    std::vector<ResultColumn> out;
    const QStringList& fields = result.rows.columns();
    for (int i = 0; i < fields.size(); ++i) {
        ResultColumn c;
        c.field = fields[i];
        c.caption = c.field;
        for (const db::Row& r : result.rows) {
            const db::Value v = r.at(i);
            if (v.isNull())
                continue;
            c.amount = std::holds_alternative<double>(v.variant()) || std::holds_alternative<Money>(v.variant());
            break;
        }
        bool ruled = false;
        for (const ColumnRule& rule : d.columns) {
            if (rule.field.compare(c.field, Qt::CaseInsensitive) != 0)
                continue;
            ruled = true;
            if (!rule.caption.isEmpty())
                c.caption = rule.caption;
            c.widthChars = rule.widthChars;
            c.visible = !rule.hidden;
        }
        if (!ruled && !d.numberedPrefix.isEmpty() && c.field.startsWith(d.numberedPrefix, Qt::CaseInsensitive)) {
            c.caption = LookupItemColumnCaption(result, c.field);
            c.visible = !c.caption.isEmpty();
            c.amount = true;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace his::reports
