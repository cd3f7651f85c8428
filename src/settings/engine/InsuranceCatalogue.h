#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>

// How the hospital's drugs and items map for the insurance schemes, by fee class and insurance
// type. Fee class 1 is never listed.
namespace his::settings {

// The fee classes offered: name and number.
db::ResultSet CatalogueFeeClasses(db::Connection& db);
// The insurance types of a fee class by name, highest type first.
QStringList CatalogueInsuranceTypes(db::Connection& db, const QString& feeClassName);
// The mappings of drugs (or of medical items); a blank fee class or type does not narrow.
db::ResultSet CatalogueMappings(db::Connection& db, bool drugs, const QString& feeClassName, const QString& insuranceType);

} // namespace his::settings
