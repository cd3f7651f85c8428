/*
 * Prints or previews a settlement statement by filling the workstation's template with texts read
 * from the database. The texts reach the page by two routes: objects named like the memo keys are
 * overwritten, and column names are answered by a callback. The finished document then goes to the
 * preview or straight to the invoice printer.
 */
#include "RefundStatementPrinting.h"

#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/LayoutForm.h"
#include "refunds/engine/RefundTail.h"
#include "session/LoginIni.h"

namespace his::refunds {

void PrintRefundStatement(qint64 settlementNo, bool direct, QWidget* parent)
{
    // Loaded before the database is read, so a missing template ends the call with a message and
    // no query.
    std::optional<report::Template> loaded = invoice::WorkstationTemplate(QString::fromUtf8(invoice::StatementTemplate));
    if (!loaded) {
        ui::message(parent, QString(), S("模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    const QMap<QString, QString> memo = ReadRefundStatement(hisDb(), settlementNo);
    report::Template& t = *loaded;
    // A memo key without an object of exactly that name is skipped, so a template may leave fields
    // out.
    for (auto it = memo.begin(); it != memo.end(); ++it)
        if (report::TemplateObject* o = t.find(it.key(), Qt::CaseSensitive))
            o->text = it.value();
    // The shipped layout names the settlement's columns: they take the same texts.
    const QMap<QString, QString> columns{{S("LSH000"), memo.value(S("MemoLSH"))},  {S("BRXM00"), memo.value(S("MemoXM"))},
                                         {S("JZRQ00"), memo.value(S("MemoJSRQ"))}, {S("BRZJE0"), memo.value(S("MemoZFY"))},
                                         {S("ZFJE00"), memo.value(S("MemoZF"))},   {S("TCJJZF"), memo.value(S("MemoTCJJZF"))},
                                         {S("GRZHZF"), memo.value(S("MemoZHZF"))}, {S("CZYXM0"), memo.value(S("MemoCZY"))},
                                         {S("JZDH00"), QString::number(settlementNo)}};
    // Column names are matched in upper case, so "lsh000" finds LSH000; a name not in the map
    // prints as empty text.
    const report::Document document =
        invoice::TemplateItemPages(t, {}, [&](const QString& c) { return columns.value(c.toUpper()); }, S("门诊医疗费用结算单"));
    if (!direct) {
        invoice::ShowTemplateDocument(document, parent);
        return;
    }
    report::PrintJob job;
    job.printerName = session::gInvoicePrinter;
    printing::printJob(document, job);
}

} // namespace his::refunds
