#pragma once

#include "ParameterKinds.h"
#include "InsuranceSettings.h"
#include "CardSettings.h"
#include "PrintingSettings.h"
#include "ReceiptSettings.h"
#include "SchemeSettings.h"
#include "CommonSettings.h"
#include "CashierSettings.h"
#include "ReportSettings.h"
#include "InterfaceSettings.h"
#include "AccountSettings.h"
#include "RegistrationSettings.h"
#include "SettleSettings.h"
#include "SlipSettings.h"
#include "InvoiceSettings.h"
#include "ChargeSettings.h"
#include "PatientSettings.h"
#include "InvoicePaperSettings.h"
#include "RegistrationSlipSettings.h"
#include "FeeDeskSettings.h"
#include "ListSettings.h"
#include "NumberBookSettings.h"
#include "RoundingSettings.h"
#include "PaymentSettings.h"
#include "OperatorPrintSettings.h"
#include "OperatorLookupSettings.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace his::db {
class Connection;
}

// The charging parameters: process-wide values every business window reads, filled by
// LoadChargeParameters after each login.
namespace his::session {

// Login.INI [特殊挂号]: presets of the registration window for other patients.
struct SpecialRegistrationPresets {
    QString feeClass;        // 费别
    QString insuranceClass;  // 投保类别
    QString maritalStatus;   // 婚姻状况
    QString visitKind;       // 初复诊
    QString preferential;    // 优待
    QString priority;        // 优先级别
    QString doctorName;      // 医生姓名
    QString deptName;        // 挂号科室
    QString type;            // 挂号类别

    bool operator==(const SpecialRegistrationPresets&) const = default;
};

struct ChargeParameters {
    // The subsystems' own parameters, handed to their engines as one value each.
    ChargeSettings charge;  // XT_XTCS00 parameters read by fee entry and the charge save alone
    InvoiceSettings invoice;  // XT_XTCS00 parameters read by invoice content and printing alone
    SlipSettings slips;  // XT_XTCS00 parameters read by slip, day-list and hand-in printing alone
    SettleSettings settle;  // XT_XTCS00 parameters read by settlement alone
    RegistrationSettings registration;  // XT_XTCS00 parameters read by registration alone
    AccountSettings accounts;  // XT_XTCS00 parameters read by the deposit and account desks alone
    InterfaceSettings interfaces;  // XT_XTCS00 parameters read by the outside clients' links alone
    ReportSettings reports;  // XT_XTCS00 parameters read by the reports alone
    CashierSettings cashier;  // XT_XTCS00 parameters read by the cashier's hand-in alone
    CommonSettings common;  // XT_XTCS00 parameters read by the shared look-ups and routines alone
    SchemeSettings schemes;  // XT_XTCS00 parameters read by the scheme fee windows alone
    ReceiptSettings receipts;  // XT_XTCS00 parameters read by the receipt books alone
    PrintingSettings printing;  // XT_XTCS00 parameters read by the print previews alone
    CardSettings cards;  // XT_XTCS00 parameters read by the card desk alone

    InsuranceSettings insurance;  // insurance rules several desks share, and the reply keys

    // Parameters several desks read, one value per group of readers.
    PatientSettings patients;  // XT_XTCS00 parameters of finding and identifying patients, shared by the desks
    InvoicePaperSettings invoicePaper;  // XT_XTCS00 invoice paper sizes, offsets and formats, shared by the forms printed on it
    RegistrationSlipSettings regSlip;  // XT_XTCS00 registration slip and record page, shared by registration, the card desk and slip printing
    FeeDeskSettings feeDesk;  // XT_XTCS00 parameters fee entry and settlement share
    ListSettings lists;  // XT_XTCS00 periods, page sizes and split printing of the lists and reports
    NumberBookSettings numberBooks;  // XT_XTCS00 receipt books, outside invoicing and electronic bill, shared by the paying desks
    RoundingSettings rounding;  // XT_XTCS00 money and prescription rounding, shared by the charging rules
    PaymentSettings payments;  // XT_XTCS00 deposit limits, accounts, wallet and POS, shared by the paying desks
    // The operator's own settings (XT_YHCS00).
    OperatorPrintSettings operatorPrinting;  // XT_YHCS00 the operator's print settings
    OperatorLookupSettings operatorLookup;  // XT_YHCS00 the operator's look-up and input settings
    // Values derived during the load.
    QString gHealthCardPrefix = QStringLiteral("N");  // JK_JMJKKHQZ before its ";"
    int gHealthCardPrefixLen = 0;                      // leading characters to compare; 0 switches the check off
    bool gHasInsCategoryZ = false;
    his::Money gCardFeeAmount;                         // price of the card-fee item IC_SFDM names
    QString gSiteHospitalId;                           // copy of the login's site identifier
    QString gParamXzxgtblbcsRemark;                    // BZ0000 of SF_XZXGTBLBCS
    QString gParamFyqdbzxxnrB;                         // BZ0000 of SF_FYQDBZXXNR
    SpecialRegistrationPresets specialRegistration;  // Login.INI [特殊挂号]

    bool operator==(const ChargeParameters&) const = default;
};

extern ChargeParameters chargeParameters;

inline auto& gHealthCardPrefix = chargeParameters.gHealthCardPrefix;
inline auto& gHealthCardPrefixLen = chargeParameters.gHealthCardPrefixLen;
inline auto& gHasInsCategoryZ = chargeParameters.gHasInsCategoryZ;
inline auto& gCardFeeAmount = chargeParameters.gCardFeeAmount;
inline auto& gSiteHospitalId = chargeParameters.gSiteHospitalId;
inline auto& gParamXzxgtblbcsRemark = chargeParameters.gParamXzxgtblbcsRemark;
inline auto& gParamFyqdbzxxnrB = chargeParameters.gParamFyqdbzxxnrB;

// One row of the definitions, with the value it fills.
struct ParamDef {
    using Target = std::variant<QString*, bool*, int*, qint64*, double*, his::Money*>;
    using Default = std::variant<QString, bool, int, qint64, double, his::Money>;
    QString name;
    Target target;
    ParamKind kind;
    Default defaultValue;
    unsigned quirks;
};
const std::vector<ParamDef>& systemParameterDefs();
const std::vector<ParamDef>& operatorSettingDefs();

// Converts a stored text by its kind. False (target untouched) when the text does not convert.
bool convertParameter(const ParamDef& def, const QString& stored);

// Fills every value above from the operator's settings, the system parameters, the parameter
// cache and Login.INI. A value of the wrong kind falls back to its default with a logged warning;
// a rounding method other than 0 or 1 (or a bad JK_JMJKKHQZ length) falls back to its default and
// gives the warning the operator must see ("配置<name>参数出错，请联系管理员！"), in the order met.
// A database error ends the load (values stored before it stay).
[[nodiscard]] QStringList LoadChargeParameters(his::db::Connection& db);

} // namespace his::session
