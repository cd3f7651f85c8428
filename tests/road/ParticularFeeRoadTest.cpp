/*
 * Checks that an item set kept in the editor drives two cross-tabulated fee reports. The fixture
 * stores two fees for one item, ordered by one department but carried out in two. The set is saved
 * first because the report windows pick it by name from a combo box; each report is then run and
 * its sheet compared cell by cell. The two divide the fees into different columns but must reach
 * the same total.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "reports/ui/ParticularFeeWindows.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// A particular-fee report over the item 七院B超 (8721, code QYBC): 韩特 (8721) of 七院特定科 (8721)
// ordered two and carried one out today.
class ParticularFeeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The test leaves the reports' period as it opens, so the fees carry the server's current
        // date.
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (8721, '七院特定科', '8721', '1', :h), "
                    "(8722, '七院检查科', '8722', '1', :h)"),
                  {{S("h"), hospital}});
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00) VALUES (8721, '8721', '韩特', '1', 8721), "
                    "(8722, '8722', '曹检', '1', 8722)"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, SFJE00) VALUES (8721, '七院B超', 'QYBC', 'QYBC', 40)"));
        // Fee 1 is 40 yuan carried out in department 8721, fee 2 is 80 yuan carried out in 8722,
        // and both are ordered in 8721. By ZXKS00 that makes two columns, by KDKS00 one, and the
        // total is 40 + 80 = 120 either way.
        for (const auto& [n, zxks, zxys, amount] : {std::tuple{1, 8721, 8721, 40}, std::tuple{2, 8722, 8722, 80}})
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) "
                        "VALUES (:n, :n, 8721, '七院B超', :je, 8721, 8721, :zk, :zy, :rq, '10:00:00')"),
                      {{S("n"), 8720000 + n}, {S("je"), Money::fromYuan(amount)}, {S("zk"), zxks}, {S("zy"), zxys}, {S("rq"), today}});
        save.commit();
    }
};

TEST_F(ParticularFeeRoad, ASetIsKeptAndCrossTabulatedByExecutingAndOrderingDepartment)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* editor = openWindow("Action_XT_TDFYBBXMWH", "frmMZSF_TDFYBBXMWH");
        ASSERT_TRUE(editor);
        auto* grid = child<QTableWidget>(editor, "DBGridEhTstjxm");
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->currentColumn(), 0);
        typeText(S("QYTD"));
        press(Qt::Key_Return);
        settle();
        ASSERT_EQ(grid->currentColumn(), 1);
        typeText(S("QYBC"));
        press(Qt::Key_Return);
        settle();
        // The second Return has already appended an empty row, so the item stands in the last row
        // but one, where its name has replaced the typed code.
        EXPECT_EQ(grid->item(grid->rowCount() - 2, 1)->text(), S("七院B超"));
        // The empty row the Enter appended has no name: the save refuses it instead of dropping it.
        answer(ui::Answer::Ok);
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        // The complete row must not be stored either: a refused save writes nothing of the set.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_TSTJXM WHERE BBMC00 = 'QYTD'")).toInt(), 0);
        grid->setFocus();
        // Alt+D works on the current row, so the cursor is first put on the empty last one; the
        // finished row must survive for the second save.
        grid->setCurrentCell(grid->rowCount() - 1, 0);
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        // The set stores the item's number 8721, not the typed code QYBC. With no row found, toInt
        // gives 0 and the check fails.
        EXPECT_EQ(db().queryValue(S("SELECT SFXMID FROM XT_TSTJXM WHERE BBMC00 = 'QYTD' AND TJDX00 = '0'")).toInt(), 8721);
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        for (const auto& [action, name, columns] :
             {std::tuple{"Action_BB_TDFYTJ", "frmMZSF_TDFYTJ", QStringList{S("七院检查科"), S("七院特定科")}},
              std::tuple{"Action_TJ_TDFYKDTJ", "FrmMZSF_TDFYKDTJ", QStringList{S("七院特定科")}}}) {
            QWidget* w = openWindow(action, name);
            ASSERT_TRUE(w);
            // Both actions must open this class or one derived from it, which lets one loop body
            // read either report through sheet().
            auto* stat = qobject_cast<reports::TfrmMZSF_TDFYTJ*>(w);
            ASSERT_TRUE(stat);
            pickByKeys(child<QComboBox>(w, "ComboBox1"), S("QYTD"));
            press(Qt::Key_U, Qt::AltModifier);
            settle();
            const reports::CrossSheet& s = stat->sheet();
            EXPECT_EQ(s.text(1, 1), S("特定费用统计报表"));
            EXPECT_EQ(s.text(4, 1), S("收费项目名称"));
            EXPECT_EQ(s.text(5, 1), S("七院B超"));
            EXPECT_EQ(s.text(6, 1), S("合计"));
            // Each department takes two sheet columns starting at column 2, so its heading is in
            // column 2 for i = 0 and column 4 for i = 1; the total has the last column.
            for (int i = 0; i < columns.size(); ++i)
                EXPECT_EQ(s.text(3, 2 + 2 * i), columns[i]) << action;
            EXPECT_EQ(s.text(3, s.columns), S("合计"));
            EXPECT_EQ(s.text(6, s.columns), S("120.00")) << action;
            EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
            // The sheet counts from 1 and the table widget from 0, so this cell (4, 0) is the
            // sheet's (5, 1).
            EXPECT_EQ(child<QTableWidget>(w, "F1Book1")->item(4, 0)->text(), S("七院B超"));
            press(Qt::Key_X, Qt::AltModifier);
            settle();
        }
    });
}

} // namespace
} // namespace his::test
