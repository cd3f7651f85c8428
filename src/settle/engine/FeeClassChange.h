#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>

// A patient's fee class changed, with the insurance class, card number and person id that go
// with it; a change to "医保" takes them from the insurance card read through the client. The
// change is one save: committed when the procedure accepts it, rolled back when it refuses.
namespace his::settle {

class FeeClassChange {
public:
    // `op`: who changes the class, as the window's session gives it.
    FeeClassChange(Ask& ask, session::Operator op) : m_ask(ask), m_operator(std::move(op)) {}

    // "全部门诊病人费别修改" keeps its caption and scope "1"; any other mode is "一般门诊病人费别修改", scope "2".
    void SetMode(const QString& mode);
    QString caption() const { return m_caption; }
    QString scopeFlag() const { return m_scope; }

    // The fee class names offered (per operator when SF_BRFBBHXSKZ is set).
    QStringList LoadFeeClassNames();

    struct SearchKeys {
        QString cardNo, name, sex, caseNo, recordNo;
    };
    enum class Focus { CardNo, RecordNo, NewClass };
    struct Found {
        db::ResultSet rows;   // FBMC00, YBMC00 and the patient's columns; empty when refused
        Focus focus = Focus::CardNo;
        qint64 patientId = 0;
    };
    // The patients of the keys; a card holder found without his card number is refused.
    Found FindPatient(const SearchKeys& keys);

    // The insurance class names of a fee class (the first is shown).
    QStringList InsuranceClassNames(const QString& feeClassName);
    // On leaving the new class: a staff class needs a card starting with "888" when
    // SF_ZGFBJLKKHXZ is "Y". False (told) clears the name.
    bool CheckStaffClass(const QString& feeClassName, qint64 patientId);

    struct Change {
        qint64 patientId = 0;
        QString patientName;
        QString newFeeClass;      // edFBMC00_NEW
        QString insuranceClass;   // edYBZXMC_NEW
    };
    enum class Result { Cancelled, Refused, Saved };
    // Asks, checks, reads the insurance card for "医保", then changes the class in one save.
    Result Save(const Change& change);
    // After a save: whether the patient's self-pay entry is to be set valid ("1") or not ("0").
    QString selfPayEntryFlag() const { return m_selfPayFlag; }

private:
    bool readInsuranceCard(const Change& change, QString& cardNo, QString& personId, QString& insClass,
                           QString& state, QString& area);

    Ask& m_ask;
    session::Operator m_operator;
    QString m_caption = QStringLiteral("一般门诊病人费别修改");
    QString m_scope = QStringLiteral("2");
    QString m_searchedCardNo;
    QStringList m_feeClassNames;
    QString m_selfPayFlag;
};

} // namespace his::settle
