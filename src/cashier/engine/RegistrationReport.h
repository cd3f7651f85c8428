#pragma once

#include "HandInReports.h"

#include <vector>

// The registration daily report and the grouping set-up of the registration statistics.
namespace his::cashier {

// The report's conditions; the drill-down of other statistics fills the same fields (never SQL).
struct RegistrationFilter {
    ReportPeriod period;
    QString clerk;           // GHYXM0, exact; empty: every clerk
    QString insuranceKind;   // YBMC00; empty: every kind
    bool sameCentre = false; // the insurance kind's whole centre class (大中心)
    QString department;      // GHKSMC; empty: every department
    QString doctor;          // JZYSXM, for a drill-down; empty: every doctor
    QString registrationClass;   // GHLBMC, for a drill-down; empty: every class
    // For a drill-down: the time of day of the registration within these two ("HH:NN:SS"), and
    // only the valid visits (no cancellation row, no cancelled registration, no appointment).
    std::optional<std::pair<QString, QString>> timeOfDay;
    bool countedOnly = false;
};
struct RegistrationList {
    db::ResultSet rows;
    QString status;   // "[挂号次数:] " + "class: n 人、" per group + "[合计:] " + total + "元"
    Money total;
};
// `drillDown` labels the total "[金额合计:] " as the drill-down window does.
RegistrationList registrations(db::Connection& db, const RegistrationFilter& f, bool drillDown = false);
QStringList insuranceKinds(db::Connection& db);
QStringList registrationDepartments(db::Connection& db);

// The grouping set-up: items in order with their ticks, and extra time ranges
// ("YYYYMMDDHH:NN:SS" start and end; the first row the caller's own period).
struct SetupItem {
    QString name;
    bool ticked = true;
    bool enabled = true;
};
// The refusal's text, or nothing when it may close with OK.
std::optional<QString> checkRegistrationSetup(const std::vector<SetupItem>& items, const std::vector<std::pair<QString, QString>>& ranges);
// Moves item `index` one place up (-1) or down (+1) when it may move; the new index.
int moveSetupItem(std::vector<SetupItem>& items, int index, int step);

} // namespace his::cashier
