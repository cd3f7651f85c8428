#pragma once

// What the search benches share: patients with their cards, the timing of repeated calls, and the
// run on SQLite and then on the bench's PostgreSQL cluster.
#include "platform/db/Connection.h"
#include "support/TestDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace his::bench {

// Patients 1..patients (record number recordNo(p), fee class feeClass), each with card "K<p>".
inline void seedPatientsWithCards(db::Connection& c, int patients, int feeClass, const std::function<QString(int)>& recordNo)
{
    for (int p = 1; p <= patients; ++p) {
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (:id, :bl, :xm, :fb)"),
               {{QStringLiteral("id"), p}, {QStringLiteral("bl"), recordNo(p)}, {QStringLiteral("xm"), QStringLiteral("病人%1").arg(p)},
                {QStringLiteral("fb"), feeClass}});
        c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES (:k, :id, '1')"),
               {{QStringLiteral("k"), QStringLiteral("K%1").arg(p)}, {QStringLiteral("id"), p}});
    }
}

// `runs` calls of `once` (each giving the rows it found), printed as their median and 95th
// percentile under `label`.
inline void printTimings(const QString& label, int runs, const std::function<size_t()>& once)
{
    std::vector<double> ms;
    size_t rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rows += once();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.3f ms, p95 %.3f ms (%.1f rows each)\n", label.toUtf8().constData(), ms[ms.size() / 2],
                ms[ms.size() * 95 / 100], double(rows) / runs);
}

// The bench seeded and run on SQLite, then on PostgreSQL when scripts/bench set its cluster.
inline void onBothDatabases(const QString& name, const std::function<void(test::TestDatabase&)>& seed,
                            const std::function<void(const char*, test::TestDatabase&)>& run)
{
    test::TestDatabase sqlite(db::Backend::Sqlite, name);
    seed(sqlite);
    run("sqlite", sqlite);
    if (test::PgServer::fromEnvironment()) {
        test::TestDatabase pg(db::Backend::Postgres, name);
        seed(pg);
        pg.owner().execStandalone(QStringLiteral("ANALYZE"));
        run("postgres", pg);
    } else {
        std::puts("HIS_PG_PORT not set: PostgreSQL skipped (run scripts/bench)");
    }
}

} // namespace his::bench
