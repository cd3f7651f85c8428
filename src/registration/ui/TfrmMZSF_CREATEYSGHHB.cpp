/*
 * Asks for a first and a last date and has the doctors' number tables generated for that range.
 * The constructor sets both dates to today, and BitBtn1Click() passes them with a hospital filter
 * to generateNumberTables(). The dialog is accepted only after success; a failure is shown and
 * leaves it open, with the dates kept for another try.
 */
#include "TfrmMZSF_CREATEYSGHHB.h"

#include "RegistrationUi.h"
#include "platform/core/Text.h"

#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Clock.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "registration/engine/NumberTables.h"
#include "session/Parameter.h"
#include "session/LoginDepartment.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_CREATEYSGHHB::TfrmMZSF_CREATEYSGHHB(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_CREATEYSGHHB"));
    setWindowTitle(S("生成医生挂号号表"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(333, 168);
    const QDate today = clock().now().date();
    auto* grid = new QGridLayout(this);
    const auto dateEdit = [&](const char* name) {
        auto* e = new QDateEdit(today, this);
        e->setObjectName(S(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(S("yyyy-MM-dd"));
        return e;
    };
    edFromDate = dateEdit("edFromDate");
    edToDate = dateEdit("edToDate");
    grid->addWidget(new QLabel(S("号表开始时间："), this), 0, 0);
    grid->addWidget(edFromDate, 0, 1);
    grid->addWidget(new QLabel(S("号表截止时间："), this), 1, 0);
    grid->addWidget(edToDate, 1, 1);
    BitBtn1 = new QPushButton(S("生成(&Q)"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    BitBtn2 = new QPushButton(S("退出(&X)"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    // Push buttons in a QDialog are auto-default, so Enter in a date box could start the
    // generation. Switching this off leaves Enter to enterMovesOn().
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    grid->addWidget(BitBtn1, 2, 0);
    grid->addWidget(BitBtn2, 2, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmMZSF_CREATEYSGHHB::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    enterMovesOn(this);
}

void TfrmMZSF_CREATEYSGHHB::BitBtn1Click()
{
    // Just the value "Y" limits the run to the login department's hospital; another value, an
    // empty one included, passes "%" instead.
    const QString hospital = session::parameterValue(S("SF_MZHBGLSFZNCLBYYS")).trimmed() == u"Y" ? session::gDeptHospitalId : S("%");
    // The title doubles as the progress display, so each way out below has to restore it.
    setWindowTitle(S("正在生成挂号号表，请稍侯..."));
    SaveOutcome outcome;
    try {
        outcome = generateNumberTables(db::connection(S("His_DB")), edFromDate->date(), edToDate->date(), hospital);
    } catch (const db::DbError& e) {
        setWindowTitle(S("生成医生挂号号表"));
        common::ShowDbError(S("操作失败"), S("门诊挂号号表操作出现错误！"), S("执行存储过程SP_SF_YSGHHB失败,") + e.text());
        return;
    }
    setWindowTitle(S("生成医生挂号号表"));
    if (!outcome.ok) {
        ui::ShowMessageForm(S("门诊挂号号表操作失败"), outcome.message, outcome.systemMessage);
        return;
    }
    ui::message(this, S("恭喜"), S("恭喜,挂号号表操作成功!"), ui::Icon::Question);
    accept();
}

} // namespace his::registration
