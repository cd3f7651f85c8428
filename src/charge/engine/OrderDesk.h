#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
class Row;
}

namespace his::charge {

// One ticked detail item of an order and its quantity.
struct OrderDetailItem {
    qint64 itemId = 0;
    double quantity = 1;
};

// What the order windows write of one order (SP_YJ_XMWH). Ids of 0 are "not given".
struct OrderForm {
    qint64 slip = 0;        // the order changed; for a new one, the order whose group it joins
    qint64 patientId = 0;   // 0: a walk-in, known by name, sex and birth date
    qint64 visitId = 0;
    QString kind = QStringLiteral("0"); // MZZYBZ: "0" outpatient, "1" inpatient
    QString patientName, sex, birthDate; // yyyyMMdd
    QString infantName, bodyPart, remark, diagnosisCode;
    bool emergency = false;
    qint64 itemId = 0, execDeptId = 0, doctorId = 0, requestingDeptId = 0, wardId = 0;
    double quantity = 0;
    std::vector<OrderDetailItem> details;
};

// Who works the order window: the operator the caller's session hands in and the department that
// opened it.
struct OrderDeskUser {
    qint64 operatorId = 0;
    QString operatorName;
    qint64 operatorDeptId = 0; // the login department
    qint64 openerDeptId = 0;
};

// The saves of the medical-technology order windows, each one save on the caller's connection.
// A database refusal is thrown as DbError with nothing left behind.
class OrderDesk {
public:
    OrderDesk(db::Connection& db, OrderDeskUser user) : m_db(db), m_user(std::move(user)) {}

    struct Added {
        qint64 slip = 0;
        bool priced = true;     // the estimate failed alone when false: the order is kept without it
        QString pricingError;
    };
    // A new order with its ticked details and its estimate. The doctor and the requesting
    // department fall back to the operator and the opener's department.
    Added addOrder(const OrderForm& form) const;
    // The order's fields and ticked details replace the stored ones; the estimate may fail alone.
    void changeOrder(const OrderForm& form) const;

    // Why the order may not be deleted here; nothing when it may.
    std::optional<QString> deleteRefusal(qint64 slip) const;
    // The order (detail 0) or one detail item, then the estimates of the order and of its group
    // (group <= 0: none), each of which may fail alone.
    void deleteOrder(qint64 slip, qint64 detail, qint64 group) const;

    // Why these orders (first the head) may not share a group; nothing when they may.
    static std::optional<QString> groupRefusal(const std::vector<db::Row>& orders);
    // The orders join `head`'s group (head > 0) or leave their groups (head 0); all or none.
    void regroup(qint64 head, const std::vector<qint64>& slips) const;

    // A registration whose class may not order medical technology.
    bool registrationRefusesOrders(const QString& registrationNo) const;

private:
    db::Connection& m_db;
    OrderDeskUser m_user;
};

// A priced line of an order as "医技单维护" gives it (texts of its boxes) and the operation
// code ("1" add, "2" change, "3" delete).
struct OrderLineEdit {
    qint64 lineId = 0;
    QString slip, itemId, price, count, selfPayRatio, otherRatio;
    QString operation;
};
// What became of a line edit: done, or the failure form's caption, message and detail.
struct OrderLineOutcome {
    bool done = false;
    bool dbError = false; // shown as a database error rather than a procedure's message
    QString caption, message, detail;
};
OrderLineOutcome editOrderLine(db::Connection& db, const OrderLineEdit& edit);

// A prescription line's quantity from its text (empty is zero); false when the text is no
// number or below zero, and nothing is written.
bool changePrescriptionQuantity(db::Connection& db, qint64 lineId, const QString& text);

// The order windows' own conditions on order rows, the mapper's one reading of them.
QString OrderNotAReversal(QStringView alias = {});
QString OrderNotReversed(QStringView alias, bool sameRegistration = false);
QString OpenOrderCondition(QStringView alias = {});
// Whether the registration number is a valid registration.
bool RegistrationNumberValid(db::Connection& db, const QString& regNo);
// Whether the patient is on record and in hospital.
bool PatientInHospital(db::Connection& db, qint64 patientId);

} // namespace his::charge
