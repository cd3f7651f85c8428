/*
 * Sets up the patients, insurance classes, special diseases and registrations that the rule tests
 * share, and offers helpers to add rows and change parameters. Each patient stands for one kind of
 * insurance, so a test picks a rule's branch by choosing a patient id. The helpers write through
 * exec, which commits each statement, and the template lets the same data sit on different base
 * tests.
 */
#pragma once

#include "session/ChargeParameters.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"

#include <array>

namespace his::test {

using namespace his::interfaces;

// Patients of the tests: their insurance class row decides the rules.
constexpr qint64 City = 7;        // 市医保, centre 1
constexpr qint64 Provincial = 8;  // 省医保, centre 2
constexpr qint64 Rural = 9;       // 农合, rural-coop flag "1"
constexpr qint64 SelfPay = 10;    // fee class 1 with a class row
// The fee class is still 3, which tells a missing class row apart from a self-paying patient.
constexpr qint64 NoClass = 11;    // no class row
// Both visits belong to City, so asking for them with another patient must find nothing.
const QString Visit = QStringLiteral("202612140001");
const QString OtherVisit = QStringLiteral("202612140002");

// On an engine test or, for the choosers, on a window test.
template <class Base>
class InsuranceRulesTestOn : public Base {
protected:
    void SetUp() override
    {
        // Must run first, as the inserts below need the base's database.
        Base::SetUp();
        session::chargeParameters.insurance.settleBySpecialDisease = QStringLiteral("Y");
        session::chargeParameters.regSlip.regSlipType = QStringLiteral("100001");
        // Class C carries a city name but centre 2, for rules that have to go by the centre. No
        // row exists for class X.
        exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES "
                            "('1', 3, '市医保', '1', '0'), ('2', 3, '省医保', '2', '0'), ('4', 3, '新农合', '4', '1'), "
                            "('0', 1, '自费', '0', '0'), ('C', 3, '市医保离休', '2', '0')"));
        patient(City, 3, QStringLiteral("1"));
        patient(Provincial, 3, QStringLiteral("2"));
        patient(Rural, 3, QStringLiteral("4"));
        patient(SelfPay, 1, QStringLiteral("0"));
        patient(NoClass, 3, QStringLiteral("X"));
        // M01 is listed under two centres with different classes, so a lookup needs the centre
        // too; the blanks in ' 2 ' have to be trimmed by the reader.
        exec(QStringLiteral("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) VALUES "
                            "('M01', '糖尿病', '1', ' 2 '), ('M02', '高血压', '1', '1'), ('M03', '尿毒症透析', '1', '1'), "
                            "('M01', '糖尿病(省)', '2', '3')"));
        exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00) VALUES (1, :a, 7), (2, :b, 7)"),
             {{QStringLiteral("a"), Visit}, {QStringLiteral("b"), OtherVisit}});
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        // db() comes from a base that depends on the template parameter, so it is found only
        // through this.
        db::SaveScope save(this->db());
        this->db().exec(sql, params);
        save.commit();
    }
    // Card number K1 and person id P1 differ on purpose; a test that needs them equal has to
    // update the row.
    void patient(double id, int feeClass, const QString& insClass)
    {
        exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, FBBH00, YBLB00, YBKH00, YBID00) VALUES (:id, :fee, :cls, 'K1', 'P1')"),
             {{QStringLiteral("id"), qint64(id)}, {QStringLiteral("fee"), feeClass}, {QStringLiteral("cls"), insClass}});
    }
    // Replaces the whole parameter table, so a name not listed is absent and its default applies.
    // The parameter object is rebuilt last, once the new rows are in place.
    void parameters(const std::vector<std::pair<QString, QString>>& values)
    {
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        for (const auto& [name, value] : values)
            exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '4')"),
                 {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
        session::gParameter = std::make_unique<session::Tparameter>(this->db(), QStringLiteral("4"));
    }
    // A prescription (or, with order, a medical-technology order) of the patient's visit carrying
    // a special disease; bill 0 while not billed.
    void document(const QString& no, const QString& disease, qint64 bill = 0, const QString& visit = Visit,
                  bool order = false)
    {
        // Any visit other than Visit is taken as registration 2, and the patient is fixed to 7.
        const qint64 regId = visit == Visit ? 1 : 2;
        // An order's number is stored as an integer, so it must be all digits, such as "501";
        // "CF01" would turn into 0.
        if (order)
            exec(QStringLiteral("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, SFDJH0, TSBZBH) "
                                "VALUES (:no, 7, :ghid, :ghh, :bill, :d)"),
                 {{QStringLiteral("no"), no.toLongLong()}, {QStringLiteral("ghid"), regId}, {QStringLiteral("ghh"), visit},
                  {QStringLiteral("bill"), bill}, {QStringLiteral("d"), disease}});
        else
            exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, GHID00, GHH000, DJH000, TSBZBH) "
                                "VALUES (:no, 7, :ghid, :ghh, :bill, :d)"),
                 {{QStringLiteral("no"), no}, {QStringLiteral("ghid"), regId}, {QStringLiteral("ghh"), visit},
                  {QStringLiteral("bill"), bill}, {QStringLiteral("d"), disease}});
    }
    // Counts rows of patient 7's first registration only.
    int recorded(const QString& code)
    {
        return int(this->db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_YBTSBZ WHERE BRID00 = 7 AND GHID00 = 1 AND TSBZBH = :c"),
                                   {{QStringLiteral("c"), code}})
                       .toInt());
    }
};

using InsuranceRulesTest = InsuranceRulesTestOn<EngineDbTest>;

} // namespace his::test
