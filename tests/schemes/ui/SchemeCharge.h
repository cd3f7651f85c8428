#pragma once

// What the scheme charge tests key and hand to the save alike.

#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"

namespace his::test {

// An examination keyed at the charging office: one unit at `price`, its insurance code "Y" + id.
inline charge::FeeLine examinationLine(const char* id, const char* name, const char* price)
{
    charge::FeeLine l;
    l.itemId = QString::fromLatin1(id);
    l.name = QString::fromUtf8(name);
    l.unit = QStringLiteral("次");
    l.price = *Money::parse(QString::fromLatin1(price));
    l.quantity = charge::Fixed4::whole(1);
    l.selfPayRatio = charge::Fixed4::fromUnits(2000);
    l.insItemCode = QStringLiteral("Y") + l.itemId;
    l.invoiceItemCode = QStringLiteral("05");
    l.invoiceItemName = QStringLiteral("检查费");
    l.execDeptName = QStringLiteral("收费处");
    l.execDeptId = QStringLiteral("30");
    l.doctorName = QStringLiteral("李医生");
    l.doctorId = QStringLiteral("3");
    return l;
}

// The fee window's form of a patient charged by cashier `cashierId` of the charging office.
inline charge::ChargeForm schemeChargeForm(const char* name, const char* sex, const char* recordNo, const char* registrationNo,
                                           const QString& accountClassName, const char* feeClassName, qint64 cashierId)
{
    charge::ChargeForm form;
    form.patientName = QString::fromUtf8(name);
    form.sex = QString::fromUtf8(sex);
    form.recordNo = QString::fromLatin1(recordNo);
    form.registrationNo = QString::fromLatin1(registrationNo);
    form.accountClassName = accountClassName;
    form.invoiceNo = QStringLiteral("000120");
    form.operatorId = cashierId;
    form.operatorName = QStringLiteral("收费员甲");
    form.operatorDeptId = 30;
    form.feeClassName = QString::fromUtf8(feeClassName);
    return form;
}

} // namespace his::test
