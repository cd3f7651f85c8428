// The Guangzhou insurer's client stand-in on the exchange database (see ExchangeInsurer.ini):
// it registers visits (HIS_MZDJ / HIS_ZYDJ), takes the workstation's untaken item rows and writes
// a settlement batch with the next FYPC (HIS_MZJS / HIS_FYJS), or a refund batch. Each command
// commits by itself, as the insurer's client does.
#include "common/StandInDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>

using namespace his;

namespace {

// Runs one command against the exchange database and reports the outcome through the exit code.
// main picks the INI file, opens the connection and hands the remaining arguments to run, which
// chooses the table set by visit kind and then registers, settles or refunds. Settling and
// refunding share nextBatch and writeBatch, which do not commit; the SaveScope opened by their
// caller does, so the batch number is read and used within one scope.
QString S(const char* text) { return QString::fromUtf8(text); }

struct Tables {
    QString registrations, items, settlements;
};

// The match is exact and case-sensitive. These fixed names are the only text joined into the SQL;
// the visit's values go in as bound parameters. For an unknown kind, run skips the INI section or
// ends with 2.
std::optional<Tables> tablesOf(const QString& kind)
{
    if (kind == u"mz")
        return Tables{S("HIS_MZDJ"), S("HIS_MZXM"), S("HIS_MZJS")};
    if (kind == u"mt")
        return Tables{S("HIS_ZYDJ"), S("HIS_CFXM"), S("HIS_FYJS")};
    return std::nullopt;
}

// A registration in state 0; one of that number already there is left as it is.
bool registerVisit(db::Connection& db, const Tables& t, const QString& number, const QString& name, const QString& sex,
                   const QString& day, const QString& category)
{
    db::SaveScope save(db);
    if (db.queryValue(S("SELECT COUNT(*) FROM ") + t.registrations + S(" WHERE JYDJH = :j"), {{S("j"), number}}).toInt() > 0)
        return false;
    db.exec(S("INSERT INTO ") + t.registrations +
                S(" (JYDJH, XM, XB, RYLB, BQDM, RYRQ, GMSFHM, DWMC, JZLB, DRBZ) VALUES (:j, :xm, :xb, '在职', '内科', :rq, '', '', :jzlb, 0)"),
            {{S("j"), number}, {S("xm"), name}, {S("xb"), sex}, {S("rq"), day}, {S("jzlb"), category}});
    save.commit();
    return true;
}

QString dayOf(db::Connection& db, const QString& text)
{
    // Today comes from the database server's clock, not this machine's. Other text passes through
    // unchanged.
    return text.isEmpty() || text == u"TODAY" ? db.serverNow().date().toString(S("yyyyMMdd")) : text;
}

qint64 nextBatch(db::Connection& db, const Tables& t, const QString& number)
{
    // MAX over no rows is NULL, so COALESCE makes a visit's first batch 1. Refunds count in the
    // same sequence: after settlement 1 and refund 2 comes 3.
    return db.queryValue(S("SELECT COALESCE(MAX(FYPC), 0) FROM ") + t.settlements + S(" WHERE JYDJH = :j"), {{S("j"), number}}).toInt() + 1;
}

// The patient's share is not passed in but derived, so the three shares add up to the total:
// 100.00 with fund 60.00 and hospital 5.00 leaves 35.00. Negated amounts work the same way and
// leave -35.00.
void writeBatch(db::Connection& db, const Tables& t, const QString& number, qint64 batch, Money total, Money fund, Money hospital)
{
    const QDateTime now = db.serverNow();
    db.exec(S("INSERT INTO ") + t.settlements +
                S(" (JYDJH, FYPC, ZYZJE, SBZFJE, GRZFJE3, YYFDJE, JSRQ, DRBZ) VALUES (:j, :fypc, :zje, :sb, :gr, :yy, :rq, 0)"),
            {{S("j"), number},
             {S("fypc"), batch},
             {S("zje"), total},
             {S("sb"), fund},
             {S("gr"), total - fund - hospital},
             {S("yy"), hospital},
             {S("rq"), now.toString(S("yyyyMMdd HH:mm:ss"))}});
}

// The visit's untaken items taken (0 -> 1) and settled as the next batch; the batch, 0 when
// there was nothing to settle.
qint64 settle(db::Connection& db, const Tables& t, const QString& number, const ini::IniFile& ini)
{
    db::SaveScope save(db);
    // The sum must be read before the update, which moves these rows out of the DRBZ = 0 filter.
    const Money total =
        db.queryValue(S("SELECT COALESCE(SUM(JE), 0) FROM ") + t.items + S(" WHERE JYDJH = :j AND DRBZ = 0"), {{S("j"), number}}).toMoney();
    // The number of rows taken decides, not the total, so items that add up to zero still get a
    // batch.
    if (db.exec(S("UPDATE ") + t.items + S(" SET DRBZ = 1 WHERE JYDJH = :j AND DRBZ = 0"), {{S("j"), number}}) == 0)
        return 0;
    const double ratio = ini.readString(S("Settle"), S("FundRatio"), S("0.6")).toDouble();
    // Dividing the units by 100 gives fen, and the share is rounded to a whole fen: 1234.5 fen at
    // 0.6 is 740.7, stored as 741. The rounding difference falls to the patient.
    const Money fund = Money::fromFen(std::llround(double(total.units()) / 100.0 * ratio));
    // A fixed amount per settlement, not a ratio; it lowers the patient's share.
    const Money hospital = Money::fromDouble(ini.readString(S("Settle"), S("HospitalAmount"), S("0")).toDouble());
    const qint64 batch = nextBatch(db, t, number);
    writeBatch(db, t, number, batch, total, fund, hospital);
    save.commit();
    return batch;
}

int run(db::Connection& db, const ini::IniFile& ini, const QStringList& command, QTextStream& out)
{
    if (command.isEmpty()) {
        int written = 0;
        const int count = ini.readInteger(S("Registrations"), S("Count"), 0);
        for (int i = 1; i <= count; ++i) {
            // Sections are numbered from 1, so Count=2 reads Registration1 and Registration2.
            const QString section = S("Registration%1").arg(i);
            const auto key = [&](const char* name) { return ini.readString(section, S(name)).trimmed(); };
            const auto t = tablesOf(key("Table"));
            if (t && registerVisit(db, *t, key("JYDJH"), key("Name"), key("Sex"), dayOf(db, key("Date")), key("Category")))
                ++written;
        }
        out << written << " registrations written" << Qt::endl;
        return 0;
    }
    // The size test must come first, since command[1] and command[2] are read without a further
    // check.
    const auto t = command.size() >= 3 ? tablesOf(command[1]) : std::nullopt;
    if (!t)
        return 2;
    const QString number = command[2];
    if (command[0] == u"register" && command.size() >= 5) {
        // The command line carries no sex, so it is stored empty; value(5) gives an empty category
        // when the argument is left out.
        registerVisit(db, *t, number, command[3], QString(), dayOf(db, command[4]), command.value(5));
        out << "registered " << number << Qt::endl;
        return 0;
    }
    if (command[0] == u"settle") {
        if (ini.readInteger(S("Settle"), S("Refuse"), 0) == 1) {
            out << "refused " << number << Qt::endl;
            return 3;
        }
        // A negative delay would turn into a huge unsigned one, hence the max. The wait comes
        // before settle opens its scope, so items added meanwhile are still settled.
        QThread::sleep(static_cast<unsigned long>(std::max(0, ini.readInteger(S("Settle"), S("DelaySeconds"), 0))));
        const qint64 batch = settle(db, *t, number, ini);
        out << "settled " << number << " batch " << batch << Qt::endl;
        // Code 4 means there was nothing to settle, apart from 3 for a refusal.
        return batch > 0 ? 0 : 4;
    }
    if (command[0] == u"refund" && command.size() >= 4) {
        db::SaveScope save(db);
        const Money amount = Money::fromDouble(command[3].toDouble());
        // The fund and the hospital give back what they paid of the visit's latest settlement of
        // that total; the patient gets the rest.
        const db::ResultSet settled = db.query(S("SELECT SBZFJE, YYFDJE FROM ") + t->settlements +
                                                   S(" WHERE JYDJH = :j AND ZYZJE = :zje ORDER BY FYPC DESC LIMIT 1"),
                                               {{S("j"), number}, {S("zje"), amount}});
        // Without a matching settlement both shares are zero and the whole amount goes back to the
        // patient.
        const Money fund = settled.empty() ? Money() : settled.first().money(u"SBZFJE");
        const Money hospital = settled.empty() ? Money() : settled.first().money(u"YYFDJE");
        const qint64 batch = nextBatch(db, *t, number);
        writeBatch(db, *t, number, batch, -amount, -fund, -hospital);
        save.commit();
        out << "refunded " << number << " batch " << batch << Qt::endl;
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString iniPath = app.applicationDirPath() + S("/ExchangeInsurer.ini");
    // takeFirst removes the path, so run finds the command name at index 0 either way.
    if (!args.isEmpty() && args.first().endsWith(S(".ini"), Qt::CaseInsensitive))
        iniPath = args.takeFirst();
    const ini::IniFile ini(iniPath);
    QTextStream err(stderr);
    QTextStream out(stdout);
    std::optional<db::ConnectParams> p = standInDatabase(ini, iniPath, S("exchange_insurer"));
    if (!p)
        return 2;
    // The environment variable wins over the configured password, which stays in force when the
    // variable is not set.
    p->password = qEnvironmentVariable("HIS_EXCHANGE_PASSWORD", p->password);
    try {
        auto db = db::Connection::open(S("ybjk"), *p);
        return run(*db, ini, args, out);
    } catch (const db::DbError& e) {
        // Registrations committed before the error stay in the database.
        err << e.text() << Qt::endl;
        return 1;
    }
}
