#pragma once

#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/FeeEntry.h"
#include "charge/rows/Amounts.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace his::test {

// A database holding the charge rows with the account classes the fee window lists, and the
// charge entry values at their start.
class ChargeEngineDbTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        charge::resetChargeEntryValues();
        db::SaveScope save(db());
        const std::pair<int, const char*> classes[] = {{0, "现金结算"}, {1, "门诊预交金"}, {4, "合同单位记账"}};
        for (const auto& [id, name] : classes)
            save.exec(QStringLiteral("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (:id, :name, '1', 'Y')"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}});
        test::seedChargeRows(db());
        save.commit();
    }
    void TearDown() override
    {
        charge::resetChargeEntryValues();
        EngineDbTest::TearDown();
    }
    // One statement in a save of its own.
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        save.exec(sql, params);
        save.commit();
    }
};

// A charge rows' visit loaded into a fee entry as the fee window loads it; `policy` puts a scheme's
// policy on the entry before the load.
class FeeEntryDbTest : public ChargeEngineDbTest {
protected:
    void TearDown() override
    {
        entry.reset();
        ChargeEngineDbTest::TearDown();
    }
    charge::FeeEntry& loadVisit(qint64 patientId, qint64 openerAccountClass,
                                const std::function<void(charge::FeeEntry&)>& policy = {})
    {
        const db::ResultSet visit =
            db().query(QStringLiteral("SELECT V.GHID00, V.GHH000, P.BRXM00, P.FBBH00, F.FBMC00 FROM SF_BRXXB0 V "
                                      "JOIN BM_BRXXB0 P ON P.BRID00 = V.BRID00 JOIN BM_BRFBB0 F ON F.FBBH00 = P.FBBH00 "
                                      "WHERE V.BRID00 = :id"),
                       {{QStringLiteral("id"), patientId}});
        EXPECT_EQ(visit.size(), 1);
        const db::Row& v = visit.first();
        entry = std::make_unique<charge::FeeEntry>(db());
        if (policy)
            policy(*entry);
        charge::FeeVisit& fv = entry->visit();
        fv.PatientId = patientId;
        fv.RegistrationId = v.integer(u"GHID00");
        fv.RegistrationNo = v.str(u"GHH000");
        fv.PatientName = v.str(u"BRXM00");
        fv.current.insName = v.str(u"FBMC00");
        fv.current.feeClassNo = v.str(u"FBBH00");
        fv.current.feeClassName = v.str(u"FBMC00");
        entry->load(openerAccountClass);
        return *entry;
    }
    // A prescription number of the rows' day.
    static QString rx(const char* suffix) { return QStringLiteral("20261214") + QString::fromLatin1(suffix); }
    // A line's cash and account parts.
    static QString split(const charge::FeeLine& l) { return l.cash.toString(2) + u'/' + l.account.toString(2); }
    // The documents of the bill's lines, in order.
    static QString docs(const charge::FeeBill& b)
    {
        QStringList out;
        for (const charge::FeeLine& l : b.lines())
            if (l.hasItem())
                out << l.docNo.trimmed();
        return out.join(u',');
    }

    std::unique_ptr<charge::FeeEntry> entry;
};

} // namespace his::test
