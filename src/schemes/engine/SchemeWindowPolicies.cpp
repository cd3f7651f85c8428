#include "SchemeWindowPolicies.h"

namespace his::schemes {

charge::FeeSchemePolicy schemeWindowPolicy(SchemeWindow window)
{
    charge::FeeSchemePolicy p;
    // What every scheme window does alike: the registration slip type limits no class and the fee
    // class never turns a line to cash by itself.
    p.slipTypeNineCashOnly = false;
    p.feeClassCashRules = false;
    p.submitsBeforeSave = true;
    p.cashRowInJiaoByHalfUp = true;
    switch (window) {
    case SchemeWindow::pyjmyb:
    case SchemeWindow::pyjmmt: {
        const bool chronic = window == SchemeWindow::pyjmyb;
        p.schemeName = p.whollyCashMark = p.mappingFeeClassName = QStringLiteral("番禺居民医保");
        p.windowCaption = p.chargeModeCaption =
            chronic ? QStringLiteral("门诊病人费用登记(番禺居民门慢项目登记)") : QStringLiteral("门诊病人费用登记(番禺居民门特)");
        p.loadCaptionHead = p.windowCaption + QStringLiteral(" -- [");
        p.submitCaption = chronic ? QStringLiteral("提交番禺居民(&W)") : QStringLiteral("提交番禺居民");
        p.pricesOnSelect = p.coloursByRatio = p.keepsAddress = !chronic;
        p.countLabel = chronic;
        p.plainImport = true;
        break;
    }
    case SchemeWindow::pymtnew:
        p.schemeName = p.whollyCashMark = p.mappingFeeClassName = QStringLiteral("番禺医保");
        p.windowCaption = QStringLiteral("门诊病人费用登记(番禺门特)");
        p.chargeModeCaption = QStringLiteral("门诊病人费用登记");
        p.loadCaptionHead = p.windowCaption + QStringLiteral(" -- [");
        p.loadCaptionShowsBalance = false;
        p.submitCaption = QStringLiteral("提交番禺医保");
        p.pricesOnSelect = p.coloursByRatio = p.keepsAddress = p.feeClassSummary = true;
        p.countLabel = false;
        break;
    case SchemeWindow::gdyb:
    case SchemeWindow::gdmt:
        p.schemeName = QStringLiteral("广州医保");
        p.whollyCashByInsuranceId = true;
        p.submitsBeforeSave = false;
        p.windowCaption = p.chargeModeCaption = QStringLiteral("门诊病人费用登记");
        p.loadCaptionHead = window == SchemeWindow::gdyb ? QStringLiteral("门诊病人费用登记 -- [")
                                                          : QStringLiteral("门特医保病人费用登记 -- [");
        p.submitCaption = QStringLiteral("提交医保");
        p.readsDoctorLicence = false;
        p.locksAfterSubmit = true;
        // The fee-class change is recorded with its reason by the save: none, no change.
        p.classChangeNeedsReason = true;
        p.countLabel = window == SchemeWindow::gdyb;
        break;
    case SchemeWindow::gtyb:
        // The railway window: every line of a "广铁医保" visit wholly cash, its items mapped under the
        // railway fee class; its import brings the visit's prescriptions at the opening, always asks
        // the skin test and adds one decoction item per decoction and nothing else.
        p.schemeName = p.whollyCashMark = p.mappingFeeClassName = QStringLiteral("广铁医保");
        p.windowCaption = QStringLiteral("门诊病人费用登记(广铁医保)");
        p.chargeModeCaption = QStringLiteral("门诊病人费用登记");
        p.submitCaption = QStringLiteral("提交广铁医保(&W)");
        p.plainImport = true;
        break;
    }
    return p;
}

} // namespace his::schemes
