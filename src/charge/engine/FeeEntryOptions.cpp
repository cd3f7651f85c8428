/*
 * Gathers the settings that steer fee entry into one FeeEntryOptions, so that its users need not
 * consult the session themselves. Values come from the typed ChargeParameters, from session
 * globals and from parameters looked up by name. Most switches become booleans here by comparing a
 * stored letter, while some stay as raw text for the reader to compare.
 */
#include "FeeEntry.h"

#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::charge {

namespace {

// Falls back to the default when no parameter store is set, so options can be loaded without one.
QString parameter(const QString& name, const QString& defaultValue)
{
    return session::gParameter ? session::gParameter->GetCS(name, defaultValue) : defaultValue;
}

bool yes(const QString& name) { return parameter(name, QStringLiteral("N")) == QLatin1String("Y"); }

} // namespace

// Compares bytes, not letters: "B01" passes because B sorts after A, while "970745" fails because
// the digit 9 sorts before it.
bool SiteIsLettered(const QString& siteId)
{
    return !siteId.isEmpty() && siteId.toLocal8Bit() >= QByteArray("A");
}

void LoadFeeEntryOptions(FeeEntryOptions& o, bool visitSequence, const session::ChargeParameters& params)
{
    const session::ChargeSettings& charge = params.charge;
    // The trimmed copy serves the comparisons below; siteHospitalId itself is stored as the
    // session holds it.
    const QString site = session::gSiteHospitalId.trimmed();
    o.classChangeLimit = charge.xzxgtblbcs;
    o.classChangeReasons = session::gParamXzxgtblbcsRemark;
    o.certCheckMode = params.insurance.paramGyzhpdbz;
    o.regFeesAsCash = charge.yjjghzxj;
    o.ybAsArrears = charge.ybgrzhzwyxqfje == QLatin1String("Y");
    o.useInsBalance = yes(QStringLiteral("SF_MZBRFYDJSFSYYBZHYE"));
    o.operatorId = session::gOperatorId;
    o.operatorName = session::gOperatorName;
    o.operatorDeptId = session::gDepartmentId;
    o.siteHospitalId = session::gSiteHospitalId;
    o.skinTestNotChecked = parameter(QStringLiteral("SF_FYDJSFTSWPSCF"), QStringLiteral("N"));
    o.insuredNoDecoction = charge.ybfydjsfzdbsdjf;
    o.firstDecoctionItem = parameter(QStringLiteral("YF_ZYJYF_SFDM_FIRST"), QStringLiteral("0"));
    o.decoctionSurcharge = parameter(QStringLiteral("SF_ZYDJFJFBM"), QStringLiteral("0"));
    o.orderReduction = params.insurance.paramSfxybfsjmje;
    o.restrictByNationalCode = charge.lsclsfxz == QLatin1String("Y");
    o.visitSequence = visitSequence;
    o.rxWaitForButton = charge.fydjxzcfd;
    o.autoSubmitOrders = charge.autoSubmitExamOrders;
    o.insuredShowsOrders = charge.ybbrtsbzsfxsyjxm;
    o.letteredSite = SiteIsLettered(site);
    o.itemQueryInterface = params.feeDesk.useItemQueryInterface == QLatin1String("Y");
    o.insClassLookup = charge.publicCashChooseCategory.trimmed() == QLatin1String("Y");
    o.showPartialInsurance = params.insurance.showPartialInsurance == QLatin1String("Y");
    // With the parameter absent the default "N" matches, so this option is on unless another value
    // is set.
    o.partialCaseNotSent = parameter(QStringLiteral("SF_SFXNHBFSYBBDG"), QStringLiteral("N")) == QLatin1String("N");
    o.noCardFeeClass = params.patients.paramXtBrbykfb;
    // This and insuredKeepsClassList split one setting: with paramSfxmybjk on, "N" sets this one
    // and any other value, blank included, sets the other. With it off both are false.
    o.insuredCashOnly = params.insurance.paramSfxmybjk && charge.xmybfydjsfkxzhlx == QLatin1String("N");
    o.insuredKeepsClassList = params.insurance.paramSfxmybjk && charge.xmybfydjsfkxzhlx != QLatin1String("Y");
    o.useEWallet = params.payments.useEWallet == QLatin1String("1");
    o.allowEWallet = charge.allowEWallet == QLatin1String("Y");
    o.ceilingFeeClasses = charge.sftsjzsx;
    o.cashShowsDeposit = yes(QStringLiteral("SF_XJJZSFSYYJJ"));
    o.ratioColumnsKeyed = charge.publicCashChooseRatio == QLatin1String("Y");
    o.quantityWalksToDept = site == QLatin1String("970745") || site == QLatin1String("970539");
}

} // namespace his::charge
