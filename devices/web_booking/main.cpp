// The web-appointment platform's stand-in: `web_booking [WebBooking.ini]` writes the bookings of
// the INI into IK_YYGHXX (those with a platform id) and SF_YYBRB0 of the database its alias names,
// in one save. A booking whose key is already there is left as it is, so the program can run again.
#include "common/StandInDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace his;

namespace {

// Turns the numbered booking sections of an INI into database rows. The connection settings come
// from the same INI, and writeBookings then handles the sections in order on that one connection,
// under a single save committed after the last. The exit code is 2 without connection settings, 1
// on a database error and 0 otherwise.
QString S(const char* text) { return QString::fromUtf8(text); }

int writeBookings(const ini::IniFile& ini, db::Connection& db)
{
    const QDate today = db.serverNow().date();
    int written = 0;
    // Opened before the first insert and committed once after the loop; a DbError in between
    // leaves the function without reaching the commit.
    db::SaveScope save(db);
    const int count = ini.readInteger(S("Bookings"), S("Count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString section = S("Booking%1").arg(i);
        const auto key = [&](const char* name) { return ini.readString(section, S(name)).trimmed(); };
        const QString manId = key("ManId");
        // The check runs on the connection that also inserts, so a ManId repeated further down the
        // same INI is skipped too.
        if (manId.isEmpty()
            || db.queryValue(S("SELECT COUNT(*) FROM SF_YYBRB0 WHERE MANID0 = :m"), {{S("m"), manId}}).toInt() > 0)
            continue;
        // The clinic day: Date ("YYYYMMDD") when given, else DayOffset days from the server's today.
        const QString day = !key("Date").isEmpty() ? key("Date")
                                                   : today.addDays(ini.readInteger(section, S("DayOffset"), 0)).toString(S("yyyyMMdd"));
        // Only the first row is used: the earliest GHQSSJ, with GHHBID settling ties so that the
        // choice is repeatable.
        const db::ResultSet tables = db.query(S("SELECT GHHBID, YSPBID FROM SF_YSGHHB WHERE GHMZSJ = :day AND GHYSBH = :doctor "
                                                "ORDER BY GHQSSJ, GHHBID"),
                                              {{S("day"), day}, {S("doctor"), key("Doctor").toLongLong()}});
        // Without a matching row the booking is still written, with a default-constructed value
        // here.
        const db::Value table = tables.empty() ? db::Value() : tables.first().value(u"GHHBID");
        // Drawn after the skip test, so skipped bookings use up no number; both inserted rows
        // carry it.
        const qint64 yyid = db.nextValue(S("SQ_SF_YYBRB0_YYID00"));
        // "0" marks a booking without a platform id and keeps it out of IK_YYGHXX below; an ID of
        // 0 in the INI acts the same.
        const QString platformId = key("ID").isEmpty() ? S("0") : key("ID");
        // REGDATE joins the day and the first five characters of Slot: 20240601 with "08:30-09:00"
        // gives "2024-06-01 08:30:00". This relies on an eight-digit day.
        db.exec(S("INSERT INTO SF_YYBRB0 (YYID00, ID, MANID0, CARDID, NAMES0, SEX000, BIRTHDAY, CONTACTTEL, IDCARD, ADDRESS, "
                  "CUSTODIAN, BRPYSM, BRWBSM, BRBLH0, MID000, GHRQ00, TIMESPANDESC, REGDATE, GHHBID, ORDERFLAG, YYXZTS, GHCJ00) "
                  "VALUES (:yyid, :id, :man, :cardid, :name, :sex, :birth, :tel, :idcard, :address, :custodian, :py, :wb, "
                  ":record, :card, :day, :slot, :reg, :table, :flag, :state, :vendor)"),
                {{S("yyid"), yyid},
                 {S("id"), platformId},
                 {S("man"), manId},
                 {S("cardid"), key("CardId").toLongLong()},
                 {S("name"), key("Name")},
                 {S("sex"), key("Sex")},
                 {S("birth"), key("Birthday")},
                 {S("tel"), key("Phone")},
                 {S("idcard"), key("IdCard")},
                 {S("address"), key("Address")},
                 {S("custodian"), key("Custodian")},
                 {S("py"), key("Pinyin")},
                 {S("wb"), key("Wubi")},
                 {S("record"), key("RecordNo")},
                 {S("card"), key("CardNo")},
                 {S("day"), day},
                 {S("slot"), key("Slot")},
                 {S("reg"), day.left(4) + S("-") + day.mid(4, 2) + S("-") + day.mid(6, 2) + S(" ") + key("Slot").left(5) + S(":00")},
                 {S("table"), table},
                 {S("flag"), key("OrderFlag")},
                 {S("state"), key("State")},
                 {S("vendor"), key("Vendor")}});
        if (platformId != u"0")
            db.exec(S("INSERT INTO IK_YYGHXX (ID, YSPBID, YYRQ00, MANID0, YYID00, GHCJ00) VALUES (:id, :pb, :day, :man, :yyid, :vendor)"),
                    {{S("id"), platformId},
                     {S("pb"), tables.empty() ? db::Value() : tables.first().value(u"YSPBID")},
                     {S("day"), day},
                     {S("man"), manId},
                     {S("yyid"), yyid},
                     {S("vendor"), key("Vendor")}});
        // Counts bookings, not rows: one with a platform id adds two rows but counts once.
        ++written;
    }
    save.commit();
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before applicationDirPath is called for the default INI path.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString iniPath = args.size() > 1 ? args.at(1) : app.applicationDirPath() + S("/WebBooking.ini");
    const ini::IniFile ini(iniPath);
    QTextStream err(stderr);
    const std::optional<db::ConnectParams> p = standInDatabase(ini, iniPath, S("web_booking"));
    if (!p)
        return 2;
    try {
        auto db = db::Connection::open(S("His_DB"), *p);
        const int written = writeBookings(ini, *db);
        QTextStream(stdout) << written << " bookings written" << Qt::endl;
    } catch (const db::DbError& e) {
        err << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}
