// The scheme search dialogs' list (searchSchemeVisits with its colours) over a month of 20,000
// registrations (5,000 patients, half of the visits insured, a third with a waiting
// prescription), by card and by a day's registration-number prefix, in charge mode with expired
// registrations shown, on SQLite and on PostgreSQL. Run with scripts/bench; the target is a
// median under 300 ms.
#include "BenchTimings.h"
#include "schemes/engine/SchemeVisitSearch.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace his;

namespace {

// 30 days of 667 registrations make 20,010 visits, about four for each patient.
constexpr int Patients = 5000;
constexpr int Days = 30;
constexpr int PerDay = 667;
const QDate First(2026, 11, 15);

// The date comes first and the index is padded to four digits, so registration 7 of 15 November
// 2026 is 202611150007 and the eight date digits alone select a whole day.
QString regNo(const QDate& day, int i) { return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); }

// All rows go in under one save scope, committed once after the last insert. The fixed generator
// seed gives both databases the same visits.
void seed(test::TestDatabase& tdb)
{
    tdb.reset();
    auto c = tdb.connect();
    db::SaveScope save(*c);
    c->exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '番禺医保')"));
    c->exec(QStringLiteral("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通')"));
    bench::seedPatientsWithCards(*c, Patients, 3, [](int p) { return QStringLiteral("BL%1").arg(p); });
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> patient(1, Patients);
    // Runs on across the days, from 1 to 20,010, while the index within the day starts again at 0.
    qint64 id = 0;
    for (int d = 0; d < Days; ++d) {
        const QDate day = First.addDays(d);
        for (int i = 0; i < PerDay; ++i) {
            ++id;
            const int p = patient(rng);
            const QString no = regNo(day, i);
            // Odd ids get a YBGHH0 of their own, such as Y7, and even ids get '0', which makes the
            // insured half.
            c->exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, SFYY00, GHYXTS, YBGHH0, LBBH00, FBBH00) "
                                   "VALUES (:id, :gh, :br, 1, :d, 'N', 3, :yb, 0, 3)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("gh"), no}, {QStringLiteral("br"), p},
                     {QStringLiteral("d"), day.toString(QStringLiteral("yyyyMMdd"))},
                     {QStringLiteral("yb"), id % 2 ? QStringLiteral("Y%1").arg(id) : QStringLiteral("0")}});
            // Every third visit, 6,670 in all, gets a prescription row repeating its id,
            // registration number and patient.
            if (id % 3 == 0)
                c->exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, GHH000, BRID00) VALUES (:rx, :id, :gh, :br)"),
                        {{QStringLiteral("rx"), QStringLiteral("RX%1").arg(id)}, {QStringLiteral("id"), id},
                         {QStringLiteral("gh"), no}, {QStringLiteral("br"), p}});
        }
    }
    save.commit();
}

// Relies on the rows seed() wrote. Its generator also starts from a fixed value, so both databases
// are asked for the same cards and days in the same order.
void run(const char* label, test::TestDatabase& tdb)
{
    auto c = tdb.connect();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> patient(1, Patients);
    std::uniform_int_distribution<int> day(0, Days - 1);
    // Fixed at 10:00 on the last seeded day, 14 December 2026, so the outcome does not depend on
    // when the benchmark is run.
    const QDateTime now(First.addDays(Days - 1), QTime(10, 0));
    const char* kinds[] = {"card", "day prefix"};
    for (int k = 0; k < 2; ++k)
        bench::printTimings(QStringLiteral("%1, by %2").arg(QString::fromLatin1(label), QString::fromLatin1(kinds[k])), 50, [&] {
            // Each call builds a new key over the whole month and draws another card or day. A day
            // prefix such as 20261120 covers 667 visits, a card only a handful.
            schemes::SchemeSearchKey key;
            key.from = First;
            key.to = First.addDays(Days - 1);
            key.checkupRegType = QStringLiteral("9");
            key.showExpired = true;
            key.byCard = k == 0;
            if (k == 0)
                key.cardNo = QStringLiteral("K%1").arg(patient(rng));
            else
                key.registrationNo = First.addDays(day(rng)).toString(QStringLiteral("yyyyMMdd"));
            const db::ResultSet listed = schemes::searchSchemeVisits(*c, key, now);
            // The colours are worked out inside the timed call, so the figure covers the list as
            // the dialogs show it, not the query alone.
            return schemes::schemeListColours(listed, schemes::SchemeListColours::Panyu, true).size();
        });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("cores: %d\n", QThread::idealThreadCount());
    bench::onBothDatabases(QStringLiteral("s"), seed, run);
    return 0;
}
