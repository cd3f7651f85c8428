/*
 * Covers how charge parameters and operator settings stored as text reach their typed global
 * values. The plain tests look at the definition tables and push single texts through them,
 * putting each value back afterwards. The fixture tests store rows, call load() and read the
 * globals it fills, often twice in one test to see which values are reset and which survive.
 * Because the globals outlive a load, the tests plant values beforehand wherever a fallback could
 * be mistaken for a value left alone. The list load() returns holds the warnings meant for the
 * operator.
 */
#include "SessionFixture.h"

#include <QFile>
#include <set>
#include <gtest/gtest.h>

using namespace his;
using namespace his::session;

namespace {

class ChargeParameterLoad : public test::SessionTest {};

// Converts one stored text through the definition that fills `value`.
template <class T>
T converted(const T& value, const char* stored)
{
    // A definition is found by the address of the field it fills, so the argument has to be the
    // global field itself and never a copy. The pointer type must match exactly as well: get_if
    // gives null for a target of another type, and the search goes on.
    for (const ParamDef& d : systemParameterDefs()) {
        const auto* target = std::get_if<T*>(&d.target);
        if (target && *target == &value) {
            const T before = value;
            // The conversion writes straight into the global behind value. A failure is recorded,
            // but the code runs on so that the old value is still put back.
            if (!convertParameter(d, QString::fromUtf8(stored)))
                ADD_FAILURE() << "does not convert: " << stored;
            const T after = value;
            // The cast is allowed because the object behind the reference is not const. Restoring
            // it keeps one conversion from changing what later checks see.
            const_cast<T&>(value) = before;
            return after;
        }
    }
    // Reached when no definition targets the field, for example after its type was changed in one
    // place only.
    ADD_FAILURE() << "no definition";
    return T();
}

TEST(ParameterDefinitions, OneDefinitionPerValueAndTheDocumentedDefaults)
{
    // Targets of different types are reduced to plain addresses. A second insert of the same
    // address returns false, which exposes two definitions that would overwrite each other.
    std::set<const void*> targets;
    for (const ParamDef& d : systemParameterDefs())
        EXPECT_TRUE(targets.insert(std::visit([](auto* p) { return static_cast<const void*>(p); }, d.target)).second) << d.name.toStdString();
    // The system parameters have only a lower bound, while the operator settings are counted
    // exactly, so adding one of those means changing the number here.
    EXPECT_GT(systemParameterDefs().size(), 280u);
    EXPECT_EQ(operatorSettingDefs().size(), 23u);
    // These read the live globals and not the definitions, so they hold only as long as nothing
    // run earlier has left other values behind.
    EXPECT_EQ(chargeParameters.invoicePaper.paramNewfpgs, false);
    EXPECT_EQ(chargeParameters.lists.subReportSplitRows, 25);
    EXPECT_EQ(chargeParameters.invoicePaper.invoicePageHeight, 97.1);
    EXPECT_EQ(chargeParameters.payments.depositNonCashLimit, Money::fromYuan(100));
    EXPECT_EQ(chargeParameters.accounts.yjjtkqkyspzsz, "$00FFB9DC");
    EXPECT_EQ(chargeParameters.operatorLookup.lookupRecordCount, 10);
    EXPECT_EQ(chargeParameters.rounding.moneyRoundFormat, "0.00");
}

TEST(ParameterKinds, EachKindConverts)
{
    EXPECT_EQ(converted(chargeParameters.insurance.paramGyzhpdbz, " Y "), " Y ");            // text as stored
    EXPECT_EQ(converted(chargeParameters.reports.bbtjsfjqzds, " Y "), "Y");           // trimmed
    EXPECT_EQ(converted(chargeParameters.slips.zyQddysfgjnrcdzdhh, " y "), "Y");    // upper case
    EXPECT_TRUE(converted(chargeParameters.invoicePaper.paramNewfpgs, " Y "));                  // flag, trimmed
    EXPECT_FALSE(converted(chargeParameters.reports.ghftc, "y"));                     // flag: upper-case Y only
    EXPECT_FALSE(converted(chargeParameters.payments.allowTotalAdjust, "Y "));              // flag compared as stored
    EXPECT_TRUE(converted(chargeParameters.settle.sftswf, "y "));                    // flag, any case
    EXPECT_EQ(converted(chargeParameters.lists.subReportSplitRows, " 40 "), 40);         // integer
    // Only the low byte is kept: 300 - 256 = 44.
    EXPECT_EQ(converted(chargeParameters.rounding.rxAmountDigits, "300"), 44);              // small integer keeps one byte
    EXPECT_EQ(converted(chargeParameters.invoicePaper.invoicePageHeight, "101.5"), 101.5);      // number
    EXPECT_EQ(converted(chargeParameters.registration.xmybzlfid, "abc"), 0);               // id, 0 for no number
    EXPECT_EQ(converted(chargeParameters.patients.paramXtBrbykfb, " 14 "), 14);             // id
    EXPECT_EQ(converted(chargeParameters.patients.paramXtBrbykfb, "14.0"), 14);
    // A fraction of zero is still a whole number, so 14.0 gives 14, but 14.5 is neither cut nor
    // rounded and gives 0.
    EXPECT_EQ(converted(chargeParameters.patients.paramXtBrbykfb, "14.5"), 0);
    EXPECT_EQ(converted(chargeParameters.patients.paramXtBrbykfb, "abc"), 0);
    EXPECT_EQ(converted(chargeParameters.patients.cardFeeItemId, " 501 "), 501);             // ids are whole numbers:
    EXPECT_EQ(converted(chargeParameters.patients.cardFeeItemId, "501.5"), 0);              // a fraction names no item
    EXPECT_EQ(converted(chargeParameters.charge.lscfhjbryf, "3.5"), 0);
    EXPECT_EQ(converted(chargeParameters.payments.depositLimitAmount, " 500.50 "), Money::fromFen(50050));  // amount
    // The first character is taken without trimming, so the leading space wins over the G. The
    // next check trims first and gets the Y.
    EXPECT_EQ(converted(chargeParameters.charge.mzsfFybxjjzyxqc, " G"), " ");        // character
    EXPECT_EQ(converted(chargeParameters.accounts.depositOverLimitConfirm, " Yes"), "Y");   // character of the trimmed value
    // The list is trimmed and closed with a comma at both ends, so that a search for ",1," finds 1
    // but not 11. An empty text still gets both commas.
    EXPECT_EQ(converted(chargeParameters.registration.depositRegFeeClasses, " 1,2 "), ",1,2,"); // list
    EXPECT_EQ(converted(chargeParameters.registration.depositRegFeeClasses, ""), ",,");
    // The unit sets the decimals: 角 is a tenth of a yuan and gives one, 分 is a hundredth and gives
    // two.
    EXPECT_EQ(converted(chargeParameters.rounding.moneyRoundFormat, " 角 "), "0.0");        // money format
    EXPECT_EQ(converted(chargeParameters.rounding.moneyRoundFormat, "分"), "0.00");
}

TEST(ParameterKinds, Pairs)
{
    struct Case { const char* stored; double a, b; };
    // Without a comma the number goes to the second value and the first is 0, as "15" shows. After
    // the comma two digits count, so 120 becomes 12.
    const Case slotCases[] = {{"15,20", 15, 20}, {"15,120", 15, 12}, {"15", 0, 15}, {"abc", 0, 0}};
    // The two halves have separate definitions that read the same stored text, so each text is
    // converted once for each half.
    for (const Case& c : slotCases) {
        EXPECT_EQ(converted(chargeParameters.slips.nnghdtlA, c.stored), c.a) << c.stored;
        EXPECT_EQ(converted(chargeParameters.slips.nnghdtlB, c.stored), c.b) << c.stored;
    }
    // Here each half falls back on its own default, 12 for the first and 10 for the second. "7,x"
    // keeps the 7 and takes 10, and a lone "8" again fills the second half.
    const Case pages[] = {{"11.5, 9", 11.5, 9}, {"abc", 12, 10}, {"8", 12, 8}, {"7,x", 7, 10}};
    for (const Case& c : pages) {
        EXPECT_EQ(converted(chargeParameters.invoice.mzFpgs00A, c.stored), c.a) << c.stored;
        EXPECT_EQ(converted(chargeParameters.invoice.mzFpgs00B, c.stored), c.b) << c.stored;
    }
}

TEST_F(ChargeParameterLoad, LoadFillsValuesAndWrongKindsFallBackToTheirDefaults)
{
    setParameter(QStringLiteral("SF_SFCYSSWR"), QStringLiteral(" Y "));
    setParameter(QStringLiteral("XT_JEQZ00"), QStringLiteral("角"));
    setParameter(QStringLiteral("SF_YJXMYXTS"), QStringLiteral("a week"));     // integer, wrong kind
    setParameter(QStringLiteral("SF_MZYJJXZ"), QStringLiteral("lots"));       // amount, wrong kind
    setParameter(QStringLiteral("SF_FPHeigh"), QStringLiteral("99.5"));
    setParameter(QStringLiteral("SF_SFCKJDDW"), QStringLiteral("X"));
    setParameter(QStringLiteral("SF_SFXMYBJK"), QStringLiteral("Y"));           // last batch
    setParameter(QStringLiteral("SF_FPDYXS "), QStringLiteral("Y"));           // name compared trimmed
    setParameter(QStringLiteral("SF_GHFTC "), QStringLiteral("Y"));            // name compared exactly
    setParameter(QStringLiteral("SF_XZXGTBLBCS"), QStringLiteral("3"), QStringLiteral(" 备注一 "));
    setParameter(QStringLiteral("SF_BRXXDHHMDY8WKZ"), QStringLiteral("m"));    // from the cache, upper-cased
    // Planted so that the 7 expected below proves the default was written. Without it an untouched
    // field would pass too.
    chargeParameters.charge.yjxmyxts = 99;
    // A number or amount of the wrong kind falls back silently and adds no warning.
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(chargeParameters.rounding.useRoundHalfUp, "Y");
    EXPECT_EQ(chargeParameters.rounding.moneyRoundFormat, "0.0");
    EXPECT_EQ(chargeParameters.charge.yjxmyxts, 7);
    EXPECT_EQ(chargeParameters.payments.depositLimitAmount, Money());
    EXPECT_EQ(chargeParameters.invoicePaper.invoicePageHeight, 99.5);
    EXPECT_EQ(chargeParameters.settle.sfckjddw, 1);
    EXPECT_TRUE(chargeParameters.insurance.paramSfxmybjk);
    // Both names were stored with a trailing space. This one is still found, while SF_GHFTC is not
    // and leaves its flag false.
    EXPECT_EQ(chargeParameters.invoice.fpdyxs, "Y");
    EXPECT_FALSE(chargeParameters.reports.ghftc);
    EXPECT_EQ(chargeParameters.charge.xzxgtblbcs, 3);
    // The remark of the row, its third column here, goes into a global of its own and is trimmed.
    EXPECT_EQ(gParamXzxgtblbcsRemark, "备注一");
    EXPECT_EQ(chargeParameters.patients.phoneNumberCheck, "M");
    EXPECT_EQ(chargeParameters.feeDesk.paramMztsbzgxbm, "0");
}

TEST_F(ChargeParameterLoad, ResetValuesReturnToDefaultsAndOthersKeepTheirValue)
{
    setParameter(QStringLiteral("SF_EJBBCFHS"), QStringLiteral("40"));   // reset
    setParameter(QStringLiteral("SF_YJXMYXTS"), QStringLiteral("9"));    // kept
    setParameter(QStringLiteral("SF_GHDLX0"), QStringLiteral(" 9 "));
    setParameter(QStringLiteral("SF_MZSFJJBSJ"), QStringLiteral("17:30:00"));
    load();
    EXPECT_EQ(chargeParameters.lists.subReportSplitRows, 40);
    EXPECT_EQ(chargeParameters.regSlip.regSlipType, "9");
    // With the rows gone the second load finds nothing stored, which separates values that return
    // to their default from values that are only written when a row exists.
    exec(QStringLiteral("DELETE FROM XT_XTCS00"));
    // The handover time has no fixed default. Without a stored row it takes the time of day from
    // the clock, hence 16:05:09 below.
    fixedClock.set(QDateTime(QDate(2026, 12, 14), QTime(16, 5, 9)));
    load();
    EXPECT_EQ(chargeParameters.lists.subReportSplitRows, 25);
    // Still the 9 from the first load, although its default is 7.
    EXPECT_EQ(chargeParameters.charge.yjxmyxts, 9);
    EXPECT_EQ(chargeParameters.regSlip.regSlipType, "100001");
    EXPECT_EQ(chargeParameters.lists.cashierHandoverTime, "16:05:09");
}

TEST_F(ChargeParameterLoad, OperatorSettingsSurviveAReloginExceptTheResetOnes)
{
    // Stands for a printer already read from Login.INI. The operator's SF_FPPrinterM below must
    // not replace it, whereas SF_GHDPrinterM does set the registration slip printer.
    gInvoicePrinter = QStringLiteral("Login.INI 发票打印机");
    setSetting(7, QStringLiteral("MZFP00"), QStringLiteral(" Y "));
    setSetting(7, QStringLiteral("NEWFPGS"), QStringLiteral("Y"));
    setSetting(7, QStringLiteral("SF_QYKPXT"), QStringLiteral("Y"));
    setSetting(7, QStringLiteral("RTNRUM"), QStringLiteral(" 20 "));
    setSetting(7, QStringLiteral("SF_FPPrinterM"), QStringLiteral("操作员发票打印机"));
    setSetting(7, QStringLiteral("SF_GHDPrinterM"), QStringLiteral("挂号单打印机"));
    // If case were ignored, this row would compete with MZFP00 and could turn the Y into N.
    setSetting(7, QStringLiteral("mzfp00"), QStringLiteral("N"));   // keys compared with case
    setSetting(8, QStringLiteral("RTNRUM"), QStringLiteral("many")); // wrong kind
    load();
    EXPECT_EQ(chargeParameters.operatorPrinting.printInvoiceDirect, "Y");
    EXPECT_EQ(chargeParameters.operatorPrinting.useNewInvoiceFormat, "Y");
    EXPECT_EQ(chargeParameters.operatorPrinting.useInvoicingSystem, "Y");
    EXPECT_EQ(chargeParameters.operatorLookup.lookupRecordCount, 20);
    EXPECT_EQ(gInvoicePrinter, "Login.INI 发票打印机");
    EXPECT_EQ(gRegSlipPrinter, "挂号单打印机");

    // Operator 8 has a single row, so whatever else holds after this load is either a reset value
    // or one left over from operator 7.
    gOperatorId = 8;
    load();
    // Carried over from operator 7, as is the slip printer below. The next two return to their
    // defaults, and the unreadable "many" gives 10 and not the earlier 20.
    EXPECT_EQ(chargeParameters.operatorPrinting.printInvoiceDirect, "Y");
    EXPECT_EQ(chargeParameters.operatorPrinting.useNewInvoiceFormat, "");
    EXPECT_EQ(chargeParameters.operatorPrinting.useInvoicingSystem, "N");
    EXPECT_EQ(chargeParameters.operatorLookup.lookupRecordCount, 10);
    EXPECT_EQ(gRegSlipPrinter, "挂号单打印机");
}

TEST_F(ChargeParameterLoad, HealthCardPrefix)
{
    struct Case { const char* stored; const char* prefix; int length; bool warns; };
    // With a semicolon the text splits into prefix and length. Without one, a number is taken as
    // the length and leaves the prefix empty, so "8888" means length 8888. Other text becomes the
    // prefix with length 0 and a warning, except N, which is also the default when no row exists.
    const Case cases[] = {{"8888;4", "8888", 4, false}, {"8888", "", 8888, false}, {"ABCD", "ABCD", 0, true},
                          {"N", "N", 0, false},         {nullptr, "N", 0, false}};
    for (const Case& c : cases) {
        // The row of the case before must go, or the null case would still find a stored value.
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        if (c.stored)
            setParameter(QStringLiteral("JK_JMJKKHQZ"), QString::fromLatin1(c.stored));
        const QStringList warnings = load();
        EXPECT_EQ(gHealthCardPrefix, QString::fromLatin1(c.prefix)) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(gHealthCardPrefixLen, c.length);
        EXPECT_EQ(warnings, c.warns ? QStringList{QStringLiteral("配置JK_JMJKKHQZ参数出错，请联系管理员！")} : QStringList());
    }
}

TEST_F(ChargeParameterLoad, RoundingMethodsOutsideTheirValuesFallBackWithAWarning)
{
    struct Case { const char* name; const char* stored; int value; bool warns; };
    // 257 shows that the range is checked on the full number: cut to one byte it would be 1 and
    // pass as allowed.
    const Case cases[] = {{"YF_CFMXJE_CZFS", "1", 1, false},   {"YF_CFMXJE_CZFS", " 0 ", 0, false},
                          {"YF_CFMXJE_CZFS", "2", 0, true},    {"YF_CFMXJE_CZFS", "257", 0, true},
                          {"YF_CFMXJE_CZFS", "-1", 0, true},   {"YF_CFMXJE_CZFS", "up", 0, true},
                          {"YF_CFZJE_CZFS", "9", 0, true},     {"YF_CFZJE_CZFS_YB", "3", 0, true}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        setParameter(name, QString::fromLatin1(c.stored));
        // Starting from 1 makes the fallback to 0 visible, since a value merely left alone would
        // stay 1.
        chargeParameters.rounding.rxAmountRounding = chargeParameters.charge.yfCfzjeCzfs = chargeParameters.charge.yfCfzjeCzfsYb = 1;
        const QStringList warnings = load();
        const int value = name == u"YF_CFMXJE_CZFS" ? chargeParameters.rounding.rxAmountRounding
                          : name == u"YF_CFZJE_CZFS" ? chargeParameters.charge.yfCfzjeCzfs
                                                     : chargeParameters.charge.yfCfzjeCzfsYb;
        EXPECT_EQ(value, c.value) << c.name << "=" << c.stored;
        // The whole list is compared, so a rejected value must give exactly one warning, with its
        // own parameter name in it.
        EXPECT_EQ(warnings, c.warns ? QStringList{QStringLiteral("配置") + name + QStringLiteral("参数出错，请联系管理员！")}
                                    : QStringList())
            << c.name << "=" << c.stored;
    }
}

TEST_F(ChargeParameterLoad, DerivedValues)
{
    exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('Z', 3, '铁路医保')"));
    exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (501, '工本费', 10.5)"));
    // The number at the end of the code counts from 1 and the arrays from 0: YBYL03 lands in
    // extraAmountKeys[2], YBYL10 in [9], and YBSM08 in [7] of the text keys.
    exec(QStringLiteral("INSERT INTO BM_YBBCLX (YBYLZD, YBBL00) VALUES ('YBYL03', 'jjzf03'), ('YBYL10', 'jjzf10'), ('YBSM08', 'sm08')"));
    // The parameter holds only the id of the fee item. The card fee is that item's price, 10.5
    // yuan or 1050 fen.
    setParameter(QStringLiteral("IC_SFDM"), QStringLiteral("501"));
    setParameter(QStringLiteral("SF_FYQDBZXXNR"), QStringLiteral("A"), QStringLiteral("清单备注"));
    gLoginSiteHospitalId = QStringLiteral("A00001");
    QFile ini(workstationDir.filePath(QStringLiteral("Login.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[特殊挂号]\r\n费别=自费\r\n挂号类别=普通\r\n");
    // Closing flushes the text to disk before load() opens the file by itself.
    ini.close();
    load();
    EXPECT_TRUE(gHasInsCategoryZ);
    EXPECT_EQ(gCardFeeAmount, Money::fromFen(1050));
    EXPECT_EQ(chargeParameters.insurance.extraAmountKeys[2], "jjzf03");
    EXPECT_EQ(chargeParameters.insurance.extraAmountKeys[9], "jjzf10");
    EXPECT_EQ(chargeParameters.insurance.extraAmountKeys[0], QString());
    EXPECT_EQ(chargeParameters.insurance.extraTextKeys[7], "sm08");
    EXPECT_EQ(chargeParameters.slips.fyqdbzxxnrA, "A");
    EXPECT_EQ(gParamFyqdbzxxnrB, "清单备注");
    EXPECT_EQ(gSiteHospitalId, "A00001");
    EXPECT_EQ(chargeParameters.specialRegistration.feeClass, "自费");
    EXPECT_EQ(chargeParameters.specialRegistration.type, "普通");
    EXPECT_EQ(chargeParameters.specialRegistration.doctorName, QString());

    // The second load has to clear what the first one derived. The category row is gone, 777 names
    // no item, and YBYL10 no longer has a row, so flag, fee and key must all be empty again.
    exec(QStringLiteral("DELETE FROM IC_YBBRLB"));
    exec(QStringLiteral("DELETE FROM BM_YBBCLX WHERE YBYLZD = 'YBYL10'"));
    setParameter(QStringLiteral("IC_SFDM"), QStringLiteral("777"));
    load();
    EXPECT_FALSE(gHasInsCategoryZ);
    EXPECT_EQ(gCardFeeAmount, Money());
    EXPECT_EQ(chargeParameters.insurance.extraAmountKeys[9], QString());
}

} // namespace
