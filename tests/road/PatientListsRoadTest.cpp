#include "CardDesk.h"

#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"
#include "support/Stations.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// What the patient is handed after each piece of business, walked end to end by keys: the
// prescription list after a charge and after a settlement, the record-book label after a card
// issue, and the day list of a visit after a refund.
class PatientListsRoad : public CardDeskRoad {
protected:
    void SetUp() override
    {
        CardDeskRoad::SetUp();
        recordPrinting();
    }
    // The printed prescription list ("门诊费用清单") among the printed documents, or null.
    const report::Document* prescriptionList() const
    {
        for (const report::Document& d : printed)
            if (!d.pages.empty() && textNamed(d.pages[0], S("QRLabel2")) && textNamed(d.pages[0], S("qrlbHJJE")))
                return &d;
        return nullptr;
    }
    // The lengths of the heading lines' underline bars on a prescription list's first page.
    static std::vector<double> underlines(const report::Document& d)
    {
        std::vector<double> out;
        for (const report::Item& item : d.pages[0].items)
            if (const auto* line = std::get_if<report::LineItem>(&item))
                if (line->from.y() == line->to.y() && std::abs(line->widthMm - 6 * 25.4 / 96) < 1e-9)
                    out.push_back(line->to.x() - line->from.x());
        return out;
    }
};

// A self-paid visit charged at F12: the invoice and then the prescription list print, the list
// headed by the settlement and totalling the bill, each fee group's heading underlined.
TEST_F(PatientListsRoad, AChargePrintsThePrescriptionList)
{
    setSystemParameter(db(), "SF_SFDYQD", "Y");
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = feeWindowOnVisit(S("202612140005"));
        ASSERT_TRUE(fee);
        for (const char* typed : {"dt", "q"}) {
            nextModal([typed](QDialog& picker) {
                typeText(S(typed));
                auto* rows = child<QTableWidget>(&picker, "DBGrid1");
                ASSERT_TRUE(rows && rows->rowCount() > 0);
                press(Qt::Key_Return);
            });
            press(QByteArray(typed) == "dt" ? Qt::Key_X : Qt::Key_Z);
        }
        const QString bookBefore = db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString();
        nextModal([&](QDialog& pay) {
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::Yes);
        nextModal([&](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();
        const qint64 settlement = db().queryValue(S("SELECT j.JZDH00 FROM SF_JZB000 j JOIN SF_PJSYQK p ON p.PJH000 = j.PJH000 "
                                                    "WHERE p.PJXH00 = :no"),
                                                  {{S("no"), bookBefore}})
                                      .toInt();
        const report::Document* list = prescriptionList();
        ASSERT_TRUE(list) << printed.size() << " printed; " << messages().join(u'\n').toStdString();
        const report::Page& page = list->pages[0];
        EXPECT_EQ(textNamed(page, S("qrlbFPXX"))->text, S("发票流水号:") + QString::number(settlement));
        EXPECT_EQ(textNamed(page, S("qrlbHJJE"))->text,
                  db().queryValue(S("SELECT BRZJE0 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), settlement}}).toMoney().toString(2));
        EXPECT_EQ(textNamed(page, S("qrlbCZY0"))->text, S("张敏"));
        EXPECT_FALSE(underlines(*list).empty());
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_MZCFQD_TEMP00")).toInt(), 0) << "no scratch rows stay";
    });
}

// The deposit account's open bills settled at F4: Yes to the list question prints it for the
// settlement just made, totalling 81.70.
TEST_F(PatientListsRoad, ASettlementPrintsThePrescriptionList)
{
    setSystemParameter(db(), "SF_SFDYQD", "Y");
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F4);
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_FYJS00"));
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        settle();
        typeText(S("BL900101"));
        answer(ui::Answer::No);
        press(Qt::Key_Return);
        answer(ui::Answer::Yes);   // 结算确认
        answer(ui::Answer::Ok);    // the invoice paper
        answer(ui::Answer::Yes);   // 清单打印
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("清单打印|是否要打印门诊病人的处方清单吗?"))) << messages().join(u'\n').toStdString();
        const qint64 settlement = db().queryValue(S("SELECT MAX(JZDH00) FROM SF_JZB000 WHERE BRID00 = 900101")).toInt();
        const report::Document* list = prescriptionList();
        ASSERT_TRUE(list) << printed.size() << " printed";
        EXPECT_EQ(textNamed(list->pages[0], S("qrlbFPXX"))->text, S("发票流水号:") + QString::number(settlement));
        EXPECT_EQ(textNamed(list->pages[0], S("qrlbHJJE"))->text, S("81.70"));
    });
}

// A card issue with the record book: the deposit receipt prints, then the record-book label
// shows with the patient's name and record number in their places.
TEST_F(PatientListsRoad, ACardIssuePrintsTheRecordBookLabel)
{
    setSystemParameter(db(), "SF_MZBLH0", "1");
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F10);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BuyCardInfo"));
        typeText(S("孙小红"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        typeText(S("30"));
        press(Qt::Key_Return);
        typeText(S("*"));
        press(Qt::Key_Return);
        QTest::mouseClick(child<QLineEdit>(w, "edYJJE00"), Qt::LeftButton);
        typeText(S("50"));
        press(Qt::Key_Return);
        nextModal(buyCard(S("66919002")));
        report::Document label;
        nextPreview(label);
        press(Qt::Key_Space);
        settle();
        const QString recordNo = db().queryValue(S("SELECT BRBLH0 FROM BM_BRXXB0 WHERE BRXM00 = '孙小红'")).toString();
        ASSERT_FALSE(recordNo.isEmpty()) << messages().join(u'\n').toStdString();
        ASSERT_EQ(printed.size(), 1u) << "the deposit receipt";
        ASSERT_EQ(label.pageCount(), 1);
        EXPECT_EQ(textNamed(label.pages[0], S("qrlb_XM0000"))->text, S("孙小红"));
        EXPECT_EQ(textNamed(label.pages[0], S("qrlb_BRBLH0"))->text, recordNo.trimmed());
    });
}

// A line refunded at F7, then the patient's day list of today printed from the day-list query:
// the list totals what is left of the visit, the refunded line's minus included.
TEST_F(PatientListsRoad, ARefundShowsOnTheDayList)
{
    setSystemParameter(db(), "SF_TKAZFFS", "Y");
    start(loginAs(S("1001"), S("1234")), [&] {
        QPointer<QWidget> w = refundWindowOnVisit(S("202612149301"));
        ASSERT_TRUE(w);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* lines = child<QTableWidget>(w, "DBGridEh3");
        press(Qt::Key_N, Qt::AltModifier);
        lines->setFocus();
        lines->selectRow(0);
        press(Qt::Key_P, Qt::AltModifier);
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        nextModal([&, this](QDialog&) {
            answer(ui::Answer::Yes);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        ASSERT_TRUE(w.isNull()) << messages().join(u'\n').toStdString();

        session::chargeParameters.slips.rqdzz0Setup0 = S("N");
        session::chargeParameters.operatorPrinting.printDailyListDirect = QString();
        printed.clear();
        click(S("Action_TJ_RQD"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_MZRiQingDanCir"));
        const QString name = db().queryValue(S("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = 930001")).toString().trimmed();
        child<QLineEdit>(query, "edXM")->setFocus();
        typeText(name);
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableWidget>(query, "DBGridEh1");
        ASSERT_GE(grid->rowCount(), 1) << messages().join(u'\n').toStdString();
        auto* print = child<QPushButton>(query, "btnPrintZYRQD");
        print->setFocus();
        press(Qt::Key_Space);
        settle();
        ASSERT_EQ(printed.size(), 1u);
        // The list's total is the sum of its visit's lines of the day as stored.
        const Money stored = db().queryValue(S("SELECT SUM(HJJE00) FROM VW_SF_RQDMX0 WHERE MZID00 = 930001 AND QDH000 = :d"),
                                             {{S("d"), db().serverNow().date().toString(S("yyyyMMdd"))}})
                                 .toMoney();
        EXPECT_EQ(textNamed(printed[0].pages[0], S("qrlbSumAmount"))->text, stored.toString(2) + S(" 元"));
        query->close();
    });
}

} // namespace
} // namespace his::test
