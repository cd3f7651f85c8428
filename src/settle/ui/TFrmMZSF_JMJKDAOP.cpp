/*
 * Lets the cashier choose what of a settled visit is uploaded. The opener passes the ids through
 * applySetup, and the first show loads the settlement's lines and diagnoses into two grids. The
 * upload object owns the lines; the grid is only a view, so each combo box writes its choice back
 * through setLineMark, and the check boxes change all lines at once and repaint. Confirming
 * records the marks and closes the dialog, while a failed save reports the error and leaves it
 * open.
 */
#include "TFrmMZSF_JMJKDAOP.h"

#include "SettleControls.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "widgets/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::settle {

namespace {

// The database column comes first and the grid title second. LoadSettlementDetail walks this same
// list to fill the cells, so titles and values stay aligned when an entry is added or moved.
const GridColumns DiagnosisColumns = {{"ZDXXID", "ZDXXID"}, {"GHID00", "GHID00"},   {"GHH000", "挂号号"}, {"ZZDBZ0", "ZZDBZ0"},
                                  {"ICD900", "ICD900"}, {"ZDMSMC", "ZDMSMC"},   {"JZYS00", "JZYS00"}, {"JZYSXM", "医生"},
                                  {"ZDLBMC", "诊断类别"}, {"JZKS00", "JZKS00"}, {"SFXYZD", "SFXYZD"}, {"ZDMC00", "诊断名称"},
                                  {"SFYZ00", "SFYZ00"}, {"ZDRQ00", "诊断日期"}, {"ZDSJ00", "诊断时间"}, {"YQBGBZ", "YQBGBZ"}};

} // namespace

TFrmMZSF_JMJKDAOP::TFrmMZSF_JMJKDAOP(QWidget* parent)
    : QDialog(parent), m_upload(std::make_unique<HealthRecordUpload>(db::connection(QStringLiteral("His_DB"))))
{
    setObjectName(QStringLiteral("FrmMZSF_JMJKDAOP"));
    setWindowTitle(QStringLiteral("居民健康档案选项"));
    // Only the buttons lead out.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint) & ~Qt::WindowCloseButtonHint);
    ChkBoxBRXX = new QCheckBox(QStringLiteral("病人所有信息"));
    ChkBoxBRXX->setObjectName(QStringLiteral("ChkBoxBRXX"));
    ChkBoxBRXX->setChecked(true);
    ChkBoxJZFY = new QCheckBox(QStringLiteral("本次结账信息"));
    ChkBoxJZFY->setObjectName(QStringLiteral("ChkBoxJZFY"));
    ChkBoxJZFY->setChecked(true);
    Label1 = new QLabel(QStringLiteral("设置结账明细是否上传时需勾选病人信息及本次结账其信息"));
    Label1->setObjectName(QStringLiteral("Label1"));
    DBGridEh1 = makeGrid("DBGridEh1", {{"JKJKBZ", "是否上传"}, {"JZDH00", "结账单号"}, {"XMBH00", "项目编号"},
                                       {"XMMC00", "项目名称"}, {"XMJE00", "项目金额"}, {"JMJE00", "减免金额"}});
    DBGridEh2 = makeGrid("DBGridEh2", DiagnosisColumns);
    BtnOK = new QPushButton(QStringLiteral("确认(&Q)"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"));
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->hide();

    auto* choice = new QGroupBox(QStringLiteral("选择上传"));
    auto* choiceLayout = new QHBoxLayout(choice);
    choiceLayout->addWidget(ChkBoxBRXX);
    choiceLayout->addWidget(ChkBoxJZFY);
    choiceLayout->addWidget(Label1);
    auto* linesBox = new QGroupBox(QStringLiteral("结账明细"));
    (new QVBoxLayout(linesBox))->addWidget(DBGridEh1);
    auto* diagnosisBox = new QGroupBox(QStringLiteral("诊断信息"));
    (new QVBoxLayout(diagnosisBox))->addWidget(DBGridEh2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(linesBox, 2);
    layout->addWidget(diagnosisBox, 1);
    layout->addLayout(buttons);

    connect(ChkBoxBRXX, &QCheckBox::clicked, this, &TFrmMZSF_JMJKDAOP::ChkBoxBRXXClick);
    connect(ChkBoxJZFY, &QCheckBox::clicked, this, &TFrmMZSF_JMJKDAOP::ChkBoxJZFYClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMZSF_JMJKDAOP::BtnOKClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFrmMZSF_JMJKDAOP::BtnExitClick);
}

// Stores one named setting and returns false for a name it doesn't know. The settings must arrive
// before the first show, since that is when the load reads them. An id that is not a number
// becomes 0.
bool TFrmMZSF_JMJKDAOP::applySetup(const widgets::SetupCall& call)
{
    if (call.name == u"PatientId")
        m_patientId = call.argument.toLongLong();
    else if (call.name == u"SettlementNo")
        m_settlementNo = call.argument;
    else if (call.name == u"RegistrationId" || call.name == u"RegistrationNo")
        m_registrationNo = call.argument;
    else
        return false;
    return true;
}

void TFrmMZSF_JMJKDAOP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog reappears; the flag keeps a later one from
    // reloading and throwing away marks the cashier has set.
    if (!m_loaded) {
        m_loaded = true;
        LoadSettlementDetail();
    }
}

void TFrmMZSF_JMJKDAOP::LoadSettlementDetail()
{
    // Set here as well, so that a direct call before the first show also counts as the load and
    // showEvent doesn't repeat it.
    m_loaded = true;
    // Without a settlement number there is nothing to look up, and both grids stay empty.
    if (m_settlementNo.trimmed().isEmpty())
        return;
    // A failure here leaves the lists as far as they got.
    try {
        m_upload->load(m_settlementNo.trimmed().toLongLong(), m_patientId);
    } catch (const std::exception&) {
    }
    const db::ResultSet& d = m_upload->diagnoses();
    DBGridEh2->setRowCount(d.size());
    int r = 0;
    for (const db::Row& row : d) {
        int c = 0;
        for (const auto& [column, title] : DiagnosisColumns)
            DBGridEh2->setItem(r, c++, new QTableWidgetItem(row.str(QString::fromLatin1(column))));
        ++r;
    }
    paintLines();
}

// Rebuilds the line grid from the upload object. Call it after any change made to the lines
// outside the grid, or the combo boxes show old marks.
void TFrmMZSF_JMJKDAOP::paintLines()
{
    const auto& lines = m_upload->lines();
    DBGridEh1->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const UploadLine& line = lines[size_t(r)];
        auto* mark = new QComboBox;
        mark->setObjectName(QStringLiteral("JKJKBZ%1").arg(r));
        mark->addItems({QStringLiteral("Y"), QStringLiteral("N")});
        // The index is set before the signal is connected, so painting a row doesn't write its
        // mark back into the lines.
        mark->setCurrentIndex(line.upload ? 0 : 1);
        // Captures the row number rather than a reference to the line, and setLineMark checks it
        // against the current list. Index 0 is "Y", so choosing "N" passes false.
        connect(mark, &QComboBox::currentIndexChanged, this, [this, r](int index) { setLineMark(r, index == 0); });
        // The grid takes ownership of the combo box and disposes of the one a previous paint put
        // in this cell.
        DBGridEh1->setCellWidget(r, 0, mark);
        const QString cells[] = {QString::number(line.settlementNo), QString::number(line.itemNo), line.itemName, line.amount,
                                 line.reduction};
        // Column 0 holds the combo box, so the texts shift by one: cells[0], the settlement
        // number, goes to column 1 and cells[4], the reduction, to column 5.
        for (int c = 0; c < 5; ++c)
            DBGridEh1->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
    }
}

void TFrmMZSF_JMJKDAOP::setLineMark(int row, bool upload)
{
    auto& lines = m_upload->lines();
    // Rows outside the list are ignored; with three lines, 0 to 2 are accepted and 3 changes
    // nothing.
    if (row >= 0 && row < int(lines.size()))
        lines[size_t(row)].upload = upload;
}

void TFrmMZSF_JMJKDAOP::ChkBoxBRXXClick()
{
    ChkBoxJZFY->setChecked(ChkBoxBRXX->isChecked());
    // setChecked doesn't emit clicked, the signal this dialog listens to, so the handler must be
    // called by hand for the lines to follow the box.
    ChkBoxJZFYClick();
}

void TFrmMZSF_JMJKDAOP::ChkBoxJZFYClick()
{
    if (m_upload->lines().empty())
        return;
    // Overwrites every single choice made in the grid; the model changes first because paintLines
    // reads the marks from it.
    m_upload->markAll(ChkBoxJZFY->isChecked());
    // Holds back redrawing while the rows and their combo boxes are replaced, which avoids
    // flicker.
    DBGridEh1->setUpdatesEnabled(false);
    paintLines();
    DBGridEh1->setUpdatesEnabled(true);
}

void TFrmMZSF_JMJKDAOP::BtnOKClick()
{
    // With nothing to record the cashier may still leave.
    if (m_upload->lines().empty()) {
        accept();
        return;
    }
    if (ui::message(this, QStringLiteral("确认信息"), QStringLiteral("是否确认所选上传内容？"), ui::Icon::Question,
                    ui::Buttons::YesNo, ui::Answer::Yes)
        != ui::Answer::Yes)
        return;
    try {
        // The settlement box goes first and the patient box second; both are plain bools, so the
        // compiler would not notice a swap. The line marks are already in the upload object.
        m_upload->record(ChkBoxJZFY->isChecked(), ChkBoxBRXX->isChecked());
    } catch (const std::exception& e) {
        DBGridEh1->setEnabled(true);
        ui::ShowMessageForm(QStringLiteral("保存数据出错！"), QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

void TFrmMZSF_JMJKDAOP::BtnExitClick()
{
    if (ui::message(this, QStringLiteral("确认退出"), QStringLiteral("退出后该病人信息将全部上传？"), ui::Icon::Question,
                    ui::Buttons::YesNo, ui::Answer::Yes)
        != ui::Answer::Yes)
        return;
    try {
        // Leaving this way still writes: everything is marked for upload, whatever the grid shows.
        // The dialog is rejected only after that succeeded, so a caller that gets a rejection must
        // not take it as "nothing saved".
        m_upload->markAllForUpload();
    } catch (const std::exception& e) {
        DBGridEh1->setEnabled(true);
        ui::ShowMessageForm(QStringLiteral("保存数据出错！"), QString::fromUtf8(e.what()));
        return;
    }
    reject();
}

} // namespace his::settle
