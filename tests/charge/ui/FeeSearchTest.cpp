#include "charge/rows/ChargeRows.h"
#include "RecordingHost.h"
#include "charge/ui/FeeDispatch.h"
#include "charge/ui/TfrmMZSF_FYXX00_Search.h"
#include "charge/ui/FeeDispatch.h"
#include "charge/ui/TfrmMZSF_FYXX00_Search.h"

#include "session/ChargeParameters.h"
#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "session/ChargeParameters.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "shell/engine/Commands.h"
#include "session/LoginIni.h"
#include "shell/engine/RequiredRows.h"
#include "session/LoginIni.h"
#include "shell/engine/RequiredRows.h"
#include "widgets/ui/TfrmPlaceholder.h"
#include "charge/register.h"
#include "platform/registry/Registry.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace his;
using namespace his::charge;

namespace {

const QString SearchToday = QStringLiteral("20261214");
const QString InsDir = QStringLiteral("/ybjk");
const QString RailDir = QStringLiteral("/tljk");

QString regNo(int n) { return SearchToday + QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')); }

using SearchHost = test::RecordingHost;

inline const QString FeeWindowClass = QStringLiteral("TfrmMZSF_FYXX00_REG000");

class FeeSearch : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        interfaces::resetInsuranceExchange();
        session::chargeParameters.patients.registrationValidDays = 1;
        session::loginIni.insuranceClient.defaultDir = InsDir;
        session::gRailwayInsuranceDir = RailDir;
        session::loginIni.insuranceClient.exchangeDir = InsDir;
        savedSiteId = session::gSiteHospitalId;
        session::gSiteHospitalId.clear();
        interfaces::setInsuranceClientLink(&client);
        setChargeWindowHost(&host);
        // The search is checked up to the fee window it opens: a stand-in that records how.
        shell::registerWindowClass(FeeWindowClass, [](QWidget* p) { return new widgets::TfrmPlaceholder(FeeWindowClass, p); });
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        test::seedChargeRows(db());
        test::seedFeeSearchRows(db());
        save.commit();
    }
    void TearDown() override
    {
        dialog.reset();
        for (QPointer<QWidget>& w : host.shown)
            delete w.data();
        setChargeWindowHost(nullptr);
        charge::registerSubsystem(registry());
        session::gSiteHospitalId = savedSiteId;
        interfaces::setInsuranceClientLink(nullptr);
        DbTest::TearDown();
    }
    TfrmMZSF_FYXX00_Search& open(const QString& mode)
    {
        dialog = std::make_unique<TfrmMZSF_FYXX00_Search>();
        dialog->SetMode(mode);
        return *dialog;
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        save.exec(sql, params);
        save.commit();
    }
    // A registration of a seeded patient.
    void addVisit(qint64 id, const QString& no, qint64 patient, const QString& date, int regClass = 1, int account = 0)
    {
        exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, FBBH00, LBBH00) "
                            "VALUES (:id, :no, :p, :cls, :date, (SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :p2), :acc)"),
             {{QStringLiteral("id"), id}, {QStringLiteral("no"), no}, {QStringLiteral("p"), patient},
              {QStringLiteral("p2"), patient}, {QStringLiteral("cls"), regClass}, {QStringLiteral("date"), date},
              {QStringLiteral("acc"), account}});
    }
    QStringList found() const
    {
        QStringList nos;
        for (const db::Row& r : dialog->rows())
            nos << r.str(u"GHH000");
        return nos;
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const test::ShownDialog& d : dialogs.shown())
            texts << d.caption + QLatin1Char('|') + d.text;
        return texts;
    }
    widgets::TfrmPlaceholder* opened(const QString& className) const
    {
        for (const QPointer<QWidget>& w : host.shown)
            if (auto* p = qobject_cast<widgets::TfrmPlaceholder*>(w.data()); p && p->className() == className)
                return p;
        return nullptr;
    }
    db::Row visitRow(const QString& no)
    {
        return db().query(QStringLiteral("SELECT * FROM VW_SF_BRGH00 WHERE GHH000 = :no"), {{QStringLiteral("no"), no}}).first();
    }

    SearchHost host;
    QString savedSiteId;
    test::FakeInsuranceClient client;
    std::unique_ptr<TfrmMZSF_FYXX00_Search> dialog;
};

// Whether `calls` holds `expected` in this order (other calls may stand between).
bool inOrder(const QStringList& calls, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& e : expected) {
        at = calls.indexOf(e, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

TEST_F(FeeSearch, EachModeSetsItsCaptionAndControls)
{
    struct Case {
        const char* mode;
        const char* caption;
        bool billButton;
        bool invoice;
    };
    const Case cases[] = {{"收费登记", "查找门诊病人 -> 收费处理", true, false},
                          {"退费", "查找门诊病人 -> 费用更正处理", false, false},
                          {"退款", "查找门诊病人 -> 费用退款处理", false, true},
                          {"代办费录入", "查找门诊病人 -> 代办费处理", false, false},
                          {"其他", "查询", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TfrmMZSF_FYXX00_Search& d = open(QString::fromUtf8(c.mode));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(d.btnCFYJD0->isVisibleTo(&d), c.billButton);
        EXPECT_EQ(!d.edFPH000->isHidden(), c.invoice);
        EXPECT_EQ(!d.lbFPH000->isHidden(), c.invoice);
    }
    EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->TabSheetICKH) << "SF_SFSYJZK defaults to Y";
    EXPECT_EQ(dialog->edFromDate->date(), QDate(2026, 12, 14));
}

TEST_F(FeeSearch, TheDefaultDatesHoldTodayWhateverTheValidDays)
{
    // Without GHYXTS (0) the range would start tomorrow and list none of today's visits.
    const std::pair<int, QDate> cases[] = {{0, QDate(2026, 12, 14)}, {-2, QDate(2026, 12, 14)},
                                           {1, QDate(2026, 12, 14)}, {3, QDate(2026, 12, 12)}};
    for (const auto& [days, from] : cases) {
        SCOPED_TRACE(days);
        session::chargeParameters.patients.registrationValidDays = days;
        TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
        d.show();
        EXPECT_EQ(d.edFromDate->date(), from);
        EXPECT_EQ(d.edToDate->date(), QDate(2026, 12, 14));
    }
}

TEST_F(FeeSearch, CardSearchFindsTheHoldersVisitsOrSaysWhyNot)
{
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.edICKH00->setText(QStringLiteral("YK900003"));
    d.SearchRegistrations();
    EXPECT_EQ(found(), QStringList{regNo(3)});
    EXPECT_EQ(d.CardPatientId, QStringLiteral("900003"));
    EXPECT_EQ(d.SearchCardNo, QStringLiteral("YK900003"));
    EXPECT_TRUE(d.btnSelect->isEnabled());

    // A card without a valid record searches for patient 0 and finds nothing.
    exec(QStringLiteral("UPDATE IC_YHXX00 SET ZT0000 = '2' WHERE ICKH00 = 'YK900003'"));
    dialogs.answer(ui::Answer::Ok);
    d.SearchRegistrations();
    EXPECT_EQ(d.CardPatientId, QStringLiteral("0"));
    EXPECT_FALSE(d.resultOpen());
    EXPECT_FALSE(d.btnSelect->isEnabled());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("提示|没有找到符合条件的记录！")});
}

TEST_F(FeeSearch, RegistrationAndRecordNumbersFindTheirVisitOrSayWhyNot)
{
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.PageControl->setCurrentWidget(d.TabSheet2);
    struct Case {
        QString regNo, recordNo;
        QStringList found;
        QString message;
        bool asks = false;  // the first row is an account patient searched without the card
    };
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET FBBH00 = 99 WHERE GHID00 = 800005"));
    const Case cases[] = {
        {regNo(2), {}, {regNo(2)}, {}},
        // A prefix of a real number is refused by the exact check before any search.
        {regNo(2).left(10), {}, {}, QStringLiteral("记录未找到|记录未找到,请重新输入进行查找!")},
        {QStringLiteral("X' OR '1'='1"), {}, {}, QStringLiteral("记录未找到|记录未找到,请重新输入进行查找!")},
        {regNo(5), {}, {}, QStringLiteral("错误|单位体检人员请集体交费!")},
        {{}, QStringLiteral("BL90000"), {regNo(5), regNo(4), regNo(3), regNo(2), regNo(1)}, {}},
        {{}, QStringLiteral("BL900004"), {regNo(4)}, {}, true},
        {{}, QStringLiteral("ZZ"), {}, QStringLiteral("提示|没有找到符合条件的记录！")},
        // "%" and "_" are what they are, no wildcards.
        {{}, QStringLiteral("%"), {}, QStringLiteral("提示|没有找到符合条件的记录！")},
        {{}, QStringLiteral("BL9000_4"), {}, QStringLiteral("提示|没有找到符合条件的记录！")},
        {{}, QStringLiteral("_L900004"), {}, QStringLiteral("提示|没有找到符合条件的记录！")},
        {QStringLiteral("%"), {}, {}, QStringLiteral("记录未找到|记录未找到,请重新输入进行查找!")},
        {regNo(2).left(11) + QStringLiteral("_"), {}, {}, QStringLiteral("记录未找到|记录未找到,请重新输入进行查找!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.regNo + c.recordNo).toStdString());
        dialogs.clear();
        d.edGHH000->setText(c.regNo);
        d.edBRBLH0->setText(c.recordNo);
        if (c.asks)
            dialogs.answer(ui::Answer::Yes);
        if (!c.message.isEmpty())
            dialogs.answer(ui::Answer::Ok);
        d.SearchRegistrations();
        EXPECT_EQ(found(), c.found);
        QStringList expected;
        if (c.asks)
            expected << QStringLiteral("退出确认|该病人是持卡病人,由于没有输入正确的卡号,\n将不能使用就诊卡的预交金! 是否继续吗?");
        if (!c.message.isEmpty())
            expected << c.message;
        EXPECT_EQ(messages(), expected);
    }
}

TEST_F(FeeSearch, InvoiceNumberFindsTheBillsVisitOrOpensTheWalkInRefund)
{
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("退款"));
    d.PageControl->setCurrentWidget(d.TabSheet2);
    d.edFPH000->setText(QString::number(InvoiceOfVisit));
    d.SearchRegistrations();
    EXPECT_EQ(found(), QStringList{regNo(1)});

    d.edFPH000->setText(QStringLiteral("123"));
    dialogs.answer(ui::Answer::Ok);
    d.SearchRegistrations();
    EXPECT_FALSE(d.resultOpen());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("记录未找到|记录未找到,请重新输入进行查找!")});

    d.edFPH000->setText(QString::number(InvoiceWalkIn));
    d.SearchRegistrations();
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    widgets::TfrmPlaceholder* refund = opened(QStringLiteral("TfrmMZSF_FYXX00_TuiKuan"));
    ASSERT_NE(refund, nullptr);
    EXPECT_EQ(refund->setupCalls(),
              (QStringList{"SetPatientId:900005", "SetInsuranceRegNo:0", "SetText:edMZH000=0", "SetText:edBRXM00=周子涵",
                           "SetText:edXB0000= ", "SetText:edCSRQ00= ", "SetText:edFBBH00=1", "SetText:edFBMC00=自费",
                           "SetText:edBRBLH0=0", "SetText:edGHKS00=", "SetText:edGHLB00=", "SetText:edBRLB00=现金结算",
                           "LoadSettledFees:900005"}));
}

TEST_F(FeeSearch, ChargeModeListsTheLatestCheckupAndAgencyModeNever)
{
    session::chargeParameters.patients.checkupRegType = QStringLiteral("9");
    addVisit(810001, QStringLiteral("202601010001"), 900003, QStringLiteral("20260101"), 9);
    addVisit(810002, QStringLiteral("202602010001"), 900003, QStringLiteral("20260201"), 9);
    addVisit(810003, regNo(9), 900003, SearchToday, 9);
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET GHRQ00 = '20261213' WHERE GHID00 = 800002"));  // expired
    struct Case {
        const char* mode;
        QStringList found;
    };
    const Case cases[] = {{"收费登记", {regNo(9), regNo(3)}}, {"代办费录入", {regNo(3)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TfrmMZSF_FYXX00_Search& d = open(QString::fromUtf8(c.mode));
        d.edICKH00->setText(QStringLiteral("YK900003"));
        d.SearchRegistrations();
        EXPECT_EQ(found(), c.found);
    }
    // Outside the date range the latest check-up is still listed in charge mode.
    exec(QStringLiteral("DELETE FROM SF_BRXXB0 WHERE GHID00 = 810003"));
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.edICKH00->setText(QStringLiteral("YK900003"));
    d.SearchRegistrations();
    EXPECT_EQ(found(), (QStringList{regNo(3), QStringLiteral("202602010001")}));

    // An expired registration is not listed whatever the range, unless expired ones are shown.
    d.edICKH00->setText(QStringLiteral("YK900002"));
    d.edFromDate->setDate(QDate(2026, 12, 1));
    dialogs.answer(ui::Answer::Ok);
    d.SearchRegistrations();
    EXPECT_TRUE(found().isEmpty());
    session::chargeParameters.charge.showExpiredRegistrations = QStringLiteral("Y");
    d.SearchRegistrations();
    EXPECT_EQ(found(), QStringList{regNo(2)});
}

TEST_F(FeeSearch, CorrectionByCardWithoutVisitOpensTheCardHoldersCorrection)
{
    exec(QStringLiteral("DELETE FROM SF_BRXXB0 WHERE BRID00 = 900003"));
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("退费"));
    d.edICKH00->setText(QStringLiteral("YK900003"));
    dialogs.answer(ui::Answer::Yes);
    d.SearchRegistrations();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("继续确认|系统未找到该病人的挂号信息,是否继续查找该病人的更正信息?")});
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    widgets::TfrmPlaceholder* w = opened(QStringLiteral("TfrmMZSF_FYXX00_TuiFei"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(inOrder(w->setupCalls(), {"SetPatientId:900003", "SetInsuranceRegNo:0", "SetText:edMZH000=0",
                                          "SetText:edBRXM00=赵建国", "SetText:edBRLB00=门诊预交金",
                                          "LoadUnsettledFees:900003"}));
    EXPECT_EQ(w->setupCalls().last(), QStringLiteral("LoadUnsettledFees:900003"));
}

TEST_F(FeeSearch, AccountPatientWithoutTheCardIsWarnedOrRefusedByMode)
{
    struct Case {
        const char* mode;
        ui::Answer answer;
        bool open;
        const char* message;
    };
    const Case cases[] = {
        {"收费登记", ui::Answer::Yes, true, "退出确认|该病人是持卡病人,由于没有输入正确的卡号,\n将不能使用就诊卡的预交金! 是否继续吗?"},
        {"收费登记", ui::Answer::No, false, "退出确认|该病人是持卡病人,由于没有输入正确的卡号,\n将不能使用就诊卡的预交金! 是否继续吗?"},
        {"代办费录入", ui::Answer::Ok, false, "提示|非法操作,该病人是持卡病人,请先读卡后再进行本操作!"},
        {"退款", ui::Answer::Ok, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        dialogs.clear();
        TfrmMZSF_FYXX00_Search& d = open(QString::fromUtf8(c.mode));
        d.PageControl->setCurrentWidget(d.TabSheet2);
        d.edBRBLH0->setText(QStringLiteral("BL900004"));
        if (c.message)
            dialogs.answer(c.answer);
        d.SearchRegistrations();
        EXPECT_EQ(d.resultOpen(), c.open);
        EXPECT_EQ(d.btnSelect->isEnabled(), c.open);
        EXPECT_EQ(d.ValidCardNo, QStringLiteral("YK900004"));
        EXPECT_EQ(messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
    // With the card itself the charge search passes without a question.
    dialogs.clear();
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.edICKH00->setText(QStringLiteral("YK900004"));
    d.SearchRegistrations();
    EXPECT_TRUE(d.resultOpen());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FeeSearch, ARefundedVisitCannotBeChosen)
{
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET THRQ00 = '20261214' WHERE GHID00 = 800003"));
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.edICKH00->setText(QStringLiteral("YK900003"));
    dialogs.answer(ui::Answer::Ok);
    d.SearchRegistrations();
    EXPECT_FALSE(d.resultOpen()) << "the search never lists refunded visits";

    // "选定" without a result closes the dialog.
    d.btnSelectClick();
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(FeeSearch, ChoosingAVisitOpensTheFeeWindowWithItsSetupInOrder)
{
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.edICKH00->setText(QStringLiteral("YK900001"));
    d.SearchRegistrations();
    d.btnSelectClick();
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    widgets::TfrmPlaceholder* w = opened(QStringLiteral("TfrmMZSF_FYXX00_REG000"));
    ASSERT_NE(w, nullptr);
    const QStringList calls = w->setupCalls();
    EXPECT_TRUE(inOrder(calls, {"SetRegKindLimit:0", "SetText:edcardno=", "SetText:edBRICKH=YK900001",
                                "SetText:edFBBH00=1", "SetRegistrationId:800001", "SetPatientId:900001",
                                "SetInsuranceRegNo:0", "InitChargeMode:收费登记", "SetText:edYBMC00=自费",
                                "SetText:edMZH000=" + regNo(1), "SetText:edBRXM00=王小明",
                                "SetText:edCSRQ00=1980年03月12日", "SetText:edGHLB00=普通门诊"}))
        << calls.join(u'\n').toStdString();
    EXPECT_EQ(calls.last(), QStringLiteral("LoadPatientAccounts:0"));
}

TEST_F(FeeSearch, DispatcherRoutesByModeAndRefuses)
{
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET GHLB00 = 8 WHERE GHID00 = 800002"));
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET GHLB00 = 3 WHERE GHID00 = 800003"));
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00) VALUES (1, 5, 1, :no, 900004)"),
         {{QStringLiteral("no"), regNo(4)}});
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET FBBH00 = 99 WHERE GHID00 = 800005"));
    struct Case {
        const char* mode;
        int visit;
        QString card;        // the card the search was made with
        const char* window;  // opened, or nullptr
        const char* message;
        int limit;
    };
    const Case cases[] = {
        {"收费登记", 2, {}, nullptr, "提示|挂的号别，不能进行收费！", 3},
        {"代办费录入", 3, {}, "TfrmMZSF_FYXX00_REG000", nullptr, 1},
        {"其他", 1, {}, nullptr, nullptr, 0},
        {"退费", 1, {}, "TfrmMZSF_FYXX00_TuiFei", nullptr, 0},
        {"退款", 1, {}, "TfrmMZSF_FYXX00_TuiKuan", nullptr, 0},
        // The refund card check uses the highest account class of the visit's bills.
        {"退款", 4, {}, nullptr, "提示|非法操作,该病人是持卡病人,请先读卡后再进行本操作!", 0},
        {"退款", 5, {}, nullptr, "非法操作提示|该病人是体检病人,不能进行退款操作!", 0},
        {"退款", 4, QStringLiteral("YK900004"), "TfrmMZSF_FYXX00_TuiKuan", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.visit));
        dialogs.clear();
        for (QPointer<QWidget>& w : host.shown)
            delete w.data();
        host.shown.clear();
        const db::Row row = visitRow(regNo(c.visit));
        const DispatchInput in{QString::fromUtf8(c.mode), QStringLiteral("0"), c.card,
                               QStringLiteral("YK90000%1").arg(c.visit), QStringLiteral("Y")};
        if (c.message)
            dialogs.answer(ui::Answer::Ok);
        const DispatchResult r = OpenChargeFormForPatient(row, in, nullptr);
        EXPECT_EQ(r.regKindLimit, c.limit);
        EXPECT_EQ(messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        ASSERT_EQ(host.shown.size(), c.window ? 1u : 0u);
        if (c.window) {
            auto* w = qobject_cast<widgets::TfrmPlaceholder*>(host.shown.front().data());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->className(), QString::fromUtf8(c.window));
            EXPECT_EQ(r.opened, w);
        }
    }
    // The refund window gets the special-refund flag first and loads the settled fees last.
    auto* refund = qobject_cast<widgets::TfrmPlaceholder*>(host.shown.front().data());
    ASSERT_NE(refund, nullptr);
    EXPECT_EQ(refund->setupCalls().first(), QStringLiteral("SetTKSFBXZBR_Tuikuan:Y"));
    EXPECT_TRUE(inOrder(refund->setupCalls(), {"SetPatientId:900004", "SetInsuranceRegNo:0", "SetText:edICKH01=YK900004",
                                               "SetText:edMZH000=" + regNo(4), "SetText:edJFLBID=1",
                                               "LoadSettledFees:900004"}));
}

TEST_F(FeeSearch, PlaceholderRegistrationMustBeRegisteredFirst)
{
    exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (999, '挂号科')"));
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET GHKS00 = 999 WHERE GHID00 = 800001"));
    const db::Row row = visitRow(regNo(1));
    ASSERT_EQ(row.str(u"GHKSMC"), QStringLiteral("挂号科"));
    const DispatchInput in{QStringLiteral("收费登记"), QStringLiteral("0"), {}, {}, {}};

    dialogs.answer(ui::Answer::No).answer(ui::Answer::Ok);
    EXPECT_EQ(OpenChargeFormForPatient(row, in, nullptr).opened, nullptr);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("提示|你之前挂的号没有挂号科室和挂号类别，是否进行挂号！"),
                                       QStringLiteral("提示|在没有进行正式挂号前不能进行费用登记!")}));
    ASSERT_EQ(host.shown.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.shown.front().isNull()) << "the fee window was closed";

    dialogs.clear();
    dialogs.answer(ui::Answer::Yes);
    EXPECT_NE(OpenChargeFormForPatient(row, in, nullptr).opened, nullptr);
    widgets::TfrmPlaceholder* reg = opened(QStringLiteral("TFRMMZSF_BRZSGH"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->setupCalls(), QStringList{QStringLiteral("SetText:Edit1=800001")});
}

TEST_F(FeeSearch, RowsAreMarkedRedWithoutUnbilledDocumentsAndFuchsiaWithDocuments)
{
    session::chargeParameters.charge.fydjssfbsyfygh = QStringLiteral("Y");
    exec(QStringLiteral("DELETE FROM YF_MZCF00"));
    exec(QStringLiteral("DELETE FROM YJ_YW0000"));
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET YBGHH0 = 'YB' WHERE GHID00 IN (800002, 800003)"));
    exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, GHID00, GHH000) VALUES ('CF1', 900002, 800002, :no)"),
         {{QStringLiteral("no"), regNo(2)}});
    TfrmMZSF_FYXX00_Search& d = open(QStringLiteral("收费登记"));
    d.PageControl->setCurrentWidget(d.TabSheet2);
    d.edBRBLH0->setText(QStringLiteral("BL9000"));
    d.SearchRegistrations();
    ASSERT_EQ(found(), (QStringList{regNo(5), regNo(4), regNo(3), regNo(2), regNo(1)}));
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(d.rowRed(r), r == 2) << "insured, nothing unbilled";
        EXPECT_EQ(d.rowFuchsia(r), r == 3) << "has a prescription";
    }
    // One row alone is never fuchsia.
    d.edBRBLH0->setText(QStringLiteral("BL900002"));
    d.SearchRegistrations();
    EXPECT_FALSE(d.rowFuchsia(0));
}

TEST_F(FeeSearch, SchemeQuestionsFollowTheirParametersAndOpenTheSchemesWindow)
{
    session::chargeParameters.charge.useResInsBridge = QStringLiteral("Y");
    session::chargeParameters.charge.useEmpInsBridge = QStringLiteral("Y");
    session::chargeParameters.charge.useRailwayInsurance = QStringLiteral("Y");
    exec(QStringLiteral("UPDATE BM_BRFBB0 SET FBMC00 = '广铁医保' WHERE FBBH00 = 1"));
    exec(QStringLiteral("UPDATE IC_YBBRLB SET YBMC00 = '番禺居民医保' WHERE FBBH00 = 1"));
    const QString resident = QStringLiteral("提示|该病人为番禺居民医保病人,是否连番禺居民医保接口？");
    const QString railway = QStringLiteral("提示|该病人为广铁医保病人,是否连广铁医保接口？");
    const DispatchInput in{QStringLiteral("代办费录入"), QStringLiteral("0"), {}, {}, {}};

    // Declining every question opens the base fee window.
    dialogs.answer(ui::Answer::No).answer(ui::Answer::No);
    EXPECT_NE(OpenChargeFormForPatient(visitRow(regNo(1)), in, nullptr).opened, nullptr);
    EXPECT_EQ(messages(), (QStringList{resident, railway}));

    // Accepting a bridge opens the scheme's own window, a placeholder until it is built.
    dialogs.clear();
    dialogs.answer(ui::Answer::No).answer(ui::Answer::Yes);
    EXPECT_NE(OpenChargeFormForPatient(visitRow(regNo(1)), in, nullptr).opened, nullptr);
    EXPECT_EQ(messages(), (QStringList{resident, railway}));
    EXPECT_EQ(host.shown.size(), 2u);
    EXPECT_NE(opened(QStringLiteral("TfrmMZSF_FYXX00_REG000_gtyb")), nullptr);
}

class InsuranceCard : public FeeSearch {
protected:
    void SetUp() override
    {
        FeeSearch::SetUp();
        exec(QStringLiteral("DELETE FROM SF_BRZHXX WHERE BRID00 = 900002"));
        exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, YBZHYE) VALUES (900002, 1, 0)"));
    }
    // The client's answer to the card request, given while the wait runs.
    void clientAnswers(const QString& folder, const QString& cardNo, const QString& balance)
    {
        dialogs.drive([=, this](QDialog& d) {
            requestSeen = client.requestLines(folder);
            client.answer(folder, interfaces::InsuranceReplySection(QStringLiteral("门诊挂号_刷卡")),
                          {QStringLiteral("success=TRUE"), QStringLiteral("valid0=TRUE"), "cardno=" + cardNo,
                           QStringLiteral("xming0=李秀英"), "grzhye=" + balance, QStringLiteral("mzlsh0=MZ77"),
                           QStringLiteral("ghksmc=内科")});
            manualTimers->advanceMs(100);
            return d.result();
        });
    }
    QStringList requestSeen;
    DispatchResult dispatch(const QString& mode = QStringLiteral("收费登记"))
    {
        return OpenChargeFormForPatient(visitRow(regNo(2)), {mode, QStringLiteral("900002"), {}, {}, {}}, nullptr);
    }
};

TEST_F(InsuranceCard, TheOfferDependsOnTheInsuredIdTheSiteAndTheParameter)
{
    struct Case {
        const char* site;
        const char* param;
        const char* insId;
        const char* insRegNo;
        int account;
        const char* rural;
        const char* mode;
        bool offered;
    };
    const Case cases[] = {
        {"", "N", "4401", "0", 0, "0", "收费登记", true},
        {"1", "N", "4401", "0", 0, "0", "收费登记", true},
        {"A1", "N", "4401", "0", 0, "0", "收费登记", false},
        {"A1", "Y", "4401", "0", 0, "0", "收费登记", true},
        {"", "N", "4401", "0", 1, "0", "收费登记", false},
        {"", "N", "0", "YB9", 0, "0", "收费登记", true},
        {"", "Y", "", "YB9", 1, "0", "收费登记", false},  // known only by the visit's number
        {"", "N", "4401", "0", 0, "1", "收费登记", false},  // rural cooperative
        {"", "N", "4401", "0", 0, "0", "代办费录入", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site) + c.param + c.insId + c.insRegNo + std::to_string(c.account) + c.rural + c.mode);
        dialogs.clear();
        session::gSiteHospitalId = QString::fromLatin1(c.site);
        session::chargeParameters.charge.yjjghfydjqdqybzh = QString::fromLatin1(c.param);
        exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBID00 = :id WHERE BRID00 = 900002"),
             {{QStringLiteral("id"), QString::fromLatin1(c.insId)}});
        exec(QStringLiteral("UPDATE SF_BRXXB0 SET YBGHH0 = :no, LBBH00 = :acc WHERE GHID00 = 800002"),
             {{QStringLiteral("no"), QString::fromLatin1(c.insRegNo)}, {QStringLiteral("acc"), c.account}});
        exec(QStringLiteral("UPDATE IC_YBBRLB SET SFXNH0 = :r WHERE FBBH00 = 3"), {{QStringLiteral("r"), QString::fromLatin1(c.rural)}});
        dialogs.answer(ui::Answer::No);
        dispatch(QString::fromUtf8(c.mode));
        const bool asked = !dialogs.shown().empty()
            && dialogs.shown().front().text == QStringLiteral("该病人是医保病人,是否要先读取该病人医保账户信息?");
        EXPECT_EQ(asked, c.offered);
        if (!c.offered)
            dialogs.clear();
    }
}

TEST_F(InsuranceCard, ReadingTheCardStoresBalanceAndCardNoAndFillsTheFeeWindow)
{
    dialogs.answer(ui::Answer::Yes);
    clientAnswers(InsDir, QStringLiteral("C123"), QStringLiteral("123.45"));
    const DispatchResult r = dispatch();
    ASSERT_NE(r.opened, nullptr);
    EXPECT_EQ(requestSeen.value(0), interfaces::InsuranceRequestSection(QStringLiteral("门诊挂号_刷卡")));
    EXPECT_EQ(session::loginIni.insuranceClient.exchangeDir, InsDir);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT YBZHYE FROM SF_BRZHXX WHERE BRID00 = 900002")).toDouble(), 123.45);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT YBKH00 FROM BM_BRXXB0 WHERE BRID00 = 900002")).toString(),
              QStringLiteral("C123"));
    auto* w = qobject_cast<widgets::TfrmPlaceholder*>(r.opened);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(inOrder(w->setupCalls(), {"SetText:edcardno=C123", "SetText:edXMING0=李秀英", "SetText:edMZLSH0=MZ77",
                                          "SetText:edGHKSMC=内科", "SetText:edGRZHYE=123.45"}))
        << w->setupCalls().join(u'\n').toStdString();
}

TEST_F(InsuranceCard, ABalanceThatIsNoNumberIsStoredAsZeroNotPastedIntoSql)
{
    exec(QStringLiteral("UPDATE SF_BRZHXX SET YBZHYE = 5 WHERE BRID00 = 900002"));
    dialogs.answer(ui::Answer::Yes);
    clientAnswers(InsDir, QStringLiteral("C1"), QStringLiteral("0, YBZHYE = 999"));
    ASSERT_NE(dispatch().opened, nullptr);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT YBZHYE FROM SF_BRZHXX WHERE BRID00 = 900002")).toDouble(), 0.0);
}

TEST_F(InsuranceCard, RailwayClassUsesTheRailwayFolderAndFailuresStop)
{
    exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBLB00 = 'z' WHERE BRID00 = 900002"));
    exec(QStringLiteral("UPDATE IC_YBBRLB SET YBLB00 = 'z' WHERE FBBH00 = 3"));
    dialogs.answer(ui::Answer::Yes);
    clientAnswers(RailDir, QStringLiteral("T5"), QStringLiteral("8"));
    ASSERT_NE(dispatch().opened, nullptr);
    EXPECT_EQ(session::loginIni.insuranceClient.exchangeDir, RailDir);

    // A wait that ends without a reply opens nothing and stores nothing.
    dialogs.clear();
    for (QPointer<QWidget>& w : host.shown)
        delete w.data();
    host.shown.clear();
    dialogs.answer(ui::Answer::Yes).drive([](QDialog&) { return interfaces::mrCancel; });
    EXPECT_EQ(dispatch().opened, nullptr);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT YBZHYE FROM SF_BRZHXX WHERE BRID00 = 900002")).toDouble(), 8.0);
}

TEST_F(InsuranceCard, AnUnwritableRequestStopsWithItsMessage)
{
    client.missingFolders << InsDir;
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    EXPECT_EQ(dispatch().opened, nullptr);
    EXPECT_EQ(messages().last(), QStringLiteral("提示|医保接口文件生成失败,医保操作失败!"));
    EXPECT_TRUE(host.shown.empty());
}

} // namespace
