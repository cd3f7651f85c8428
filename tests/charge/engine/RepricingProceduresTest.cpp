/*
 * Runs four charging stored procedures by name against the test database and checks both what they
 * answer and what they leave in the tables. The fixture's wrappers fill in the parameters and hand
 * them to run(), which returns the answer as a Reply; snapshot() taken before and after a call
 * shows whether a refusal, a lookup or a repeated call changed anything. Where rows are repriced
 * or converted, the tests read them back through FeeImporter or the views as well as from the
 * tables. The cases of one test share its data, so each setup is either undone or chosen to leave
 * the other cases alone.
 */
#include "charge/rows/ChargeRows.h"
#include "support/ChargeEngineDbTest.h"
#include "charge/engine/FeeImport.h"
#include "platform/db/StoredProc.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace his;
using namespace his::charge;

namespace {

// Compared with the CZRQ00 stamped on a discount record, so the test holds only while the database
// the fixture sets up yields this day.
const QString Today = QStringLiteral("20261214");
using test::m;
using test::rx;

constexpr qint64 AmoxicillinLine = 600001; // prescription 001: 12.60 x 2
constexpr qint64 IbuprofenLine = 600002;   // prescription 001: 16.80 x 1, not discounted
constexpr qint64 InfusionLine = 650003;    // order 700003: 10.00 x 2, other 4.00
constexpr qint64 InfusionSetLine = 650004; // order 700003: 3.50 x 2, not discounted

// What a procedure answers. An empty message means it agreed; system carries AS_SYSMSG, which the
// tests only require to be filled on a refusal. A bill of 0 means either that no bill was found or
// that the procedure is not the one that returns a bill.
struct Reply {
    QString message, system;
    qint64 bill = 0;
};

class Repricing : public test::ChargeEngineDbTest {
protected:

    // Runs a procedure as its callers do; `inSave` opens a save that is committed whatever the
    // reply, so a refusal that wrote anything would show.
    Reply run(const QString& name, const db::Params& params, bool inSave = true)
    {
        // Held in an optional so that the same code can run with no save open at all. It must be
        // opened before the procedure runs, because a write outside a save throws
        // std::logic_error.
        std::optional<db::SaveScope> save;
        if (inSave)
            save.emplace(db());
        db::StoredProc sp(db(), name);
        for (const auto& [key, value] : params)
            sp.set(key, value);
        sp.execProc();
        if (save)
            save->commit();
        Reply r{sp.str(QStringLiteral("AS_YHMSG0")), sp.str(QStringLiteral("AS_SYSMSG"))};
        // Only this procedure is asked for AD_DJH000; for the others bill keeps its 0.
        if (name == u"SP_SF_YJJGHZXJ_EDIT00")
            r.bill = sp.integer(QStringLiteral("AD_DJH000"));
        return r;
    }

    // Flag 0 only looks up the registration's account bill, flag 1 also turns it into a cash bill,
    // and another flag such as 2 is refused. inSave has no default here because both the lookup
    // outside a save and the refused write are tested.
    Reply registrationFee(qint64 registration, int flag, bool inSave)
    {
        return run(QStringLiteral("SP_SF_YJJGHZXJ_EDIT00"),
                   {{QStringLiteral("AD_GHID00"), double(registration)}, {QStringLiteral("AD_CZBZ00"), double(flag)}}, inSave);
    }

    // Runs outside a save, as the check writes nothing. Only fee class, certificate and patient
    // name vary between the cases; registration class and staff are fixed.
    Reply certificate(const QString& feeClass, const QString& cert, const QString& name)
    {
        return run(QStringLiteral("SP_SF_BRGHXX_YZ0000"),
                   {{QStringLiteral("AS_GHLBMC"), QStringLiteral("普通门诊")},
                    {QStringLiteral("AS_XM0000"), name},
                    {QStringLiteral("AS_FBMC00"), feeClass},
                    {QStringLiteral("AS_GFZH00"), cert},
                    {QStringLiteral("AD_GHY000"), 1001.0},
                    {QStringLiteral("AS_GHYXM0"), QStringLiteral("张敏")},
                    {QStringLiteral("AD_CZYKS0"), 201.0}},
                   false);
    }

    // doc is a prescription number when kind is "0" and an order number written as text when kind
    // is "1". The operator 1001, department 201 and doctor 3001 passed here are expected again in
    // the record the procedure writes. It always opens a save, so a test of the call without one
    // has to use run() directly.
    Reply discount(const QString& disease, const QString& doc, const QString& kind)
    {
        return run(QStringLiteral("SP_SF_YJCF00_YHDJCL"),
                   {{QStringLiteral("AS_BZMC00"), disease},
                    {QStringLiteral("AS_YJCFH0"), doc},
                    {QStringLiteral("AS_BZ0000"), kind},
                    {QStringLiteral("AD_CZY000"), 1001.0},
                    {QStringLiteral("AD_KDKS00"), 201.0},
                    {QStringLiteral("AD_KDYS00"), 3001.0},
                    {QStringLiteral("AD_FBBH00"), 1.0},
                    {QStringLiteral("AS_YBLB00"), QStringLiteral("0")},
                    {QStringLiteral("AS_YBZXLB"), QStringLiteral("0")}});
    }

    // Takes no document: the procedure finds the patient's uncharged prescriptions and orders
    // itself from the patient number.
    Reply hardship(qint64 patient, const QString& feeClass, bool inSave = true)
    {
        return run(QStringLiteral("SP_SF_YJD000_TKTSCL"),
                   {{QStringLiteral("AS_BRID00"), double(patient)},
                    {QStringLiteral("AD_CZY000"), 1001.0},
                    {QStringLiteral("AS_CZYXM0"), QStringLiteral("张敏")},
                    {QStringLiteral("AS_FBMC00"), feeClass}},
                   inSave);
    }

    // Every column of the tables the procedures write, to see what a call changed.
    QString snapshot()
    {
        // Each query is ordered by the table's own ids so that unchanged data always gives the
        // same text; without the order, equal tables could compare as different.
        QString out;
        for (const char* sql : {"SELECT * FROM SF_BRFY00 ORDER BY DJH000", "SELECT * FROM SF_FYMX00 ORDER BY DJH000, MXID00",
                                "SELECT * FROM YF_MZCFMX ORDER BY CFID00", "SELECT * FROM YJ_YWJJ00 ORDER BY ID0000",
                                "SELECT * FROM SF_YHBRJL ORDER BY JLID00"})
            for (const db::Row& r : db().query(QString::fromLatin1(sql))) {
                // The separators keep neighbouring values apart: "1" and "23" give 1|23| while
                // "12" and "3" give 12|3|.
                for (int i = 0; i < r.columnCount(); ++i)
                    out += r.at(i).toString() + u'|';
                out += u'\n';
            }
        return out;
    }

    // The statement must name its parameter :id. When nothing matches, an empty row comes back
    // instead of a failure here, and the caller's comparisons have to catch it.
    db::Row row(const QString& sql, qint64 id)
    {
        const db::ResultSet rows = db().query(sql, {{QStringLiteral("id"), id}});
        return rows.empty() ? db::Row() : rows.first();
    }
    // Counts records by CLLB00, which is "1" for a discount and "2" for a hardship entry.
    int records(const QString& kind)
    {
        return int(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL WHERE CLLB00 = :k"), {{QStringLiteral("k"), kind}})
                       .toInt());
    }
};

} // namespace

// ---- SP_SF_YJJGHZXJ_EDIT00 ----

TEST_F(Repricing, RegistrationFeeFlagZeroFindsTheAccountBillAndWritesNothingEvenOutsideASave)
{
    const QString before = snapshot();
    // A write with no save open would throw, so the lookup passing here shows that flag 0 never
    // reaches one.
    const Reply r = registrationFee(800002, 0, false);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(r.bill, RegistrationAccountBill);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Repricing, RegistrationFeeFlagOneInTheSaveMakesTheBillACashBill)
{
    const Reply r = registrationFee(800002, 1, true);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(r.bill, RegistrationAccountBill);

    const db::Row head = row(QStringLiteral("SELECT * FROM SF_BRFY00 WHERE DJH000 = :id"), RegistrationAccountBill);
    // JFLBID 0 is what makes it a cash bill. The whole 6.00 moves to ZFJE00 and JZJE00 drops to
    // zero, so the parts still add up to HJJE00.
    EXPECT_EQ(head.integer(u"JFLBID"), 0);
    EXPECT_EQ(head.integer(u"JZDH00"), 0) << "still to be settled by the charge";
    EXPECT_EQ(head.money(u"HJJE00"), m("6.00"));
    EXPECT_EQ(head.money(u"ZFJE00"), m("6.00"));
    EXPECT_EQ(head.money(u"JZJE00"), Money());
    // The lines have to move together with the header; otherwise their cash parts would no longer
    // add up to the header's 6.00.
    for (const db::Row& l : db().query(QStringLiteral("SELECT * FROM SF_FYMX00 WHERE DJH000 = :id"),
                                       {{QStringLiteral("id"), RegistrationAccountBill}})) {
        EXPECT_EQ(l.money(u"ZFJE00"), l.money(u"HJJE00"));
        EXPECT_EQ(l.money(u"JZJE00"), Money());
    }
    // The fee window adds that bill's lines as registration lines.
    FeeBill bill;
    ImportState state;
    ImportContext c;
    c.patientId = QStringLiteral("900002");
    c.feeClassNo = QStringLiteral("1");
    // The import starts at row 0 of an empty bill, so the two registration items are expected in
    // rows 0 and 1.
    int at = 0;
    FeeImporter(db(), bill, state).import(at, c, QString::number(r.bill), ImportKindBill);
    EXPECT_EQ(bill.line(0).name, QStringLiteral("挂号费"));
    EXPECT_EQ(bill.line(1).name, QStringLiteral("诊查费"));

    // Once a cash bill there is nothing more to turn, and a second save finds nothing.
    const QString after = snapshot();
    // The lookup wants an account bill, and this one now has JFLBID 0. Both flags therefore answer
    // 0, without a message.
    EXPECT_EQ(registrationFee(800002, 0, false).bill, 0);
    EXPECT_EQ(registrationFee(800002, 1, true).bill, 0);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(Repricing, RegistrationFeeFlagOneOutsideASaveIsRefusedByTheWriteGuard)
{
    const QString before = snapshot();
    // The same registration and flag succeed inside a save, so the missing save is the only reason
    // for the exception.
    EXPECT_THROW(registrationFee(800002, 1, false), std::logic_error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Repricing, RegistrationFeeFindsOnlyTheRegistrationsOpenAccountBillAndRefusesWhatItCannotDo)
{
    // One call with the state it needs. A null setup or undo means the data is used as it stands;
    // bill and message are the expected answer, where 0 and "" mean that nothing was found and
    // nothing refused.
    struct Case {
        const char* what;
        const char* setup; // and its undo, so the cases stay apart
        const char* undo;
        qint64 registration;
        int flag;
        qint64 bill;
        const char* message;
    };
    // Bill 850000 is open for the same registration and must still not be chosen. The next two
    // cases show that a filled JZDH00 or CXDJH0 rules a bill out. Registration 0 stands for none
    // and is answered silently, while 899999 is not on file and is refused under either flag.
    const Case cases[] = {
        {"the registration's own bill before an older open one",
         "INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZID00, BRID00) VALUES (850000, 0, 1, 800002, 900002)",
         "DELETE FROM SF_BRFY00 WHERE DJH000 = 850000", 800002, 0, RegistrationAccountBill, ""},
        {"a settled account bill", "UPDATE SF_BRFY00 SET JZDH00 = 990001 WHERE DJH000 = 860002",
         "UPDATE SF_BRFY00 SET JZDH00 = 0 WHERE DJH000 = 860002", 800002, 0, 0, ""},
        {"a reversal bill", "UPDATE SF_BRFY00 SET CXDJH0 = 700001 WHERE DJH000 = 860002",
         "UPDATE SF_BRFY00 SET CXDJH0 = NULL WHERE DJH000 = 860002", 800002, 1, 0, ""},
        {"only a cash bill", nullptr, nullptr, 800001, 1, 0, ""},
        {"no registration", nullptr, nullptr, 0, 1, 0, ""},
        {"unknown registration at load", nullptr, nullptr, 899999, 0, 0, "挂号信息不存在!"},
        {"unknown registration in the save", nullptr, nullptr, 899999, 1, 0, "挂号信息不存在!"},
        {"unknown flag", nullptr, nullptr, 800002, 2, 0, "操作标志错误!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.setup)
            exec(QString::fromLatin1(k.setup));
        // Taken after the setup, so that the setup's own change is not counted against the
        // procedure.
        const QString before = snapshot();
        // Even the flag 0 cases run in a save that is committed, so a stray write would stay and
        // show in the comparison.
        const Reply r = registrationFee(k.registration, k.flag, true);
        EXPECT_EQ(r.message, QString::fromUtf8(k.message));
        EXPECT_EQ(r.bill, k.bill);
        EXPECT_EQ(snapshot(), before) << "nothing turned";
        if (k.undo)
            exec(QString::fromLatin1(k.undo));
    }
}

// ---- SP_SF_BRGHXX_YZ0000 ----

TEST_F(Repricing, CertificateCheckOfPublicMedicalFeeClasses)
{
    struct Case {
        const char* what;
        const char* feeClass;
        const char* cert;
        const char* name;
        const char* message;
    };
    // An empty expected message means the patient passes. 市公医 is checked just like 公医, whereas 医保
    // passes even with a blank certificate because its class is not one that needs one.
    const Case cases[] = {
        {"valid, its holder", "市公医", CertValid, "赵建国", ""},
        {"blanks and case do not matter", "公医", " gy440001 ", "赵建国", ""},
        {"holder not recorded", "公医", CertAnyHolder, "王小明", ""},
        {"blank", "公医", "", "赵建国", "公医证号不能为空!"},
        {"unknown", "公医", "GY999999", "赵建国", "公医证号不存在!"},
        {"no longer valid", "公医", CertInvalid, "孙丽", "公医证号已失效!"},
        {"another holder", "公医", CertValid, "王小明", "公医证号与病人姓名不符!"},
        {"another fee class", "医保", "", "李秀英", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Class and name are Chinese and need fromUtf8; read as Latin-1, each character would
        // break into several. The certificate numbers are plain ASCII, so either conversion gives
        // the same text.
        const Reply r =
            certificate(QString::fromUtf8(k.feeClass), QString::fromLatin1(k.cert), QString::fromUtf8(k.name));
        EXPECT_EQ(r.message, QString::fromUtf8(k.message));
    }
    // Without any certificate on file nothing is checked.
    exec(QStringLiteral("DELETE FROM BM_GYZHB0"));
    // The same blank certificate was refused in the loop above; only the emptied BM_GYZHB0 lets it
    // through.
    EXPECT_TRUE(certificate(QStringLiteral("公医"), QString(), QStringLiteral("赵建国")).message.isEmpty());
}

// ---- SP_SF_YJCF00_YHDJCL ----

TEST_F(Repricing, DiscountRepricesTheListedLinesOfAPrescriptionAndRecordsThem)
{
    const Reply r = discount(QStringLiteral("慢性支气管炎"), rx(RxDrugs), QStringLiteral("0"));
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();

    // What the import reads shows the new price; the unlisted drug keeps its own.
    FeeBill bill;
    ImportState state;
    ImportContext c;
    c.patientId = QStringLiteral("900001");
    c.feeClassNo = QStringLiteral("1");
    c.feeClassName = QStringLiteral("自费");
    int at = 0;
    // The new price must already be in the prescription's rows, because the import is given
    // nothing but the number: 10.08 x 2 = 20.16, all of it cash for this self-pay patient.
    FeeImporter(db(), bill, state).import(at, c, rx(RxDrugs), ImportKindRx);
    EXPECT_EQ(bill.line(0).name, QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(bill.line(0).price, m("10.08"));
    EXPECT_EQ(bill.line(0).amount, m("20.16"));
    EXPECT_EQ(bill.line(0).cash, m("20.16"));
    EXPECT_EQ(bill.line(1).price, m("16.80"));

    const db::ResultSet recs = db().query(QStringLiteral("SELECT * FROM SF_YHBRJL"));
    // The prescription has two lines but only the listed drug was repriced, so there is one
    // record. ASSERT stops the test here, as first() below needs a row.
    ASSERT_EQ(recs.size(), 1);
    const db::Row& rec = recs.first();
    // CLLB00 "1" marks a discount and SFYP00 "Y" a drug line; an order line gets "N".
    EXPECT_EQ(rec.str(u"CLLB00"), QStringLiteral("1"));
    EXPECT_EQ(rec.str(u"SFYP00"), QStringLiteral("Y"));
    EXPECT_EQ(rec.str(u"YJCFH0"), rx(RxDrugs));
    EXPECT_EQ(rec.integer(u"YJCFID"), AmoxicillinLine);
    EXPECT_EQ(rec.integer(u"YHBZID"), DiscountBronchitis);
    EXPECT_EQ(rec.integer(u"YHXMID"), 1);
    // The record keeps the old price beside the new one, and ZJE000 is the new price times the
    // quantity: 10.08 x 2 = 20.16, not the former 25.20.
    EXPECT_EQ(rec.money(u"YDJ000"), m("12.60"));
    EXPECT_EQ(rec.money(u"XDJ000"), m("10.08"));
    EXPECT_EQ(rec.number(u"SL0000"), 2.0);
    EXPECT_EQ(rec.money(u"ZJE000"), m("20.16"));
    EXPECT_EQ(rec.integer(u"BRID00"), 900001);
    EXPECT_EQ(rec.integer(u"MZID00"), 800001);
    EXPECT_EQ(rec.str(u"MC0000"), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(rec.integer(u"SFYID0"), 1001);
    EXPECT_EQ(rec.integer(u"KDKS00"), 201);
    EXPECT_EQ(rec.integer(u"KDYS00"), 3001);
    EXPECT_EQ(rec.str(u"CZRQ00"), Today);
    EXPECT_TRUE(rec.str(u"JZRQ00").isEmpty()) << "stamped when the prescription is charged";
    EXPECT_EQ(row(QStringLiteral("SELECT LSDJ00 FROM YF_MZCFMX WHERE CFID00 = :id"), IbuprofenLine).money(u"LSDJ00"), m("16.80"));
}

TEST_F(Repricing, DiscountRepricesAnOrderLineWithItsSplit)
{
    // For an order the document is its number as text and the kind is "1".
    EXPECT_TRUE(discount(QStringLiteral("2型糖尿病"), QString::number(OrderInfusion), QStringLiteral("1")).message.isEmpty());

    // 8.00 x 2 = 16.00; the other part follows the amount (4.00 of 20.00 -> 3.20), the rest is cash.
    const db::Row l = row(QStringLiteral("SELECT * FROM VW_SF_YJYWMX WHERE ID0000 = :id"), InfusionLine);
    EXPECT_EQ(l.money(u"XMDJ00"), m("8.00"));
    EXPECT_EQ(l.money(u"AMOUNT"), m("16.00"));
    EXPECT_EQ(l.money(u"GFJE00"), m("3.20"));
    EXPECT_EQ(l.money(u"ZFJE00"), m("12.80"));
    EXPECT_EQ(l.money(u"JZJE00"), Money());
    // The infusion set belongs to the same order but is not listed for this disease, so its price
    // must survive.
    EXPECT_EQ(row(QStringLiteral("SELECT XMDJ00 FROM VW_SF_YJYWMX WHERE ID0000 = :id"), InfusionSetLine).money(u"XMDJ00"),
              m("3.50"));
    // YJCFID holds the id of the line, not of the order; the order number is in YJCFH0.
    const db::Row rec = row(QStringLiteral("SELECT * FROM SF_YHBRJL WHERE YJCFID = :id"), InfusionLine);
    EXPECT_EQ(rec.str(u"SFYP00"), QStringLiteral("N"));
    EXPECT_EQ(rec.str(u"YJCFH0"), QString::number(OrderInfusion));
    EXPECT_EQ(rec.money(u"YDJ000"), m("10.00"));
    EXPECT_EQ(rec.money(u"ZJE000"), m("16.00"));
    // One record for an order of two lines: the untouched infusion set is not recorded.
    EXPECT_EQ(records(QStringLiteral("1")), 1);
}

TEST_F(Repricing, DiscountIsNeverGivenTwiceToALine)
{
    // The other disease lists the same drug at yet another price.
    exec(QStringLiteral("INSERT INTO SF_YHXM00 (YHXMID, YHBZID, SFXMID, XDJ000) VALUES (99, :d, 102400, 9.00)"),
         {{QStringLiteral("d"), DiscountDiabetes}});
    ASSERT_TRUE(discount(QStringLiteral("慢性支气管炎"), rx(RxDrugs), QStringLiteral("0")).message.isEmpty());
    // Taken after the first discount, which is meant to stay; what follows must add nothing to it.
    const QString once = snapshot();
    // The second disease would bring the price down to 9.00, so the first discount on a line has
    // to block any later one, whichever disease it comes from. The repeated call is not refused:
    // its message stays empty.
    for (const char* disease : {"慢性支气管炎", "2型糖尿病"}) {
        SCOPED_TRACE(disease);
        EXPECT_TRUE(discount(QString::fromUtf8(disease), rx(RxDrugs), QStringLiteral("0")).message.isEmpty());
        EXPECT_EQ(snapshot(), once);
    }
    EXPECT_EQ(row(QStringLiteral("SELECT LSDJ00 FROM YF_MZCFMX WHERE CFID00 = :id"), AmoxicillinLine).money(u"LSDJ00"),
              m("10.08"));
}

TEST_F(Repricing, DiscountRefusalsWriteNothing)
{
    // Three documents are closed in three ways: a prescription by DJH000, one order by SFDJH0 and
    // another by CXDJH0. Each is used by its own case only, and the snapshot is taken afterwards
    // so that these updates are not counted.
    exec(QStringLiteral("UPDATE YF_MZCF00 SET DJH000 = 880009 WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rx(RxHerbal)}});
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 880009 WHERE YJDJH0 = :o"), {{QStringLiteral("o"), OrderGroupA}});
    exec(QStringLiteral("UPDATE YJ_YW0000 SET CXDJH0 = 880010 WHERE YJDJH0 = :o"), {{QStringLiteral("o"), OrderGroupB}});
    struct Case {
        const char* what;
        const char* disease;
        QString doc;
        const char* kind;
        const char* message;
    };
    // The order number arrives as text, so "abc" has to end in the same refusal as an unknown
    // number and not in a conversion error. An empty disease is treated like an unknown one.
    const Case cases[] = {
        {"unknown disease", "感冒", rx(RxDrugs), "0", "优惠病种不存在!"},
        {"no disease", "", rx(RxDrugs), "0", "优惠病种不存在!"},
        {"unknown kind", "慢性支气管炎", rx(RxDrugs), "2", "单据类别错误!"},
        {"unknown prescription", "慢性支气管炎", rx("099"), "0", "处方单不存在!"},
        {"charged prescription", "慢性支气管炎", rx(RxHerbal), "0", "处方单已收费,不能进行优惠单价处理!"},
        {"unknown order", "2型糖尿病", QStringLiteral("799999"), "1", "医技单不存在!"},
        {"not an order number", "2型糖尿病", QStringLiteral("abc"), "1", "医技单不存在!"},
        {"billed order", "慢性支气管炎", QString::number(OrderGroupA), "1", "医技单已收费或已冲销,不能进行优惠单价处理!"},
        {"reversed order", "2型糖尿病", QString::number(OrderGroupB), "1", "医技单已收费或已冲销,不能进行优惠单价处理!"},
    };
    // One snapshot serves all the cases, because none of them may write.
    const QString before = snapshot();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Reply r = discount(QString::fromUtf8(k.disease), k.doc, QString::fromLatin1(k.kind));
        EXPECT_EQ(r.message, QString::fromUtf8(k.message));
        EXPECT_FALSE(r.system.isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Repricing, DiscountAndHardshipWriteOnlyInsideASave)
{
    const QString before = snapshot();
    // Called directly because discount() always opens a save. Disease, prescription and kind are
    // those of the successful discount, so no refusal stops the call before its first write, which
    // is what throws.
    EXPECT_THROW(run(QStringLiteral("SP_SF_YJCF00_YHDJCL"),
                     {{QStringLiteral("AS_BZMC00"), QStringLiteral("慢性支气管炎")},
                      {QStringLiteral("AS_YJCFH0"), rx(RxDrugs)},
                      {QStringLiteral("AS_BZ0000"), QStringLiteral("0")}},
                     false),
                 std::logic_error);
    EXPECT_THROW(hardship(900001, QStringLiteral("特困"), false), std::logic_error);
    EXPECT_EQ(snapshot(), before);
}

// ---- SP_SF_YJD000_TKTSCL ----

TEST_F(Repricing, HardshipTakesThePatientsOwnPartOfEveryUnchargedLineOnce)
{
    // The herbal prescription is charged already: it stays as it is.
    exec(QStringLiteral("UPDATE YF_MZCF00 SET DJH000 = 880009 WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rx(RxHerbal)}});
    // The longer class name 特困人员 counts as hardship just as 特困 does.
    const Reply r = hardship(900001, QStringLiteral("特困人员"));
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();

    // Prescriptions 001 and 003: every line wholly on the account now.
    for (const db::Row& l : db().query(QStringLiteral("SELECT * FROM VW_SF_CFMX00 WHERE CFLSH0 IN (:a, :b)"),
                                       {{QStringLiteral("a"), rx(RxDrugs)}, {QStringLiteral("b"), rx(RxInjection)}})) {
        // A ratio of 0 leaves the patient nothing to pay. What others bear in GFJE00 is untouched,
        // and the account takes the rest of the amount.
        EXPECT_EQ(l.number(u"ZFBL00"), 0.0);
        EXPECT_EQ(l.money(u"ZFJE00"), Money());
        EXPECT_EQ(l.money(u"JZJE00"), l.money(u"AMOUNT") - l.money(u"GFJE00"));
    }
    // The charged prescription keeps its ratio of 1; changing it would contradict a bill that was
    // already settled.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZFBL00 FROM YF_MZCFMX WHERE CFLSH0 = :rx"),
                              {{QStringLiteral("rx"), rx(RxHerbal)}})
                  .toDouble(),
              1.0);
    // The infusion keeps its other part; the price stays.
    const db::Row infusion = row(QStringLiteral("SELECT * FROM VW_SF_YJYWMX WHERE ID0000 = :id"), InfusionLine);
    // 10.00 x 2 = 20.00, of which 4.00 stays with the other part, so 16.00 moves from the patient
    // to the account.
    EXPECT_EQ(infusion.money(u"XMDJ00"), m("10.00"));
    EXPECT_EQ(infusion.money(u"ZFJE00"), Money());
    EXPECT_EQ(infusion.money(u"GFJE00"), m("4.00"));
    EXPECT_EQ(infusion.money(u"JZJE00"), m("16.00"));

    // One record per line: 3 prescription lines, 4 order lines of orders 700001-700003.
    EXPECT_EQ(records(QStringLiteral("2")), 7);
    const db::Row rec = row(QStringLiteral("SELECT * FROM SF_YHBRJL WHERE YJCFID = :id"), InfusionLine);
    EXPECT_EQ(rec.str(u"CLLB00"), QStringLiteral("2"));
    // BL0000 keeps the ratio from before the change, now 0 on the line itself. The two prices are
    // equal because hardship moves who pays, not what is paid.
    EXPECT_EQ(rec.number(u"BL0000"), 1.0) << "the ratio the line had";
    EXPECT_EQ(rec.money(u"YDJ000"), rec.money(u"XDJ000"));
    EXPECT_EQ(rec.str(u"CZYXM0"), QStringLiteral("张敏"));
    // hardship() passes no department, so 201 has to come from data on file.
    EXPECT_EQ(rec.integer(u"KDKS00"), 201);

    const QString once = snapshot();
    // The lines are still uncharged, so the call is accepted, but they must not be recorded again:
    // a second record would give 0 as the former ratio.
    EXPECT_TRUE(hardship(900001, QStringLiteral("特困人员")).message.isEmpty());
    EXPECT_EQ(snapshot(), once) << "a second run changes nothing";
}

TEST_F(Repricing, HardshipRefusalsWriteNothing)
{
    const QString before = snapshot();
    // This patient has open documents, as the test above shows, so only the fee class can be the
    // reason for the refusal.
    const Reply notHardship = hardship(900001, QStringLiteral("自费"));
    EXPECT_EQ(notHardship.message, QStringLiteral("该病人不是特困病人,不能进行特困特殊处理!"));
    // Here the class is accepted and the search for uncharged documents finds none.
    const Reply nothingOpen = hardship(900005, QStringLiteral("特困"));
    EXPECT_EQ(nothingOpen.message, QStringLiteral("该病人没有未收费的处方单或医技单!"));
    EXPECT_EQ(snapshot(), before);
}
