/*
 * Fills the process-wide charging settings from the database, the login-time parameter cache and
 * Login.INI. The parameter lists are expanded into tables of definitions, each pairing a name with
 * the address of its value, a kind, a default and quirks; the loaders look up stored texts by name
 * and pass them through apply(), which converts them or falls back to the default.
 * LoadChargeParameters() runs the steps in a fixed order, because later steps need earlier values
 * and a reset must come before the load that fills the value again. Problems the user should see
 * are collected in one warnings list, others go only to the log.
 */
#include "ChargeParameters.h"
#include "HealthCard.h"

#include "LoginIni.h"
#include "LoginValues.h"
#include "Parameter.h"
#include "SessionLog.h"
#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"

#include <cmath>
#include <map>
#include <type_traits>

namespace his::session {

ChargeParameters chargeParameters;

namespace {

// The Login.INI printers: matched like the operator's settings, never reset by the loader.
constexpr unsigned Shared = 1u << 8;

// Makes one definition from a list row. The rows know nothing of their group, so each list below
// is expanded through a small wrapper macro that puts the group's member name in front. initialOf
// converts the default to the type that belongs to the kind, so that store() later finds a
// matching target.
#define HIS_GROUP_DEF(group, name, value, kind, def, quirks) \
    ParamDef{QStringLiteral(name), &chargeParameters.group.value, ParamKind::kind, \
             ParamDef::Default(initialOf<ParamType<ParamKind::kind>>(def)), unsigned(quirks)},

std::vector<ParamDef> makeSystemDefs()
{
    // The order of the groups decides which of the three queries in LoadChargeParameters() reads a
    // parameter. A group moved towards the end may be read only after the card fee is priced.
    std::vector<ParamDef> defs;
    // the parameters several desks read: first, as IC_SFDM is read before the card fee is priced
#define HIS_GROUP_DEF_patients(...) HIS_GROUP_DEF(patients, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_PATIENT_PARAMETERS(HIS_GROUP_DEF_patients)});
#undef HIS_GROUP_DEF_patients
#define HIS_GROUP_DEF_invoicePaper(...) HIS_GROUP_DEF(invoicePaper, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_INVOICE_PAPER_PARAMETERS(HIS_GROUP_DEF_invoicePaper)});
#undef HIS_GROUP_DEF_invoicePaper
#define HIS_GROUP_DEF_regSlip(...) HIS_GROUP_DEF(regSlip, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_REGISTRATION_SLIP_PARAMETERS(HIS_GROUP_DEF_regSlip)});
#undef HIS_GROUP_DEF_regSlip
#define HIS_GROUP_DEF_feeDesk(...) HIS_GROUP_DEF(feeDesk, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_FEE_DESK_PARAMETERS(HIS_GROUP_DEF_feeDesk)});
#undef HIS_GROUP_DEF_feeDesk
#define HIS_GROUP_DEF_lists(...) HIS_GROUP_DEF(lists, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_LIST_PARAMETERS(HIS_GROUP_DEF_lists)});
#undef HIS_GROUP_DEF_lists
#define HIS_GROUP_DEF_numberBooks(...) HIS_GROUP_DEF(numberBooks, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_NUMBER_BOOK_PARAMETERS(HIS_GROUP_DEF_numberBooks)});
#undef HIS_GROUP_DEF_numberBooks
#define HIS_GROUP_DEF_rounding(...) HIS_GROUP_DEF(rounding, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_ROUNDING_PARAMETERS(HIS_GROUP_DEF_rounding)});
#undef HIS_GROUP_DEF_rounding
#define HIS_GROUP_DEF_payments(...) HIS_GROUP_DEF(payments, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_PAYMENT_PARAMETERS(HIS_GROUP_DEF_payments)});
#undef HIS_GROUP_DEF_payments
    // the subsystems' own parameters
#define HIS_GROUP_DEF_insurance(...) HIS_GROUP_DEF(insurance, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_INSURANCE_PARAMETERS(HIS_GROUP_DEF_insurance)});
#undef HIS_GROUP_DEF_insurance
#define HIS_GROUP_DEF_cards(...) HIS_GROUP_DEF(cards, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_CARDS_PARAMETERS(HIS_GROUP_DEF_cards)});
#undef HIS_GROUP_DEF_cards
#define HIS_GROUP_DEF_printing(...) HIS_GROUP_DEF(printing, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_PRINTING_PARAMETERS(HIS_GROUP_DEF_printing)});
#undef HIS_GROUP_DEF_printing
#define HIS_GROUP_DEF_receipts(...) HIS_GROUP_DEF(receipts, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_RECEIPTS_PARAMETERS(HIS_GROUP_DEF_receipts)});
#undef HIS_GROUP_DEF_receipts
#define HIS_GROUP_DEF_schemes(...) HIS_GROUP_DEF(schemes, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_SCHEMES_PARAMETERS(HIS_GROUP_DEF_schemes)});
#undef HIS_GROUP_DEF_schemes
#define HIS_GROUP_DEF_common(...) HIS_GROUP_DEF(common, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_COMMON_PARAMETERS(HIS_GROUP_DEF_common)});
#undef HIS_GROUP_DEF_common
#define HIS_GROUP_DEF_cashier(...) HIS_GROUP_DEF(cashier, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_CASHIER_PARAMETERS(HIS_GROUP_DEF_cashier)});
#undef HIS_GROUP_DEF_cashier
#define HIS_GROUP_DEF_reports(...) HIS_GROUP_DEF(reports, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_REPORTS_PARAMETERS(HIS_GROUP_DEF_reports)});
#undef HIS_GROUP_DEF_reports
#define HIS_GROUP_DEF_interfaces(...) HIS_GROUP_DEF(interfaces, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_INTERFACES_PARAMETERS(HIS_GROUP_DEF_interfaces)});
#undef HIS_GROUP_DEF_interfaces
#define HIS_GROUP_DEF_accounts(...) HIS_GROUP_DEF(accounts, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_ACCOUNTS_PARAMETERS(HIS_GROUP_DEF_accounts)});
#undef HIS_GROUP_DEF_accounts
#define HIS_GROUP_DEF_registration(...) HIS_GROUP_DEF(registration, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_REGISTRATION_PARAMETERS(HIS_GROUP_DEF_registration)});
#undef HIS_GROUP_DEF_registration
#define HIS_GROUP_DEF_settle(...) HIS_GROUP_DEF(settle, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_SETTLE_PARAMETERS(HIS_GROUP_DEF_settle)});
#undef HIS_GROUP_DEF_settle
#define HIS_GROUP_DEF_slips(...) HIS_GROUP_DEF(slips, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_SLIPS_PARAMETERS(HIS_GROUP_DEF_slips)});
#undef HIS_GROUP_DEF_slips
#define HIS_GROUP_DEF_invoice(...) HIS_GROUP_DEF(invoice, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_INVOICE_PARAMETERS(HIS_GROUP_DEF_invoice)});
#undef HIS_GROUP_DEF_invoice
#define HIS_GROUP_DEF_charge(...) HIS_GROUP_DEF(charge, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_CHARGE_PARAMETERS(HIS_GROUP_DEF_charge)});
#undef HIS_GROUP_DEF_charge
    return defs;
}

std::vector<ParamDef> makeOperatorDefs()
{
    std::vector<ParamDef> defs;
#define HIS_GROUP_DEF_operatorPrinting(...) HIS_GROUP_DEF(operatorPrinting, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_OPERATOR_PRINT_SETTINGS(HIS_GROUP_DEF_operatorPrinting)});
#undef HIS_GROUP_DEF_operatorPrinting
#define HIS_GROUP_DEF_operatorLookup(...) HIS_GROUP_DEF(operatorLookup, __VA_ARGS__)
    defs.insert(defs.end(), {HIS_OPERATOR_LOOKUP_SETTINGS(HIS_GROUP_DEF_operatorLookup)});
#undef HIS_GROUP_DEF_operatorLookup
    // These four are written by hand because three of their targets lie outside chargeParameters.
    // OnlyWhenBlank lets a printer name that is already set win over the operator's stored one.
    defs.push_back({QStringLiteral("SF_YBPrinterM"), &chargeParameters.insurance.documentPrinter, ParamKind::Text, QString(), OnlyWhenBlank});
    defs.push_back({QStringLiteral("SF_GHDPrinterM"), &gRegSlipPrinter, ParamKind::Text, QString(), OnlyWhenBlank | Shared});
    defs.push_back({QStringLiteral("SF_FPPrinterM"), &gInvoicePrinter, ParamKind::Text, QString(), OnlyWhenBlank | Shared});
    defs.push_back({QStringLiteral("SF_QTPrinterM"), &gOtherPrinter, ParamKind::Text, QString(), OnlyWhenBlank | Shared});
    return defs;
}
#undef HIS_GROUP_DEF

template <class T>
void store(const ParamDef& def, T v)
{
    // Writes only when the target points to exactly T; with another type nothing is stored and
    // nothing is reported. An int passed for a double target is therefore lost, so callers must
    // pass the type that belongs to the kind.
    if (auto* p = std::get_if<T*>(&def.target))
        **p = std::move(v);
}

void setDefault(const ParamDef& def)
{
    // The type held by the default picks the overload of store(), so the default must have the
    // same type as the target.
    std::visit([&](const auto& d) { store(def, d); }, def.defaultValue);
}

QString defaultText(const ParamDef& def)
{
    // Only text defaults can be handed on as stored text; for a number or flag the result is an
    // empty string.
    const QString* text = std::get_if<QString>(&def.defaultValue);
    return text ? *text : QString();
}

bool strictDouble(const QString& text, double& out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Any text that is no number reads as 0.
double numberOrZero(const QString& text)
{
    double v = 0;
    strictDouble(text, v);
    return v;
}

// A stored value that does not fit its kind: the default, and a note for the administrator.
void fallBack(const ParamDef& def, const QString& stored)
{
    // The default is stored even for a value without Reset, so a bad text does not leave the value
    // of an earlier load in place.
    setDefault(def);
    if (!(def.quirks & Quiet))
        qCWarning(lcSession) << "parameter" << def.name << "holds" << stored << "which is not of its kind; default used";
}

// The rounding methods RoundByMode knows (0 half up, 1 up); any other would fail every rounded
// amount of the charge windows, so the load says so and keeps the default.
void applyRoundingMode(const ParamDef& def, const QString& stored, QStringList& warnings)
{
    bool ok = false;
    const int mode = stored.trimmed().toInt(&ok);
    // A stored "2" ends in the default plus a text in `warnings`, which reaches the caller of the
    // load, while fallBack() only writes to the log.
    if (ok && (mode == 0 || mode == 1)) {
        store(def, mode);
        return;
    }
    setDefault(def);
    qCWarning(lcSession) << "parameter" << def.name << "holds" << stored << "which is no rounding method; default used";
    warnings << QStringLiteral("配置") + def.name + QStringLiteral("参数出错，请联系管理员！");
}

void apply(const ParamDef& def, const QString& stored, QStringList& warnings)
{
    // The rounding check has to come before the conversion by kind: as a SmallInteger, 257 would
    // be cut to its low byte and pass as mode 1, whereas here it is refused.
    if (def.quirks & RoundingMode)
        applyRoundingMode(def, stored, warnings);
    else if (!convertParameter(def, stored))
        fallBack(def, stored);
}

his::db::Params bindNames(const QStringList& names, QString& placeholders)
{
    his::db::Params params;
    for (int i = 0; i < names.size(); ++i) {
        // Three names give the placeholders ":n0, :n1, :n2" and parameters with the same keys, so
        // the values are bound and not written into the SQL.
        const QString key = QStringLiteral("n%1").arg(i);
        placeholders += (i ? QStringLiteral(", :") : QStringLiteral(":")) + key;
        params.emplace_back(key, names[i]);
    }
    return params;
}

// One name-list query over XT_XTCS00; each row goes to the definitions of its name.
void loadBatch(his::db::Connection& db, const std::vector<const ParamDef*>& batch, QStringList& warnings)
{
    // A multimap, because a pair parameter has two definitions under one name and a single row
    // must fill both. The name itself is asked for only once.
    std::multimap<QString, const ParamDef*> byName;
    QStringList names;
    for (const ParamDef* d : batch) {
        if (!byName.count(d->name))
            names << d->name;
        byName.emplace(d->name, d);
    }
    QString placeholders;
    const his::db::Params params = bindNames(names, placeholders);
    const his::db::ResultSet rows = db.query(
        QStringLiteral("SELECT NAME00, VALUE0 FROM XT_XTCS00 WHERE TRIM(NAME00) IN (%1)").arg(placeholders), params);
    for (const his::db::Row& row : rows) {
        const QString name = row.str(u"NAME00");
        // The query trims names, so it also returns rows whose stored name has blanks around it.
        // An exact name serves its definitions directly; a padded one is looked up trimmed and
        // reaches only definitions marked TrimName. A parameter without a row is not touched here
        // and keeps its reset or earlier value.
        const bool exact = byName.count(name) > 0;
        const auto [from, to] = byName.equal_range(exact ? name : name.trimmed());
        for (auto it = from; it != to; ++it)
            if (exact || (it->second->quirks & TrimName))
                apply(*it->second, row.str(u"VALUE0"), warnings);
    }
}

void loadFromCache(unsigned which, QStringList& warnings)
{
    // `which` is the quirk bit to load, CacheEarly or Cache. The cached text takes the same path
    // through apply() as a table row, including the fallback and its warnings.
    for (const ParamDef& d : systemParameterDefs())
        if (d.quirks & which)
            apply(d, parameterValue(d.name, defaultText(d)), warnings);
}

void loadHealthCardPrefix(QStringList& warnings)
{
    const QString name = QStringLiteral("JK_JMJKKHQZ");
    gHealthCardPrefix = parameterValue(name, QStringLiteral("N"));
    // Length 0 switches the recognition off in IsHealthCardNo(). It is set before any parsing, so
    // both the value N and an unreadable length leave it off.
    gHealthCardPrefixLen = 0;
    if (gHealthCardPrefix == QLatin1String("N"))
        return;
    const qsizetype semi = gHealthCardPrefix.indexOf(u';');
    bool ok = false;
    // "ABC;3" gives the prefix ABC and the length 3. Without a semicolon the whole value is read
    // as the length and the prefix becomes empty.
    const int length = (semi < 0 ? gHealthCardPrefix : gHealthCardPrefix.mid(semi + 1)).trimmed().toInt(&ok);
    if (!ok) {
        warnings << QStringLiteral("配置") + name + QStringLiteral("参数出错，请联系管理员！");
        return;
    }
    gHealthCardPrefixLen = length;
    // Cut only now, because the length above is still read from the full text.
    gHealthCardPrefix = semi < 0 ? QString() : gHealthCardPrefix.left(semi);
}

void loadOperatorSettings(his::db::Connection& db, QStringList& warnings)
{
    const his::db::ResultSet rows = db.query(QStringLiteral("SELECT NAME00, VALUE0 FROM XT_YHCS00 WHERE YGBH00 = :ygbh"),
                                             {{QStringLiteral("ygbh"), gOperatorId}});
    for (const his::db::Row& row : rows) {
        const QString name = row.str(u"NAME00");
        for (const ParamDef& d : operatorSettingDefs()) {
            // Names are compared as stored, with case and blanks, unlike the trimmed look-up for
            // the system parameters.
            if (d.name != name)
                continue;
            // std::get throws when the target is not a QString, so OnlyWhenBlank may be put on
            // text settings only.
            if ((d.quirks & OnlyWhenBlank) && !std::get<QString*>(d.target)->trimmed().isEmpty())
                continue;
            apply(d, row.str(u"VALUE0"), warnings);
        }
    }
}

void resetSystemValues()
{
    for (const ParamDef& d : systemParameterDefs()) {
        // HospitalDefault and TimeDefault work only together with Reset, since a definition
        // without Reset is skipped here. Such a definition keeps its earlier value when the table
        // has no row for it.
        if (!(d.quirks & Reset))
            continue;
        // Both computed defaults are texts, so store() needs a QString target for them. The
        // hospital id must be known before the load starts.
        if (d.quirks & HospitalDefault)
            store(d, gHospitalId.trimmed());
        else if (d.quirks & TimeDefault)
            store(d, his::clock().now().toString(QStringLiteral("HH:mm:ss")));
        else
            setDefault(d);
    }
}

void loadRemarks(his::db::Connection& db)
{
    const his::db::ResultSet rows = db.query(
        QStringLiteral("SELECT NAME00, BZ0000 FROM XT_XTCS00 WHERE NAME00 IN (:a, :b)"),
        {{QStringLiteral("a"), QStringLiteral("SF_XZXGTBLBCS")}, {QStringLiteral("b"), QStringLiteral("SF_FYQDBZXXNR")}});
    for (const his::db::Row& row : rows) {
        // The else branch stands for the one other name in the query; a third name would need a
        // branch of its own.
        if (row.str(u"NAME00") == QLatin1String("SF_XZXGTBLBCS"))
            gParamXzxgtblbcsRemark = row.str(u"BZ0000").trimmed();
        else
            gParamFyqdbzxxnrB = row.str(u"BZ0000").trimmed();
    }
}

template <size_t N>
void loadReplyKeys(his::db::Connection& db, const QString& prefix, std::array<QString, N>& keys)
{
    // The bounds are built from the array size with two digits: ten keys under YBYL ask for YBYL01
    // to YBYL10. The prefix must have four characters, as the number is cut out at position 4
    // below.
    const his::db::ResultSet rows = db.query(
        QStringLiteral("SELECT YBYLZD, YBBL00 FROM BM_YBBCLX WHERE YBYLZD >= :lo AND YBYLZD <= :hi ORDER BY YBYLZD"),
        {{QStringLiteral("lo"), prefix + QStringLiteral("01")}, {QStringLiteral("hi"), prefix + QStringLiteral("%1").arg(N, 2, 10, QChar(u'0'))}});
    for (const his::db::Row& row : rows) {
        const QString field = row.str(u"YBYLZD");
        bool ok = false;
        const int n = field.mid(4, 2).toInt(&ok);
        // The range is compared as text, so a field such as YBYL0A can fall inside it. Checking
        // the number also keeps the index within the array.
        if (!ok || n < 1 || n > int(N)) {
            qCWarning(lcSession) << "insurance reply field" << field << "has no number; skipped";
            continue;
        }
        // YBYL03 goes to index 2. Fields without a row stay as the caller cleared them.
        keys[size_t(n - 1)] = row.str(u"YBBL00");
    }
}

void loadCardFee(his::db::Connection& db)
{
    // Set to zero first, so that an item id without a row gives no fee and not the one of an
    // earlier load.
    gCardFeeAmount = his::Money();
    // The item id comes from IC_SFDM, so the batch holding that parameter must already have been
    // read.
    const his::db::ResultSet rows = db.query(QStringLiteral("SELECT SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id LIMIT 1"),
                                             {{QStringLiteral("id"), chargeParameters.patients.cardFeeItemId}});
    if (!rows.empty())
        gCardFeeAmount = rows.first().money(u"SFJE00");
}

void loadSpecialRegistration()
{
    const his::ini::IniFile ini(workstation::filePath(QStringLiteral("Login.INI")));
    const QString section = QStringLiteral("特殊挂号");
    // Each Login.INI key stands beside the field it fills, so another field needs only another
    // pair here. The fields are overwritten at each load.
    const std::pair<const char*, QString*> keys[] = {
        {"费别", &chargeParameters.specialRegistration.feeClass},       {"投保类别", &chargeParameters.specialRegistration.insuranceClass}, {"婚姻状况", &chargeParameters.specialRegistration.maritalStatus},
        {"初复诊", &chargeParameters.specialRegistration.visitKind},    {"优待", &chargeParameters.specialRegistration.preferential},       {"优先级别", &chargeParameters.specialRegistration.priority},
        {"医生姓名", &chargeParameters.specialRegistration.doctorName}, {"挂号科室", &chargeParameters.specialRegistration.deptName},       {"挂号类别", &chargeParameters.specialRegistration.type}};
    for (const auto& [key, value] : keys)
        *value = ini.readString(section, QString::fromUtf8(key));
}

} // namespace

const std::vector<ParamDef>& systemParameterDefs()
{
    // Built once at the first call and not changed afterwards, so the pointers to its elements
    // that the batches hold stay valid.
    static const std::vector<ParamDef> defs = makeSystemDefs();
    return defs;
}

const std::vector<ParamDef>& operatorSettingDefs()
{
    static const std::vector<ParamDef> defs = makeOperatorDefs();
    return defs;
}

// Converts the stored text by the kind of the definition and writes it to the target. False means
// that the text does not fit and the target is unchanged; apply() then sets the default. The text
// and flag kinds accept any text.
bool convertParameter(const ParamDef& def, const QString& stored)
{
    const QString t = stored.trimmed();
    const qsizetype comma = stored.indexOf(u',');
    const qsizetype tComma = t.indexOf(u',');
    switch (def.kind) {
    case ParamKind::Text: store(def, stored); return true;
    case ParamKind::Trimmed: store(def, t); return true;
    case ParamKind::Upper: store(def, t.toUpper()); return true;
    // The three flag kinds differ in strictness: " Y" is on for Flag but off for FlagAsStored, and
    // "y" is on only for FlagAnyCase. Text other than Y means off and gives no warning.
    case ParamKind::Flag: store(def, t == QLatin1String("Y")); return true;
    case ParamKind::FlagAsStored: store(def, stored == QLatin1String("Y")); return true;
    case ParamKind::FlagAnyCase: store(def, t.toUpper() == QLatin1String("Y")); return true;
    case ParamKind::Integer:
    case ParamKind::SmallInteger: {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok)
            return false;
        // A SmallInteger keeps only the low byte, so 258 becomes 2 and -1 becomes 255.
        store(def, def.kind == ParamKind::SmallInteger ? (v & 0xFF) : v);
        return true;
    }
    case ParamKind::Number: {
        double v = 0;
        if (!strictDouble(t, v))
            return false;
        store(def, v);
        return true;
    }
    case ParamKind::Id: {
        // "12" or "12.0"; a fraction or no number is no id.
        bool ok = false;
        qint64 id = t.toLongLong(&ok);
        if (!ok) {
            const std::optional<his::Money> whole = his::Money::parse(t);
            // "12.0" equals its rounded value and gives 12, while "12.5" gives 0. An id therefore
            // never falls back to its default; unusable text reads as 0.
            id = whole && whole->rounded(0) == *whole ? whole->units() / his::Money::Scale : 0;
        }
        store(def, id);
        return true;
    }
    case ParamKind::Amount: {
        const std::optional<his::Money> m = his::Money::parse(t);
        if (!m)
            return false;
        store(def, *m);
        return true;
    }
    case ParamKind::Char: store(def, stored.left(1)); return true;
    case ParamKind::CharTrimmed: store(def, t.left(1)); return true;
    // The commas at both ends allow a search for whole entries: "3,17" becomes ",3,17,", in which
    // ",7," is not found although 17 ends in 7.
    case ParamKind::List: store(def, QStringLiteral(",") + t + QStringLiteral(",")); return true;
    case ParamKind::MoneyFormat: store(def, t == QStringLiteral("角") ? QStringLiteral("0.0") : QStringLiteral("0.00")); return true;
    case ParamKind::SlotPairFirst: store(def, tComma < 0 ? 0.0 : numberOrZero(t.left(tComma))); return true;
    // "12.5,30" gives 12.5 to the first value and 30 to the second, which takes at most two
    // characters after the comma. Without a comma tComma is -1, so the second reads the first two
    // characters of the text and the first is 0.
    case ParamKind::SlotPairSecond: store(def, numberOrZero(t.mid(tComma + 1, 2))); return true;
    case ParamKind::PagePairFirst:
    case ParamKind::PagePairSecond: {
        const bool first = def.kind == ParamKind::PagePairFirst;
        // "210,297" gives 210 and 297. Without a comma the text belongs to the second value alone,
        // and the first gets its default.
        const QString part = first ? (comma < 0 ? QString() : stored.left(comma)) : (comma < 0 ? stored : stored.mid(comma + 1));
        double v = 0;
        if (strictDouble(part, v))
            store(def, v);
        else
            setDefault(def);  // the rule's own fallback, not a wrong kind
        return true;
    }
    }
    // A kind the switch does not handle counts as not convertible, which leads to the default in
    // apply().
    return false;
}

// Loads the settings after a login and returns the texts to show the user; an empty list means
// there was nothing to tell, though the log may still hold notes.
QStringList LoadChargeParameters(his::db::Connection& db)
{
    QStringList warnings;
    // The operator's settings are reset before their rows are read, so a choice of the previous
    // operator does not survive where the new one has no row.
    for (const ParamDef& d : operatorSettingDefs())
        if (d.quirks & Reset)
            setDefault(d);
    // The early cache values are stored before resetSystemValues() runs, so a definition with both
    // CacheEarly and Reset would lose its loaded value again.
    loadFromCache(CacheEarly, warnings);
    loadHealthCardPrefix(warnings);
    // loadReplyKeys() fills only the slots it finds rows for, so the keys of an earlier load have
    // to be cleared here.
    chargeParameters.insurance.extraAmountKeys.fill(QString());
    chargeParameters.insurance.extraTextKeys.fill(QString());
    loadOperatorSettings(db, warnings);
    // Must come before the table batches and the later Cache load, which overwrite these defaults
    // where a value is stored. It touches system definitions only, so the operator's settings just
    // read remain.
    resetSystemValues();

    // Three name-list queries: the first two before the card fee, which needs IC_SFDM.
    std::vector<const ParamDef*> tableDefs;
    for (const ParamDef& d : systemParameterDefs())
        if (!(d.quirks & (Cache | CacheEarly)))
            tableDefs.push_back(&d);
    // Rounded up: 100 definitions give 34, so the batches cover 0 to 33, 34 to 67 and 68 to 99.
    const size_t third = (tableDefs.size() + 2) / 3;
    const auto batch = [&](size_t from, size_t to) {
        // The bounds are clamped because twice the rounded-up third can pass the end: one
        // definition gives a third of 1 and an upper bound of 2.
        return std::vector<const ParamDef*>(tableDefs.begin() + long(std::min(from, tableDefs.size())),
                                            tableDefs.begin() + long(std::min(to, tableDefs.size())));
    };
    loadBatch(db, batch(0, third), warnings);
    loadBatch(db, batch(third, 2 * third), warnings);

    gHasInsCategoryZ = !db.query(QStringLiteral("SELECT YBLB00 FROM IC_YBBRLB WHERE TRIM(YBLB00) = :lb LIMIT 1"),
                                 {{QStringLiteral("lb"), QStringLiteral("Z")}}).empty();
    loadCardFee(db);
    gSiteHospitalId = gLoginSiteHospitalId;
    loadRemarks(db);
    loadBatch(db, batch(2 * third, tableDefs.size()), warnings);
    loadReplyKeys(db, QStringLiteral("YBYL"), chargeParameters.insurance.extraAmountKeys);
    loadReplyKeys(db, QStringLiteral("YBSM"), chargeParameters.insurance.extraTextKeys);

    loadFromCache(Cache, warnings);
    // A blank list is turned into "0", the same value as a list that is switched off.
    if (chargeParameters.feeDesk.paramMztsbzgxbm.isEmpty())
        chargeParameters.feeDesk.paramMztsbzgxbm = QStringLiteral("0");
    loadSpecialRegistration();
    return warnings;
}

bool IsHealthCardNo(const QString& cardNo)
{
    // With prefix ABC and length 3, "ABC1234" matches. The length should equal that of the prefix:
    // with 4, "ABC1" would be compared with "ABC" and fail.
    return gHealthCardPrefixLen > 0 && cardNo.trimmed().left(gHealthCardPrefixLen) == gHealthCardPrefix;
}

} // namespace his::session
