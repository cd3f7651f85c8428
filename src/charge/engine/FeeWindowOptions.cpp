/*
 * Copies the session's parameters into one plain value, then answers the window's yes-or-no
 * questions from that copy. A parameter changed in the session afterwards does not reach an
 * options object already taken; fromSession has to run again for it.
 */
#include "FeeWindowOptions.h"

#include "FeeEntry.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

namespace his::charge {

FeeWindowOptions FeeWindowOptions::fromSession()
{
    using namespace session;
    FeeWindowOptions o;
    o.eWallet = session::chargeParameters.payments.useEWallet;
    o.siteHospitalId = gSiteHospitalId;
    o.publicCashChooseRatio = chargeParameters.charge.publicCashChooseRatio;
    o.autoReceiptNo = session::chargeParameters.numberBooks.autoReceiptNo;
    o.ordersByProxy = chargeParameters.charge.sfyxsfcdlyjxm;
    o.nationalCodeRestriction = chargeParameters.charge.lsclsfxz;
    o.itemInsuranceChecks = session::chargeParameters.insurance.paramSfxmybjk;
    o.specialPatientEntry = chargeParameters.charge.tsbrfydj;
    // This one is read by its key, not from chargeParameters; the second argument is the value for
    // a key without an entry.
    o.registrationDeptByDefault = parameterValue(QStringLiteral("SF_ZXKSSFMRGHKS"), QStringLiteral("Y"));
    o.icCards = session::chargeParameters.patients.useIcCard;
    return o;
}

// The tests differ in how strict they are: this one trims and expects "1", so " 1" counts, while
// proxyOrdersShown compares untrimmed, so "Y " does not.
bool FeeWindowOptions::walletShown() const { return eWallet.trimmed() == QLatin1String("1"); }
bool FeeWindowOptions::preferentialPriceShown() const { return SiteIsLettered(siteHospitalId.trimmed()); }
bool FeeWindowOptions::selfPayRatioChangeable() const { return publicCashChooseRatio == QLatin1String("Y"); }
bool FeeWindowOptions::receiptFromBook() const { return autoReceiptNo.trimmed() == QLatin1String("1"); }
bool FeeWindowOptions::proxyOrdersShown() const { return ordersByProxy == QLatin1String("Y"); }
bool FeeWindowOptions::nationalCodesRestricted() const { return nationalCodeRestriction == QLatin1String("Y"); }
bool FeeWindowOptions::patientByNameLookup() const { return specialPatientEntry == QLatin1String("Y"); }
bool FeeWindowOptions::lineDeptIsRegistrations() const { return registrationDeptByDefault.trimmed() == QLatin1String("Y"); }
bool FeeWindowOptions::cardNoTyped() const { return icCards == QLatin1String("N"); }

// Only emptiness counts here: a total of "0.00" is text and makes the charge ready.
bool chargeReady(const QString& total, const QString& receiptNo) { return !total.isEmpty() && !receiptNo.isEmpty(); }

} // namespace his::charge
