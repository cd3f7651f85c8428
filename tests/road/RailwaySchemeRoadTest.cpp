#include "RailwayDesk.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/RailwayBridgeStandIn.h"
#include "interfaces/engine/LedDisplay.h"

#include "schemes/ui/TFrmMZSF_GTJBDY.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTableWidget>

namespace his::test {
namespace {

// The railway scheme's windows at the cashier's desk, the catalogue and the disease mapping.
class RailwaySchemeRoad : public RailwayRoad {
protected:
    // The railway search is a top-level window and not an MDI child, so activeChild would not find
    // it. It is matched by object name, and the visibility check passes over an instance that is
    // hidden. The result is null when none is showing, which callers assert on before using it.
    static QDialog* railwaySearch()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("frmMZSF_FYXX00_Search_gtmt") && w->isVisible())
                return qobject_cast<QDialog*>(w);
        return nullptr;
    }
};

// Follows F5 from the search through the question and the person read from the card to the fee
// window, then leaves without submitting. The balance of 856.40 has to appear both in the person
// dialog and in the fee window's title.
TEST_F(RailwaySchemeRoad, F5OnARailwayVisitReadsTheCardAndOpensTheRailwayWindow)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString visit = visitNo(800761);
        // Queued ahead of F5 because the search is modal: the handler runs while it is open. The
        // Yes and the person handler below are queued for the steps that follow it.
        nextModal([&](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            typeText(visit);
            // The first Return looks up the typed number, the second takes the visit found.
            press(Qt::Key_Return);
            press(Qt::Key_Return);
        });
        answer(ui::Answer::Yes); // 该病人为广铁医保病人,是否连广铁医保接口？
        nextModal([&](QDialog& person) {
            EXPECT_EQ(person.objectName(), S("frmMZSF_gtyb_brxx"));
            EXPECT_EQ(text(&person, "edtbrxm"), S("Li Tie"));
            EXPECT_EQ(text(&person, "edtXB"), S("男"));
            EXPECT_EQ(text(&person, "edtZHYE"), S("856.40"));
            // Alt+Q accepts the person; Alt+X in the same dialog refuses, as the special kind's
            // test shows.
            press(Qt::Key_Q, Qt::AltModifier);
        });
        // Keys go to the active window, so the main window is brought forward before F5.
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gtyb")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(fee->windowTitle(), S("广铁普通 -- [账户余额:856.40 、保险号:GTB0001、身份证号码:440102196505051234、"
                                        "单位:Railway Works]"));
        EXPECT_EQ(text(fee, "edcardno"), S("8800123"));
        // The visit's diagnosis in the railway catalogue's mapping.
        EXPECT_EQ(text(fee, "InpEdtJbzd"), S("原发性高血压"));
        // Comparing with a list of one entry also proves that the person was asked for just once,
        // by card number and with business type 11.
        EXPECT_EQ(railwayBridgeLedger(S("1010|")),
                  QStringList{S("1010|iccardno=GT0001|hospital_id=440100601|busi_type=11|rows=0")});

        pickFirst(S("dt"));
        press(Qt::Key_X);
        const QString total = text(fee, "edHJJE00");
        EXPECT_NE(total, S("0"));
        EXPECT_EQ(text(fee, "edZFJE00"), total) << "wholly cash under the railway category";
        // Compared as money and not as text, so the way a zero is written does not matter, while
        // text that gives no amount fails.
        EXPECT_EQ(his::Money::parse(text(fee, "edJZJE00").trimmed()), std::optional<his::Money>(his::Money()));
        // End: the visit's waiting prescriptions are offered (none for this visit).
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("添加病人处方信息"));
            auto* cancel = child<QPushButton>(&dialog, "BtnCancel");
            ASSERT_TRUE(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        press(Qt::Key_End);

        // Leaving with an unsaved item asks first. Nothing was submitted to the centre, so no
        // withdrawal message needs an answer here.
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
    });
}

// Dispatches the same visit twice from one search window, first with a disease chosen, then with
// the picker cancelled. The search stays open behind the fee window, which is why its pointer
// serves both rounds and the test closes it itself.
TEST_F(RailwaySchemeRoad, TheChronicMenuEntryPicksTheDiseaseAndOpensTheWindowInItsKind)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_GTYBMM"));
        settle();
        QDialog* search = railwaySearch();
        ASSERT_TRUE(search);
        EXPECT_EQ(search->windowTitle(), S("查找(广铁门慢)病人 -> 收费处理"));
        QLineEdit* reg = clickSearchRegistrationField(*search);
        ASSERT_TRUE(reg);
        typeText(visitNo(800762));
        press(Qt::Key_Return);
        settle();
        answer(ui::Answer::Yes); // 该病人为广铁医保病人,确定要进行“门诊特殊病”费用登记？
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_gtyb_tsbz"));
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(text(&picker, "edtbrxm"), S("Li Tie"));
            list->setFocus();
            // Rows count from 0, so row 1 is the second of the three diseases. Space ticks it and
            // Alt+S accepts; the window must then show 高血压 in its title and M001 as the code.
            list->setCurrentRow(1);
            press(Qt::Key_Space);
            press(Qt::Key_S, Qt::AltModifier);
        });
        // Second of two queued answers: the earlier Yes is for the question about the visit, this
        // one for the question that names the chosen disease.
        answer(ui::Answer::Yes); // 您确认所选择的特殊病种为"高血压",确认吗?
        // This Return on the found row starts the dispatch, so the picker's handler and both
        // answers have to be queued by now.
        press(Qt::Key_Return);
        settle();
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gtyb"))
            << messages().join(u'\n').toStdString() << railwayBridgeLog().join(u'\n').toStdString();
        EXPECT_EQ(fee->windowTitle(), S("广铁门慢 -- [特殊病:高血压、个人账户余额:856.40 、保险号:GTB0001、"
                                        "身份证号码:440102196505051234、单位:Railway Works]"));
        EXPECT_EQ(text(fee, "edTSBZBM"), S("M001"));
        // The chronic kind asks through function 1310 with business type 13, where the ordinary
        // kind uses 1010 and 11.
        EXPECT_EQ(railwayBridgeLedger(S("1310|")),
                  QStringList{S("1310|iccardno=GT0001|hospital_id=440100601|busi_type=13|rows=0")});
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();

        // The picker cancelled: the window still opens, without a disease, and says so.
        search->activateWindow();
        search->raise();
        settle();
        // The search still holds the visit found earlier. With the focus back in its grid, Return
        // dispatches that row again without typing the number anew.
        auto* grid = child<QTableWidget>(search, "DBGrid1");
        ASSERT_TRUE(grid);
        grid->setFocus();
        answer(ui::Answer::Yes);
        nextModal([&](QDialog& picker) { press(Qt::Key_X, Qt::AltModifier); });
        answer(ui::Answer::Ok); // 没有选择特殊病种，不能进行广铁医保"门慢"费用登记!
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(messages().contains(S("错误|没有选择特殊病种，不能进行广铁医保\"门慢\"费用登记!")))
            << messages().join(u'\n').toStdString();
        // Fetched again because the first fee window was closed with Escape; the old pointer must
        // not be used any more.
        fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gtyb"));
        EXPECT_EQ(text(fee, "edTSBZBM"), QString());
        // Each dispatch of the railway search logs in afresh.
        EXPECT_EQ(railwayBridgeLog(S("login|")).size(), 2);
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
        search->close();
        settle();
    });
}

// One visit is dispatched twice: refusing the person must open nothing, and accepting on the
// second attempt must open the window titled for the special kind.
TEST_F(RailwaySchemeRoad, TheSpecialKindOpensOnlyForAConfirmedPerson)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_GTYBMT"));
        settle();
        QDialog* search = railwaySearch();
        ASSERT_TRUE(search);
        EXPECT_EQ(search->windowTitle(), S("查找(广铁门特)病人 -> 收费处理"));
        QLineEdit* reg = clickSearchRegistrationField(*search);
        ASSERT_TRUE(reg);
        typeText(visitNo(800763));
        press(Qt::Key_Return);
        settle();
        // The person not confirmed: nothing opens.
        answer(ui::Answer::Yes); // 该病人为广铁医保病人,确定要进行“特治特检”费用登记？
        nextModal([&](QDialog& person) {
            EXPECT_EQ(person.objectName(), S("frmMZSF_gtyb_brxx"));
            press(Qt::Key_X, Qt::AltModifier);
        });
        press(Qt::Key_Return);
        settle();
        // The search is still open at this point, but as a top-level window it does not count
        // among the MDI children, so an empty list means that no fee window was opened.
        EXPECT_TRUE(mdi()->subWindowList().isEmpty());
        // Confirmed: the window opens in the special kind.
        answer(ui::Answer::Yes);
        nextModal([&](QDialog& person) { press(Qt::Key_Q, Qt::AltModifier); });
        search->activateWindow();
        settle();
        // Return acts on the focused widget, so the grid needs the focus back after the person
        // dialog.
        child<QTableWidget>(search, "DBGrid1")->setFocus();
        press(Qt::Key_Return);
        settle();
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gtyb")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(fee->windowTitle(), S("广铁门特 -- [账户余额:856.40 、保险号:GTB0001、身份证号码:440102196505051234、"
                                        "单位:Railway Works]"));
        // One request for the refused attempt and one for the accepted one: the centre is asked
        // before the cashier decides, and the earlier answer is not reused.
        EXPECT_EQ(railwayBridgeLedger(S("1610|")).size(), 2);
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
        search->close();
        settle();
    });
}

// The three ways are Alt+C by identity number, Alt+S for the chronic diseases under the same
// number, and Alt+D by card number, for which nothing is typed. The ledger tells them apart by
// function number and by idcard or iccardno.
TEST_F(RailwaySchemeRoad, TheInsuredPersonQueryAsksTheCentreThreeWays)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_CX_GTYBBRXXCX"));
        settle();
        QWidget* query = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("frmMZSF_gtyb_brxxcx") && w->isVisible())
                query = w;
        ASSERT_TRUE(query);
        EXPECT_EQ(query->windowTitle(), S("广铁医保病人信息查询"));
        query->activateWindow();
        settle();
        // No number: told, the cursor in the identity number.
        answer(ui::Answer::Ok);
        press(Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(messages().contains(S("错误|请输入身份证号或医保卡号查询条件!"))) << messages().join(u'\n').toStdString();
        // This is also a precondition for the next step: typeText names no target and types
        // wherever the focus is.
        ASSERT_EQ(focused()->objectName(), S("edtBRZJBH"));
        typeText(S("440102196505051234"));
        press(Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(text(query, "edtbrxm"), S("Li Tie"));
        EXPECT_EQ(text(query, "edtMZ"), S("汉族"));
        press(Qt::Key_S, Qt::AltModifier);
        auto* list = child<QListWidget>(query, "ckTSBZ00");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(text(query, "edtTSBZ"), S("糖尿病"));
        press(Qt::Key_D, Qt::AltModifier);
        // The entries stand in the order sent, identity number first and card second. There are
        // just two, so the attempt without a number never reached the centre.
        EXPECT_EQ(railwayBridgeLedger(S("1010|")),
                  (QStringList{S("1010|idcard=440102196505051234|hospital_id=440100601|busi_type=11|rows=0"),
                               S("1010|iccardno=GT0001|hospital_id=440100601|busi_type=11|rows=0")}));
        EXPECT_EQ(railwayBridgeLedger(S("1310|")),
                  QStringList{S("1310|idcard=440102196505051234|hospital_id=440100601|busi_type=13|rows=0")});
        query->close();
        settle();
    });
}

// Relies on the demo data leaving R50.901 without a railway code while I10.X01 has one. The change
// stays in the window until Alt+S, so the database is read after that.
TEST_F(RailwaySchemeRoad, TheDiseaseMappingMapsAnUnmappedDiagnosisAndSavesIt)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_GDYB_GTYBJBDY"));
        settle();
        auto* w = qobject_cast<schemes::TFrmMZSF_GTJBDY*>(activeChild());
        ASSERT_TRUE(w) << messages().join(u'\n').toStdString();
        QTest::mouseClick(w->rbUnmapped, Qt::LeftButton);
        settle();
        QStringList unmapped;
        for (const db::Row& r : w->rows())
            unmapped << r.str(u"ICD900");
        ASSERT_TRUE(unmapped.contains(S("R50.901"))) << unmapped.join(u',').toStdString();
        EXPECT_FALSE(unmapped.contains(S("I10.X01")));
        w->DBGridEh1->setFocus();
        // The position depends on the data, so it is looked up instead of fixed. The grid starts
        // on its first row, and an index of 3, for example, takes three Downs.
        const int row = int(unmapped.indexOf(S("R50.901")));
        for (int i = 0; i < row; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(w->editing());
        // Escape leaves the code unchanged.
        press(Qt::Key_J);
        // While editing is on, a letter typed on the row brings up the look-up edit with its list
        // already open.
        ASSERT_TRUE(w->InpEdtJbzd->popup()->isVisible());
        press(Qt::Key_Escape);
        settle();
        EXPECT_EQ(w->changedRows(), 0);
        EXPECT_FALSE(w->InpEdtJbzd->isVisible());
        // A railway disease chosen through the look-up's list by its pinyin initials.
        press(Qt::Key_J);
        // The typed letter narrows the list and Return takes the entry offered; the code expected
        // in the database below is GT003.
        typeText(S("x"));
        press(Qt::Key_Return);
        settle();
        // One changed row is pending here, against none after the Escape above, so the choice was
        // taken over but still has to be saved.
        ASSERT_EQ(w->changedRows(), 1) << messages().join(u'\n').toStdString();
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(w->editing());
        EXPECT_EQ(db().queryValue(S("SELECT GTICD9 FROM XT_ICD900 WHERE ICD900 = 'R50.901'")).toString(), S("GT003"));
        for (const db::Row& r : w->rows())
            EXPECT_NE(r.str(u"ICD900"), S("R50.901")) << "a mapped entry leaves the unmapped list";
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// "广铁医保目录下载上传": the centre's treatment items downloaded twice (one copy kept), then a
// railway mapping uploaded and approved.
TEST_F(RailwaySchemeRoad, TheCatalogueWindowDownloadsTheCentresItemsAndUploadsAMapping)
{
    {
        // Committed before the program starts so that its windows find the rows. The first is the
        // hospital's item 975001 with code H975001; the second maps that item to the centre's
        // GT-X001, which the catalogue scripted below contains.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, BH0000, GG0000) VALUES (975001, '路测检查', 18, 'H975001', '次')"));
        save.exec(S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, YBXMMC, SFYP00, XMJE00) "
                    "VALUES (975001, 3, '3', '0', 'GT-X001', '血常规', 'N', 18)"));
        save.commit();
    }
    // The person's script goes in front, as in scriptSettlementOf, so its answers remain beside
    // the catalogue's. The approval refers to the hospital's code H975001, and its serial AP-ROAD
    // is the value expected in BM_PPXX00_GTYB at the end.
    const QString script = railwayPersonScript() +
                           S("[FUNC:1110:0]\nAnswer=1\nitemcatalog.Rows=2\n"
                             "itemcatalog.Row1=item_code=GT-X001|item_name=血常规|price=18.00|code_wb=TAIA|code_py=XCG\n"
                             "itemcatalog.Row2=item_code=GT-X003|item_name=门诊诊查费|price=10|code_wb=UYSS|code_py=MZZCF\n"
                             "[FUNC:1120]\nAnswer=1\napproved.Rows=1\n"
                             "approved.Row1=serial_match=AP-ROAD|hosp_code=H975001|match_type=0\nrejected.Rows=0\n");
    scriptRailwayBridge(script);
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_GDYB_GTYBMLXZ"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frm_gtybdr")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(w->windowTitle(), S("广铁医保数据下载上传"));
        auto* downResult = child<QLabel>(w, "lblDownResult");
        ASSERT_TRUE(downResult);
        // Hidden before the first download, so its later visibility comes from the download and
        // not from the window's initial state.
        EXPECT_FALSE(downResult->isVisible());
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_TRUE(downResult->isVisible());
        EXPECT_EQ(downResult->text(), S("广铁医保诊疗项目下载成功！"));
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        // Two downloads of two items would leave four rows if the second were simply added; two
        // rows show that one copy is kept.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YBSFXM_GTYB WHERE SFYP00 = 'N'")).toInt(), 2);

        auto* pages = child<QTabWidget>(w, "PageControl1");
        ASSERT_TRUE(pages);
        // The arrow key turns the page only while the tab bar has the focus. Right moves from page
        // 0 to page 1, where Alt+P starts the upload.
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(pages->currentIndex(), 1);
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        auto* upResult = child<QLabel>(w, "lblUpResult");
        ASSERT_TRUE(upResult);
        EXPECT_TRUE(upResult->isVisible());
        EXPECT_EQ(upResult->text(), S("广铁医保数据上传成功！"));
        EXPECT_EQ(railwayBridgeLedger(S("1120|")), QStringList{S("1120|rows=1")});
        EXPECT_EQ(db().queryValue(S("SELECT serial_match FROM BM_PPXX00_GTYB WHERE hosp_sfxmid = 975001")).toString(), S("AP-ROAD"));
        w->close();
        settle();
    });
}


// "提交广铁医保": the centre settles, the cashier confirms, the charge is saved with the railway
// shares, the cash part paid and the settlement record joined to the charge.
TEST_F(RailwaySchemeRoad, AnOrdinaryChargeIsSettledConfirmedPaidAndSaved)
{
    {
        // Committed before start; the check of the customer display's file inside the settlement
        // dialog depends on this parameter.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_LEDDISPJK', 'Y', '999')"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        // submitAndPay calls this while the settlement dialog is open, before Alt+Q confirms it,
        // so the checks see the state the cashier decides on.
        const auto charged = chargeOrdinaryVisit([](QDialog& settled, const his::Money& total) {
            EXPECT_EQ(settled.windowTitle(), S("业务序列号:GT-ROAD-1"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFY")->text(), total.plainText());
            // The script sends 1.00 and the dialog shows it without trailing zeros, as 1.
            EXPECT_EQ(child<QLineEdit>(&settled, "edtgrzhzf")->text(), S("1"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFJE00")->text(), S("1"));
            // The customer's display shows the cash part while the cashier confirms.
            QFile led(QDir(interfaces::gLedDisplayDir).filePath(QString::fromLatin1(interfaces::LedDisplayTextName)));
            ASSERT_TRUE(led.open(QIODevice::ReadOnly)) << led.fileName().toStdString();
            EXPECT_EQ(led.readAll(), QByteArray("1.00\r\n"));
        });
        ASSERT_TRUE(charged);
        const his::Money total = *charged;

        const db::ResultSet row = db().query(S("SELECT * FROM SF_GTYBDJ WHERE PWYXLH = 'GT-ROAD-1'"));
        ASSERT_EQ(row.size(), 1u) << messages().join(u'\n').toStdString();
        // State 1 together with a nonzero JZDH00 marks a settlement joined to a saved charge; one
        // still waiting for its charge has state 0 and JZDH00 0.
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(row.first().money(u"PZJE00"), total);
        const qint64 settlement = row.first().integer(u"JZDH00");
        ASSERT_NE(settlement, 0);
        const db::ResultSet s = db().query(S("SELECT ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), settlement}});
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s.first().money(u"ZFJE00").toString(2), S("1.00"));
        // Everything but the cash: the pooled fund's share plus the 1.00 from the personal
        // account. A total of 18.00 would give 16.00 + 1.00 = 17.00 here and 1.00 in ZFJE00.
        EXPECT_EQ(s.first().money(u"JZJE00"), total - his::Money::fromYuan(1));
        EXPECT_EQ(railwayBridgeLedger(S("130201|")).size(), 1);
        EXPECT_TRUE(railwayBridgeLedger(S("130204|")).isEmpty());

        // The whole settlement refunded at F7: the centre reverses it by function 7 first.
        refundWholeVisit(visitNo(800761));
        EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功"))) << messages().join(u'\n').toStdString();
        // The cashier's name is read from the staff table so that the expected request follows the
        // data. Equality with a single entry also rules out a second reversal.
        EXPECT_EQ(railwayBridgeLedger(S("130204|")),
                  QStringList{S("130204|hospital_id=440100601|serial_no=GT-ROAD-1|cancel_flag=1|busi_type=11|indi_id=8800123|"
                                "operator=1001|operator_name=") + db().queryValue(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE XKH000 = '1001'"))
                                                                      .toString()
                                                                      .trimmed() +
                              S("|rows=0")});
        QStringList states;
        for (const db::Row& r : db().query(S("SELECT COALESCE(CXZT00, '-') AS ST, PZJE00 FROM SF_GTYBDJ WHERE PWYXLH = 'GT-ROAD-1' "
                                             "ORDER BY PZJE00")))
            states << r.str(u"ST") + u'/' + r.money(u"PZJE00").toString(2);
        // A null state is shown as a dash, and ordering by amount puts the negated copy first. For
        // a total of 18.00 the list reads -/-18.00, then -1/18.00.
        EXPECT_EQ(states, (QStringList{S("-/-") + total.toString(2), S("-1/") + total.toString(2)}));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :j AND HJJE00 < 0"), {{S("j"), settlement}}).toInt(), 1);
    });
}

// The cashier refuses the settlement: function 7 reverses it, its record goes and the charge may
// be submitted again.
TEST_F(RailwaySchemeRoad, ARefusedSettlementIsWithdrawnAtTheCentre)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // The steps are taken one by one because chargeOrdinaryVisit would confirm the settlement
        // and pay.
        QWidget* fee = openOrdinaryWithItem();
        ASSERT_TRUE(fee) << messages().join(u'\n').toStdString();
        // Scripted only now because the total is known once the item is on the bill. The pooled
        // share is the total less 2.00, so 18.00 gives 16.00, and the total has to be above 2.00
        // for that share to be positive.
        scriptSettlementOf(*his::Money::parse(money(fee, "edHJJE00")));
        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_GTYBSFXX"));
            // Alt+X refuses the settlement, where submitAndPay presses Alt+Q to accept it.
            press(Qt::Key_X, Qt::AltModifier);
        });
        answer(ui::Answer::Ok); // 撤消提交成功！
        press(Qt::Key_W, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("岚舟门诊收费管理台|撤消提交成功！"))) << messages().join(u'\n').toStdString();
        // A refused settlement's record is deleted altogether, unlike a refunded one, which stays
        // in state -1 with a negated copy beside it.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GTYBDJ")).toInt(), 0);
        const QStringList reversal = railwayBridgeLedger(S("130204|"));
        ASSERT_EQ(reversal.size(), 1);
        EXPECT_TRUE(reversal.first().startsWith(
            S("130204|hospital_id=440100601|serial_no=GT-ROAD-1|cancel_flag=1|busi_type=11|indi_id=8800123|operator=")))
            << reversal.first().toStdString();
        auto* submit = child<QPushButton>(fee, "btnPYYB");
        ASSERT_TRUE(submit);
        EXPECT_TRUE(submit->isEnabled()) << "a withdrawn submission may be sent again";
        // One answer is enough to leave: the settlement was already withdrawn, so closing has
        // nothing more to report.
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
    });
}


// The cashier confirms the centre's settlement but leaves the payment: the settlement stands, the
// grid keeps its settled items, and closing the window unsaved withdraws it at the centre.
TEST_F(RailwaySchemeRoad, AStandingSettlementKeepsItsItemsAndIsWithdrawnWhenTheWindowClosesUnsaved)
{
    offerPaymentCancel();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openOrdinaryWithItem();
        ASSERT_TRUE(fee) << messages().join(u'\n').toStdString();
        const QString total = money(fee, "edHJJE00");
        scriptSettlementOf(*his::Money::parse(total));
        submitAndLeavePayment("frmMZSF_GTYBSFXX");
        // The state between settlement and save: the record exists, but with CXZT00 0 and no
        // charge number in JZDH00.
        ASSERT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GTYBDJ WHERE CXZT00 = '0' AND JZDH00 = 0")).toInt(), 1)
            << messages().join(u'\n').toStdString();

        // The centre has settled exactly this total, so removing a line now would make the bill
        // differ from the settlement; the deletion must have no effect.
        deleteFirstFeeLine(fee);
        EXPECT_EQ(money(fee, "edHJJE00"), total) << "the settled items stay on the bill";

        answer(ui::Answer::Yes); // leave the window
        answer(ui::Answer::Ok);  // 撤消提交成功！
        press(Qt::Key_Escape);
        settle();
        EXPECT_TRUE(messages().contains(S("岚舟门诊收费管理台|撤消提交成功！"))) << messages().join(u'\n').toStdString();
        // Exactly one reversal: closing the window withdraws the settlement once, and leaving the
        // payment had not done so before.
        EXPECT_EQ(railwayBridgeLedger(S("130204|")).size(), 1);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GTYBDJ")).toInt(), 0);
    });
}

// The chronic kind: the submission only tries the settlement (flag "0") and records nothing; the
// confirmation settles (flag "1") with the chosen disease, and the save joins it.
TEST_F(RailwaySchemeRoad, AChronicChargeIsTriedThenSettledOnceAtTheConfirmation)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_GTYBMM"));
        settle();
        QDialog* search = railwaySearch();
        ASSERT_TRUE(search);
        clickSearchRegistrationField(*search);
        typeText(visitNo(800762));
        press(Qt::Key_Return);
        settle();
        answer(ui::Answer::Yes);
        nextModal([&](QDialog& picker) {
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            list->setFocus();
            list->setCurrentRow(1);
            press(Qt::Key_Space);
            press(Qt::Key_S, Qt::AltModifier);
        });
        answer(ui::Answer::Yes);
        press(Qt::Key_Return);
        settle();
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_gtyb")) << messages().join(u'\n').toStdString();
        pickFirst(S("dt"));
        press(Qt::Key_X);
        const his::Money total = *his::Money::parse(money(fee, "edHJJE00"));
        // The scripted shares cover both 130201 and 130504, so the helper for the ordinary charge
        // serves the chronic kind too. The look happens after the trial and before the
        // confirmation, which is why the table must still be empty.
        submitAndPay(fee, total, [&](QDialog&, const his::Money&) {
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GTYBDJ")).toInt(), 0) << "the trial records nothing";
        });
        const QStringList sent = railwayBridgeLedger(S("130504|"));
        ASSERT_EQ(sent.size(), 2) << messages().join(u'\n').toStdString();
        // The ledger keeps the order of sending, so entry 0 is the trial and entry 1 the
        // settlement. Both must carry M001, the disease ticked in row 1 of the picker.
        EXPECT_TRUE(sent[0].contains(S("|icd=M001|settle_flag=0|"))) << sent[0].toStdString();
        EXPECT_TRUE(sent[1].contains(S("|icd=M001|settle_flag=1|"))) << sent[1].toStdString();
        const db::ResultSet row = db().query(S("SELECT * FROM SF_GTYBDJ"));
        ASSERT_EQ(row.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        // The record keeps the business type sent to the centre: 13 for the chronic kind, where an
        // ordinary charge has 11.
        EXPECT_EQ(row.first().str(u"PWYLX0"), S("13"));
        EXPECT_EQ(row.first().str(u"TSBZBM"), S("M001"));
        EXPECT_NE(row.first().integer(u"JZDH00"), 0);
    });
}

} // namespace
} // namespace his::test
