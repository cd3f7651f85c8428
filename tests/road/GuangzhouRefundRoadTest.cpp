#include "Road.h"

#include "demo/schemes/GuangzhouDemoData.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/PasswordForms.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>

namespace his::test {
namespace {

// The installation that settles insurance through the insurer's exchange database (SF_GHDLX0
// "9"): the demo's 陈广州 was charged 100 on his Guangzhou visit, the fund paying 60 and he 40 in
// cash. The insurer's client (its stand-in) refunds first and writes a refund batch; the cashier
// refunds the whole visit at F7, and the refund takes the insurer's batch over through the
// connection of ybjklogin.ini.
class GuangzhouRefundRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // On PostgreSQL the exchange login is the cluster's schema role with its password.
        const db::ConnectParams& p = db().params();
        const bool pg = p.alias.backend == db::Backend::Postgres;
        const QString login = !p.user.isEmpty() ? p.user : pg ? qEnvironmentVariable("HIS_PG_SCHEMA_ROLE") : S("ybuser");
        const QString secret = !p.password.isEmpty() || !pg ? p.password : qEnvironmentVariable("HIS_PG_SCHEMA_PASSWORD");
        writeFile("ybjklogin.ini", S("[MAIN]\r\nSERVERNAME=TESTDB\r\nDBName=%1\r\nUSERNAME=%2\r\n").arg(p.schema, login));
        writeFile("ExchangeInsurer.ini", S("[Database]\r\nAlias=TESTDB\r\nUser=%1\r\nPassword=%2\r\nSchema=%3\r\n")
                                             .arg(login, secret, p.schema));
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        visitNo = today + S("0891");
        insurerNo = S("GZ") + today + S("0891");
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_GHDLX0', '9', '999')"));
        // The exchange login's password, on the program's own login row when it is the same role.
        const db::Params dbms{{S("u"), login.toUpper()}, {S("p"), session::LegacyEncodePassword(secret)}};
        if (save.exec(S("UPDATE XT_DBMS00 SET SJKMM0 = :p WHERE UPPER(SJKYH0) = :u"), dbms) == 0)
            save.exec(S("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKMM0) VALUES (:u, '1', :p)"), dbms);
        settledCharge(save, today);
        save.commit();
    }
    void TearDown() override
    {
        db::closeConnection(QString::fromLatin1(interfaces::InsuranceFrontDbName));
        Road::TearDown();
    }
    void writeFile(const char* name, const QString& text)
    {
        QFile f(workstationDir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The visit matched to the insurer's, charged and settled by the insurer as batch 1 (taken).
    void settledCharge(db::SaveScope& save, const QString& today)
    {
        const qint64 visit = schemes::DemoGuangzhouVisit, patient = schemes::DemoGuangzhouPatient;
        settlement = db().nextValue(S("SQ_SF_JZB000_JZDH00"));
        bill = db().nextValue(S("SQ_SF_BRJFB0_DJH000"));
        const qint64 invoice = db().nextValue(S("SQ_SF_PJSYQK_PJH000"));
        const db::Params keys{{S("jz"), settlement}, {S("djh"), bill}, {S("pj"), invoice}, {S("ghid"), visit},
                              {S("brid"), patient},  {S("no"), visitNo},  {S("yb"), insurerNo}, {S("rq"), today}};
        save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = :yb WHERE GHID00 = :ghid"), keys);
        save.exec(S("UPDATE HIS_MZDJ SET DRBZ = 1 WHERE JYDJH = :yb"), keys);
        save.exec(S("INSERT INTO HIS_MZJS (JYDJH, FYPC, ZYZJE, SBZFJE, GRZFJE3, YYFDJE, JSRQ, DRBZ) "
                    "VALUES (:yb, 1, 100, 60, 40, 0, :rq, 1)"),
                  keys);
        for (const auto& [id, name, amount] : {std::tuple{1, "血常规", 30}, std::tuple{2, "心电图", 70}})
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                        "ZFBL00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, :item, :name, :je, 1, :je, :je, 0, 0, 1, '1', :rq, "
                        "'10:40:00')"),
                      {{S("djh"), bill}, {S("id"), db().nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("item"), id},
                       {S("name"), QString::fromUtf8(name)}, {S("je"), amount}, {S("rq"), today}});
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                    "GFJE00, YBDJH0, CZY000, CZYXM0, CZRQ00, CZSJ00) VALUES (:djh, :jz, 0, :no, :ghid, :brid, '陈广州', 3, 100, 40, "
                    "60, 0, '1', 1001, '张敏', :rq, '10:40:00')"),
                  keys);
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00, CZY000, "
                    "CZYXM0, DYRQ00, DYSJ00) VALUES (:pj, :pj, '090891', '0', '1', 'Y', '陈广州', :brid, 40, 0, 1001, '张敏', :rq, "
                    "'10:41:00')"),
                  keys);
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                    "ZFJE00, JZJE00, GFJE00, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (:jz, :pj, 0, :brid, :rq, '10:41:00', "
                    ":ghid, '1', 0, 100, 100, 40, 60, 0, 1001, '张敏', 3, '1', 'Y')"),
                  keys);
        save.exec(S("INSERT INTO SF_GDYBJS (JZDH00, YBDJH0, ZFJE00, TCJJZF, YYFDJE, YBJZRQ, YBJZSJ) "
                    "VALUES (:jz, 1, 40, 60, 0, :rq, '00:00:00')"),
                  keys);
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0, CZYXM0) "
                    "VALUES (:pay, :brid, 0, 40, :rq, '10:41:00', 1, '现金', :jz, 1001, '张敏')"),
                  {{S("pay"), db().nextValue(S("SQ_SF_BRJFB0_DJH000"))}, {S("brid"), patient}, {S("rq"), today}, {S("jz"), settlement}});
    }
    // The insurer's client refunds the visit's 100 and writes its refund batch.
    void insurerRefunds()
    {
        QProcess standIn;
        standIn.start(QString::fromUtf8(HIS_EXCHANGE_INSURER),
                      {workstationDir.filePath(S("ExchangeInsurer.ini")), S("refund"), S("mz"), insurerNo, S("100")});
        ASSERT_TRUE(standIn.waitForFinished(60000));
        ASSERT_EQ(standIn.exitCode(), 0) << standIn.readAllStandardError().toStdString();
    }
    QString batches()
    {
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT FYPC, ZYZJE, SBZFJE, GRZFJE3, DRBZ FROM HIS_MZJS WHERE JYDJH = :yb ORDER BY FYPC"),
                                           {{S("yb"), insurerNo}}))
            out << r.str(u"FYPC") + u' ' + r.money(u"ZYZJE").toString() + u'/' + r.money(u"SBZFJE").toString() + u'/' +
                       r.money(u"GRZFJE3").toString() + u' ' + r.str(u"DRBZ");
        return out.join(u',');
    }

    // The charge was a public-medical patient's prescription of the two items, re-priced for his
    // discount disease (two records), waiting for its refund in a reversal prescription.
    void publicMedicalPrescription()
    {
        const qint64 patient = schemes::DemoGuangzhouPatient;
        db::SaveScope save(db());
        save.exec(S("UPDATE SF_JZB000 SET FBBH00 = 7 WHERE JZDH00 = :jz"), {{S("jz"), settlement}});
        save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, BCCFH0, CFZT00, BRID00, GHH000, BRXM00, CFZJE0, DJH000, SRRQ00, SRSJ00) VALUES "
                    "('GZCF1', NULL, '1', :brid, :no, '陈广州', 100, :djh, '20261214', '10:30:00'), "
                    "('GZCF1T', 'GZCF1', '0', :brid, :no, '陈广州', -100, 0, '20261214', '11:00:00')"),
                  {{S("brid"), patient}, {S("no"), visitNo}, {S("djh"), bill}});
        for (const auto& [line, amount] : {std::pair{1, 30}, std::pair{2, 70}})
            save.exec(S("INSERT INTO SF_YHBRJL (JLID00, CLLB00, BRID00, GHH000, BRXM00, FBBH00, SFYP00, MC0000, SL0000, ZJE000, "
                        "YJCFH0, YJCFID) VALUES (:id, '1', :brid, :no, '陈广州', 7, 'Y', '优惠', 1, :je, 'GZCF1', :line)"),
                      {{S("id"), db().nextValue(S("SQ_SF_YHBRJL_JLID00"))}, {S("brid"), patient}, {S("no"), visitNo},
                       {S("je"), amount}, {S("line"), line}});
        save.commit();
    }

    // The refund went through, the cashier told to pay the patient's 40 back and the insurer's
    // batch taken: the settlement of what remains (0 without one).
    qint64 refundedPayingBack40()
    {
        EXPECT_TRUE(messages().contains(S("退款提示|退款操作成功,请退还多收的病人现金:40.00元! 同时请病人在票据上签字! ")))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(batches(), S("1 100.00/60.00/40.00 1,2 -100.00/-60.00/-40.00 1"));
        return db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz AND HJJE00 >= 0"), {{S("jz"), settlement}})
            .toInt();
    }

    QString visitNo, insurerNo;
    qint64 settlement = 0, bill = 0;
};

// Before the insurer's client has refunded, the refund stops with its box and writes nothing;
// once the insurer's batch is there, "退款(&Q)" again refunds the visit and takes the batch over:
// the patient's 40 is paid back in cash and the batch is taken once.
TEST_F(GuangzhouRefundRoad, ARefundTakesTheInsurersRefundBatchOverOnceItIsThere)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        refundWholeVisit(visitNo);
        ASSERT_TRUE(messages().contains(S("错误|找不到医保端的退费记录！"))) << messages().join(u'\n').toStdString();
        QWidget* refund = activeChild();
        ASSERT_TRUE(refund && refund->objectName() == QLatin1String("frmMZSF_FYXX00_TuiKuan"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :jz"), {{S("jz"), settlement}}).toInt(), 0);
        EXPECT_EQ(child<QLineEdit>(refund, "edTKJEHJ")->text(), S("-100")) << "the approvals stay";

        insurerRefunds();
        ASSERT_EQ(batches(), S("1 100.00/60.00/40.00 1,2 -100.00/-60.00/-40.00 0"));
        nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        answer(ui::Answer::Ok);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        const qint64 fresh = refundedPayingBack40();
        ASSERT_NE(fresh, 0);
        const db::ResultSet taken = db().query(S("SELECT YBDJH0, ZFJE00, TCJJZF, TKHJJE FROM SF_GDYBJS WHERE JZDH00 = :jz"),
                                               {{S("jz"), fresh}});
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken.first().integer(u"YBDJH0"), 2);
        EXPECT_EQ(taken.first().money(u"ZFJE00").toString(), S("-40.00"));
        EXPECT_EQ(taken.first().money(u"TCJJZF").toString(), S("-60.00"));
        EXPECT_EQ(taken.first().money(u"TKHJJE").toString(), S("-100.00"));
        EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE ZFFS00 = 1 AND JZDH00 = :jz"), {{S("jz"), fresh}})
                      .toMoney()
                      .toString(),
                  S("-40.00"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBZY")).toInt(), 0);
    });
}

// A public-medical patient's prescription refunded at F7 on its prescription page, once the
// insurer's client has refunded it: its discount records get their negated copies, and the cost
// list an entry naming the settlement of what remains.
TEST_F(GuangzhouRefundRoad, APublicMedicalPrescriptionRefundNegatesItsDiscountRecordsAndEntersTheCostList)
{
    publicMedicalPrescription();
    start(loginAs(S("1001"), S("1234")), [&] {
        insurerRefunds();
        refundVisitPages(visitNo, "C");
        const qint64 fresh = refundedPayingBack40();
        ASSERT_NE(fresh, 0);
        QStringList copies;
        for (const db::Row& r : db().query(S("SELECT YJCFID, SL0000, ZJE000 FROM SF_YHBRJL WHERE YJCFH0 = 'GZCF1' AND ZJE000 < 0 "
                                             "ORDER BY YJCFID")))
            copies << S("%1 %2 %3").arg(r.integer(u"YJCFID")).arg(r.money(u"SL0000").toString(), r.money(u"ZJE000").toString());
        EXPECT_EQ(copies, (QStringList{S("1 -1.00 -30.00"), S("2 -1.00 -70.00")}));
        const db::ResultSet entries = db().query(S("SELECT SXH000, JZDH00, JZDHNEW FROM SF_GYBB00 WHERE BRID00 = :brid"),
                                                 {{S("brid"), schemes::DemoGuangzhouPatient}});
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.first().integer(u"JZDH00"), settlement);
        EXPECT_EQ(entries.first().integer(u"JZDHNEW"), fresh);
    });
}

} // namespace
} // namespace his::test
