// Department and doctor ratio settings: the cache written in one save, deletions at once.
#include "refunds/engine/RatioSettings.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::refunds {
namespace {

class RatioSettingsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, PYSM00) VALUES (401, '中医科', 'ZYK'), (402, '内科', 'NK')"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, PYSM00) VALUES (91, '孙中医', 'SZY'), (92, '周西医', 'ZXY')"));
        db().exec(S("INSERT INTO SF_KSGDBL (ID0000, KSBH00, KSMC00, YGBH00, YGXM00, YSLBMC, YSLB00, ZYBL00) VALUES "
                    "(901, 402, '内科', 92, '周西医', '西医师', '2', 0.1)"));
        save.commit();
    }
    int rows() { return db().queryValue(S("SELECT COUNT(*) FROM SF_KSGDBL")).toInt(); }
};

TEST_F(RatioSettingsTest, AClassNameSetsItsCode)
{
    struct Case {
        const char* name;
        const char* code;
    };
    for (const Case& c : {Case{"中医师", "0"}, Case{"中西医师", "1"}, Case{"西医师", "2"}, Case{"其他", "3"}, Case{"", "2"}}) {
        RatioRow row;
        row.yslb = S("2");
        RatioSettings::setClass(row, S(c.name));
        EXPECT_EQ(row.yslb, S(c.code)) << c.name;
    }
}

TEST_F(RatioSettingsTest, CachedChangesAreWrittenInOneSave)
{
    RatioSettings s(db());
    s.open();
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.rows()[0].zybl, S("0.1"));
    const std::vector<db::Row> found = s.departments(S("zy"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].str(u"BMMC00"), S("中医科"));
    const int r = s.append();
    RatioRow& row = s.row(r);
    row.ksbh = S("401");
    row.ksmc = S("中医科");
    row.ygbh = S("91");
    row.ygxm = S("孙中医");
    RatioSettings::setClass(row, S("中西医师"));
    row.zybl = S("0.35");
    row.zxybl = S("abc");
    // A ratio that is not a number: nothing is written, the cache stays.
    EXPECT_TRUE(s.save().has_value());
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(s.hasChanges());
    s.row(r).zxybl = S("0.2");
    s.row(0).jjtcbl = S("0.05");
    s.row(0).changed = true;
    const std::optional<QString> failed = s.save();
    EXPECT_FALSE(failed.has_value()) << failed.value_or(QString()).toStdString();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(db().queryValue(S("SELECT YSLB00 FROM SF_KSGDBL WHERE YGBH00 = 91")).toString(), S("1"));
    EXPECT_EQ(db().queryValue(S("SELECT JJTCBL FROM SF_KSGDBL WHERE ID0000 = 901")).toMoney(), *Money::parse(S("0.05")));
    // A row removed from the cache goes only at the save; cancel brings it back.
    s.removeCached(0);
    EXPECT_EQ(rows(), 2);
    s.cancel();
    EXPECT_EQ(s.rows().size(), 2u);
    s.removeCached(0);
    EXPECT_FALSE(s.save().has_value());
    EXPECT_EQ(rows(), 1);
    // Outside an edit a row is deleted at once.
    EXPECT_TRUE(s.deleteNow(0));
    EXPECT_EQ(rows(), 0);
}

} // namespace
} // namespace his::refunds
