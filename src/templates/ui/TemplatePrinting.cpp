/*
 * Prints query results through a template. The public functions choose the SQL, the template
 * number and the mode, and all of them end in printThrough, which drives a preview window as its
 * drawing engine. Mode "0" shows that window; other modes send its pages straight to the printer
 * without showing it. Main rows are read before the window is created, so a failing main query
 * throws before anything is opened.
 */
#include "templates/ui/TemplatePrinting.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "templates/engine/TemplateRules.h"
#include "templates/ui/TFrm_Tpl_Preview.h"

#include <optional>

namespace his::templates {

namespace {

// Returns false only when the load did not succeed; true does not mean that paper came out, since
// the operator may just have looked at the preview. Without main rows the loop draws nothing, and
// a direct print is then skipped if the document has no pages.
bool printThrough(TemplateData main, std::optional<std::pair<QString, db::Params>> detail, const QString& mode,
                  const QString& templateNo, QWidget* parent)
{
    TFrm_Tpl_Preview window(parent);
    TPrintTemplate& t = window.Template();
    t.MainData = std::move(main);
    if (!window.LoadTemplate(session::gSystemCode, templateNumber(templateNo))) {
        // A template that cannot be read prints no blank pages: its error stops the print.
        if (!t.lastError.isEmpty())
            ui::message(parent, S("模版"), S("打印模版读取失败：") + t.lastError, Icon::Critical);
        return false;
    }
    window.SetPaperSize(window.GetPaperWidth(), window.GetPaperHeight());
    window.BeginDoc();
    try {
        // These stand outside the loop and are passed by reference, so the drawing position
        // carries over from one record to the next. PrintValues is likewise blanked once for the
        // whole run.
        int column = 0, row = 0;
        t.PrintValues = QStringList(5, QString());
        t.MainData.first();
        while (!t.MainData.eof()) {
            // The detail query is run again with the same parameters for each main row, so every
            // record starts on a newly read grid.
            if (detail)
                t.GridData = TemplateData(detail->first, detail->second, hisDb().queryReadOnly(detail->first, detail->second));
            window.RenderRecord(column, row, false);
            t.MainData.next();
        }
    } catch (...) {
        // Closes the document before the error goes on, which restores the window's title and
        // actions.
        window.EndDoc();
        throw;
    }
    window.EndDoc();
    window.ShowPage(1);
    if (mode == u"0")
        ui::runModal(window);
    else if (window.document().pageCount() > 0)
        printing::printJob(window.document(), report::PrintJob{});
    return true;
}

} // namespace

bool PrintTemplateRecords(const QString& sql, const db::Params& params, const QString& mode, const QString& templateNo,
                          QWidget* parent)
{
    TemplateData main(sql, params, hisDb().queryReadOnly(sql, params));
    return printThrough(std::move(main), std::nullopt, mode, templateNo, parent);
}

bool PrintTemplateMasterDetailCopy(const QString& masterSql, const db::Params& masterParams, const QString& detailSql,
                                   const db::Params& detailParams, const QString& mode, const QString& templateNo,
                                   QWidget* parent)
{
    TemplateData main(masterSql, masterParams, hisDb().queryReadOnly(masterSql, masterParams));
    return printThrough(std::move(main), std::pair{detailSql, detailParams}, mode, templateNo, parent);
}

bool PrintTemplateMasterDetail(const QString& masterSql, const QString& detailSql, const QString& mode,
                               const QString& templateId, QWidget* parent)
{
    return PrintTemplateMasterDetailCopy(masterSql, {}, detailSql, {}, mode, templateId, parent);
}

void PrintMedicalRecordFirstPageTemplate(const QString& recordNo, QWidget* parent)
{
    // The fixed mode "0" means this page is always previewed first.
    PrintTemplateRecords(S("SELECT * FROM VW_SF_BLSYXX WHERE BRBLH0 = :brblh0"), {{S("brblh0"), recordNo}}, S("0"),
                         session::parameterValue(S("SF_PRINTBLSYZDY"), S("0")), parent);
}

void PrintDepositSlipTemplate(const QString& documentNo, const QString& mode, const QString& kind, QWidget* parent)
{
    const QString mark = depositSlipMark(gDepositSlipReprint, session::chargeParameters.numberBooks.paramPjjhpjsfyzsfpqf, gDepositReprintActive);
    const int templateNo = kind.trimmed() == u"0" ? session::chargeParameters.slips.printyjjpjzdy : session::chargeParameters.slips.printyjjpjtkzdy;
    // Puts the reprint flag back to "N" on the way out, even if printing throws. The mark was
    // computed from the flag above, so the reset cannot affect this slip.
    struct Reset {
        ~Reset() { gDepositSlipReprint = QStringLiteral("N"); }
    } reset;
    // The mark is selected as an extra column, so the template can use it like a field of the
    // view. The number is trimmed and bound as an integer: " 12 " becomes 12, and text that is no
    // number becomes 0.
    PrintTemplateRecords(S("SELECT a.*, CAST(:mark AS TEXT) AS SFBD00 FROM VW_SF_BRJFXX a WHERE a.DJH000 = :djh"),
                         {{S("mark"), mark}, {S("djh"), qint64(documentNo.trimmed().toLongLong())}}, mode,
                         QString::number(templateNo), parent);
}

void PrintRegistrationSlipTemplate(const QString& registrationNo, QWidget* parent)
{
    const int templateNo = session::chargeParameters.slips.printghhfzdxzdy;
    // Template number 0 means none is set up, so the operator is told and no query is run.
    if (templateNo == 0) {
        ui::message(parent, S("模版"), S("没有生成相应的模版"), Icon::Question);
        return;
    }
    const int year = hisDb().serverNow().date().year();
    // The age is a difference of calendar years: 2024 with a birth date of 19800512 gives 44, and
    // a blank birth date gives NULL instead of a cast of empty text. The registration date is cut
    // by position, so 20240315 yields 2024, 03 and 15. A direct-print setting of "N" selects the
    // preview, any other value the printer.
    PrintTemplateRecords(
        S("SELECT a.XM0000 AS BRXM00, a.XB0000 AS BRXB00, a.*, "
          "CAST(:year AS INTEGER) - CAST(NULLIF(TRIM(SUBSTR(a.CSRQ00, 1, 4)), '') AS INTEGER) AS BRNL00, "
          "SUBSTR(a.GHRQ00, 1, 4) AS GHNIAN, SUBSTR(a.GHRQ00, 5, 2) AS GHYUE0, SUBSTR(a.GHRQ00, 7, 2) AS GHR000 "
          "FROM VW_SF_BRGH00 a WHERE a.GHH000 = :ghh"),
        {{S("year"), year}, {S("ghh"), registrationNo}}, session::chargeParameters.operatorPrinting.printRegSlipDirect.trimmed() == u"N" ? S("0") : S("1"),
        QString::number(templateNo), parent);
}

} // namespace his::templates
