#include "charge/ui/ChargeDialogs.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/ui/FeePickers.h"
#include "session/ChargeParameters.h"
#include "session/LoginDepartment.h"
#include "support/Fixtures.h"

#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

class FeePickersTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::gDeptHospitalId = QStringLiteral("H1");
        db::SaveScope save(db());
        auto& c = db();
        c.exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, MRZFBL) VALUES ('0', '0', 1, 1)"));
        c.exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, MRZFBL) VALUES ('2', '21', 1, 0.2)"));
        struct I { int id; const char* bh; const char* name; const char* py; const char* fyid; const char* gj; const char* js; const char* lscl; };
        const I items[] = {
            {1, "01001", "诊查费", "zcf", "0", nullptr, "0", "0"},
            {2, "01002", "注射费", "zsf", "0", "A10", "0", "020101"},
            {3, "02001", "静脉注射", "jmzs", "0", "A1001", "1", "0"},
            {4, "02002", "他院项目", "tyxm", "H2", nullptr, "0", "0"},
            {5, "02003", "本院项目", "byxm", "H1", nullptr, "0", "0"},
            {6, "02010", "理疗", "ll", "0", "020101", "2", "0"},
        };
        for (const I& i : items)
            c.exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, BH0000, XMMC00, PYSM00, FYID00, GJBM00, JSXM00, LSCL00, SFJE00)"
                                  " VALUES (:i, :b, :n, :p, :f, :g, :j, :l, 10)"),
                   {{QStringLiteral("i"), i.id}, {QStringLiteral("b"), i.bh}, {QStringLiteral("n"), QString::fromUtf8(i.name)},
                    {QStringLiteral("p"), i.py}, {QStringLiteral("f"), i.fyid}, {QStringLiteral("g"), i.gj},
                    {QStringLiteral("j"), i.js}, {QStringLiteral("l"), i.lscl}});
        c.exec(QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYBXM) VALUES (2, 1, '2', '21', 'Y')"));
        c.exec(QStringLiteral("INSERT INTO BM_SFXMLB (BH0000, XMMC00) VALUES ('01', '诊查类')"));
        c.exec(QStringLiteral("INSERT INTO BM_SFXMLB (BH0000, XMMC00) VALUES ('02', '治疗类')"));
        struct D { int id; const char* bh; const char* name; const char* py; const char* kind; };
        const D depts[] = {{101, "01", "内科", "nk", "0"}, {102, "0101", "心内科", "xnk", "1"},
                           {103, "02", "放射科", "fsk", "5"}, {104, "03", "财务科", "cwk", "9"}};
        for (const D& d : depts)
            c.exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, BMXZ00, FLAG00) VALUES (:i, :b, :n, :p, :k, '0')"),
                   {{QStringLiteral("i"), d.id}, {QStringLiteral("b"), d.bh}, {QStringLiteral("n"), QString::fromUtf8(d.name)},
                    {QStringLiteral("p"), d.py}, {QStringLiteral("k"), d.kind}});
        save.commit();
        session::chargeParameters.operatorLookup.lookupMethodName = QStringLiteral("拼音码");
        session::chargeParameters.operatorLookup.lookupMatchMode = QStringLiteral("Y");
    }
    void TearDown() override
    {
        resetChargeEntryValues();
        session::gDeptHospitalId.clear();
        DbTest::TearDown();
    }
    template <class P> static QStringList column(const P& picker, const char* name)
    {
        QStringList out;
        for (const db::Row& r : picker.rows())
            out << r.str(QString::fromLatin1(name));
        out.sort();
        return out;
    }
};

TEST_F(FeePickersTest, ItemPickerListsSelfPayItemsOfAllBranchesAndTheLoginHospital)
{
    TfrmMZSF_ShowAllSFXMMC picker;
    picker.SetSearchText(QStringLiteral("z"));
    EXPECT_TRUE(picker.rows().empty());   // no query before the centre class is set
    picker.FeeClassNo = QStringLiteral("1");
    picker.LoadItems(QString());
    EXPECT_EQ(picker.CentreClass, QStringLiteral("0"));
    EXPECT_TRUE(picker.CKPYM->isChecked());
    EXPECT_EQ(column(picker, "SFXMID"), (QStringList{"1", "2", "3", "5", "6"}));
    EXPECT_EQ(picker.rows()[0].str(u"YBZXLB"), QStringLiteral("0"));
}

TEST_F(FeePickersTest, ItemSearchByMatchModeKeyAndCategory)
{
    struct Case { const char* mode; const char* method; const char* category; const char* text; QStringList ids; };
    const Case cases[] = {
        {"Y", "拼音码", "所有类别", "zs", {"2"}},
        {"N", "拼音码", "所有类别", "zs", {"2", "3"}},
        {"Y", "编码", "所有类别", "02", {"3", "5", "6"}},
        {"Y", "拼音码", "治疗类", "", {"3", "5", "6"}},
        {"N", "拼音码", "诊查类", "zs", {"2"}},
        {"N", "拼音码", "所有类别", "%", {}},
        {"N", "拼音码", "所有类别", "'", {}},
    };
    for (const Case& c : cases) {
        session::chargeParameters.operatorLookup.lookupMatchMode = QString::fromLatin1(c.mode);
        session::chargeParameters.operatorLookup.lookupMethodName = QString::fromUtf8(c.method);
        TfrmMZSF_ShowAllSFXMMC picker;
        picker.LoadItems(QStringLiteral("0"));
        picker.edSFXMLB->addItem(QStringLiteral("诊查类"));
        picker.edSFXMLB->addItem(QStringLiteral("治疗类"));
        picker.edSFXMLB->setCurrentText(QString::fromUtf8(c.category));
        picker.SetSearchText(QString::fromUtf8(c.text));
        picker.RefreshItems();
        EXPECT_EQ(column(picker, "SFXMID"), c.ids) << c.mode << " " << c.category << " " << c.text;
    }
}

// A keystroke reads one page of a long list; the cursor and the scroll bar bring the rest in order,
// each item once.
TEST_F(FeePickersTest, ItemPickerReadsALongListAPageAtATime)
{
    const int more = PickerBase::PageFetchRows * 2 + 5;
    {
        db::SaveScope save(db());
        for (int i = 0; i < more; ++i)
            db().exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, BH0000, XMMC00, PYSM00, FYID00, JSXM00, SFJE00)"
                                     " VALUES (:i, :b, :n, :p, '0', '0', 1)"),
                      {{QStringLiteral("i"), 1000 + i}, {QStringLiteral("b"), QStringLiteral("09%1").arg(i, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("n"), QStringLiteral("项目%1").arg(i)},
                       // Two items share each code: the order must still be total.
                       {QStringLiteral("p"), QStringLiteral("pg%1").arg(i / 2, 4, 10, QLatin1Char('0'))}});
        save.commit();
    }
    TfrmMZSF_ShowAllSFXMMC picker;
    picker.LoadItems(QStringLiteral("0"));
    picker.SetSearchText(QStringLiteral("PG"));
    ASSERT_EQ(picker.rows().size(), PickerBase::PageFetchRows);
    EXPECT_EQ(picker.DBGrid1->rowCount(), PickerBase::PageFetchRows);
    // Down from the last row shown reads the next page.
    picker.DBGrid1->setCurrentCell(PickerBase::PageFetchRows - 1, 0);
    QTest::keyClick(picker.edSRM, Qt::Key_Down);
    EXPECT_EQ(picker.rows().size(), PickerBase::PageFetchRows * 2);
    EXPECT_EQ(picker.DBGrid1->currentRow(), PickerBase::PageFetchRows);
    // The scroll bar at its end reads the last one.
    picker.resize(760, 420);
    picker.show();
    QCoreApplication::processEvents();
    picker.DBGrid1->verticalScrollBar()->setValue(picker.DBGrid1->verticalScrollBar()->maximum());
    ASSERT_EQ(picker.rows().size(), more);
    QStringList ids;
    for (const db::Row& r : picker.rows())
        ids << r.str(u"SFXMID");
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), more);
    EXPECT_EQ(ids.first(), QStringLiteral("1000"));
    EXPECT_EQ(ids.last(), QString::number(1000 + more - 1));
    // A new keystroke starts at the first page again.
    picker.SetSearchText(QStringLiteral("PG000"));
    EXPECT_EQ(picker.rows().size(), 20);
}

TEST_F(FeePickersTest, InsuredClassItemsAndTheChosenRowOnEnter)
{
    auto picker = std::make_unique<TfrmMZSF_ShowAllSFXMMC>();
    picker->SetInsuredCategory(QStringLiteral("21"));
    picker->LoadItems(QStringLiteral("2"));
    picker->SetSearchText(QStringLiteral("z"));
    ASSERT_EQ(column(*picker, "SFXMID"), (QStringList{"1", "2"}));
    QString chosen, insured;
    dialogs.drive([&](QDialog&) {
        QTest::keyClick(picker->edSRM, Qt::Key_Down);
        QTest::keyClick(picker->edSRM, Qt::Key_Return);
        chosen = picker->currentRow()->str(u"SFXMID");
        insured = picker->currentRow()->str(u"SFYBXM");
        return picker->result();
    });
    EXPECT_EQ(ui::runModal(*picker), int(QDialog::Accepted));
    EXPECT_EQ(chosen, picker->rows()[1].str(u"SFXMID"));
    EXPECT_EQ(insured, chosen == u"2" ? QStringLiteral("Y") : QStringLiteral("N"));
    // Closing frees nothing: the caller reads the chosen row after the modal run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(picker->currentRow(), nullptr);
    EXPECT_EQ(picker->currentRow()->str(u"SFXMID"), chosen);
}

TEST_F(FeePickersTest, NationalCodeRestrictionFollowsTheChargedBaseItems)
{
    session::chargeParameters.charge.lsclsfxz = QStringLiteral("Y");
    TfrmMZSF_ShowAllSFXMMC picker;
    picker.RegistrationId = 900;
    picker.LoadItems(QStringLiteral("0"));
    picker.RefreshItems();
    EXPECT_EQ(column(picker, "SFXMID"), (QStringList{"1", "2", "5"}));   // nothing charged: class 0 only

    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, MZID00) VALUES (1, 900)"));
        db().exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, XMBH00, CXBZ00) VALUES (1, 2, 'Z')"));
        save.commit();
    }
    // Item 2 (A10, list 020101) charged: class 2 item 6 (020101) joins; class 1 item 3 (A1001) is
    // no prefix of A10.
    picker.RefreshItems();
    EXPECT_EQ(column(picker, "SFXMID"), (QStringList{"1", "2", "5", "6"}));

    TfrmMZSF_ShowAllSFXMMC fromGrid;
    fromGrid.GridRows = {{QStringLiteral("2"), QStringLiteral("A1001"), QStringLiteral("0")}};
    fromGrid.LoadItems(QStringLiteral("0"));
    fromGrid.RefreshItems();
    // A grid base item with A1001: item 3 (A1001) and item 6 (code 02010 in item 2's list 020101).
    EXPECT_EQ(column(fromGrid, "SFXMID"), (QStringList{"1", "2", "3", "5", "6"}));
}

TEST_F(FeePickersTest, DistinctCsvDropsRepeatsAndParts)
{
    EXPECT_EQ(DistinctCsv(QStringLiteral("0201,0301,0201,02")), QStringLiteral("0201,0301"));
    EXPECT_EQ(DistinctCsv(QString()), QString());
}

TEST_F(FeePickersTest, DepartmentPickerByKindNameAndSearch)
{
    struct Case { const char* kind; const char* name; const char* text; QStringList ids; };
    const Case cases[] = {
        {"挂号科室", "所有科室", "", {"101", "102"}},
        {"执行科室", "所有科室", "", {"102", "103"}},
        {"所有科室", "所有科室", "", {"101", "102", "103", "104"}},
        {"所有科室", "所有科室", "n", {"101"}},      // prefix: xnk does not begin with n
        {"所有科室", "内科", "", {"101", "102"}},    // codes under the chosen department's code
        {"挂号科室", "所有科室", "x", {"102"}},
    };
    for (const Case& c : cases) {
        TfrmMZSF_ShowBMMC picker;
        picker.LoadDepartments(QString::fromUtf8(c.kind));
        picker.edSFXMLB->addItem(QStringLiteral("内科"));
        picker.edSFXMLB->setCurrentText(QString::fromUtf8(c.name));
        picker.SetSearchText(QString::fromUtf8(c.text));
        picker.RefreshDepartments();
        EXPECT_EQ(column(picker, "BMBH00"), c.ids) << c.kind << " " << c.text;
    }
}

TEST_F(FeePickersTest, EnterInTheSearchEditClosesWithTheDepartment)
{
    auto* picker = new TfrmMZSF_ShowBMMC;
    picker->LoadDepartments(QStringLiteral("执行科室"));
    picker->SetSearchText(QStringLiteral("fs"));
    QString code, name;
    dialogs.drive([&](QDialog&) {
        QTest::keyClick(picker->edSRM, Qt::Key_Space);
        code = picker->currentRow()->str(u"BMBH00");
        name = picker->currentRow()->str(u"BMMC00");
        return picker->result();
    });
    EXPECT_EQ(ui::runModal(*picker), int(QDialog::Accepted));
    EXPECT_EQ(code, QStringLiteral("103"));
    EXPECT_EQ(name, QStringLiteral("放射科"));
}

TEST_F(FeePickersTest, PackageSearchTakesPercentAndUnderscoreLiterally)
{
    {
        db::SaveScope save(db());
        const std::pair<int, const char*> packages[] = {{1, "xcg"}, {2, "a_b"}, {3, "a%c"}, {4, "aab"}};
        for (const auto& [id, py] : packages)
            save.exec(QStringLiteral("INSERT INTO BM_ZHSFXM (ZHXMID, ZHXMBH, ZHXMMC, PYSM00, WBSM00, FYID00) "
                                     "VALUES (:id, :bh, :mc, :py, :py, '0')"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("bh"), QStringLiteral("ZH%1").arg(id)},
                       {QStringLiteral("mc"), QStringLiteral("套餐%1").arg(id)}, {QStringLiteral("py"), QString::fromLatin1(py)}});
        save.commit();
    }
    struct Case { const char* mode; const char* typed; QStringList codes; };
    const Case cases[] = {{"N", "_", {"ZH2"}},           {"N", "%", {"ZH3"}},      {"Y", "a_", {"ZH2"}},
                          {"Y", "a%", {"ZH3"}},          {"Y", "A", {"ZH2", "ZH3", "ZH4"}}, {"N", "\\", {}}};
    for (const Case& c : cases) {
        session::chargeParameters.operatorLookup.lookupMatchMode = QString::fromLatin1(c.mode);
        TfrmMZSF_ZHXMMCInput dialog;
        dialog.LoadGroups(QStringLiteral("0"));
        ASSERT_EQ(dialog.packageCount(), 4);
        QTest::keyClicks(dialog.edSRM, QString::fromLatin1(c.typed));
        QStringList codes;
        for (int r = 0; r < dialog.packageCount(); ++r)
            codes << dialog.DBGrid1->item(r, 1)->text();
        EXPECT_EQ(codes, c.codes) << c.mode << " " << c.typed;
    }
}

} // namespace
