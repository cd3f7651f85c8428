/*
 * Loads the totals of one saved slip into a grid and sends that grid to the print window. The
 * constructor only builds the widgets and leaves the print button disabled. The caller sets
 * SettlementNo, then calls FormActivate, which runs the totals and fills the model, and calls
 * BtnPrintClick only after it returned true.
 */
#include "PublicMedicalGroupSlip.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "slips/engine/PublicMedicalSlip.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::slips {

TfrmMZSF_GYFZJZD_Preview::TfrmMZSF_GYFZJZD_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_GYFZJZD_Preview"));
    setWindowTitle(S("打印"));
    resize(768, 161);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    m_model = new printing::ResultSetModel(this);
    DBGridEh1->setModel(m_model);
    BtnPrint = new QPushButton(S("打印"), this);
    BtnPrint->setObjectName(S("BtnPrint"));
    BtnPrint->setEnabled(false);
    BtnExit = new QPushButton(S("退出(&X)"), this);
    BtnExit->setObjectName(S("BtnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
}

bool TfrmMZSF_GYFZJZD_Preview::FormActivate()
{
    const BatchRun run = PublicMedicalGroupSlipRows(hisDb(), SettlementNo);
    if (!run.done) {
        ui::ShowMessageForm(S("公医记帐单统计失败!"), run.message, run.detail);
        return false;
    }
    const std::vector<StatColumn> columns = SlipStatColumns(hisDb(), run.rows.columns(), S("组  号"), S("SFXM"), S("YPHJ00"));
    QStringList titles;
    for (const StatColumn& c : columns)
        titles << c.caption;
    m_model->setRows(run.rows, titles);
    // Position i means the same column in `columns`, in the row and in the grid, so the three must
    // keep one order. Testing for an empty result first keeps first() from being called without a
    // row; such a result hides all columns.
    for (size_t i = 0; i < columns.size(); ++i) {
        // A column empty in the first row is not printed.
        const bool empty = run.rows.empty() || run.rows.first().at(int(i)).isNull();
        DBGridEh1->setColumnHidden(int(i), columns[i].hidden || empty);
    }
    printing::AutoFitGridColumns(*DBGridEh1);
    BtnPrint->setEnabled(true);
    return true;
}

void TfrmMZSF_GYFZJZD_Preview::BtnPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), session::gHospitalShortName + S("公医记帐单"), QString(),
                             S("制表人: ") + session::gOperatorName + S("   制表时间:") + hisDb().serverNow().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

void PrintPublicMedicalGroupSlip(qint64 slipId, QWidget* parent)
{
    TfrmMZSF_GYFZJZD_Preview form(parent);
    form.SettlementNo = slipId;
    // The form is used here without show() or exec(): both handlers are called directly, load
    // before print, and the form passes itself on to PrintGridSheet, so it has to live until that
    // call returns.
    if (form.FormActivate())
        form.BtnPrintClick();
    form.close();
}

} // namespace his::slips
