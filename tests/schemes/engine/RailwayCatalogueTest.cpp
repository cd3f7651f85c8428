// The railway catalogue: downloads replace a kind's rows in one save, uploads send the pending
// mappings only, record them once and store the centre's verdicts.
#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/RailwayCatalogue.h"
#include "session/RailwayInsurance.h"
#include "support/EngineFixtures.h"
#include "support/RailwayBridgeStandIn.h"
#include "support/ScriptedAnswers.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

// The code ML7002 and the name are expected again in the uploaded rows as staff_id and staff_name,
// and in the match rows as edit_staff and edit_man.
const session::Operator Clerk{7002, S("目录员"), 10, S("ML7002")};

// The centre's catalogue answers and the verdicts of an upload.
QString catalogueScript(const QString& verdicts = S("approved.Rows=0\nrejected.Rows=0\n"))
{
    // Of the four item rows, the second has no name, the third has a price that is no number and
    // the fourth repeats the code of the first. The two sections of function 1110 answer the item
    // and the drug request separately, and the verdicts are appended to the section of 1120, so a
    // test can vary them alone.
    return S("[FUNC:1110:0]\nAnswer=1\nitemcatalog.Rows=4\n"
             "itemcatalog.Row1=item_code=GT-X001|item_name=血常规|price=18.00|code_wb=TAIA|code_py=XCG\n"
             "itemcatalog.Row2=item_code=GT-X002|item_name=|price=65.50|code_wb=EJGT|code_py=XBZWP\n"
             "itemcatalog.Row3=item_code=GT-X003|item_name=门诊诊查费|price=abc|code_wb=UYSS|code_py=MZZCF\n"
             "itemcatalog.Row4=item_code=GT-X001|item_name=血常规(重复)|price=19|code_wb=|code_py=\n"
             "[FUNC:1110:1]\nAnswer=1\nmedicatalog.Rows=1\n"
             "medicatalog.Row1=medi_code=GT-Y001|medi_name=阿莫西林胶囊|model_name=胶囊|price=0.85|factory=白云山|"
             "standard=0.25g*24|medi_item_type=1|medi_item_name=西药|code_wb=BAIS|code_py=AMXL|staple_flag=甲\n"
             "[FUNC:1120]\nAnswer=1\n") +
           verdicts;
}

// Couples a seeded database with a scripted bridge: the script decides what the centre answers,
// the ledger shows what was sent, and the tables show what was kept.
class RailwayCatalogueTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        session::resetRailwayInsurance();
        // A failure here is fatal, so the test body does not run without the bridge; TearDown
        // still does.
        ASSERT_TRUE(test::installRailwayBridge(catalogueScript()));
        db::SaveScope save(db());
        // Three treatment items mapped for the railway centre (one without a centre code), one
        // drug, and an item of another centre.
        exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, BH0000, GG0000) VALUES "
             "(5101, '血常规', 18, 'H5101', '次'), (5102, '胸片', 65.5, 'H5102', '张'), (5103, '诊查费', 10, 'H5103', '次'), "
             "(5104, '理疗', 30, 'H5104', '次')");
        exec("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00, LSJ000) VALUES (6101, '阿莫西林', '0.25g', 'D6101', 0.85)");
        // Of these rows two items are fit for an upload. 5102 is there twice, differing in YBBRLB,
        // and must go once; 5103 has no centre code; 5104 has a YBZXLB of '1' where the others
        // have '3'. Drug 6101 is told from the items by its 'Y'.
        exec("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, YBXMMC, SFYP00, XMJE00) VALUES "
             "(5101, 3, '3', '0', 'GT-X001', '血常规', 'N', 18), (5102, 3, '3', '0', 'GT-X002', '胸部正位片', 'N', 65.5), "
             "(5102, 3, '3', '1', 'GT-X002', '胸部正位片', 'N', 65.5), (5103, 3, '3', '0', NULL, NULL, 'N', 10), "
             "(5104, 3, '1', '0', 'YB-5104', '理疗', 'N', 30), (6101, 3, '3', '0', 'GT-Y001', '阿莫西林胶囊', 'Y', 0.85)");
        save.commit();
    }
    // The bridge and the insurance session are not members of the fixture, so they are put back
    // here, or the script and state of one test would reach the next.
    void TearDown() override
    {
        interfaces::resetRailwayBridge();
        session::resetRailwayInsurance();
        EngineDbTest::TearDown();
    }
    void exec(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    // Joins the first column of all rows with commas; no rows give an empty text. A query that can
    // return several rows needs an ORDER BY for a stable result, and nullable columns need
    // COALESCE, since joining a NULL with || makes the whole value NULL in standard SQL.
    QString column(const char* sql)
    {
        QStringList out;
        for (const db::Row& r : db().query(QString::fromUtf8(sql)))
            out << r.at(0).toString().trimmed();
        return out.join(u',');
    }
    // Removes the record of earlier calls, so that what is read afterwards comes from the calls
    // made since.
    static void clearLedger() { QFile::remove(workstation::filePath(S("HG_interface.ledger"))); }
};

TEST_F(RailwayCatalogueTest, TwoDownloadsLeaveOneCopyOfTheCentresRows)
{
    test::ScriptedAnswers a;
    RailwayCatalogue c(db(), a, Clerk);
    ASSERT_TRUE(c.connect());
    // The second round meets the rows of the first; were they added to instead of replaced, the
    // lists below would hold each code twice.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(c.download(RailwayCatalogueKind::Items));
        ASSERT_TRUE(c.download(RailwayCatalogueKind::Drugs));
    }
    // The row without a name is skipped, the repeated code kept once, a bad price stored as 0.
    EXPECT_EQ(column("SELECT XMBH00 FROM BM_YBSFXM_GTYB WHERE SFYP00 = 'N' ORDER BY XMBH00").toStdString(), "GT-X001,GT-X003");
    // The name without the suffix (重复) shows that the first of the two rows with this code won.
    // The 0 and 诊疗项目 are not in the script; the download fills them in for items.
    EXPECT_EQ(column("SELECT XMMC00 || '/' || YPDL00 || '/' || YPDLMC || '/' || PYSM00 || '/' || WBSM00 FROM BM_YBSFXM_GTYB "
                     "WHERE XMBH00 = 'GT-X001'")
                  .toStdString(),
              "血常规/0/诊疗项目/XCG/TAIA");
    EXPECT_EQ(db().queryValue(S("SELECT XMDJ00 FROM BM_YBSFXM_GTYB WHERE XMBH00 = 'GT-X003'")).toMoney().toString(2), S("0.00"));
    // The unit is not part of the centre's answer, which leaves the empty place between 胶囊 and 甲.
    // The other values come straight from the scripted drug row.
    EXPECT_EQ(column("SELECT XMBH00 || '/' || SCCJ00 || '/' || YPGG00 || '/' || YPDL00 || '/' || YPDLMC || '/' || YPJX00 || '/' || "
                     "COALESCE(XMDW00, '') || '/' || YPYBLB FROM BM_YBSFXM_GTYB WHERE SFYP00 = 'Y'")
                  .toStdString(),
              "GT-Y001/白云山/0.25g*24/1/西药/胶囊//甲");
    EXPECT_EQ(db().queryValue(S("SELECT XMDJ00 FROM BM_YBSFXM_GTYB WHERE SFYP00 = 'Y'")).toMoney().toString(2), S("0.85"));
    // Function 8 was asked with "0" for items and "1" for drugs.
    EXPECT_EQ(test::railwayBridgeLedger(S("1110")).join(u';').toStdString(),
              "1110|catalog_type=0|rows=0;1110|catalog_type=1|rows=0;1110|catalog_type=0|rows=0;1110|catalog_type=1|rows=0");
    EXPECT_EQ(a.unexpected(), 0);
}

// The successful download at the start provides the rows that each failing one must leave in
// place.
TEST_F(RailwayCatalogueTest, AFailedOrEmptyDownloadKeepsTheCatalogue)
{
    test::ScriptedAnswers a;
    RailwayCatalogue c(db(), a, Clerk);
    ASSERT_TRUE(c.connect());
    ASSERT_TRUE(c.download(RailwayCatalogueKind::Items));
    // The flag says whether the operator sees a box. A refused request and an answer of no rows
    // end silently, whereas a late failure and rows that are all unusable are told.
    struct Case {
        const char* what;
        const char* script;
        bool told;
    } const cases[] = {
        {"the request refused", "[FUNC:1110:0]\nAnswer=0\n", false},
        {"the run failing late", "[FUNC:1110:0]\nMode=late\n", true},
        {"no rows", "[FUNC:1110:0]\nAnswer=1\nitemcatalog.Rows=0\n", false},
        {"only rows without a name", "[FUNC:1110:0]\nAnswer=1\nitemcatalog.Rows=1\nitemcatalog.Row1=item_code=Z|item_name=\n", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::scriptRailwayBridge(QString::fromUtf8(k.script));
        // Each case gets its own answers, so the boxes counted at the end of the round belong to
        // that case alone. One answer is queued just where a box is expected.
        test::ScriptedAnswers b;
        if (k.told)
            b.answer(Answer::Ok);
        EXPECT_FALSE(RailwayCatalogue(db(), b, Clerk).download(RailwayCatalogueKind::Items));
        // GT-X001 and GT-X003 are the rows of the first download; a delete that was not undone
        // would show here as an empty list.
        EXPECT_EQ(column("SELECT XMBH00 FROM BM_YBSFXM_GTYB WHERE SFYP00 = 'N' ORDER BY XMBH00").toStdString(), "GT-X001,GT-X003");
        EXPECT_EQ(!b.shown().empty(), k.told);
    }
}

TEST_F(RailwayCatalogueTest, AnUploadSendsThePendingMappingsAndStoresTheVerdicts)
{
    // One verdict for each of the two items sent: H5101 is approved with a serial and H5102
    // rejected with a reason. The match type 0 marks both as treatment items.
    test::scriptRailwayBridge(catalogueScript(S("approved.Rows=1\napproved.Row1=serial_match=AP-1|hosp_code=H5101|match_type=0\n"
                                                "rejected.Rows=1\nrejected.Row1=item_code=GT-X002|hosp_code=H5102|match_type=0|"
                                                "reason=价格不符\n")));
    test::ScriptedAnswers a;
    RailwayCatalogue c(db(), a, Clerk);
    ASSERT_TRUE(c.connect());
    // Drops what connecting may have recorded, so that the ledger read below is that of the
    // upload.
    clearLedger();
    EXPECT_EQ(c.upload(RailwayCatalogueKind::Items), RailwayCatalogue::Upload::Sent);
    // One batch of the two railway items with a centre code, each once, in the dataset's order.
    EXPECT_EQ(test::railwayBridgeLedger(S("1120")).join(u';').toStdString(), "1120|rows=2");
    // The mapping is sent as valid from the next day, by the clock of the database and not of the
    // workstation. The approval stored further down carries today's date, and in the form yyyyMMdd
    // without dashes.
    const QString tomorrow = db().serverNow().date().addDays(1).toString(S("yyyy-MM-dd"));
    const QStringList rows = test::railwayBridgeLedger(S("ROW"));
    // Fatal on purpose: the next lines index into the list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toStdString(),
              S("ROW|1|hospital_id=440100601|match_type=0|hosp_code=H5101|hosp_name=血常规|hosp_model=次|hosp_reserve=|"
                "item_code=GT-X001|item_name=血常规|model_name=|start_date=%1|end_date=2099-12-31|staff_id=ML7002|staff_name=目录员")
                  .arg(tomorrow)
                  .toStdString());
    EXPECT_TRUE(rows[1].contains(S("hosp_code=H5102|")));
    // The match rows: the approval dated today with its serial, the rejection's reason.
    const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
    // The approval fills date and serial and leaves the reason empty, the rejection does the
    // reverse. Both carry the operator who sent them.
    EXPECT_EQ(column("SELECT hosp_code || '/' || COALESCE(effect_date, '') || '/' || COALESCE(serial_match, '') || '/' || "
                     "COALESCE(reason, '') || '/' || edit_staff || '/' || edit_man FROM BM_PPXX00_GTYB ORDER BY hosp_code"),
              S("H5101/%1/AP-1//ML7002/目录员,H5102///价格不符/ML7002/目录员").arg(today));
    // The rejection has no price in it, so 65.50 can only stem from the seeded data of the item.
    EXPECT_EQ(db().queryValue(S("SELECT price FROM BM_PPXX00_GTYB WHERE hosp_code = 'H5102'")).toMoney().toString(2), S("65.50"));

    // Again: the approved one is no longer pending, the rejected one goes again, recorded once.
    test::scriptRailwayBridge(catalogueScript());
    clearLedger();
    // The effect date or serial stored by the first round takes H5101 out of the pending ones,
    // while a reason alone does not, so one row is left to send.
    EXPECT_EQ(c.upload(RailwayCatalogueKind::Items), RailwayCatalogue::Upload::Sent);
    EXPECT_EQ(test::railwayBridgeLedger(S("ROW")).size(), 1);
    EXPECT_TRUE(test::railwayBridgeLedger(S("ROW")).value(0).contains(S("hosp_code=H5102|")));
    // Sending the rejected item again reuses its match row; a second insert would give 2.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_PPXX00_GTYB WHERE hosp_sfxmid = 5102")).toInt(), 1);
    EXPECT_EQ(a.unexpected(), 0);
}

TEST_F(RailwayCatalogueTest, NothingPendingSendsNothingAndADrugVerdictNeedsItsCode)
{
    test::ScriptedAnswers a;
    RailwayCatalogue c(db(), a, Clerk);
    ASSERT_TRUE(c.connect());
    db::SaveScope save(db());
    // Without centre codes none of the items can be pending. The save is committed before the
    // upload looks for them.
    exec("UPDATE BM_YBSFDY SET YBXMBH = NULL WHERE SFYP00 = 'N'");
    save.commit();
    clearLedger();
    EXPECT_EQ(c.upload(RailwayCatalogueKind::Items), RailwayCatalogue::Upload::NothingPending);
    // Read without a filter, so this rules out a call of any function, not just an empty batch.
    EXPECT_TRUE(test::railwayBridgeLedger().isEmpty());
    EXPECT_TRUE(a.shown().empty());

    // A drug rejection without the centre's item code changes nothing; match type "0" names a
    // treatment row, so an approval under it leaves the drug row pending.
    test::scriptRailwayBridge(catalogueScript(S("approved.Rows=1\napproved.Row1=serial_match=AP-9|hosp_code=D6101|match_type=0\n"
                                                "rejected.Rows=1\nrejected.Row1=item_code=|hosp_code=D6101|match_type=1|reason=无\n")));
    EXPECT_EQ(c.upload(RailwayCatalogueKind::Drugs), RailwayCatalogue::Upload::Sent);
    // The row exists because the drug was sent, and its empty date and reason show that neither
    // verdict touched it. A row filled in here would mean that the match type or the missing item
    // code had been ignored.
    EXPECT_EQ(column("SELECT SFYP00 || '/' || COALESCE(effect_date, '') || '/' || COALESCE(reason, '') FROM BM_PPXX00_GTYB").toStdString(),
              "Y//");
}

} // namespace
