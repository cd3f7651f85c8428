#pragma once

#include "FeeBill.h"
#include "platform/core/Money.h"
#include "session/ChargeSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// Pricing a pharmacy prescription at the charge desk: the drug rows, their prices and amounts,
// the checks before a save, the save itself and what the fee window is handed afterwards. The
// visit desk (a registered patient) and the loose desk (a walk-in) share it; the loose desk's
// differences are its policy.
namespace his::charge {

// How the rows' and the total's amounts are rounded (RoundByMode mode and places).
struct RxRounding {
    int rowMode = 0, rowDigits = 2;
    int totalMode = 0, totalDigits = 2;
    int insTotalMode = 0, insTotalDigits = 2;
    // From the charging parameters.
    static RxRounding fromParameters(const session::ChargeSettings& charge);
};

// A drug's price of one unit of `content` dosage units from the price of a stock unit holding
// `perStock` of them, to four decimals: the visit desk lets an exact half of the fifth decimal
// go up, the loose desk takes it to the even neighbour. Nothing when `perStock` is 0.
enum class RxPriceRounding { HalfUp, HalfEven };
std::optional<his::Money> rxUnitPrice(his::Money stockPrice, Fixed4 perStock, Fixed4 content, RxPriceRounding how);

// The prescription kind a pharmacy's name gives: "0" western, "1" patent, "2" herbal.
QString rxKindForPharmacy(const QString& pharmacyName);

// One drug row of the prescription in hand.
struct RxRow {
    qint64 id = 0;        // CFID00; 0 until saved
    qint64 drugId = 0;    // YPNM00; 0 for a row without a drug yet
    QString name, spec, unit;
    his::Money buyPrice, retailPrice, otherPrice; // GJDJ00, LSDJ00, PFDJ00 of one unit of the row
    std::optional<Fixed4> quantity;               // CSL000; nothing while it is empty
    Fixed4 content = Fixed4::whole(1);            // ZHL000
    Fixed4 selfPayRatio = Fixed4::whole(1);       // ZFBL00
    QString insClass = QStringLiteral("7");       // YBLB00
    Fixed4 totalQuantity;                         // YPZSL0, set by the checks
    QString rxUnit;                               // CFDW00, set by the checks
    bool blank() const { return name.trimmed().isEmpty(); }
};

// A row's amount (quantity x price by the row rounding) and its self-paid part (the ratio of the
// amount, an exact half cent to the even one).
his::Money rxRowAmount(const RxRow& row, const RxRounding& r);
his::Money rxRowSelfPaid(const RxRow& row, const RxRounding& r);
// SumRxAmount: each row's factor x quantity x price rounded by the row rounding, then added.
his::Money SumRxAmount(const std::vector<RxRow>& rows, Fixed4 factor, const RxRounding& r);
// The prescription total: the sum rounded once more, by the insured rounding when insured.
his::Money rxTotal(his::Money sum, bool insured, const RxRounding& r);

// The drug chosen in the drug look-up, as its columns come back.
struct RxDrugChoice {
    QStringList values; // YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, YPNM00, MZFYDW, K2J000, LSJ000, Z2J000,
                        // M2J000, GJJ000, YKBMBH, LBBH00, YKKC00, YBLBMC, ZFBL00, YBLB00, SJKCSL, YFBMBH,
                        // YFBMMC, MZDJ00, DPDJ00, SJDJ00
};
// FillRowFromLookup: the row a chosen drug gives, or the words of its refusal.
struct RxFill {
    std::optional<RxRow> row;
    QString refusal, caption; // shown as an OK box with the caption, or as an error when caption is empty
};
RxFill rxRowFromChoice(const RxDrugChoice& choice, RxPriceRounding how, bool withInsurance);

// The grades of the drugs already on the prescription: the look-up of the next rows offers only
// drugs of the same grade. Empty texts while no drug was chosen.
struct RxGrades {
    QString narcotic, toxic, psycho;
    bool known() const { return !narcotic.isEmpty() && !toxic.isEmpty() && !psycho.isEmpty(); }
    QString nature() const; // CFXZ00: the first grade that is not "0", else "0"
};

// The drug look-up's condition for the patient, kind, pharmacy and grades; values are quoted.
struct RxLookupScope {
    QString feeClass = QStringLiteral("1"), centreClass = QStringLiteral("0"), patientClass = QStringLiteral("0");
    QString kind = QStringLiteral("0");
    bool westernTakesAll = false; // XT_XYCYTCF "Y"
    qint64 pharmacyId = 0;
    QString hospitalId;
    RxGrades grades;
    bool gradeFilter = false;     // a row below the first: the grades narrow the look-up
    bool insured() const { return centreClass.trimmed() != QLatin1String("0") && !centreClass.trimmed().isEmpty(); }
};
QString rxLookupView(const RxLookupScope& s, bool loose);
QString rxLookupFilter(const RxLookupScope& s, bool loose);

// Where a refusal leaves the cursor.
enum class RxField { None, Pharmacy, RegNo, RxNo, Doctor, Doses, Decoctions, PatientName, Department, RowName, RowQuantity };
struct RxRefusal {
    QString text;
    RxField field = RxField::None;
    int row = -1;
    bool okBox = false; // shown as the OK box "提示" rather than a warning
};

// What the checks and the save read of the window.
struct RxForm {
    QString pharmacyText, regNoText, rxNoText, doctorText, patientName, departmentText;
    QString sex;
    int doses = 1, decoctions = 0;
    bool herbal = false;
    // The doctor and the department chosen in their look-ups (values 4 and 5 / value 4).
    std::optional<qint64> doctorId, doctorDeptId, departmentId;
};

} // namespace his::charge
