/*
 * Adds order rows and a signed-in operator to the charge database fixture and offers two builders
 * for the order tests. addOrder creates a slip through stored procedures and returns its number;
 * feeWindowWithOrder takes such a number and imports that order into a fee window's bill. Both
 * rely on SetUp having filled the tables first, and addOrder commits before it returns, so a
 * window opened afterwards reads finished rows.
 */
#pragma once

#include "charge/rows/ChargeRows.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYJ_xmwh.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYJ_xmwh.h"
#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"
#include "ChargeDbTest.h"

#include <QList>
#include <memory>

namespace his::test {

// The charge rows with the order windows' items and visits, and an operator of the injection room.
class OrderDbTest : public ChargeDbTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the order rows are added to what it prepared. The
        // session values are globals, so they are written again before each test.
        ChargeDbTest::SetUp();
        db::SaveScope save(db());
        test::seedOrderWindowRows(db());
        save.commit();
        session::gOperatorId = 1001;
        session::gOperatorName = QStringLiteral("张敏");
        session::gDepartmentId = 209;
        session::gDepartmentName = QStringLiteral("注射室");
    }

    // The fee window as the patient loader leaves it for the seeded self-paying visit, with one
    // order already on the bill.
    std::unique_ptr<charge::TfrmMZSF_FYXX00_REG000> feeWindowWithOrder(qint64 onBill)
    {
        auto fee = std::make_unique<charge::TfrmMZSF_FYXX00_REG000>();
        // The date part comes from the database clock, not the machine's, followed by the fixed
        // suffix.
        fee->edMZH000->setText(db().serverNow().date().toString(QStringLiteral("yyyyMMdd")) +
                               QString::fromLatin1(charge::YjVisitSuffix));
        fee->edFBBH00->setText(QStringLiteral("1"));
        fee->edFBMC00->setText(QStringLiteral("自费"));
        fee->visit().current.feeClassNo = QStringLiteral("1");
        fee->visit().current.feeClassName = QStringLiteral("自费");
        fee->edGHKS01->setText(QStringLiteral("201"));
        fee->visit().PatientId = charge::YjPatient;
        fee->visit().RegistrationId = charge::YjVisit;
        fee->AddPrescriptionsAndOrders(QString::number(onBill), charge::ImportKindOrder);
        return fee;
    }

    // An order as the order window writes it, committed: the procedure, its detail items, its estimate.
    qint64 addOrder(qint64 patient, qint64 visit, int item, double quantity, const QList<int>& details, int execDept = 206,
                    qint64 groupWith = 0)
    {
        db::SaveScope save(db());
        db::StoredProc sp(db(), QStringLiteral("SP_YJ_XMWH"));
        sp.set(QStringLiteral("POPNAME"), QStringLiteral("A"));
        sp.set(QStringLiteral("PYJDJH0"), groupWith);
        sp.set(QStringLiteral("PBRID00"), patient);
        sp.set(QStringLiteral("PZYGHID"), visit);
        sp.set(QStringLiteral("PZLXMID"), item);
        sp.set(QStringLiteral("PYJKSBH"), execDept);
        sp.set(QStringLiteral("PKDKSBH"), 201);
        sp.set(QStringLiteral("PKDYS00"), 3001);
        sp.set(QStringLiteral("PSL0000"), quantity);
        sp.set(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
        sp.set(QStringLiteral("PLRXM00"), QStringLiteral("张敏"));
        sp.execProc();
        // The procedure hands back the new slip number, by which the detail rows and the estimate
        // below are keyed. An empty details list adds no rows.
        const qint64 slip = sp.integer(QStringLiteral("PNEWDJH"));
        for (int d : details)
            save.exec(QStringLiteral("INSERT INTO YJ_YWMX00 (ID0000, YJDJH0, ZLXMID, XMMC00) VALUES (:id, :no, :item, "
                                     "(SELECT ZLXMJC FROM BM_ZLZD00 WHERE ZLXMID = :item))"),
                      {{QStringLiteral("id"), db().nextValue(QStringLiteral("SQ_YJ_YWMX00_ID0000"))},
                       {QStringLiteral("no"), slip},
                       {QStringLiteral("item"), d}});
        // Priced after the detail rows are in, because they decide the sum: the liver and kidney
        // items together give 45.00 + 36.00 = 81.00.
        db::StoredProc estimate(db(), QStringLiteral("SP_YJ_YWJJ00"));
        estimate.set(QStringLiteral("PYJDJH0"), slip);
        estimate.set(QStringLiteral("PCXJJ00"), 1);
        estimate.execProc();
        save.commit();
        return slip;
    }
};

} // namespace his::test
