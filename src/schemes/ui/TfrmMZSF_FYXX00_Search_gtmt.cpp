/*
 * Search dialog that opens the railway fee window for a chosen visit. dispatch checks that the row
 * and the kind qualify, connects to the bridge, reads the insured person, and asks for a disease
 * or a confirmation. It then creates the window, sets it up, loads its accounts and shows it; a
 * failed step before that ends the dispatch with no window shown.
 */
#include "TfrmMZSF_FYXX00_Search_gtmt.h"

#include "charge/ui/FeeDispatch.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "schemes/engine/RailwayVisit.h"
#include "schemes/engine/SchemeVisitSearch.h"
#include "schemes/ui/RailwayDialogs.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_gtyb.h"
#include "session/ChargeParameters.h"
#include "session/RailwayInsurance.h"

#include <QComboBox>
#include <QLineEdit>

namespace his::schemes {

TfrmMZSF_FYXX00_Search_gtmt::TfrmMZSF_FYXX00_Search_gtmt(QWidget* parent)
    : SchemeVisitSearchDialog(SchemeSearchFamily::Panyu, SchemeListColours::Railway, parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_Search_gtmt"));
    setWindowTitle(QStringLiteral("查询--广铁医保"));
}

QString TfrmMZSF_FYXX00_Search_gtmt::kindCaption(const QString& kind) const
{
    return QStringLiteral("查找(") + kind + QStringLiteral(")病人 -> 收费处理");
}

void TfrmMZSF_FYXX00_Search_gtmt::dispatch(const db::Row& row)
{
    ui::DialogAsk ask(this);
    const std::optional<RailwayKindRule> kind = railwayKindRule(InsuranceMode);
    // Four conditions must hold: railway insurance is switched on, the row's FBMC00 names it, the
    // mode is a known kind, and that kind is not the ordinary one.
    if (session::chargeParameters.charge.useRailwayInsurance != QLatin1String("Y") || !row.str(u"FBMC00").contains(QStringLiteral("广铁医保"))
        || !kind || kind->kind == RailwayOrdinary) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("该病人不是广铁医保病人或广铁医保接口未启用,不能进行广铁医保费用登记!"),
                 Icon::Critical);
        return;
    }
    if (!ask.yes(QStringLiteral("提示"), kind->question))
        return;
    // Every dispatch loads the table afresh and logs in: the railway windows keep no ready mark.
    if (!ConnectRailwayBridge(ask))
        return;
    const std::optional<RailwayPerson> person = QueryRailwayPerson(ask, *kind);
    if (!person)
        return;
    RailwayWindowCopy copy{*person, {}, {}};
    session::RailwayInsurance& rail = session::railwayInsurance();
    if (kind->kind == RailwayChronic) {
        TfrmMZSF_gtyb_tsbz picker(person->fields, person->diseases, this);
        if (ui::runModal(picker) == QDialog::Accepted) {
            rail.gRailwaySpecialDiseaseCode = picker.DiseaseCode();
            rail.gRailwaySpecialDiseaseName = picker.DiseaseName();
        } else {
            // Dismissing the picker does not stop the dispatch. The session values are cleared so
            // that the copy below cannot take over an earlier patient's disease;
            // LoadRailwayAccounts then refuses the empty code with a message.
            rail.gRailwaySpecialDiseaseCode.clear();
            rail.gRailwaySpecialDiseaseName.clear();
        }
        copy.diseaseCode = rail.gRailwaySpecialDiseaseCode;
        copy.diseaseName = rail.gRailwaySpecialDiseaseName;
    } else {
        TfrmMZSF_gtyb_brxx confirm(person->firstRow, this);
        if (ui::runModal(confirm) != QDialog::Accepted)
            return;
    }
    // The unique_ptr deletes the window if the cast below fails and the function returns early.
    std::unique_ptr<QWidget> w(charge::createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb"), this));
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000_gtyb*>(w.get());
    if (!fee)
        return;
    charge::DispatchInput in;
    in.mode = Mode;
    in.searchCardNo = SearchCardNo;
    charge::FeeWindowSetup setup = charge::feeWindowSetupForRow(row, in, RegKindLimit);
    // Has to come before LoadRailwayAccounts, which relies on the kind and the disease copy stored
    // here.
    fee->setUpRailway(setup, copy, kind->kind);
    interfaces::SendVoiceShow(QStringLiteral("1"), fee->edBRXM00->text() + QLatin1Char(' ') + fee->edXB0000->currentText() +
                                                       QLatin1Char(' ') + fee->edFBMC00->text());
    fee->LoadRailwayAccounts(setup.accountClass);
    // Releasing hands the window over, so it is not deleted when dispatch returns.
    charge::showChargeWindow(w.release());
}

} // namespace his::schemes
