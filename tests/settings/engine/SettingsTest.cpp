/*
 * Drives the settings engine against a test database: system parameters, paper, printers, the SQL
 * console, dictionary editors, logs, the insurance catalogue, stock-taking exchange, addresses and
 * department classes. SettingsTest seeds operators and parameters, and some derived fixtures add
 * helpers or rows. Tests commit rows, call the engine, then check its outcome, the stored rows or
 * the values in effect in the session. Questions from the engine are answered through ask,
 * scripted before the call. One disabled test is the child process that another test starts and
 * kills.
 */
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "platform/db/StoredProc.h"
#include "registration/engine/PersonImport.h"
#include "settings/engine/AddressDictionary.h"
#include "settings/engine/ChangeLogs.h"
#include "settings/engine/DepartmentClasses.h"
#include "settings/engine/DictionaryEditor.h"
#include "settings/engine/InsuranceCatalogue.h"
#include "settings/engine/PaperSetup.h"
#include "settings/engine/SqlConsole.h"
#include "settings/engine/StockTakingExchange.h"
#include "settings/engine/SystemParams.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace his;
using namespace his::settings;

namespace {

// The child workstation's orders: the file it writes once it waits, and the parent's database.
const char* StockTakingReadyFileEnv = "HIS_STOCKTAKING_READY_FILE";
const char* StockTakingDatabaseEnv = "HIS_STOCKTAKING_DATABASE";

const qint64 Clerk = 5101;     // an operator without the tools right
const qint64 Admin = 0;        // operator 0 holds every action

// Base of the fixtures below. Its two operators and four system parameters are committed before
// each test, and several expected counts and unchanged values further down rest on exactly these
// rows.
class SettingsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::commitRows(db(), S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (5101, '5101', '王丽'), (0, '0', '管理员')"));
        test::commitRows(db(), S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('GHYXTS', '2'), ('SF_DYYBFP', '1'), "
                                  "('SF_FPWidth', '179'), ('SF_FPHeigh', '97.1')"));
        test::commitRows(db(), S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC) VALUES ('4', '4TOOL', 'Action_Help_tool', '辅助工具...')"));
    }
    QString operatorValue(qint64 op, const char* name)
    {
        return db().queryValue(S("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = :op AND NAME00 = :name"),
                               {{S("op"), op}, {S("name"), S(name)}})
            .toString();
    }
    // Counts an operator's stored settings, so a test can tell a replaced row from an added one
    // and a refused save from a partial one.
    int operatorRows(qint64 op)
    {
        return db().queryValue(S("SELECT COUNT(*) FROM XT_YHCS00 WHERE YGBH00 = :op"), {{S("op"), op}}).toInt();
    }
    // A set of values that passes every check. It starts from the values in effect, so fields not
    // assigned here follow session::chargeParameters at the time of the call. The blanks around
    // the input method are deliberate, and the 9 valid days differ from the stored 2 so that an
    // unwanted write would show.
    SysParams typical()
    {
        SysParams p = ShownSysParams();
        p.imeName = S("  搜狗拼音  ");
        p.lookupMethodName = S("拼音码");
        p.matchModeText = S("完全模糊匹配");
        p.recordCount = S("25");
        p.validDays = S("9");
        p.showToolbar = true;
        p.invoiceDirect = S("N");
        p.settlementMode = S("M");
        return p;
    }
};

// How stored values show: a stored match mode other than "Y" and "N" is fully fuzzy and saves as
// "X"; a settlement mode other than "N" and "Y" shows and saves as "M"; a pair shows preview for "N".
TEST_F(SettingsTest, StoredValuesShowAsTheWindowMapsThem)
{
    struct Case {
        const char* stored;
        const char* matchText;
        const char* matchCode;
        const char* settlement;
        const char* pair;
    } cases[] = {{"Y", "向后模糊匹配", "Y", "Y", "Y"},
                 {"N", "前后模糊匹配", "N", "N", "N"},
                 {"X", "完全模糊匹配", "X", "M", "Y"},
                 {"", "完全模糊匹配", "X", "M", "Y"}};
    // One stored text is put into three settings at once because each reads it differently. "X",
    // for example, shows as fully fuzzy matching, as settlement mode "M" and as "Y" for the
    // invoice pair.
    for (const Case& c : cases) {
        session::chargeParameters.operatorLookup.lookupMatchMode = S(c.stored);
        session::chargeParameters.operatorPrinting.printSettlementMode = S(c.stored);
        session::chargeParameters.operatorPrinting.printInvoiceDirect = S(c.stored);
        const SysParams p = ShownSysParams();
        EXPECT_EQ(p.matchModeText, S(c.matchText)) << c.stored;
        EXPECT_EQ(MatchModeCode(p.matchModeText), S(c.matchCode)) << c.stored;
        EXPECT_EQ(p.settlementMode, S(c.settlement)) << c.stored;
        EXPECT_EQ(p.invoiceDirect, S(c.pair)) << c.stored;
    }
    // The indexes count from zero and give the position in the window's list, so reordering a list
    // changes what these calls return.
    EXPECT_EQ(MatchModeIndex(S("Y")), 0);
    EXPECT_EQ(MatchModeIndex(S("N")), 1);
    EXPECT_EQ(MatchModeIndex(S("X")), 2);
    EXPECT_EQ(LookupFieldIndex(S("五笔码")), 3);
}

// The checks in their order, an input method with blanks accepted and the record count a whole number.
TEST_F(SettingsTest, TheChecksStopAtTheFirstFailure)
{
    // The input method is checked against this list, handed in by the caller. The lookup method is
    // checked against a set the engine knows itself: "拼音码" passes while the shorter "拼音" is
    // refused.
    const QStringList installed{S("搜狗拼音"), S("五笔")};
    struct Case {
        void (*edit)(SysParams&);
        const char* text;
        const char* control;
    } cases[] = {
        {[](SysParams& p) { p.imeName.clear(); p.lookupMethodName.clear(); }, "请输入汉字输入法的内容!", "edInputMethod"},
        {[](SysParams& p) { p.lookupMethodName.clear(); }, "请输入辅助输入法的查询方式!", "edInputMethodType"},
        {[](SysParams& p) { p.imeName = S("微软拼音"); }, "您所选择的汉字输入法不是有效的输入法,请重新输入!", "edInputMethod"},
        {[](SysParams& p) { p.lookupMethodName = S("拼音"); }, "您所选择的辅助输入法的查询方式不是有效的方式,请重新输入!", "edInputMethodType"},
        {[](SysParams& p) { p.validDays = S("  "); }, "请输入挂号的有限天数!", "edGHYXTS"},
        {[](SysParams& p) { p.matchModeText = S(" "); }, "请输入匹配方向!", "edPPFX00"},
        {[](SysParams& p) { p.recordCount = S("1.5"); }, "返回记录数只能是整数!", "edJLS000"},
        {[](SysParams& p) { p.recordCount = S("abc"); }, "返回记录数只能是整数!", "edJLS000"},
    };
    // Each edit spoils a fresh copy of valid values, so a refusal can come from that edit alone.
    // The first case spoils two fields and still expects the input method's message, which pins
    // the order of the checks.
    for (const Case& c : cases) {
        SysParams p = typical();
        c.edit(p);
        const auto refusal = CheckSysParams(p, installed);
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->text, S(c.text));
        EXPECT_EQ(refusal->control, S(c.control));
    }
    EXPECT_FALSE(CheckSysParams(typical(), installed));
}

// A save is in effect at once and read back at the next login; the system values shown are not
// rewritten from what the window showed.
TEST_F(SettingsTest, ASaveTakesEffectAtOnceAndComesBackAtTheNextLogin)
{
    (void)session::LoadChargeParameters(db());
    // The stored 2 has to be in effect before the save; otherwise the later checks that it is
    // still 2 would prove nothing about the 9 typed in the window.
    ASSERT_EQ(session::chargeParameters.patients.registrationValidDays, 2);
    const SysParams p = typical();
    const SaveOutcome out = SaveSysParams(db(), Clerk, p);
    ASSERT_TRUE(out.saved) << out.userMessage.toStdString();
    // The blanks are kept both in memory and in the stored row. They disappear when the row is
    // read at the next login, which is why the same name is expected without them further down.
    EXPECT_EQ(session::chargeParameters.operatorLookup.imeName, S("  搜狗拼音  "));
    EXPECT_EQ(session::chargeParameters.operatorLookup.lookupMatchMode, S("X"));
    EXPECT_EQ(session::chargeParameters.operatorLookup.lookupRecordCount, 25);
    EXPECT_EQ(session::chargeParameters.operatorLookup.showToolbar, S("Y"));
    EXPECT_EQ(session::chargeParameters.operatorPrinting.printSettlementMode, S("M"));
    EXPECT_EQ(operatorValue(Clerk, "HZSRF0"), S("  搜狗拼音  "));
    EXPECT_EQ(operatorValue(Clerk, "IPTDRT"), S("X"));
    // typical() carries 9 valid days, yet the row and the value in effect both stay at 2: this
    // system-wide value is shown in the window but not saved from it.
    EXPECT_EQ(db().queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'GHYXTS'")).toString(), S("2"));
    EXPECT_EQ(session::chargeParameters.patients.registrationValidDays, 2);

    // The next login.
    session::chargeParameters = {};
    // The rows were stored under operator 5101, so the operator has to be set before the load for
    // his settings to be found.
    session::gOperatorId = Clerk;
    (void)session::LoadChargeParameters(db());
    EXPECT_EQ(session::chargeParameters.operatorLookup.imeName, S("搜狗拼音"));
    EXPECT_EQ(session::chargeParameters.operatorLookup.lookupMethodName, S("拼音码"));
    EXPECT_EQ(session::chargeParameters.operatorLookup.lookupMatchMode, S("X"));
    EXPECT_EQ(session::chargeParameters.operatorLookup.lookupRecordCount, 25);
    EXPECT_EQ(session::chargeParameters.operatorPrinting.printInvoiceDirect, S("N"));
    EXPECT_EQ(session::chargeParameters.patients.registrationValidDays, 2);

    // Saving again replaces the rows rather than adding to them.
    const int rows = operatorRows(Clerk);
    ASSERT_TRUE(SaveSysParams(db(), Clerk, p).saved);
    EXPECT_EQ(operatorRows(Clerk), rows);
}

TEST_F(SettingsTest, ARefusedSaveChangesNothing)
{
    // The 10 differs from the 25 in typical(), so a save that changed memory before it was refused
    // would be noticed. Operator 999 is not among those the fixture adds.
    session::chargeParameters.operatorLookup.lookupRecordCount = 10;
    const SaveOutcome out = SaveSysParams(db(), 999, typical());
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.userMessage.isEmpty());
    EXPECT_EQ(session::chargeParameters.operatorLookup.lookupRecordCount, 10);
    EXPECT_EQ(operatorRows(999), 0);
}

TEST_F(SettingsTest, TheReportPaperIsSavedAsNumbersOnly)
{
    // The width "21a" is no number. The check comes before any write, so not even the valid height
    // leaves a row behind.
    PaperOutcome refused = SaveReportPaper(db(), Clerk, S("21a"), S("297"), true);
    EXPECT_EQ(refused.text, S("请输入有效的数值!"));
    EXPECT_EQ(operatorRows(Clerk), 0);
    const PaperOutcome out = SaveReportPaper(db(), Clerk, S("210"), S("290.7"), true);
    ASSERT_TRUE(out.saved);
    // Width and height are kept as the typed text, not as numbers. The flag passed as true is
    // stored as orientation "1".
    EXPECT_EQ(session::chargeParameters.operatorPrinting.userPageWidth, S("210"));
    EXPECT_EQ(session::chargeParameters.operatorPrinting.userPageOrientation, S("1"));
    EXPECT_EQ(operatorValue(Clerk, "SF_USER_PageHeigh"), S("290.7"));
    EXPECT_EQ(operatorValue(Clerk, "SF_USER_PageDirect"), S("1"));
    EXPECT_EQ(PaperOf(1)->height, S("290.7"));
    EXPECT_EQ(PaperOf(2)->width, S("250.7"));
    // Index 0 has no paper and gives an empty result, so a caller must test the result before
    // reading a width or height from it.
    EXPECT_FALSE(PaperOf(0));
}

// The overprint sizes: blanks and texts that are no numbers write nothing; a save puts all four
// into effect, the slip's too.
TEST_F(SettingsTest, OverprintSizesAreCheckedThenStoredForEveryWorkstation)
{
    EXPECT_EQ(SaveOverprintSizes(db(), S("180"), S(" "), S("220"), S("85")).text, S("请输入发票的高度!"));
    // The refusal also names the control that holds the faulty text, here the invoice width, so
    // that the window can put the focus there.
    const PaperOutcome bad = SaveOverprintSizes(db(), S("abc"), S("97"), S("220"), S("85"));
    EXPECT_EQ(bad.text, S("请输入有效的数值!"));
    EXPECT_EQ(bad.control, S("edWidth"));
    // The width is still the seeded 179 after two refusals, one for a blank height and one for a
    // bad width; the valid sizes in those calls were not written either.
    EXPECT_EQ(db().queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_FPWidth'")).toString(), S("179"));
    ASSERT_TRUE(SaveOverprintSizes(db(), S("180"), S("98.5"), S("220"), S("85")).saved);
    EXPECT_EQ(session::chargeParameters.invoicePaper.invoicePageWidth, 180);
    EXPECT_EQ(session::chargeParameters.slips.regSlipPageWidth, 220);
    EXPECT_EQ(db().queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_GHDHeigh'")).toString(), S("85"));
    // A wrong height is planted in memory on purpose. Getting 98.5 back shows that
    // LoadOverprintSizes reads the stored row and not the value in effect.
    session::chargeParameters.invoicePaper.invoicePageHeight = 1;
    EXPECT_EQ(LoadOverprintSizes(db()).invoiceHeight, 98.5);
}

// The printers: a quoted name stored as typed, a blank insurance printer and an unchecked slip
// printer leave no row, and a failed save changes neither the rows nor the names in effect.
TEST_F(SettingsTest, PrintersAreSavedInOneSave)
{
    PrinterChoice p;
    p.other = S("HP \"Office\" O'Neil");
    p.regSlip = S("Slip");
    p.regSlipOn = false;
    p.invoice = S("Invoice");
    p.invoiceOn = true;
    p.insurance = S("  ");
    SavePrinters(db(), Clerk, p);
    EXPECT_EQ(operatorValue(Clerk, "SF_QTPrinterM"), S("HP \"Office\" O'Neil"));
    EXPECT_EQ(operatorValue(Clerk, "SF_FPPrinterM"), S("Invoice"));
    // Two rows are the other printer and the invoice printer. The insurance name is nothing but
    // blanks and the slip printer is switched off, so neither is stored.
    EXPECT_EQ(operatorRows(Clerk), 2);
    // The slip printer's name is in effect for this session although its switch is off and it has
    // no row.
    EXPECT_EQ(session::gRegSlipPrinter, S("Slip"));

    PrinterChoice changed = p;
    changed.other = S("Other");
    {
        // While this object lives, inserts into XT_YHCS00 fail. The inner block ends its life
        // before the rows are counted again.
        test::FailingInserts failing("XT_YHCS00");
        EXPECT_THROW(SavePrinters(db(), Clerk, changed), db::DbError);
    }
    // Two rows and the old printer name show that the failed save was undone as a whole and that
    // the names in effect are replaced only after the rows are stored.
    EXPECT_EQ(operatorRows(Clerk), 2);
    EXPECT_EQ(session::gOtherPrinter, S("HP \"Office\" O'Neil"));
}

class ConsoleTest : public SettingsTest {
protected:
    // Counts BM_YGBM00, the table of operators, which the fixture fills with two rows. A console
    // statement that got through would change this number or a name in it.
    int patients() { return db().queryValue(S("SELECT COUNT(*) FROM BM_YGBM00")).toInt(); }
};

TEST_F(ConsoleTest, OnlyOneReadingStatementRuns)
{
    SqlConsole console(db(), S("4"), Admin, S("管理员"));
    // A query that finds nothing is still a result of kind Rows with a count of 0, not an error.
    const ConsoleOutcome none = console.run(S("select * from BM_YGBM00 where YGBH00 = -1"));
    ASSERT_EQ(none.kind, ConsoleOutcome::Rows) << none.text.toStdString();
    EXPECT_EQ(none.resultCaption(), S("查询结果 -- 记录数:0"));
    const ConsoleOutcome lines = console.run(S("select YGBH00,\n  ZWXM00\nfrom BM_YGBM00\norder by YGBH00"));
    ASSERT_EQ(lines.kind, ConsoleOutcome::Rows) << lines.text.toStdString();
    EXPECT_EQ(lines.resultCaption(), S("查询结果 -- 记录数:2"));
    EXPECT_EQ(console.run(S("  ")).text, S("请先输入SQL语句!"));

    // The list covers plain writes, a write behind a semicolon, a write behind a WITH clause and
    // reads that take locks. The last entry mixes case and breaks the line inside FOR SHARE, so a
    // search for one fixed spelling would miss it.
    const char* refused[] = {"update BM_YGBM00 set ZWXM00 = 'x'",
                             "delete from BM_YGBM00",
                             "drop table BM_YGBM00",
                             "select 1; delete from BM_YGBM00",
                             "select * from BM_YGBM00 for update",
                             "with t as (select 1) delete from BM_YGBM00",
                             "select * from BM_YGBM00 FOR\n SHARE"};
    for (const char* sql : refused) {
        const ConsoleOutcome out = console.run(S(sql));
        EXPECT_EQ(out.kind, ConsoleOutcome::Error) << sql;
        EXPECT_TRUE(out.text.startsWith(S("SQL 执行错误!\n\n"))) << sql;
        EXPECT_EQ(patients(), 2) << sql;
    }
    // The row count cannot reveal an update, so the name that the first refused statement tried to
    // overwrite is checked separately.
    EXPECT_EQ(db().queryValue(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = 5101")).toString(), S("王丽"));
    // This is a permitted single read that the database itself rejects for an unknown column. The
    // error text must carry an ORA- code.
    const ConsoleOutcome bad = console.run(S("select NOSUCH from BM_YGBM00"));
    EXPECT_EQ(bad.kind, ConsoleOutcome::Error);
    EXPECT_TRUE(bad.text.contains(S("ORA-"))) << bad.text.toStdString();
}

// The console works on a connection of its own: the business connection's open save is neither
// joined nor ended, whatever the console runs.
TEST_F(ConsoleTest, AnotherWindowsOpenSaveIsLeftAlone)
{
    SqlConsole console(db(), S("4"), Admin, S("管理员"));
    ASSERT_EQ(console.run(S("select 1 as A")).kind, ConsoleOutcome::Rows);
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (5102, '5102', '赵六')"));
        // Two failures are provoked while the save is open, one in the database and one by the
        // refusal of a writing statement. Had either run on the business connection, it could have
        // ended or spoiled the save.
        EXPECT_EQ(console.run(S("select bogus from nowhere")).kind, ConsoleOutcome::Error);
        EXPECT_EQ(console.run(S("update BM_YGBM00 set ZWXM00 = 'x'")).kind, ConsoleOutcome::Error);
        // The save is still open and still sees its uncommitted row, so the commit below can
        // complete it and bring the count from two to three.
        EXPECT_TRUE(db().inSave());
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YGBM00 WHERE YGBH00 = 5102")).toInt(), 1);
        save.commit();
    }
    EXPECT_EQ(patients(), 3);
}

// The right is asked at every run.
TEST_F(ConsoleTest, AnOperatorWithoutTheRightIsRefused)
{
    SqlConsole console(db(), S("4"), Clerk, S("王丽"));
    const ConsoleOutcome out = console.run(S("select 1 as A"));
    // A missing right has a kind of its own, so the caller can tell it from a statement that
    // failed.
    EXPECT_EQ(out.kind, ConsoleOutcome::NoRight);
    EXPECT_TRUE(out.rows.empty());
}

} // namespace

namespace {

class DictionaryTest : public SettingsTest {
protected:
    // Builds the field values as the edit panel would hand them over. The two search codes may be
    // left out and are then empty texts, not missing fields.
    DictionaryValues feeClass(const char* name, const char* flag, const char* py = "", const char* wb = "")
    {
        return {{S("FBMC00"), S(name)}, {S("PY0000"), S(py)}, {S("WB0000"), S(wb)}, {S("SFDYFP"), S(flag)}};
    }
    int feeClasses() { return db().queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0")).toInt(); }
};

// Add, edit and delete through the edit procedure, each committed by itself; an empty print flag
// is stored as "Y".
TEST_F(DictionaryTest, FeeClassesAreAddedChangedAndDeleted)
{
    DictionaryEditor e(db(), *FindDictionaryDef(S("TfrmMZSF_BRFB00")));
    e.reload(0);
    // The table is empty, so there is no row to edit. valuesOf(-1) then stands for "no current
    // row" and still gives add a set of values to start from.
    EXPECT_FALSE(e.canEdit());
    e.add(ask, e.valuesOf(-1));
    // Mode "1" holds while a new row is being entered; a successful save turns it to "2", in which
    // a further save changes the current row.
    EXPECT_EQ(e.mode(), S("1"));
    // The called flag says that the procedure ran, not that it agreed. A refusal has to be asked
    // for separately with takeRefusal, so both are checked here.
    ASSERT_TRUE(e.save(ask, feeClass(" 自费 ", "", "ZF", "THX")).called);
    EXPECT_FALSE(e.takeRefusal());
    ASSERT_EQ(e.rows().size(), 1);
    // The name was typed with blanks on both sides and is stored without them.
    EXPECT_EQ(e.rows()[0].str(u"FBMC00"), S("自费"));
    EXPECT_EQ(e.rows()[0].str(u"SFDYFP"), S("Y"));
    EXPECT_EQ(e.mode(), S("2"));
    e.add(ask, e.valuesOf(0));
    e.save(ask, feeClass("医保", "N"));
    ASSERT_EQ(e.rows().size(), 2);
    // After an add the cursor stands on the new row, here index 1, rather than back at the top.
    EXPECT_EQ(e.current(), 1);

    // The codes come from the search-code procedure.
    const auto [py, wb] = e.searchCodes(S("医保"));
    EXPECT_FALSE(py.isEmpty());

    // Selecting a row and saving without add changes that row in place. The cursor stays on it.
    e.select(1);
    e.save(ask, feeClass("医保职工", "N"));
    EXPECT_EQ(e.rows()[1].str(u"FBMC00"), S("医保职工"));
    EXPECT_EQ(e.current(), 1);
    e.select(0);
    // With the first of two rows gone, the remaining class moves up to index 0.
    e.remove(e.valuesOf(0));
    EXPECT_EQ(feeClasses(), 1);
    EXPECT_EQ(e.rows()[0].str(u"FBMC00"), S("医保职工"));
}

TEST_F(DictionaryTest, DuplicatesRowsInUseAndBadFlagsAreRefused)
{
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP) VALUES (1, '自费', 'Y'), (2, '医保', 'N')"));
    test::commitRows(db(), S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (7001, '张三', 2)"));
    DictionaryEditor e(db(), *FindDictionaryDef(S("TfrmMZSF_BRFB00")));
    e.reload(0);
    // A duplicate name, added or edited onto another row.
    e.add(ask, e.valuesOf(0));
    // The values are well formed, so the save goes through to the procedure and the refusal comes
    // back from there, without a question to the user.
    e.save(ask, feeClass("医保", "Y"));
    auto refusal = e.takeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->first, S("费别[医保]已经存在,不能重复!"));
    EXPECT_EQ(feeClasses(), 2);
    // Class 1 is renamed to the name of class 2. The duplicate check must therefore cover edits as
    // well as adds, while the earlier rename to an unused name has to pass.
    e.select(0);
    e.save(ask, feeClass("医保", "Y"));
    EXPECT_TRUE(e.takeRefusal());
    // In use by a patient.
    e.select(1);
    // Patient 7001 carries class 2, which is the row at index 1. Deleting it would leave that
    // patient with a class that no longer exists.
    e.remove(e.valuesOf(1));
    refusal = e.takeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->first, S("该费别已经被使用,不能删除!"));
    EXPECT_EQ(feeClasses(), 2);
    // A print flag other than Y and N never reaches the procedure.
    ask.answer(Answer::Ok);
    const auto out = e.save(ask, feeClass("医保", "y"));
    EXPECT_FALSE(out.called);
    EXPECT_EQ(ask.last().text, S("你所输入的是否打印发票的值不合法，请重新输入！"));
    // The outcome names the control to return to, so the user lands on the field that was refused.
    EXPECT_EQ(out.focus, S("edDYFP00"));

    // A payment class's outpatient flag " y" is refused: the comparison is case-sensitive.
    DictionaryEditor pay(db(), *FindDictionaryDef(S("TfrmMZSF_BRJFLB")));
    pay.reload(0);
    pay.add(ask, pay.valuesOf(-1));
    ask.answer(Answer::Ok);
    const DictionaryValues typed{{S("JFLBMC"), S("门诊")}, {S("SYBZ00"), S("1")}, {S("SFMZ00"), S(" y")},
                                 {S("PY0000"), S("")}, {S("WB0000"), S("")}};
    EXPECT_FALSE(pay.save(ask, typed).called);
    EXPECT_EQ(ask.last().text, S("请先输入是否门诊使用的标志,并且值只能是\"Y\" 或者\"N\"!"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRJFLB")).toInt(), 0);

    // A receipt type is in use once a book of it was issued.
    test::commitRows(db(), S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES ('1', '发票'), ('9', '临时')"));
    test::commitRows(db(), S("INSERT INTO BM_PJLYQK (PJLYID, PJLXBM) VALUES (1, '1')"));
    DictionaryEditor types(db(), *FindDictionaryDef(S("TfrmMZSF_PJLX00")));
    types.reload(0);
    // The deletions below go by row index, so the order is asserted first: type '1' has a book in
    // BM_PJLYQK, type '9' has none. If the order changed, the refusal and the deletion would be
    // expected of the wrong rows.
    ASSERT_EQ(types.rows()[0].str(u"PLBH00"), S("1"));
    types.remove(types.valuesOf(0));
    EXPECT_TRUE(types.takeRefusal());
    types.select(1);
    types.remove(types.valuesOf(1));
    EXPECT_FALSE(types.takeRefusal());
    // Type '9' is gone and type '1' stays, which leaves one.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_PJLXB0")).toInt(), 1);
}

// Down in the panel after a change asks once; after No the list moves on without saving.
TEST_F(DictionaryTest, AnUnsavedChangeIsOfferedBeforeTheRowMoves)
{
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP) VALUES (1, '自费', 'Y'), (2, '医保', 'N')"));
    DictionaryEditor e(db(), *FindDictionaryDef(S("TfrmMZSF_BRFB00")));
    e.reload(0);
    e.beforeRowMove(ask, e.valuesOf(0));   // nothing changed: no question
    ask.answer(Answer::No);
    e.beforeRowMove(ask, feeClass("自费病人", "Y"));
    EXPECT_EQ(db().queryValue(S("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = 1")).toString(), S("自费"));
    EXPECT_EQ(ask.last().text, S("您刚才所做的修改未保存，是否要保存？"));
    // The refused change was not stored, so the same typed values still differ from the row and
    // are offered again. This time the answer is Yes and the new name is written.
    ask.answer(Answer::Yes);
    e.beforeRowMove(ask, feeClass("自费病人", "Y"));
    EXPECT_EQ(db().queryValue(S("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = 1")).toString(), S("自费病人"));
    EXPECT_EQ(ask.last().text, S("您刚才所做的修改未保存，是否要保存？"));
}

} // namespace

namespace {

class ChangeLogTest : public SettingsTest {};

// A fee-class change through the change procedure is logged and listed for its day.
TEST_F(ChangeLogTest, AFeeClassChangeIsListedForItsDay)
{
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (3, '医保')"));
    test::commitRows(db(), S("INSERT INTO IC_YBBRLB (YBLB00, YBMC00, YBZXLB, FBBH00) VALUES ('31', '市职工医保', '3', 3)"));
    test::commitRows(db(), S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (7002, 'BL7002', '李四', '男', 1)"));
    {
        db::SaveScope save(db());
        // The procedure reports a refusal through AS_YHMSG0, where an empty text means success.
        // The assertion stands before the commit, so a refused change ends the scope without being
        // committed.
        db::StoredProc proc(db(), S("SP_SF_BRFB00_EDIT00"));
        proc.set(S("AD_BRID00"), 7002);
        proc.set(S("AS_FBMC00"), S("医保"));
        proc.set(S("AS_YBLB00"), S("市职工医保"));
        proc.set(S("AD_CZY000"), Clerk);
        proc.set(S("AS_CZYXM0"), S("王丽"));
        proc.execProc();
        ASSERT_TRUE(proc.str(S("AS_YHMSG0")).isEmpty()) << proc.str(S("AS_YHMSG0")).toStdString();
        save.commit();
    }
    // The procedure is given no date, so the day asked for here has to match the one under which
    // the test database logs the change.
    const QDate day(2026, 12, 14);
    const db::ResultSet rows = FeeClassChanges(db(), day, day);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(u"BRBLH0"), S("BL7002"));
    EXPECT_EQ(rows[0].str(u"OLDXX0"), S("自费"));
    EXPECT_EQ(rows[0].str(u"NEWXX0"), S("医保"));
    EXPECT_EQ(rows[0].str(u"CZYXM0"), S("王丽"));
    // A period whose end lies before its start finds nothing. The two days are not swapped, unlike
    // in the operation log tested further down.
    EXPECT_TRUE(FeeClassChanges(db(), day, day.addDays(-1)).empty());
}

// Every routine that changes a patient's fee class logs the change with the old and the new class
// and the operator; a save that keeps the class logs nothing.
TEST_F(ChangeLogTest, EveryRoutineThatChangesAFeeClassLogsIt)
{
    // Patients 7101 to 7104 start in class 1 and 7105 in class 5. These are the old classes that
    // the cases below expect in the log.
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (5, '记账'), (6, '公费学生')"));
    test::commitRows(db(), S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '预交金')"));
    test::commitRows(db(), S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00) VALUES (71, 'D71', '某单位', 'Y')"));
    test::commitRows(db(), S("INSERT INTO IC_YHXX00 (ICKH00, ZT0000) VALUES ('C7104', '0')"));
    // The staff card case registers a card for operator 5101 as patient 7104, so the operator's
    // row is tied to that patient beforehand.
    test::commitRows(db(), S("UPDATE BM_YGBM00 SET BRID00 = 7104 WHERE YGBH00 = 5101"));
    test::commitRows(db(), S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES "
                              "(7101, 'BL7101', '甲', '男', 1), (7102, 'BL7102', '乙', '女', 1), (7103, 'BL7103', '丙', '男', 1), "
                              "(7104, 'BL7104', '丁', '女', 1), (7105, 'BL7105', '戊', '男', 5)"));
    // Runs a procedure in a save of its own, with the clerk added as the operator. It commits when
    // AS_YHMSG0 is empty and otherwise leaves the save uncommitted; either way it returns the
    // text, so an empty string means success.
    const auto call = [&](const char* name, std::initializer_list<std::pair<const char*, db::Value>> values) {
        db::SaveScope save(db());
        db::StoredProc proc(db(), S(name));
        for (const auto& [param, value] : values)
            proc.set(S(param), value);
        proc.set(S("AD_CZY000"), Clerk);
        proc.set(S("AS_CZYXM0"), S("王丽"));
        proc.execProc();
        const QString refusal = proc.str(S("AS_YHMSG0"));
        if (refusal.isEmpty())
            save.commit();
        return refusal;
    };
    struct Case {
        const char* routine;
        qint64 patient;
        // The change is stored as a function so that it runs inside the loop, right before its own
        // log rows are read, and not while the table is being built.
        std::function<QString()> change;
        const char* oldClass;
        const char* newClass;   // nullptr: nothing logged
    };
    const Case cases[] = {
        {"patient edit", 7101,
         [&] { return call("SP_SF_BRXXB0_EDIT00", {{"AD_BRID00", 7101}, {"AS_BRBLH0", S("BL7101")}, {"AS_FBMC00", S("记账")}}); },
         "自费", "记账"},
        {"account patient", 7102,
         [&] {
             return call("SP_SF_JZBRB0_EDIT00", {{"AD_JZBRID", 0}, {"AD_BRID00", 7102}, {"AS_BRBLH0", S("BL7102")}, {"AS_BRGFZH", S("G1")},
                                                 {"AS_KSRQ00", S("20261201")}, {"AS_JSRQ00", S("20271231")}, {"AS_BRXM00", S("乙")},
                                                 {"AS_FBMC00", S("记账")}, {"AD_TYDWID", 71}, {"AS_CZBZ00", S("1")}});
         },
         "自费", "记账"},
        {"staff card", 7104,
         [&] {
             return call("SP_SF_YGICKH_REG000", {{"AD_YGBH00", 5101}, {"AD_BRID00", 7104}, {"AS_ICKH00", S("C7104")}, {"AS_BRXM00", S("丁")},
                                                 {"AS_JFLBMC", S("预交金")}, {"AS_FBMC00", S("公费学生")}, {"AS_ZFFSMC", S("现金")}});
         },
         "自费", "公费学生"},
        {"import list to self-pay", 7105,
         [&] {
             registration::ImportFeeClass cls;
             // ChangeFeeClass returns how many patients were changed. One is turned into the empty
             // string that the other routines give on success, so the loop can treat all cases
             // alike.
             return registration::ChangeFeeClass(db(), {7105}, false, cls, Clerk, S("王丽")) == 1 ? QString() : S("not changed");
         },
         "记账", "自费"},
        {"patient edit keeping the class", 7103,
         [&] { return call("SP_SF_BRXXB0_EDIT00", {{"AD_BRID00", 7103}, {"AS_BRBLH0", S("BL7103")}, {"AS_FBMC00", S("自费")}}); },
         "自费", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.change(), QString()) << c.routine;
        // Reading by patient keeps the cases apart: each has a patient of its own, so rows logged
        // by an earlier case are not counted.
        const db::ResultSet rows = db().query(S("SELECT OLDXX0, NEWXX0, CZY000, CZYXM0, BZ0000 FROM BM_BRCZRZ WHERE BRID00 = :b"),
                                              {{S("b"), c.patient}});
        if (!c.newClass) {
            EXPECT_TRUE(rows.empty()) << c.routine;
            continue;
        }
        ASSERT_EQ(rows.size(), 1) << c.routine;
        EXPECT_EQ(rows[0].str(u"OLDXX0"), S(c.oldClass)) << c.routine;
        EXPECT_EQ(rows[0].str(u"NEWXX0"), S(c.newClass)) << c.routine;
        EXPECT_EQ(rows[0].integer(u"CZY000"), Clerk) << c.routine;
        EXPECT_EQ(rows[0].str(u"CZYXM0"), S("王丽")) << c.routine;
        EXPECT_EQ(rows[0].str(u"BZ0000"), S("门诊费别修改")) << c.routine;
    }
}

// The table choice is an equality ("_" would match any character in LIKE), the content is bound
// as typed, the period may be given backwards, and a table not in the list shows an empty name.
TEST_F(ChangeLogTest, TheOperationLogIsFilteredByTheTypedValuesAsGiven)
{
    // Row 2 has a table name that differs from row 1's only where the underscore stands. Row 4
    // lies two days earlier to test the period, and row 3 carries the number of a patient to test
    // the added text.
    test::commitRows(db(), S("INSERT INTO XT_XTCZRZ (CZID00, CZTABLE, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) VALUES "
                              "(1, 'BM_BRXXB0', 1, 5101, '改姓名 O''Neil 100%', NULL, '20261214', '08:00:00'), "
                              "(2, 'BMXBRXXB0', 0, 5101, '其它表', NULL, '20261214', '09:00:00'), "
                              "(3, 'IC_YHXX00', 3, 5101, '换卡', 7003, '20261214', '10:00:00'), "
                              "(4, 'BM_BRXXB0', 2, 5101, '删除', NULL, '20261212', '10:00:00')"));
    test::commitRows(db(), S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (7003, 'BL7003', '赵六')"));
    OperationLogQuery q;
    // The later moment comes first. Put in order, the period runs from the start of the 13th to
    // the last second of the 14th, which takes in rows 1 to 3 and leaves out row 4 of the 12th.
    q.first = QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59));
    q.second = QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0));
    db::ResultSet all = OperationLog(db(), q);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].str(u"表"), S("病人基本信息"));
    EXPECT_EQ(all[0].str(u"操作类型"), S("修改"));
    EXPECT_EQ(all[0].str(u"日期"), S("2026年12月14日"));
    EXPECT_EQ(all[0].str(u"员工"), S("王丽"));
    EXPECT_EQ(all[1].str(u"表"), QString());
    // The number in DATAID leads to patient 7003, whose record number is appended to the logged
    // text. Row 1 has no DATAID.
    EXPECT_EQ(all[2].str(u"操作内容"), S("换卡;病人病历号：BL7003"));
    q.tableCode = S("BM_BRXXB0");
    // Only row 1 is left: row 2 would join it if the underscore were read as a wildcard, and row 4
    // is outside the period.
    EXPECT_EQ(OperationLog(db(), q).size(), 1);
    // As a table code "%" stands for all tables, whereas in the content below it is an ordinary
    // character. The apostrophe needs no doubling because the text is bound and not pasted into
    // the statement.
    q.tableCode = S("%");
    q.content = S("O'Neil 100%");
    EXPECT_EQ(OperationLog(db(), q).size(), 1);
    // No logged text contains an underscore, so the result is empty. Read as a wildcard it would
    // have matched all three rows.
    q.content = S("_");
    EXPECT_EQ(OperationLog(db(), q).size(), 0);
    q.content.clear();
    // The empty content no longer narrows the list, and type 3 alone picks out the card change in
    // row 3.
    q.type = 3;
    EXPECT_EQ(OperationLog(db(), q).size(), 1);
}

} // namespace

namespace {

class CatalogueTest : public SettingsTest {};

TEST_F(CatalogueTest, FeeClassOneIsNeverListedAndBlanksDoNotNarrow)
{
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (3, '医保'), (4, '公医')"));
    test::commitRows(db(), S("INSERT INTO IC_YBBRLB (YBLB00, YBMC00, YBZXLB, FBBH00) VALUES ('31', '市职工医保', '3', 3), "
                              "('32', '市居民医保', '4', 3), ('11', '自费类', '1', 1)"));
    test::commitRows(db(), S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, PYSM00) VALUES (9001, '阿莫西林', 'AMXL')"));
    // Class 1 is given both an insurance type and a mapping, so its absence from every list below
    // is due to the rule and not to missing rows. Class 4 has neither.
    test::commitRows(db(), S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYP00, ZFBL00, XMJE00) VALUES "
                              "(9001, 3, '3', '31', 'Y', 0.1, 12.5), (9001, 3, '4', '32', 'Y', 0.2, 12.5), "
                              "(9001, 1, '1', '11', 'Y', 1, 12.5)"));
    const db::ResultSet classes = CatalogueFeeClasses(db());
    ASSERT_EQ(classes.size(), 2);
    EXPECT_EQ(classes[0].str(u"FBMC00"), S("医保"));
    // The blanks around the class name are ignored. The types come back in an order other than
    // that of their codes: '32' stands before '31'.
    EXPECT_EQ(CatalogueInsuranceTypes(db(), S(" 医保 ")), (QStringList{S("市居民医保"), S("市职工医保")}));
    EXPECT_TRUE(CatalogueInsuranceTypes(db(), S("公医")).isEmpty());
    EXPECT_TRUE(CatalogueInsuranceTypes(db(), S("自费")).isEmpty());
    // Empty class and type names set no condition, so both mappings of class 3 are found, while
    // the third, of class 1, stays out.
    EXPECT_EQ(CatalogueMappings(db(), true, QString(), QString()).size(), 2);
    const db::ResultSet one = CatalogueMappings(db(), true, S("医保"), S("市职工医保"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].str(u"XMMC00"), S("阿莫西林"));
    // All seeded mappings have SFYP00 'Y', so asking for the other kind finds none.
    EXPECT_TRUE(CatalogueMappings(db(), false, QString(), QString()).empty());
}

} // namespace

namespace {

class StockTakingTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        test::commitRows(db(), S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (601, '西药房', '2', '1'), (602, '中药房', '2', '1')"));
        test::commitRows(db(), S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00) VALUES (9001, '阿莫西林胶囊', '0.25g*24', 'YP001'), "
                                  "(9002, '维生素C片', NULL, 'YP002')"));
        test::commitRows(db(), S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYP00, YBXMBH, YBFPMC, SFYBXM) VALUES "
                                  "(9001, 3, '3', '31', 'Y', 'X001', '西药费', 'Y')"));
        // Two counts fall on the 14th in different departments and one on the 13th. Drug 9001 has
        // an insurance mapping and 9002 has none. The first remark contains a line break, which
        // has to be dealt with in a request made of single lines.
        test::commitRows(db(), S("INSERT INTO YF_YPPD00 (PDID00, PDRQ00, YFBMBH, YPNM00, PDDW00, YPLSJ0, PDSL00, KCSL00, BZ0000) VALUES "
                                  "(1, '20261214', 601, 9001, '盒', 12.5, 10, 9.5, '盘亏\r\n半盒'), "
                                  "(2, '20261214', 602, 9002, '瓶', 3, 20, 20, NULL), "
                                  "(3, '20261213', 601, 9002, '瓶', 3, 5, 5, NULL)"));
    }
    // Shows the marks of one date as a single text in the order of PDID00, with "-" for a line
    // that has none. Two untouched lines thus read "-,-".
    QString flags(const char* date)
    {
        QStringList f;
        for (const db::Row& r : db().query(S("SELECT COALESCE(YBFSBZ, '-') AS F FROM YF_YPPD00 WHERE PDRQ00 = :d ORDER BY PDID00"),
                                           {{S("d"), S(date)}}))
            f << r.str(u"F");
        return f.join(u',');
    }
    // Runs one exchange with a chosen outcome: writes is what the sender reports and accepts is
    // what the insurer replies. The department is -1, which takes in the lines of both
    // departments. If sent is given, it receives the request lines, even when the write is then
    // reported as failed.
    bool exchange(StockTakingKind kind, const char* date, bool writes, bool accepts, QStringList* sent = nullptr)
    {
        return ExchangeStockTaking(
            db(), ask, kind, S(date), -1, S("3"), S("20261216"),
            [&](const QStringList& lines) {
                if (sent)
                    *sent = lines;
                return writes;
            },
            [&] { return accepts; });
    }
};

TEST_F(StockTakingTest, TheRequestMatchesTheGoldenFile)
{
    // The expected text is looked up beside this source file, so the test needs the source tree
    // when it runs. Text mode and the skipped empty parts keep line endings and a final newline
    // from mattering.
    QFile golden(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(S("StockTakingRequest.golden")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(StockTakingRequest(db(), S("20261214"), -1, S("3")), expected);
    // A date without any counts still gives a request of 7 lines.
    EXPECT_EQ(StockTakingRequest(db(), S("20261212"), -1, S("3")).size(), 7);
    // The reversal request ends with the year and month of the date, so 20261214 becomes 202612.
    EXPECT_EQ(StockTakingReversalRequest(S("20261214")).last(), S("pdyf00=202612"));
    StockTakingFilter f{QDate(2026, 12, 13), QDate(2026, 12, 14), 601, S("3"), false};
    const db::ResultSet rows = StockTakingLines(db(), f);
    // Department 601 has one line on each day. The drug without a mapping was counted on the 13th
    // and comes first, with a placeholder for its missing insurance code.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].str(u"YBXMBH"), S("无"));
    EXPECT_EQ(rows[1].str(u"YBXMBH"), S("X001"));
    EXPECT_EQ(rows[1].str(u"FSZT00"), S("未发送"));
}

// A refused reply leaves the lines unmarked; an accepted one marks them sent with the day; a
// second send of the same date is refused before anything is written.
TEST_F(StockTakingTest, RepliesSettleTheMarks)
{
    EXPECT_FALSE(exchange(StockTakingKind::Send, "20261214", true, false));
    EXPECT_EQ(flags("20261214"), S("-,-"));
    // The write fails here although the reply would have been an acceptance. A request that did
    // not go out must leave the lines unmarked, so the date can be tried again.
    EXPECT_FALSE(exchange(StockTakingKind::Send, "20261214", false, true));
    EXPECT_EQ(flags("20261214"), S("-,-"));
    QStringList sent;
    EXPECT_TRUE(exchange(StockTakingKind::Send, "20261214", true, true, &sent));
    EXPECT_EQ(sent.first(), S("[ypkcpd]"));
    EXPECT_EQ(flags("20261214"), S("1,1"));
    // The stored day is the one passed in by the caller, the 16th, and not the date of the
    // stock-taking.
    EXPECT_EQ(db().queryValue(S("SELECT YBFSSJ FROM YF_YPPD00 WHERE PDID00 = 1")).toString(), S("20261216"));
    // The sender sets this flag when it is called. False afterwards shows that the refusal came
    // before anything was handed over.
    bool written = false;
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ExchangeStockTaking(db(), ask, StockTakingKind::Send, S("20261214"), -1, S("3"), S("20261216"),
                                     [&](const QStringList&) { return written = true; }, [] { return true; }));
    EXPECT_FALSE(written);
    EXPECT_EQ(flags("20261214"), S("1,1"));
    // Reversed, the date is listed as not sent again and may be sent again.
    EXPECT_TRUE(exchange(StockTakingKind::Reverse, "20261214", true, true, &sent));
    EXPECT_EQ(sent.first(), S("[ypkcpdcx]"));
    EXPECT_EQ(flags("20261214"), S("2,2"));
    // A reversed line carries the mark "2" rather than none, so the list of lines not sent has to
    // include it; both lines are expected.
    StockTakingFilter f{QDate(2026, 12, 14), QDate(2026, 12, 14), -1, S("3"), false};
    EXPECT_EQ(StockTakingLines(db(), f).size(), 2);
    EXPECT_TRUE(exchange(StockTakingKind::Send, "20261214", true, true));
    EXPECT_EQ(flags("20261214"), S("1,1"));
}

// The program stops between the reply and the mark: the mark under way is settled as sent at the
// next start and the cashier told, so the date is not sent twice.
TEST_F(StockTakingTest, AStopBetweenReplyAndMarkIsSettledAtTheNextStart)
{
    // Setting the mark without the rest of the exchange leaves the rows as a stop at that point
    // would: marked "S", with no settled result.
    ASSERT_TRUE(MarkStockTakingUnderWay(db(), StockTakingKind::Send, S("20261214"), -1));
    EXPECT_EQ(flags("20261214"), S("S,S"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(ReconcileStockTakingMarks(db(), ask, S("20261216")), QStringList{S("发送 20261214")});
    EXPECT_TRUE(ask.last().text.contains(S("20261214")));
    EXPECT_EQ(flags("20261214"), S("1,1"));
    // A second pass finds nothing under way, so running the settlement at each start does not
    // repeat the message or change the marks.
    EXPECT_TRUE(ReconcileStockTakingMarks(db(), ask, S("20261216")).isEmpty());
}

// The child workstation of the test below: it sends the stock-taking, and once the insurer has
// accepted it, it waits to be killed before the lines are marked sent.
TEST(StockTakingKillChild, DISABLED_SendsAndWaitsAfterTheReply)
{
    // The parent passes the file name in the environment. Without it the test skips itself, so
    // running the disabled tests by hand does not start an exchange.
    const QString readyFile = qEnvironmentVariable(StockTakingReadyFileEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by StockTakingTest only";
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(StockTakingDatabaseEnv)));
    test::ScriptedAnswers childAsk;
    ExchangeStockTaking(
        *c, childAsk, StockTakingKind::Send, S("20261214"), -1, S("3"), S("20261216"), [](const QStringList&) { return true; },
        [&] {
            // The text is written under a temporary name and renamed when complete. The waiting
            // parent can then take the file's appearance as the signal without reading a
            // half-written one.
            QFile ready(readyFile + S(".part"));
            if (!ready.open(QIODevice::WriteOnly))
                std::abort();
            // Counts the lines marked "S" at the moment of acceptance. The number travels to the
            // parent in the ready file, where two are expected.
            const QString marks =
                c->queryValue(S("SELECT COUNT(*) FROM YF_YPPD00 WHERE PDRQ00 = '20261214' AND YBFSBZ = 'S'")).toString();
            ready.write("accepted, under way " + marks.toUtf8());
            ready.close();
            QFile::rename(readyFile + S(".part"), readyFile);
            // The sleep gives the parent time to kill this process. If that does not happen, the
            // abort ends it before the exchange can go on to mark the lines sent; the return
            // merely satisfies the signature.
            QThread::sleep(120);
            std::abort();
            return true;
        });
    // Reached only if the exchange comes back by itself, for instance because it was refused
    // before asking for the reply.
    FAIL() << "the exchange ended instead of waiting";
}

// A workstation killed after the insurer accepted the stock-taking but before it marked the lines:
// the marks under way stay committed, and the next start settles them as sent and tells the cashier,
// so the date is not sent a second time.
TEST_F(StockTakingTest, AWorkstationKilledBetweenReplyAndMarkIsSettledAtTheNextStart)
{
    test::ChildStation child("StockTakingKillChild.*", StockTakingReadyFileEnv, StockTakingDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    EXPECT_EQ(child.readyText(), S("accepted, under way 2"));

    // A new connection sees committed data alone, so finding "S,S" through it shows that the
    // child's marks outlived the child.
    auto fresh = test::database().connect(S("Fresh"));
    // If the killed process still held a lock, a statement here could wait without end. The limit
    // turns that into a failure after ten seconds.
    if (fresh->dialect().isPostgres())
        fresh->query(S("SELECT set_config('lock_timeout', '10s', false)"));
    EXPECT_EQ(flags("20261214"), S("S,S"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(ReconcileStockTakingMarks(*fresh, ask, S("20261216")), QStringList{S("发送 20261214")});
    // The insurer's acceptance was not recorded, so the message asks the cashier to check with the
    // insurance centre although the lines are settled as sent.
    EXPECT_TRUE(ask.last().text.contains(S("请与医保中心核对")));
    EXPECT_EQ(flags("20261214"), S("1,1"));
    // The date now counts as sent: a second send is refused before anything is written.
    bool written = false;
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ExchangeStockTaking(*fresh, ask, StockTakingKind::Send, S("20261214"), -1, S("3"), S("20261216"),
                                     [&](const QStringList&) { return written = true; }, [] { return true; }));
    EXPECT_FALSE(written);
}

} // namespace

namespace {

class ExchangeLogTest : public SettingsTest {};

// A card finds its active holder's rows only; an inactive card finds none; the moments bound both ends.
TEST_F(ExchangeLogTest, TheLogIsReadByPeriodCardNameAndNumber)
{
    // The cards differ in ZT0000: '1' counts as active, '2' does not. Each belongs to a patient
    // who has rows in the log.
    test::commitRows(db(), S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C1', 7101, '1'), ('C2', 7102, '2')"));
    test::commitRows(db(), S("INSERT INTO BM_YBJKRZ (ID0000, BRID00, GHH000, BRXM00, CZRQ00, CZSJ00) VALUES "
                              "(1, '7101', 'G1', '甲', '20261214', '08:00:00'), (2, '7102', 'G2', '乙', '20261214', '09:00:00'), "
                              "(3, '7101', 'G3', '甲', '20261214', '23:59:59'), (4, '7101', 'G4', '甲', '20261215', '00:00:00')"));
    ExchangeLogQuery q{QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), {}, {}, {}};
    // Row 3 falls on the last second of the period and counts; row 4, one second later, does not.
    // That leaves three of the four rows.
    EXPECT_EQ(InsuranceExchangeLog(db(), q).size(), 3);
    q.cardNo = S("C1");
    EXPECT_EQ(InsuranceExchangeLog(db(), q).size(), 2);
    q.cardNo = S("C2");
    // Patient 7102 does have a row in the period, so the empty result comes from the state of the
    // card.
    EXPECT_EQ(InsuranceExchangeLog(db(), q).size(), 0);
    q.cardNo.clear();
    q.regNo = S(" G2 ");
    // The registration number is typed with blanks around it and still finds its row. The card
    // number was cleared first because the conditions work together.
    EXPECT_EQ(InsuranceExchangeLog(db(), q).size(), 1);
    q.regNo.clear();
    q.name = S("甲");
    EXPECT_EQ(InsuranceExchangeLog(db(), q).size(), 2);
}

} // namespace

namespace {

class AddressTest : public SettingsTest {};

TEST_F(AddressTest, EntriesHangUnderTheLevelAbove)
{
    AddressDictionary a(db());
    a.reload(0);
    a.add(ask, {});
    // The entry lists the name, two search codes, the level, the parent and the default flag. A
    // province is level 1 and has no parent, which is written as 0.
    ASSERT_TRUE(a.save(ask, {S("广东省"), S(""), S(""), 1, 0, true}));
    EXPECT_FALSE(a.takeRefusal());
    // The number is assigned when the row is stored, so it is read back from the current row; the
    // city below needs it as its parent.
    const qint64 province = a.rows()[a.current()].integer(u"XXZDID");
    EXPECT_EQ(a.rows()[a.current()].integer(u"FJDID0"), 0);
    EXPECT_EQ(a.parentsFor(1).size(), 1u);
    // The choices for a level start with an entry numbered 0, followed by the places one level up.
    // Level 1 has just that first entry, and level 2 has it and the province.
    const auto cities = a.parentsFor(2);
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[0].second, 0);
    EXPECT_EQ(cities[1], (std::pair{S("广东省"), province}));

    a.add(ask, {});
    a.save(ask, {S("广州市"), S(""), S(""), 2, province, false});
    const qint64 city = a.rows()[a.current()].integer(u"XXZDID");
    EXPECT_EQ(a.entryOf(a.current()).parent, province);
    EXPECT_FALSE(a.entryOf(a.current()).isDefault);
    // A town placed under the province (a level too high) is refused.
    a.add(ask, {});
    // A town is level 3 and needs a parent of level 2, but the province is level 1. The same town
    // is accepted below once the city is its parent.
    a.save(ask, {S("石牌街"), S(""), S(""), 3, province, false});
    auto refusal = a.takeRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->first, S("请选择上一级的所属地方!"));
    a.add(ask, {});
    a.save(ask, {S("石牌街"), S(""), S(""), 3, city, false});
    EXPECT_FALSE(a.takeRefusal());
    // The empty choice and one town: the attempt under the province left no second town behind.
    EXPECT_EQ(a.parentsFor(4).size(), 2u);
    // Without a level nothing is called.
    a.add(ask, {});
    ask.answer(Answer::Ok);
    // Level 0 means that none was chosen. This is caught before the procedure with a message,
    // which is why an answer is scripted and save itself returns false.
    EXPECT_FALSE(a.save(ask, {S("无级别"), S(""), S(""), 0, 0, false}));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXZD")).toInt(), 3);
    // An entry with entries below stays.
    a.reload(0);
    // The removal goes by index, so the test first makes sure that index 0 is the province. A
    // place with nothing below it could be deleted, and the refusal would not come.
    ASSERT_EQ(a.entryOf(0).level, 1);
    a.remove(a.entryOf(0));
    EXPECT_TRUE(a.takeRefusal());
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXZD")).toInt(), 3);
    // Unchecking the default place and moving asks about the change.
    a.select(1);
    AddressEntry changed = a.entryOf(1);
    // Turning the flag over, rather than setting it to a fixed value, guarantees a difference from
    // the stored entry whichever way it stood.
    changed.isDefault = !changed.isDefault;
    ask.answer(Answer::No);
    a.beforeRowMove(ask, changed);
    EXPECT_EQ(ask.last().caption, S("修改确认"));
}

} // namespace

namespace {

class DepartmentClassTest : public SettingsTest {};

// A department must be picked: a typed name alone is refused before the procedure; a pair is
// stored once.
TEST_F(DepartmentClassTest, ADepartmentTypedButNotPickedIsRefused)
{
    test::commitRows(db(), S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (205, '中医科', '1', '1')"));
    test::commitRows(db(), S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, SFYX00) VALUES (1, '普通', 'Y'), (2, '专家', 'Y')"));
    DepartmentClasses m(db());
    m.reload(0);
    ASSERT_EQ(m.classes().size(), 2);
    m.add(ask, {});
    ask.answer(Answer::Ok);
    // The entry holds the department's number and name, the class's number and name, and a flag.
    // Number 0 means that the name was typed without picking a department from the list.
    EXPECT_FALSE(m.save(ask, {0, S("中医"), 1, S("普通"), false}));
    EXPECT_EQ(ask.last().text, S("请从科室列表中选择科室!"));
    ask.answer(Answer::Ok);
    // The reverse case has a picked number but an empty name. It is refused as incomplete, with a
    // different message.
    EXPECT_FALSE(m.save(ask, {205, S(""), 1, S("普通"), false}));
    EXPECT_EQ(ask.last().text, S("你所输入的数据不完整,请重新输入!"));
    ASSERT_TRUE(m.save(ask, {205, S("中医科"), 2, S("专家"), true}));
    EXPECT_FALSE(m.takeRefusal());
    ASSERT_EQ(m.rows().size(), 1);
    // The flag given as true is stored as "Y".
    EXPECT_EQ(m.rows()[0].str(u"BKSZY0"), S("Y"));
    m.add(ask, {});
    // The flag differs from the stored row, yet the save is refused: department and class alone
    // make the pair. The refusal is fetched with takeRefusal, unlike the two messages above that
    // came through ask.
    m.save(ask, {205, S("中医科"), 2, S("专家"), false});
    EXPECT_TRUE(m.takeRefusal());
    EXPECT_EQ(m.rows().size(), 1);
    m.remove(m.entryOf(0));
    EXPECT_TRUE(m.rows().empty());
}

} // namespace
