#pragma once

#include <QString>

// What the system parameters show, allow and decide on the fee window, as the session holds
// them when the window reads them; the window shows the answers.
namespace his::charge {

struct FeeWindowOptions {
    QString eWallet = QStringLiteral("0");           // SF_SFQYDZQB
    QString siteHospitalId;                          // gSiteHospitalId
    QString publicCashChooseRatio = QStringLiteral("N"); // SF_GFBRXJJSSFKXGZFBL
    QString autoReceiptNo;                           // SF_PJHSC0
    QString ordersByProxy = QStringLiteral("N");     // SF_SFYXSFCDLYJXM
    QString nationalCodeRestriction = QStringLiteral("N"); // SF_LSCLSFXZ
    bool itemInsuranceChecks = false;                // SF_SFXMYBJK
    QString specialPatientEntry = QStringLiteral("N"); // SF_TSBRFYDJ
    QString registrationDeptByDefault = QStringLiteral("Y"); // SF_ZXKSSFMRGHKS
    QString icCards = QStringLiteral("N");           // SF_SFSYICK

    static FeeWindowOptions fromSession();

    // The wallet's caption and balance are shown.
    bool walletShown() const;
    // "优惠单价处理" stands in place of the grid's help (lettered sites).
    bool preferentialPriceShown() const;
    // The cashier may change a public-expense cash patient's self-pay ratio.
    bool selfPayRatioChangeable() const;
    // The receipt number comes from the cashier's open invoice book and is not typed.
    bool receiptFromBook() const;
    // The buttons that enter and change orders for the medical-technical departments are shown.
    bool proxyOrdersShown() const;
    // Items are restricted by national code: a typed item forgets the row's codes first.
    bool nationalCodesRestricted() const;
    // A special patient is found by name in a look-up (with a temporary record number), and a
    // doctor chosen in the grid becomes the visit's doctor.
    bool patientByNameLookup() const;
    // A line's executing department is the registration's by default.
    bool lineDeptIsRegistrations() const;
    // The special entry's card number is typed (no IC card reader in use).
    bool cardNoTyped() const;
};

// The save and pre-settlement buttons wait for a total and a receipt number.
bool chargeReady(const QString& total, const QString& receiptNo);

} // namespace his::charge
