#include "FeeEntry.h"

#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::charge {

namespace {

QString parameter(const QString& name, const QString& defaultValue)
{
    return session::gParameter ? session::gParameter->GetCS(name, defaultValue) : defaultValue;
}

bool yes(const QString& name) { return parameter(name, QStringLiteral("N")) == QLatin1String("Y"); }

} // namespace

bool SiteIsLettered(const QString& siteId)
{
    return !siteId.isEmpty() && siteId.toLocal8Bit() >= QByteArray("A");
}

void LoadFeeEntryOptions(FeeEntryOptions& o, bool visitSequence)
{
    const QString site = session::gSiteHospitalId.trimmed();
    o.classChangeLimit = session::gParamXzxgtblbcs;
    o.classChangeReasons = session::gParamXzxgtblbcsRemark;
    o.certCheckMode = session::gParamGyzhpdbz;
    o.regFeesAsCash = session::gParamYjjghzxj;
    o.ybAsArrears = session::gParamYbgrzhzwyxqfje == QLatin1String("Y");
    o.useInsBalance = yes(QStringLiteral("SF_MZBRFYDJSFSYYBZHYE"));
    o.operatorId = session::gOperatorId;
    o.operatorName = session::gOperatorName;
    o.operatorDeptId = session::gDepartmentId;
    o.siteHospitalId = session::gSiteHospitalId;
    o.skinTestNotChecked = parameter(QStringLiteral("SF_FYDJSFTSWPSCF"), QStringLiteral("N"));
    o.insuredNoDecoction = session::gParamYbfydjsfzdbsdjf;
    o.firstDecoctionItem = parameter(QStringLiteral("YF_ZYJYF_SFDM_FIRST"), QStringLiteral("0"));
    o.decoctionSurcharge = parameter(QStringLiteral("SF_ZYDJFJFBM"), QStringLiteral("0"));
    o.orderReduction = session::gParamSfxybfsjmje;
    o.restrictByNationalCode = session::gParamLsclsfxz == QLatin1String("Y");
    o.visitSequence = visitSequence;
    o.rxWaitForButton = session::gParamFydjxzcfd;
    o.autoSubmitOrders = session::gAutoSubmitExamOrders;
    o.insuredShowsOrders = session::gParamYbbrtsbzsfxsyjxm;
    o.letteredSite = SiteIsLettered(site);
    o.itemQueryInterface = session::gUseItemQueryInterface == QLatin1String("Y");
    o.insClassLookup = session::gPublicCashChooseCategory.trimmed() == QLatin1String("Y");
    o.showPartialInsurance = session::gShowPartialInsurance == QLatin1String("Y");
    o.partialCaseNotSent = parameter(QStringLiteral("SF_SFXNHBFSYBBDG"), QStringLiteral("N")) == QLatin1String("N");
    o.noCardFeeClass = session::gParamXtBrbykfb;
    o.insuredCashOnly = session::gParamSfxmybjk && session::gParamXmybfydjsfkxzhlx == QLatin1String("N");
    o.insuredKeepsClassList = session::gParamSfxmybjk && session::gParamXmybfydjsfkxzhlx != QLatin1String("Y");
    o.useEWallet = session::gUseEWallet == QLatin1String("1");
    o.allowEWallet = session::gAllowEWallet == QLatin1String("Y");
    o.ceilingFeeClasses = session::gParamSftsjzsx;
    o.cashShowsDeposit = yes(QStringLiteral("SF_XJJZSFSYYJJ"));
    o.ratioColumnsKeyed = session::gPublicCashChooseRatio == QLatin1String("Y");
    o.quantityWalksToDept = site == QLatin1String("970745") || site == QLatin1String("970539");
}

} // namespace his::charge
