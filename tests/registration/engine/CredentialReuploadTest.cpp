#include "interfaces/engine/InsuranceExchange.h"
#include "platform/core/Text.h"
#include "platform/sheet/XlsWorkbook.h"
#include "registration/engine/CredentialReupload.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace his::registration {
namespace {

// 张三 settled two insured bills: 100 on 10 December (two items ordered by 陈立, credential
// ZJ3001, and a diagnosis) and 103 on the 11th without items or diagnoses. 101 reverses 100, 102
// has no insurer document, 104 is 李四's self-pay bill.
class CredentialReuploadTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope seed(db());
        // Bills 102 and 103 belong to the same visit and differ in the insurer's document: 102
        // carries '0', which the listing treats as no document at all.
        for (const char* sql : {
                 "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y')",
                 "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('1', 3, '市医保', '01', '0'), "
                 "('0', 1, '自费', '0', '0')",
                 "INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (201, '内科门诊', '1')",
                 "INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, YSZJHM) VALUES (3001, '3001', '陈立', 'ZJ3001'), "
                 "(7, '0007', '收费员', NULL)",
                 "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, YBKH00, YBID00) VALUES "
                 "(1, 'B1', '张三', 3, '1', 'YBK1', 'P1'), (2, 'B2', '李四', 1, '0', NULL, NULL)",
                 "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, YBGHH0, GHKS00, JZYS00) VALUES "
                 "(10, 'GH10', 1, '20261210', 'YBGH10', 201, 3001), (11, 'GH11', 1, '20261211', 'YBGH11', 201, 3001), "
                 "(12, 'GH12', 2, '20261211', NULL, 201, 3001)",
                 "INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, FBBH00, YBLB00, CXJZDH, JZY000, BRZJE0) VALUES "
                 "(100, 1, '20261210', '10:00:00', 10, 'DJ100', 3, '1', 0, 7, 30), "
                 "(101, 1, '20261210', '11:00:00', 10, 'DJ100', 3, '1', 100, 7, -30), "
                 "(102, 1, '20261211', '09:00:00', 11, '0', 3, '1', 0, 7, 5), "
                 "(103, 1, '20261211', '10:00:00', 11, 'DJ103', 3, '1', 0, 7, 5), "
                 "(104, 2, '20261211', '10:30:00', 12, 'DJ104', 1, '0', 0, 7, 8)",
                 "INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (1, '西药费'), (4, '化验费')",
                 "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, GJBM00) VALUES (71, '阿莫西林', 1, 'X001'), (72, '血常规', 4, NULL)",
                 "INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, MZID00) VALUES (500, 100, 1, 1, 10)",
                 "INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, KDYS00) VALUES "
                 "(500, 1, 71, '阿莫西林', 1, 20, 3001), (500, 2, 72, '血常规', 1, 10, 3001)",
                 "INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ICD900, ZDMSMC) VALUES (1, 10, 'GH10', 'J06.9', '急性上呼吸道感染')",
             })
            seed.exec(S(sql));
        seed.commit();
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        QDir().mkpath(exchange);
        // The login settings are global, so they have to be pointed at this test's own folder
        // before an upload runs. Both paths name the same directory, which is also where the
        // callback below looks for the request.
        session::loginIni.insuranceClient.defaultDir = exchange;
        session::loginIni.insuranceClient.exchangeDir = exchange;
        // Takes the place of waiting for the insurance client. It leaves the reply untouched and
        // returns 1, which the upload functions accept as a completed exchange. Because it
        // captures this, it reads exchange and appends to sent at the time of the call.
        wait = [this](interfaces::SplashTimer t, interfaces::InsuranceReply&) {
            QFile f(QDir(exchange).filePath(S("request.txt")));
            QStringList lines;
            // If the request file cannot be opened, an entry with no lines is still recorded, so
            // the count in sent rises and the comparison of the lines is what fails.
            if (f.open(QIODevice::ReadOnly))
                lines = interfaces::DecodeReplyLines(f.readAll());
            // The request id and blank lines are dropped so that the tests can compare the
            // remaining lines exactly and in order.
            lines.removeIf([](const QString& l) { return l.startsWith(S("requestid=")) || l.isEmpty(); });
            sent.push_back({t, lines});
            return 1;
        };
        // The period spans both seeded days, and 7 is the cashier who settled the seeded bills.
        // The check list test imports its list under the same operator.
        filter.fromDate = QDate(2026, 12, 10);
        filter.toDate = QDate(2026, 12, 11);
        filter.operatorId = 7;
    }
    // Keeps the order in which LoadSettlements returns the rows, so the comparisons check the
    // sorting as well as the selection.
    QList<qint64> listed(const ReuploadFilter& f)
    {
        QList<qint64> out;
        for (const db::Row& r : LoadSettlements(db(), f))
            out << r.integer(u"JZDH00");
        return out;
    }
    // Looks the bill up through the fixture's own filter, so a bill which that filter leaves out,
    // such as 101, cannot be fetched here. ADD_FAILURE marks the test as failed but does not stop
    // it; the caller goes on with an empty bill.
    ReuploadBill bill(qint64 jzdh)
    {
        ReuploadFilter f = filter;
        for (const db::Row& r : LoadSettlements(db(), f))
            if (r.integer(u"JZDH00") == jzdh)
                return BillOfRow(r);
        ADD_FAILURE() << "no bill " << jzdh;
        return {};
    }
    // The header occupies the first row of the sheet, so the first row passed in becomes row 2.
    // Row numbers in the import's error messages count in the same way.
    QString writeList(const QList<QVariantList>& rows)
    {
        const QString path = QDir(workstationDir.path()).filePath(S("check.xls"));
        QList<QVariantList> all{{S("服务网点"), S("单据号"), S("挂号号"), S("结算方式"), S("医师"), S("证件"), S("校验"), S("结算日期"),
                                 S("科室编码"), S("科室名称")}};
        all << rows;
        EXPECT_TRUE(sheet::WriteXlsWorkbook(path, {{S("Sheet1"), all}}));
        return path;
    }

    QString exchange;
    std::vector<std::pair<interfaces::SplashTimer, QStringList>> sent;
    interfaces::InsuranceWaitFn wait;
    ReuploadFilter filter;
};

TEST_F(CredentialReuploadTest, ThePeriodListsInsuredBillsWithADocumentNotReversed)
{
    EXPECT_EQ(listed(filter), (QList<qint64>{100, 103}));
    // Each case changes a fresh copy of the fixture's filter. The first sets a number alone and is
    // matched against the registration number, so byRegistrationNo is on by default; the blanks
    // around YBGH10 do not prevent the match.
    struct Case {
        const char* what;
        std::function<void(ReuploadFilter&)> set;
        QList<qint64> expected;
    };
    // The last case shows that the end time belongs to the end date and not to each day. Both
    // bills were settled at 10:00:00; with 09:59:59 as the limit, 103 on the 11th drops out while
    // 100 on the 10th stays.
    const Case cases[] = {
        {"by the insurer's registration number", [](ReuploadFilter& f) { f.number = S(" YBGH10 "); }, {100}},
        {"by the insurer's document number",
         [](ReuploadFilter& f) {
             f.byRegistrationNo = false;
             f.number = S("DJ103");
         },
         {103}},
        {"the scheme", [](ReuploadFilter& f) { f.schemeName = S("市医保"); }, {100, 103}},
        {"another scheme", [](ReuploadFilter& f) { f.schemeName = S("省医保"); }, {}},
        {"the cashier", [](ReuploadFilter& f) { f.cashierName = S("收费员"); }, {100, 103}},
        {"an unknown cashier", [](ReuploadFilter& f) { f.cashierName = S("无此人"); }, {}},
        {"the times of the day", [](ReuploadFilter& f) { f.toTime = QTime(9, 59, 59); }, {100}},
    };
    for (const Case& c : cases) {
        ReuploadFilter f = filter;
        c.set(f);
        EXPECT_EQ(listed(f), c.expected) << c.what;
    }
    // Blanks around the name are ignored, and -1 stands for a name that no employee has.
    EXPECT_EQ(FindEmployeeIdByName(db(), S(" 陈立 ")), 3001);
    EXPECT_EQ(FindEmployeeIdByName(db(), S("无此人")), -1);
}

TEST_F(CredentialReuploadTest, TheCredentialRequestOfABill)
{
    const BillUpload up = UploadDoctorCredentials(db(), ask, bill(100), wait);
    EXPECT_TRUE(up.credentialsSent);
    // This has to be an ASSERT, because the lines below index sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, interfaces::SplashTimer::Timer_mzxxbc);
    // After [mzbcmx] come three lines for each item, beginning with its code and the doctor's
    // credential. Item 71 goes out under its GJBM00 code X001; item 72 has none, so its own id is
    // sent in its place. cfxms0=2 is the number of these groups.
    EXPECT_EQ(sent[0].second, (QStringList{S("[mzxxbc]"), S("request=TRUE"), S("success="), S("error="), S("cardno=YBK1"),
                                           S("mzlsh0=YBGH10"), S("djlsh0=DJ100"), S("ksbm00=201"), S("ksmc00=内科门诊"),
                                           S("cfxms0=2"), S("[mzbcmx]"), S("X001"), S("ZJ3001"), S("1"), S("72"), S("ZJ3001"),
                                           S("1")}))
        << sent[0].second.join(u'|').toStdString();
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00")).toInt(), 0) << "the staged lines are dropped";
    // No save may stay open after the upload, otherwise later statements on this connection would
    // run inside it.
    EXPECT_FALSE(db().inSave());
}

TEST_F(CredentialReuploadTest, TheDiagnosisRequestOfABill)
{
    const BillUpload up = UploadVisitDiagnoses(db(), ask, bill(100), filter.fromDate, filter.toDate, wait);
    EXPECT_TRUE(up.diagnosesSent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, interfaces::SplashTimer::Timer_BRZDXX);
    // The visit has a single diagnosis, and it takes slot 01.
    QStringList expected{S("[mzzdxx]"), S("request=TRUE"), S("mzlsh0=YBGH10"), S("cardno=YBK1"), S("mzzd01=J06.9"),
                         S("zdmc01=急性上呼吸道感染")};
    // The request has a fixed length: unused slots are sent with empty values. The numbers are
    // padded to two digits, so k = 2 gives mzzd02= and k = 10 gives mzzd10=. With the five mzzz
    // and zzmc pairs the request comes to 34 lines.
    for (int k = 2; k <= 10; ++k)
        expected << S("mzzd%1=").arg(k, 2, 10, QLatin1Char('0')) << S("zdmc%1=").arg(k, 2, 10, QLatin1Char('0'));
    for (int k = 1; k <= 5; ++k)
        expected << S("mzzz%1=").arg(k, 2, 10, QLatin1Char('0')) << S("zzmc%1=").arg(k, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(sent[0].second, expected) << sent[0].second.join(u'|').toStdString();
}

TEST_F(CredentialReuploadTest, BothKindsGoCredentialsFirstAndEmptyBillsAreSkipped)
{
    UploadBill(db(), ask, UploadKind::Both, bill(100), filter.fromDate, filter.toDate, wait);
    // The order within sent is the order of the exchanges, which is how the test sees that
    // credentials go before diagnoses.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second.value(0), S("[mzxxbc]"));
    EXPECT_EQ(sent[1].second.value(0), S("[mzzdxx]"));
    // Bill 103 has neither items nor diagnoses: nothing goes and nothing is shown.
    const BillUpload empty = UploadBill(db(), ask, UploadKind::Both, bill(103), filter.fromDate, filter.toDate, wait);
    EXPECT_FALSE(empty.credentialsSent);
    EXPECT_FALSE(empty.diagnosesSent);
    // The reason for skipping is handed back to the caller in procedureMessage and not put into a
    // dialog, as the empty ask.shown() below confirms.
    EXPECT_FALSE(empty.procedureMessage.isEmpty());
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(CredentialReuploadTest, TheCheckListNarrowsTheListToItsBills)
{
    // The three rows probe different things. The first has a department name of 64 characters, the
    // second gives its date as a number instead of text, and the third, sheet row 4, writes its
    // date with dashes.
    const QString path = writeList({
        {S("网点一"), S("DJ103"), S("YBGH11"), S("01"), S("陈立"), S("ZJ3001"), S("未通过"), S("20261211"), S("201"),
         S("内科门诊") + QString(60, u'科')},
        {S("网点一"), S("DJX"), S("YBGHX"), S("01"), S("陈立"), S("ZJ3001"), S("未通过"), 20261209.0, S("201"), S("内科")},
        {S("网点一"), S("DJ100"), S("YBGH10"), S("01"), S("陈立"), S("ZJ3001"), S("未通过"), S("2026-12-10"), S("201"), S("内科")},
    });
    const CheckListImport in = ImportCheckList(db(), path, 7);
    // A row that is refused does not fail the import: it is reported in rowErrors and the other
    // two are stored.
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    EXPECT_EQ(in.rows, 2);
    EXPECT_EQ(in.rowErrors, (QStringList{S("第4行: 结算日期不是YYYYMMDD的日期: 2026-12-10")}));
    // The date range comes from the accepted rows, including the one for DJX, which matches no
    // bill.
    EXPECT_EQ(in.firstDate, QDate(2026, 12, 9));
    EXPECT_EQ(in.lastDate, QDate(2026, 12, 11));
    // The name of 64 characters is cut to 50 when it is stored.
    EXPECT_EQ(db().queryValue(S("SELECT LENGTH(KSMC00) FROM SF_YSZJSC_TEMP00 WHERE YBDJH0 = 'DJ103'")).toInt(), 50);
    ReuploadFilter f = filter;
    f.byImportedList = true;
    // Matching by registration number reaches all of visit 11, including bill 102, which the
    // period listing leaves out for want of a document. Bill 100 is absent because its row was
    // refused. Matching by document number then leaves DJ103, that is bill 103.
    EXPECT_EQ(listed(f), (QList<qint64>{102, 103})) << "every bill of the visit the list names";
    f.byRegistrationNo = false;
    EXPECT_EQ(listed(f), (QList<qint64>{103}));
    f.operatorId = 8;
    EXPECT_EQ(listed(f), (QList<qint64>{})) << "another operator's list";

    // A file that is no workbook changes nothing.
    QFile bad(QDir(workstationDir.path()).filePath(S("bad.xls")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    bad.close();
    const CheckListImport failed = ImportCheckList(db(), bad.fileName(), 7);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.caption, S("出错"));
    EXPECT_TRUE(failed.message.startsWith(S("打开EXECL文件失败！")));
    // The failed import ran for the same operator, so this count would drop to 0 if the old list
    // were cleared before the workbook is opened.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YSZJSC_TEMP00 WHERE CZY000 = 7")).toInt(), 2);
}

} // namespace
} // namespace his::registration
