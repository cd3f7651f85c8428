#pragma once

#include "RxPricing.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace his {
class Ask;
}
namespace his::db {
class Connection;
class Row;
}

namespace his::charge {

// What tells the two desks apart.
struct RxDeskPolicy {
    bool loose = false;              // a walk-in: no visit, self-pay prices, no grades
    RxRounding rounding;
    QString surchargeDrug = QStringLiteral("0"); // YF_ZYFJF_YPNM00
    bool westernTakesAll = false;    // XT_XYCYTCF "Y"
    bool freeRegistration = false;   // SF_MZLSCFSFCSMFH "Y"
    bool autoReceiptNo = false;      // SF_PJHSC0 "1": the free registration is handed the current numbers
    QString hospitalId;              // the login department's hospital
    qint64 operatorId = 0;
    QString operatorName;
    qint64 operatorDeptId = 0;
    static RxDeskPolicy fromParameters(bool loose, const QString& hospitalId, const session::ChargeSettings& charge);
};

// One valid visit found by registration number or patient.
struct RxVisit {
    qint64 regId = 0, patientId = 0, regDeptId = 0;
    QString regNo, name, sex, recordNo, birthDate, regDeptName;
    int accountClass = 0; // LBBH00
};

// What a visit load came to: a refusal as an OK box, or the visit taken.
struct RxVisitLoad {
    std::optional<QString> refusal;
    bool cancelled = false;     // the department picker was cancelled
    bool loaded = false;
    bool newRx = false;         // no open desk prescription: a new one was started
    bool doctorStationRx = false; // the doctor station left prescriptions to charge
};

// The fee window's fill after a save (the hand-over), for a visit or a walk-in.
struct RxHandOver {
    QString rxNo;
    qint64 patientId = 0, registrationId = 0;
    QString insuranceRegNo = QStringLiteral("0");
    QString regNo, name, sex = QStringLiteral("男"), feeClassNo = QStringLiteral("1"), feeClassName = QStringLiteral("自费");
    QString recordNo, regDeptName, regKindName, accountClassName = QStringLiteral("现金结算");
    QString visitDeptId, visitDoctorId, visitDeptName, visitDoctorName, birthDate;
    QString insCardNo;
    bool insCardRead = false; // an insured visit of class 0: the insurance card is read first
    int accountClass = 0;
    QString looseRxFlag = QStringLiteral("0");
    bool editableName = false, editableSex = false;
};

// The fee window's fill for a registration row of VW_SF_BRGH00.
RxHandOver handOverFromRegistration(const db::Row& registration);

// "选择新的单据号": the bill's prescriptions (a comma list, each bound as a value) or one
// medical-technology slip, checked, with the fee window's fill of their visit.
struct BillNumberPick {
    std::optional<QString> refusal;
    QString caption = QStringLiteral("信息提示");
    RxHandOver handOver;
    QStringList docs;   // handed to AddPrescriptionsAndOrders in order
    QString kind;       // "0" prescriptions, "1" a slip
};
BillNumberPick pickPrescriptions(db::Connection& db, const QString& typed);
BillNumberPick pickSlip(db::Connection& db, const QString& typed);

// What a save came to.
struct RxSaveResult {
    std::optional<RxRefusal> refusal;   // a check refused: nothing written
    std::optional<QString> dbError;     // "保存出错.": rolled back
    QString errorDetail;
    std::optional<QStringList> procMessage; // the free registration's refusal (caption "操作失败"): rolled back
    bool saved = false;
    bool emptied = false;    // the prescription had no rows: it is gone
    his::Money total;
};

// The insurance numbers of an insured (fee class 3) patient.
struct RxInsuranceCard {
    QString cardNo, personId;
};

class RxDesk {
public:
    RxDesk(db::Connection& db, RxDeskPolicy policy);

    db::Connection& db() { return m_db; }
    const RxDeskPolicy& policy() const { return m_policy; }
    RxDeskPolicy& policy() { return m_policy; }

    // The window's state.
    int EditMode = 0;
    QString RxNo;
    RxVisit visit;               // of the loaded visit or prescription; patientId 0 until one is loaded
    QString RxCardNo;
    qint64 PharmacyId = 0;
    QString PharmacyName;
    QString RxKind = QStringLiteral("0");
    QString RxNature = QStringLiteral("0");
    RxGrades grades;
    QString feeClass = QStringLiteral("1"), centreClass = QStringLiteral("0"), patientClass = QStringLiteral("0");
    QString feeClassName;
    // The loaded header's doctor and departments, kept when the look-ups hold no choice.
    qint64 headerDoctorId = 0, headerDoctorDeptId = 0, headerRegDeptId = 0;
    QString headerDoctorName;
    int headerDoses = 1, headerDecoctions = 0;
    his::Money headerTotal;
    QString FreeRegNo;
    // The operator's current slip and invoice numbers handed to the free registration.
    QString slipNo = QStringLiteral("0"), invoiceNo = QStringLiteral("0");
    // Reads both from the operator's receipt books in use ("0" without one, or without SF_PJHSC0 "1").
    void readReceiptNumbers();
    std::vector<RxRow> rows;

    bool insured() const;
    RxLookupScope lookupScope(int row) const;

    // LoadVisit: by registration number (byPatient false) or patient id. `pick` chooses among
    // several visits (the department picker): the index, or nothing when cancelled.
    RxVisitLoad loadVisit(bool byPatient, const QString& key,
                          const std::function<std::optional<int>(const QStringList& lines)>& pick);
    // A patient by record number (for the visit load by patient); nothing when there is none.
    std::optional<qint64> patientByRecordNo(const QString& recordNo);
    std::optional<qint64> patientByCard(const QString& cardNo);
    // The insurance numbers of the patient when of fee class 3; nothing for any other patient.
    std::optional<RxInsuranceCard> insuranceCardOf(qint64 patientId);
    // LoadRxHeader and LoadRxDetails of a prescription by its number; the refusal's words when
    // it is not one the desk may load.
    std::optional<RxRefusal> loadRx(const QString& number);
    // TBtnAdd: a new number (its own short save), an empty prescription, the surcharge row of a
    // herbal prescription when asked.
    std::optional<QString> newRx(bool surcharge);
    // TBtnEdit: the rows of RxNo again.
    void reloadRows();
    // TBtnDelete: the loaded desk prescription when it is still open; false when nothing was deleted.
    bool deleteRx();
    // F4: the row's unit switched to the drug's next unit of another name (ZYFYDW, KCDW00, JLDW00,
    // MZFYDW in turn, from UnitCycleIndex, which every row shares). True when the row changed.
    bool switchUnit(int row);
    int UnitCycleIndex = 0;
    // The doctor change: the visit moves to the doctor's department and default class, inside the
    // save; recorded here, written by save().
    void setDoctorName(const QString& name);

    // Checks 1.1 to 1.5 that stop the save before the checks of the rows.
    std::optional<RxRefusal> preChecks(const RxForm& form, QStringList& repeatedNames);
    // CheckEntries: the doctor, doses, name (loose), the rows and the stock, the grades.
    std::optional<RxRefusal> CheckEntries(const RxForm& form);
    // The total of the rows for the doses of the form.
    his::Money total(const RxForm& form) const;
    // TBtnSaveClick after the questions: one save of header and rows.
    RxSaveResult save(const RxForm& form);
    // What the fee window is handed after the save of `rxNo`.
    RxHandOver handOver(const RxForm& form, const QString& rxNo);

private:
    bool loadVisitRow(const RxVisit& v);
    db::Connection& m_db;
    RxDeskPolicy m_policy;
    std::vector<qint64> m_loadedIds; // rows as loaded: those gone are deleted by the save
    QString m_doctorChange;          // the doctor name whose department the visit moves to
    qint64 m_freeRegPatient = 0;
};

} // namespace his::charge
