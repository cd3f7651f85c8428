#pragma once

#include "FeeBill.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
class Value;
}

// The database reads of the fee registration window and its dialogs.
namespace his::charge {

// The patient's classes an item is priced for.
struct PriceClasses {
    QString feeClassNo;   // FBBH00
    QString centreClass;  // YBZXLB, "0" when none
    QString patientClass; // YBBRLB, "0" when none
    QString hospitalId;   // the login department's hospital: items of all branches or of it
};

struct AccountClass {
    int id = 0;
    QString name;
};

struct PackageRow {
    QString id, code, name, pinyin, wubi, remark;
};

enum class PackageSearch { Pinyin, Code, Wubi };

class ChargeCatalog {
public:
    explicit ChargeCatalog(db::Connection& db) : m_db(db) {}

    std::optional<PricedItem> itemById(const QString& itemId, const PriceClasses& classes);
    // An item by its code (BH0000), trimmed and without case.
    std::optional<PricedItem> itemByCode(const QString& code, const PriceClasses& classes);

    // The rows of BM_BRJFLB with these ids, in id order.
    std::vector<AccountClass> accountClasses(const std::vector<int>& ids);
    // VW_SF_BRJFLB without the deposit account (the proxy-fee mode).
    std::vector<AccountClass> accountClassesWithoutDeposit();
    // The account class of that name, as the account-class list shows it.
    std::optional<AccountClass> accountClassByName(const QString& name);

    std::vector<PackageRow> packages(PackageSearch by, const QString& text, bool prefix, const QString& hospitalId);
    std::vector<PackageLine> packageLines(const QString& packageId, const PriceClasses& classes);
    IdName packageDepartment(const QString& packageId);

    // The diseases with discounted prices (YHBZMC of SF_YHBZ00) the discount re-pricing offers.
    QStringList discountDiseases();

    // PJDQH0 and FSJKBZ of the operator's current invoice book; nothing when he has none.
    std::optional<std::pair<QString, QString>> currentInvoiceBook(int operatorId);

private:
    std::optional<PricedItem> item(const QString& condition, const db::Value& value, const PriceClasses& classes);
    db::Connection& m_db;
};

} // namespace his::charge
