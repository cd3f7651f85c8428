/*
 * Lists the patients of a period with their registration fees in an upper grid and the
 * registrations of the current patient in a lower one. BtnQueryClick fills the upper grid and puts
 * the cursor on its first row, and that cursor change makes showPatient load the lower grid.
 * m_stored keeps the filter of the last accepted statistic, so the details match the patients
 * listed even after the inputs were edited.
 */
#include "TfrmMZSF_GHFYQKTJ.h"

#include "cashier/engine/HandInReports.h"
#include "cashier/ui/ReportWidgets.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::reports {

TfrmMZSF_GHFYQKTJ::TfrmMZSF_GHFYQKTJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GHFYQKTJ"));
    setWindowTitle(S("门诊病人挂号费用统计"));
    setAttribute(Qt::WA_DeleteOnClose);
    period.create(this);
    edYBMC00 = new QComboBox(this);
    edYBMC00->setObjectName(S("edYBMC00"));
    edtGHCS00 = new QLineEdit(this);
    edtGHCS00->setObjectName(S("edtGHCS00"));
    edtGHCS01 = new QLineEdit(this);
    edtGHCS01->setObjectName(S("edtGHCS01"));
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&U)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    auto* row = new QHBoxLayout;
    period.addTo(*row, this, "挂号日期");
    row->addWidget(new QLabel(S("投保类别"), this));
    row->addWidget(edYBMC00);
    row->addWidget(new QLabel(S("挂号次数范围"), this));
    row->addWidget(edtGHCS00);
    row->addWidget(new QLabel(S("──"), this));
    row->addWidget(edtGHCS01);
    row->addWidget(BtnQuery);
    row->addWidget(BtnExit);
    row->addStretch();
    m_patients = new printing::ResultSetModel(this);
    m_registrations = new printing::ResultSetModel(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    DBGrid1 = printing::rowList(split, "DBGrid1", m_patients);
    DBGrid2 = printing::rowList(split, "DBGrid2", m_registrations);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(split, 1);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // The selection model belongs to the model set on the grid. Setting another model on DBGrid1
    // later would replace it and leave this connection on the old one.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guard(this, [this] { showPatient(); }); });
}

void TfrmMZSF_GHFYQKTJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before loading, so the fee classes are not added a second time when the window is shown
    // again.
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        // The blank first entry stands for no fee class; filter() turns it into an empty string.
        edYBMC00->addItem(QString(), QString());
        for (const db::Row& r : hisDb().query(S("SELECT FBMC00, FBBH00 FROM BM_BRFBB0 ORDER BY FBBH00")))
            edYBMC00->addItem(r.str(u"FBMC00").trimmed(), r.str(u"FBBH00").trimmed());
        // Gives showPatient a filled filter before the first statistic.
        m_stored = filter();
    });
}

RegistrationFeeFilter TfrmMZSF_GHFYQKTJ::filter() const
{
    RegistrationFeeFilter f;
    f.period = cashier::reportPeriod(period).period();
    // The shown text decides whether there is a filter, but the value passed on is the code kept
    // as item data.
    f.feeClass = edYBMC00->currentText().trimmed().isEmpty() ? QString() : edYBMC00->currentData().toString();
    f.fewest = edtGHCS00->text();
    f.most = edtGHCS01->text();
    return f;
}

void TfrmMZSF_GHFYQKTJ::BtnQueryClick()
{
    // Emptied before the query, so a refusal or an error does not leave details of an earlier
    // patient on view.
    m_registrations->setRows(db::ResultSet());
    const RegistrationFeeFilter f = filter();
    const PatientRegistrationFees found = patientRegistrationFees(hisDb(), f);
    // A refusal keeps the old patient list together with the old m_stored, so the two still belong
    // together.
    if (!found.refusal.isEmpty()) {
        ui::message(this, S("提示"), found.refusal, ui::Icon::Information);
        return;
    }
    // Must precede setCurrentIndex below, which triggers showPatient, and that reads m_stored.
    m_stored = f;
    m_patients->setRows(found.rows, {S("病人号"), S("病人姓名"), S("病历号"), S("挂号费总金额"), S("总合计费用"), S("挂号数")});
    DBGrid1->setColumnHidden(0, true);
    // Column 0 is hidden, so the cursor goes to column 1.
    if (!found.rows.empty())
        DBGrid1->setCurrentIndex(m_patients->index(0, 1));
}

void TfrmMZSF_GHFYQKTJ::showPatient()
{
    const int row = DBGrid1->currentIndex().row();
    // The row is -1 when the grid has no current cell, and the upper bound covers an index left
    // from a longer list.
    if (row < 0 || row >= m_patients->rows().size()) {
        m_registrations->setRows(db::ResultSet());
        return;
    }
    m_registrations->setRows(patientRegistrations(hisDb(), m_patients->rows()[row].integer(u"BRID00"), m_stored),
                             {S("病人姓名"), S("挂号日期"), S("挂号时间"), S("挂号号"), S("挂号费用"), S("合计费用"), S("挂号医生")});
}

} // namespace his::reports
