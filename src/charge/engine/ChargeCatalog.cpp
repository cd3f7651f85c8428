/*
 * Reads the charge catalogue from the database: priced items, packages with their lines and
 * department, account classes and discount diseases, plus the operator's current invoice book. A
 * single item is found by id or by code, and both ways end in one shared query that picks the
 * price row for the patient's centre, patient and fee classes. Packages are searched first, and
 * the id of a chosen package then leads to its lines and its department. Rows are copied into
 * plain structs, and a lookup of one thing that finds nothing gives an empty result, not an error.
 */
#include "ChargeCatalog.h"
#include "server/tables/ReceiptBooks.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <algorithm>

namespace his::charge {

namespace {

// A blank class becomes "0", so the equality tests on YBZXLB and YBBRLB look for the rows stored
// under class 0 instead of comparing with an empty text.
QString orZero(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// A row whose FYID00 is null or 0 holds for every hospital, any other only for its own: with
// :hospital "2", rows with null, "0" and "2" pass and "3" does not. A query that appends this must
// bind :hospital.
const QString BranchCondition =
    QStringLiteral(" AND (TRIM(COALESCE(FYID00, '0')) = '0' OR TRIM(FYID00) = TRIM(CAST(:hospital AS TEXT))) ");

// Expects a row of VW_SF_YYSFXM.
PricedItem pricedItemOf(const db::Row& r)
{
    PricedItem i;
    i.itemId = r.str(u"SFXMID");
    i.insItemCode = r.str(u"YBXMBH");
    i.insChargeAttr = r.str(u"YBSFSX");
    i.invoiceItemName = r.str(u"YBFPMC");
    i.insItemFlag = r.str(u"SFYBXM");
    i.invoiceItemCode = r.str(u"YBFPXM");
    i.name = r.str(u"XMMC00");
    i.spec = r.str(u"GG0000");
    i.unit = r.str(u"DW0000");
    i.price = r.money(u"SFJE00");
    i.cashAmount = r.money(u"ZFJE00");
    i.otherAmount = r.money(u"JMJE00");
    i.selfPaidAmount = r.money(u"SCZFJE");
    // Ratios are read as doubles and turned into Fixed4 here, while the amounts above come from
    // the row as money.
    i.selfPayRatio = Fixed4::fromDouble(r.number(u"ZFBL00"));
    i.otherRatio = Fixed4::fromDouble(r.number(u"JMBL00"));
    // The three codes are filled by position, so their order must match the members of
    // nationalCodes.
    i.nationalCodes = {r.str(u"GJBM00"), r.str(u"LSCL00"), r.str(u"JSXM00")};
    return i;
}

} // namespace

// The condition goes into the SQL as it stands, so it must be fixed text that names :value; the
// data itself travels only as a bound parameter.
std::optional<PricedItem> ChargeCatalog::item(const QString& condition, const db::Value& value, const PriceClasses& c)
{
    const QString fee = c.feeClassNo.trimmed();
    QString sql = QStringLiteral("SELECT * FROM VW_SF_YYSFXM WHERE ") + condition +
                  QStringLiteral(" AND YBZXLB = :centre AND YBBRLB = :patient");
    db::Params params{{QStringLiteral("value"), value},
                      {QStringLiteral("centre"), orZero(c.centreClass)},
                      {QStringLiteral("patient"), orZero(c.patientClass)},
                      {QStringLiteral("hospital"), c.hospitalId.trimmed()}};
    // Without a fee class the price row may belong to any FBBH00, and the ordering below decides
    // which one is taken.
    if (!fee.isEmpty()) {
        sql += QStringLiteral(" AND FBBH00 = :fee");
        params.emplace_back(QStringLiteral("fee"), fee.toInt());
    }
    // Shared rows and the hospital's own can both match; the first by SFXMID wins.
    sql += BranchCondition + QStringLiteral(" ORDER BY SFXMID LIMIT 1");
    const db::ResultSet rows = m_db.query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return pricedItemOf(rows.first());
}

// An id that is not a whole number, such as "12a" or an empty text, ends here without a query.
std::optional<PricedItem> ChargeCatalog::itemById(const QString& itemId, const PriceClasses& classes)
{
    bool ok = false;
    const qint64 id = itemId.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return item(QStringLiteral("SFXMID = :value"), db::Value(id), classes);
}

// Upper and lower case and surrounding blanks do not matter: " ab1 " finds "AB1". A blank code is
// turned away first, as it would otherwise match items stored with a blank code.
std::optional<PricedItem> ChargeCatalog::itemByCode(const QString& code, const PriceClasses& classes)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    return item(QStringLiteral("UPPER(TRIM(BH0000)) = UPPER(CAST(:value AS TEXT))"), db::Value(code.trimmed()), classes);
}

// The result follows JFLBID, not the order of ids: {3, 1, 3} gives 1 and then 3, each once. Ids
// missing from the table are dropped, and an empty list gives an empty result.
std::vector<AccountClass> ChargeCatalog::accountClasses(const std::vector<int>& ids)
{
    std::vector<AccountClass> out;
    for (const db::Row& r : m_db.query(QStringLiteral("SELECT JFLBID, JFLBMC FROM BM_BRJFLB ORDER BY JFLBID"))) {
        const int id = int(r.integer(u"JFLBID"));
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            out.push_back({id, r.str(u"JFLBMC")});
    }
    return out;
}

std::vector<AccountClass> ChargeCatalog::accountClassesWithoutDeposit()
{
    std::vector<AccountClass> out;
    for (const db::Row& r : m_db.query(QStringLiteral("SELECT JFLBID, JFLBMC FROM BM_BRJFLB WHERE JFLBID <> 1 ORDER BY JFLBID")))
        out.push_back({int(r.integer(u"JFLBID")), r.str(u"JFLBMC")});
    return out;
}

// The name must match exactly, as neither side is trimmed or changed in case.
std::optional<AccountClass> ChargeCatalog::accountClassByName(const QString& name)
{
    const db::ResultSet rows = m_db.query(QStringLiteral("SELECT JFLBID, JFLBMC FROM BM_BRJFLB WHERE JFLBMC = :name"),
                                          {{QStringLiteral("name"), name}});
    if (rows.empty())
        return std::nullopt;
    return AccountClass{int(rows.first().integer(u"JFLBID")), rows.first().str(u"JFLBMC")};
}

// An empty text lists all packages open to the hospital. Otherwise "ab" is searched as "ab%" with
// prefix set and as "%ab%" without it, in either case ignoring upper and lower case.
std::vector<PackageRow> ChargeCatalog::packages(PackageSearch by, const QString& text, bool prefix, const QString& hospitalId)
{
    QString sql = QStringLiteral("SELECT * FROM VW_SF_ZHSFXM WHERE 1 = 1");
    db::Params params{{QStringLiteral("hospital"), hospitalId.trimmed()}};
    if (!text.isEmpty()) {
        // Any search kind other than Code and Wubi falls to PYSM00. The column name comes from
        // this fixed choice, since a column cannot be bound as a parameter.
        const char* column = by == PackageSearch::Code ? "ZHXMBH" : by == PackageSearch::Wubi ? "WBSM00" : "PYSM00";
        // What the operator types is matched literally: "%" and "_" are no wildcards.
        sql += QStringLiteral(" AND UPPER(%1) LIKE UPPER(:text) ESCAPE '\\'").arg(QLatin1String(column));
        params.emplace_back(QStringLiteral("text"),
                            (prefix ? QString() : QStringLiteral("%")) + db::escapeLike(text) + QLatin1Char('%'));
    }
    sql += BranchCondition + QStringLiteral(" ORDER BY ZHXMBH");
    std::vector<PackageRow> out;
    for (const db::Row& r : m_db.query(sql, params))
        out.push_back({r.str(u"ZHXMID"), r.str(u"ZHXMBH"), r.str(u"ZHXMMC"), r.str(u"PYSM00"), r.str(u"WBSM00"),
                       r.str(u"BZ0000")});
    return out;
}

// An id that is not a number gives no lines.
std::vector<PackageLine> ChargeCatalog::packageLines(const QString& packageId, const PriceClasses& c)
{
    std::vector<PackageLine> out;
    bool ok = false;
    const qint64 id = packageId.trimmed().toLongLong(&ok);
    // Unlike in item(), an empty fee class still filters here: it becomes 0 and finds only lines
    // with FBBH00 = 0.
    const int fee = c.feeClassNo.trimmed().toInt();
    if (!ok)
        return out;
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM VW_SF_ZHXMMX WHERE ZHXMID = :id AND YBZXLB = :centre AND FBBH00 = :fee "
                       "AND YBBRLB = :patient ORDER BY SFXMID"),
        {{QStringLiteral("id"), id}, {QStringLiteral("centre"), orZero(c.centreClass)}, {QStringLiteral("fee"), fee},
         {QStringLiteral("patient"), orZero(c.patientClass)}});
    for (const db::Row& r : rows) {
        PackageLine l;
        l.itemId = r.str(u"SFXMID");
        l.insItemCode = r.str(u"YBXMBH");
        l.insChargeAttr = r.str(u"YBSFSX");
        l.invoiceItemName = r.str(u"YBFPMC");
        l.insItemFlag = r.str(u"SFYBXM");
        l.invoiceItemCode = r.str(u"YBFPXM");
        l.name = r.str(u"XMMC00");
        l.spec = r.str(u"GG0000");
        l.unit = r.str(u"DW0000");
        l.price = r.money(u"SFJE00");
        // The quantity belongs to the package line and is kept apart from the price; nothing is
        // multiplied here.
        l.quantity = Fixed4::fromDouble(r.number(u"SFCS00"));
        l.selfPayRatio = Fixed4::fromDouble(r.number(u"ZFBL00"));
        l.otherRatio = Fixed4::fromDouble(r.number(u"JMBL00"));
        out.push_back(l);
    }
    return out;
}

// When several departments are linked to the package, the first by BMBH00 is returned; with none,
// both id and name are empty.
IdName ChargeCatalog::packageDepartment(const QString& packageId)
{
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT B.BMBH00, B.BMMC00 FROM XT_KSZXXM A, BM_BMBM00 B WHERE A.ZXKSBH = B.BMBH00 "
                       "AND A.ZLXMID = :id ORDER BY B.BMBH00"),
        {{QStringLiteral("id"), packageId.trimmed().toLongLong()}});
    if (rows.empty())
        return {};
    return {rows.first().str(u"BMBH00"), rows.first().str(u"BMMC00")};
}

// The query sets no order, so callers cannot rely on the sequence of the names.
QStringList ChargeCatalog::discountDiseases()
{
    QStringList names;
    for (const db::Row& r : m_db.query(QStringLiteral("SELECT YHBZMC FROM SF_YHBZ00")))
        names << r.str(u"YHBZMC");
    return names;
}

// Gives the book's number first and its bill state second, or nothing when ReceiptBooks finds no
// current book for the operator.
std::optional<std::pair<QString, QString>> ChargeCatalog::currentInvoiceBook(int operatorId)
{
    const auto book = tables::ReceiptBooks::currentBook(m_db, QString(tables::ReceiptBooks::Invoices), operatorId);
    if (!book)
        return std::nullopt;
    return std::make_pair(book->number, book->billState);
}

} // namespace his::charge
