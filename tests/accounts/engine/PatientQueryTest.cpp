// The outpatient information query: criteria from the filled fields, the patients that match,
// the download period and the first-page print choice.
#include "accounts/engine/PatientQuery.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// Seeds three patients who differ in name, sex, birth date, fee class, marital status, creator and
// card, so one criterion can single out a patient or a known pair.
class PatientQueryTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00) VALUES (81, 'Q81', '赵建卡', '1')"));
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (2, '公费')"));
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0')"));
        // 8103 holds a fee class without an insurance-class row, 8102 has no known creator.
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, CZY000, BRHYZK) VALUES "
                    "(8101, 'Q8101', 'O''Brien王', '男', '19800102', 1, '0', 81, '已婚'), "
                    "(8102, 'Q8102', '李100%', '女', '19900101', 1, '0', 99, '未婚'), "
                    "(8103, 'Q8103', '张公费', '女', '19900101', 2, '0', 81, '未婚')"));
        // The cards differ in ZT0000 as well as in number: the query has to find 8101 by its card
        // and nobody by QK8102.
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('QK8101', 8101, '1'), ('QK8102', 8102, '0')"));
        save.commit();
    }
    // Keeps the order FindPatients returns, and QList equality is ordered, so the expected ids
    // also pin the rows to ascending BRID00.
    QList<qint64> found(const PatientCriteria& c)
    {
        QList<qint64> ids;
        for (const db::Row& r : FindPatients(db(), c))
            ids << r.integer(u"BRID00");
        return ids;
    }
};

TEST_F(PatientQueryTest, FilledFieldsFindTheirPatients)
{
    struct Case {
        const char* control;
        const char* value;
        QList<qint64> ids;
    };
    // Names match anywhere inside, with quote and wildcards taken literally: "0%" finds 李100%,
    // while "_" finds nobody instead of everybody. The dashed date and the name with a trailing
    // blank find nothing, since neither is normalised before comparing.
    for (const Case& c : {Case{"edBRXM00", "'Bri", {8101}}, Case{"edBRXM00", "100%", {8102}}, Case{"edBRXM00", "0%", {8102}},
                          Case{"edBRXM00", "_", {}}, Case{"edBRCSRQ", "19800102", {8101}}, Case{"edBRCSRQ", "1980-01-02", {}},
                          Case{"edICKH00", "QK8101", {8101}}, Case{"edICKH00", "QK8102", {}}, Case{"EdJKCZY0", "赵建卡", {8101, 8103}},
                          Case{"edBRFBMC", "公费", {8103}}, Case{"edBRHYZK", "未婚", {8102, 8103}}, Case{"edBRXM00", "张公费 ", {}}})
        EXPECT_EQ(found({{S(c.control), S(c.value)}}), c.ids) << c.control << " " << c.value;
    // Nothing filled: every patient, those without an insurance-class row or creator included.
    EXPECT_EQ(found({}), (QList<qint64>{8101, 8102, 8103}));
    // Criteria narrow each other: 女 gives 8102 and 8103, the creator gives 8101 and 8103, so 8103
    // alone remains.
    EXPECT_EQ(found({{S("edBRXB00"), S("女")}, {S("EdJKCZY0"), S("赵建卡")}}), QList<qint64>{8103});
}

TEST_F(PatientQueryTest, TheConditionKeepsTheFormsOrderAndTheTextsAsTyped)
{
    // The creator is given first but must come out last, and the null sex field must be dropped,
    // which leaves two criteria.
    const PatientCriteria c = BuildCondition({{S("EdJKCZY0"), S("赵建卡")}, {S("edBRXB00"), QString()}, {S("edBRXM00"), S(" 王 ")}});
    // Stops the test here on a wrong size, before c[0] and c[1] are read.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].control, S("edBRXM00"));
    EXPECT_EQ(c[0].value, S(" 王 "));
    EXPECT_EQ(c[1].control, S("EdJKCZY0"));
    EXPECT_EQ(patientQueryFields().size(), 27u);
}

TEST(PatientQueryRules, DownloadPeriodAndFirstPage)
{
    EXPECT_EQ(DownloadPeriod(S(" 20261201,20261214 ")), (std::pair{S("20261201"), S("20261214")}));
    // Without a comma the single date is the end of the period and the start stays empty.
    EXPECT_EQ(DownloadPeriod(S("20261214")), (std::pair{QString(), S("20261214")}));
    EXPECT_EQ(DownloadRequestLines(S("a"), S("b")), (QStringList{S("[mzmxxz]"), S("request=TRUE"), S("qsrq00=a"), S("jzrq00=b")}));
    // The same "1" gives None when the first argument is 0, so a first argument of 1 takes
    // precedence here.
    EXPECT_EQ(ChooseFirstPagePrint(1, S("1")), FirstPagePrint::Template);
    EXPECT_EQ(ChooseFirstPagePrint(0, S("1")), FirstPagePrint::None);
    EXPECT_EQ(ChooseFirstPagePrint(0, S("2")), FirstPagePrint::FirstPageFile);
    EXPECT_EQ(ChooseFirstPagePrint(0, S("0")), FirstPagePrint::Cover);
}

} // namespace
} // namespace his::accounts
