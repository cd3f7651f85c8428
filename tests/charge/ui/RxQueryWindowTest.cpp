// The prescription query window: unbilled rows in red and the printed list.
#include "ChargeDbTest.h"

#include "charge/ui/TfrmMZSF_MZYFCF_Cir000.h"
#include "platform/core/Text.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace his::test {
namespace {

class RxQueryWindowTest : public ChargeDbTest {
protected:
    void SetUp() override
    {
        ChargeDbTest::SetUp();
        // Q1 has bill number 0 and Q3 has none at all; both count as unbilled and are expected in
        // red. Q2 carries bill 55 and keeps the normal colour.
        exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHH000, BRXM00, SRRQ00, CZY000, DJH000, CFZJE0) VALUES "
               "('Q1', '0', 900001, '202612140001', '王小明', '20261214', 3001, 0, 12.5), "
               "('Q2', '1', 900002, '202612140002', '李秀英', '20261214', 3001, 55, 3), "
               "('Q3', '0', 900003, '202612140003', '赵建国', '20261214', 3001, NULL, 7)"));
        // The hospital name becomes part of the printed title and the operator name part of the
        // footer checked below.
        session::gHospitalShortName = S("岚舟医院");
        session::gOperatorName = S("张收费");
    }
};

TEST_F(RxQueryWindowTest, UnbilledRowsAreRedAndPrintGivesTheTitledListWithItsFooter)
{
    charge::TfrmMZSF_MZYFCF_Cir000 w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    w.edCZRQ00->setDate(QDate(2026, 12, 14));
    w.edEndDate->setDate(QDate(2026, 12, 14));
    // A name that no row has gives an empty result, which also has to disable printing.
    w.edBRXM00->setText(S("没有这人"));
    w.BtnQuery->click();
    EXPECT_EQ(w.DBGrid1->rowCount(), 0);
    EXPECT_FALSE(w.BtnPrint->isEnabled()) << "nothing to print";
    EXPECT_EQ(w.DBGrid2->rowCount(), 0);

    w.edBRXM00->clear();
    w.BtnQuery->click();
    ASSERT_EQ(w.DBGrid1->rowCount(), 3);
    EXPECT_TRUE(w.BtnPrint->isEnabled());
    const struct {
        const char* rxNo;
        bool red;
    } rows[] = {{"Q1", true}, {"Q2", false}, {"Q3", true}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(w.DBGrid1->item(r, 0)->text(), S(rows[r].rxNo));
        // Checks each cell of the row, since the colour is set per item and not for the row as a
        // whole.
        for (int c = 0; c < w.DBGrid1->columnCount(); ++c)
            EXPECT_EQ(w.DBGrid1->item(r, c)->foreground().color() == QColor(Qt::red), rows[r].red) << rows[r].rxNo << " column " << c;
    }

    // The footer carries the date of the database server, so the expected text is built from it
    // and not from the local clock.
    const QString today = hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    bool printed = false;
    // Runs when the print dialog opens. If it never opened, none of the checks inside would run,
    // so the flag is tested after the click.
    dialogs.drive([&](QDialog& d) {
        auto& p = static_cast<printing::TfrmPrintGrid&>(d);
        p.FormShow();
        printed = true;
        const printing::GridSheet& s = p.sheet();
        // Title, captions, three rows, then the footer.
        EXPECT_EQ(s.text(1, 1), S("岚舟医院门诊处方清单查询结果列表"));
        // Sheet positions count from 1, while the query grid above counts from 0.
        EXPECT_EQ(s.text(2, 1), S("处方号"));
        EXPECT_EQ(s.text(2, 11), S("操作员"));
        EXPECT_EQ(s.text(3, 1), S("Q1"));
        EXPECT_EQ(s.text(3, 4), S("王小明"));
        EXPECT_EQ(s.text(4, 1), S("Q2"));
        EXPECT_EQ(s.text(5, 1), S("Q3"));
        EXPECT_EQ(s.text(6, 1), S("审核人:_________    制表人: 张收费   制表时间:") + today);
        EXPECT_TRUE(s.text(7, 1).isEmpty()) << "the other footer lines are empty";
        return int(QDialog::Accepted);
    });
    w.BtnPrint->click();
    EXPECT_TRUE(printed);
}

} // namespace
} // namespace his::test
