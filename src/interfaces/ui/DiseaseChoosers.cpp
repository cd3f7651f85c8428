/*
 * Settles which special disease code goes with an insured visit or bill. The two Choose functions
 * build a filter, query the pending diseases with it and branch on the row count: several rows go
 * to the picker, none or one to the disease box or a ready code. The same filter's fields are then
 * handed to the dialog, so it works on the scope that was just counted. InputSpecialDiseaseName
 * skips the query and goes straight to the box.
 */
#include "DiseaseChoosers.h"

#include "DiseaseChoiceDialogs.h"
#include "session/ChargeParameters.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/ui/DiseaseChoosers.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

namespace his::interfaces {

namespace {


// The picker over several pending diseases: its choice on OK, nothing otherwise.
SpecialDiseaseChoice pickPendingDisease(const PendingDiseaseFilter& f, const QString& insuranceClass)
{
    TfrmMZSF_FYJS00_tsbz dialog(hisDb());
    dialog.SetInsuranceClass(insuranceClass);
    dialog.SetBillScope(f.billScope);
    dialog.SetRegistrationNo(f.registrationNo);
    dialog.SetFromDate(f.fromDate);
    dialog.SetToDate(f.toDate);
    dialog.LoadPendingDiseases(f.patientId);
    if (ui::runModal(dialog) == QDialog::Accepted)
        return {dialog.DiseaseCode, dialog.ListedDiseaseCode, true};
    // Cancel gives the same default-built choice that callers get while special diseases are
    // switched off.
    return {};
}

// The disease input box: its ticked code on OK, empty otherwise.
QString askDisease(const PendingDiseaseFilter& f, const QString& insuranceClass, const QString& presetCode,
                   bool emptyFilters)
{
    TfrmMZSF_InputBox box(hisDb());
    // Only the visit path passes true; for bills both lists stay as the box's constructor left
    // them.
    if (emptyFilters) {
        box.PrescriptionNos.clear();
        box.SlipNos.clear();
    }
    box.PresetDiseaseCode = presetCode;
    box.SetRegistration(f.registrationNo);
    box.SetBillScope(f.billScope);
    box.SetFromDate(f.fromDate);
    box.SetToDate(f.toDate);
    box.SetPatientId(f.patientId);
    box.ToggleOnClick = session::chargeParameters.feeDesk.paramFydjtsbzzd == u"Y";
    box.LoadDiseases(insuranceClass);
    // Cancel and OK without a tick both end as an empty string, so callers cannot tell them apart.
    return ui::runModal(box) == QDialog::Accepted ? box.chosenCode() : QString();
}

} // namespace

SpecialDiseaseChoice ChooseVisitSpecialDisease(const QString& registrationNo, const QString& insuranceClass, qint64 patientId)
{
    if (SpecialDiseasesOff())
        return {};
    const PendingDiseaseFilter f = VisitDiseaseFilter(registrationNo, patientId);
    const db::ResultSet pending = PendingSpecialDiseases(hisDb(), f);
    if (pending.size() > 1)
        return pickPendingDisease(f, insuranceClass);
    SpecialDiseaseChoice c;
    c.pending = pending.empty() ? QString() : pending.first().str(u"BH0000").trimmed();
    c.code = c.pending;
    // The box's answer replaces the pending code even when it is empty: with "A1" pending and
    // Cancel pressed, code is "" while pending stays "A1" and chosen is true.
    if (session::chargeParameters.feeDesk.paramFydjtsbzzd != u"M")
        c.code = askDisease(f, insuranceClass, c.pending, true);
    // Zero or one row is left at this point, so chosen reports that a pending disease existed, not
    // that the cashier pressed OK.
    c.chosen = pending.size() == 1;
    if (!c.chosen)
        c.pending.clear();
    return c;
}

SpecialDiseaseChoice ChooseBillSpecialDisease(const QString& outpatientNo, const QString& insuranceClass, const QString& fromDate,
                              const QString& toDate, const QString& mode, const QString& defaultCode,
                              qint64 patientId)
{
    if (SpecialDiseasesOff())
        return {};
    const PendingDiseaseFilter f = BillDiseaseFilter(outpatientNo, fromDate, toDate, patientId);
    const db::ResultSet pending = PendingSpecialDiseases(hisDb(), f);
    if (pending.size() > 1)
        return pickPendingDisease(f, insuranceClass);
    SpecialDiseaseChoice c;
    c.pending = pending.empty() ? QString() : pending.first().str(u"BH0000").trimmed();
    // The pending code only serves as the box's preset here. With "A1" pending, default "B2" and a
    // mode other than "N", code is "B2" and pending is "A1".
    c.code = mode != u"N" ? defaultCode : askDisease(f, insuranceClass, c.pending, false);
    c.chosen = pending.size() == 1;
    if (!c.chosen)
        c.pending.clear();
    return c;
}

QString InputSpecialDiseaseName(const QString& registrationNo, const QString& insuranceClass, const QString& presetCode)
{
    if (session::chargeParameters.insurance.settleBySpecialDisease != u"Y")
        return {};
    // No scope, dates or patient id are set, so the box keeps its own initial values, patient id 0
    // among them.
    TfrmMZSF_InputBox box(hisDb());
    box.PresetDiseaseCode = presetCode;
    box.SetRegistration(registrationNo);
    box.LoadDiseases(insuranceClass);
    return ui::runModal(box) == QDialog::Accepted ? box.chosenCode() : QString();
}

} // namespace his::interfaces
