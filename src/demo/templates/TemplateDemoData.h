#pragma once

namespace his::db {
class Connection;
}

namespace his::templates {

// The demo's database print templates: a deposit receipt, a payment list with a three-level
// header and footers, patient cards in cells and a template asking every kind of parameter; the
// last three in the report menu for the cashiers' group.
void seedTemplateDemoData(db::Connection& c);

} // namespace his::templates
