// The invoice reprint list (SearchInvoices) by card, record number and registration number over a
// month of invoices (600 a day, 6,000 patients), on SQLite and on PostgreSQL. Run with
// scripts/bench; the target is a median under 100 ms.
#include "BenchTimings.h"
#include "receipts/engine/FPPrintReprint.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace his;

namespace {

// Together these give 18,000 invoices, about three per patient, dated 2026-11-15 to 2026-12-14.
constexpr int Patients = 6000;
constexpr int Days = 30;
constexpr int PerDay = 600;
const QDate First(2026, 11, 15);

// Zero-padded to a fixed width: recordNo(7) is "BL000007" and regNo(42) is "R0000000042". seed and
// run share both helpers, so a searched number matches the stored text.
QString recordNo(int p) { return QStringLiteral("BL%1").arg(p, 6, 10, QLatin1Char('0')); }
QString regNo(qint64 visit) { return QStringLiteral("R%1").arg(visit, 10, 10, QLatin1Char('0')); }

// One id numbers a visit's registration, settlement and invoice, which ties the three rows
// together. It runs on across days, so 601 is the first visit of 2026-11-16. The constant
// generator seed gives both databases the same patients.
void seed(test::TestDatabase& tdb)
{
    tdb.reset();
    auto c = tdb.connect();
    // Declared after the connection it refers to, so it is destroyed first; one save spares a
    // commit per row.
    db::SaveScope save(*c);
    bench::seedPatientsWithCards(*c, Patients, 1, recordNo);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> patient(1, Patients);
    qint64 id = 0;
    for (int d = 0; d < Days; ++d) {
        const QString day = First.addDays(d).toString(QStringLiteral("yyyyMMdd"));
        for (int i = 0; i < PerDay; ++i) {
            ++id;
            const int p = patient(rng);
            c->exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00) VALUES (:id, :gh, :br)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("gh"), regNo(id)}, {QStringLiteral("br"), p}});
            c->exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, "
                                   "BRZJE0, ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (:id, :id, 0, :br, :d, "
                                   "'09:00:00', :id, 0, 20, 20, 20, 0, 0, 20, 1001, '收费员', 1)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("br"), p}, {QStringLiteral("d"), day}});
            c->exec(QStringLiteral("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, DYRQ00, CZY000) "
                                   "VALUES (:id, :id, :xh, '0', '1', 'Y', :br, :d, 1001)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("xh"), QString::number(100000 + id)}, {QStringLiteral("br"), p},
                     {QStringLiteral("d"), day}});
        }
    }
    save.commit();
}

// The generator restarts from 11 on each call, so both databases answer the same searches in the
// same order.
void run(const char* label, test::TestDatabase& tdb)
{
    auto c = tdb.connect();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> patient(1, Patients);
    std::uniform_int_distribution<qint64> visit(1, qint64(Days) * PerDay);
    const char* kinds[] = {"card", "record", "registration"};
    // With 200 runs, the median is the sorted time at index 100 and the 95th percentile the one at
    // index 190.
    for (int k = 0; k < 3; ++k)
        bench::printTimings(QStringLiteral("%1, by %2").arg(QString::fromLatin1(label), QString::fromLatin1(kinds[k])), 200, [&] {
            receipts::InvoiceSearch s;
            // The dates span every seeded day, so the single criterion set below does the
            // narrowing. A randomly drawn patient may have no invoice, while each registration
            // number has exactly one.
            s.from = First;
            s.to = First.addDays(Days - 1);
            if (k == 0)
                s.cardNo = QStringLiteral("K%1").arg(patient(rng));
            else if (k == 1)
                s.recordNo = recordNo(patient(rng));
            else
                s.registrationNo = regNo(visit(rng));
            return size_t(receipts::SearchInvoices(*c, s).size());
        });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::onBothDatabases(QStringLiteral("f"), seed, run);
    // The exit code does not depend on the timings; the target is checked by reading the printed
    // medians.
    return 0;
}
