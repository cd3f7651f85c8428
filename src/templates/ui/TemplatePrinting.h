#pragma once

#include "platform/db/Value.h"

#include <QString>

class QWidget;

namespace his::templates {

// Prints one page (or cell) per row of the query through a database print template. Mode "0"
// shows the preview modally; any other mode prints all pages at once. The query's values are
// bound. A template that cannot be loaded stops with its error; one whose parameter window was
// cancelled stops quietly. False when nothing was shown or printed for that reason.
bool PrintTemplateRecords(const QString& sql, const db::Params& params, const QString& mode, const QString& templateNo,
                          QWidget* parent = nullptr);

// As PrintTemplateRecords, with the detail query as the grid data of every master row.
bool PrintTemplateMasterDetailCopy(const QString& masterSql, const db::Params& masterParams, const QString& detailSql,
                                   const db::Params& detailParams, const QString& mode, const QString& templateNo,
                                   QWidget* parent = nullptr);

// PrintTemplateMasterDetail: the same routine for SQL texts without values; the template id is
// read as a whole number (0 when it is not one).
bool PrintTemplateMasterDetail(const QString& masterSql, const QString& detailSql, const QString& mode,
                               const QString& templateId, QWidget* parent = nullptr);

// The medical record's first page in preview, through template SF_PRINTBLSYZDY.
void PrintMedicalRecordFirstPageTemplate(const QString& recordNo, QWidget* parent = nullptr);
// The deposit receipt (kind "0") or refund slip of a payment document.
void PrintDepositSlipTemplate(const QString& documentNo, const QString& mode, const QString& kind,
                              QWidget* parent = nullptr);
// The registration slip of a registration number, through template SF_PRINTGHHFZDXZDY.
void PrintRegistrationSlipTemplate(const QString& registrationNo, QWidget* parent = nullptr);

} // namespace his::templates
