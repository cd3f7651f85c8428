/*
 * Checks that a report template survives parsing and writing, and that the designer dialog saves
 * what was edited in it. The dialog tests write a template into a temporary folder, queue a driver
 * that works on the object grid and the buttons, call OpenReportDesigner and then load the file
 * again to compare. The driver must be queued first, because the dialog runs inside that call.
 */
#include "printing/ui/ReportDesigner.h"
#include "platform/core/Text.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace his;
using namespace his::printing;

namespace {

// Only the first object has a font, an alignment and the fixed mark, and only the second names a
// band, so both given and absent fields go through the tests.
const char* const DesignedTemplate = R"({
  "paper": {"widthMm": 210, "lengthMm": 297},
  "margins": {"leftMm": 5, "topMm": 8},
  "objects": [
    {"name": "Title", "x": 30, "y": 0, "w": 120, "h": 8, "text": "项目执行单遗失声明单", "fixed": true,
     "font": {"family": "宋体", "size": 14, "bold": true}, "align": "center"},
    {"name": "Patient", "x": 5, "y": 16, "w": 80, "h": 5, "text": "姓名:[BRXM00]", "band": "detail"}
  ]
})";

class ReportDesigners : public test::AppTest {
protected:
    // The file is flushed and closed when f goes out of scope, before the caller can use the path.
    QString write()
    {
        const QString path = dir.filePath(S("项目执行遗失声明单.fr3"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(DesignedTemplate));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ReportDesigners, ATemplateKeepsEverythingThroughItsFile)
{
    const report::Template t = report::Template::parse(QByteArray(DesignedTemplate));
    const report::Template back = report::Template::parse(t.toJson());
    EXPECT_EQ(back.toJson(), t.toJson());
    ASSERT_EQ(back.objects().size(), 2u);
    // The template says only center; the vertical part falls back to top.
    EXPECT_EQ(back.objects()[0].align, Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_TRUE(back.objects()[0].fixed);
    EXPECT_TRUE(back.objects()[0].font.bold);
    EXPECT_EQ(back.objects()[1].band, S("detail"));
    EXPECT_EQ(back.topMm, 8);
}

TEST_F(ReportDesigners, TheDesignerSavesWhatWasEditedAndRefusesABoxThatIsNoNumber)
{
    // A missing file gives false, while the damaged one in the last test gives true, so true does
    // not mean that a template could be edited.
    EXPECT_FALSE(OpenReportDesigner(dir.filePath(S("missing.fr3")), nullptr));
    const QString path = write();
    dialogs.drive([this](QDialog& d) {
        auto& designer = static_cast<TReportDesigner&>(d);
        EXPECT_EQ(designer.ObjectGrid->rowCount(), 2);
        EXPECT_EQ(designer.ObjectGrid->item(1, 6)->text(), S("姓名:[BRXM00]"));
        // Grid row 1 is the second object and column 2 its x. The message counts rows from 1,
        // hence 第2行. A refused save leaves the dialog open, so the same cell can be corrected and
        // saved below.
        designer.ObjectGrid->item(1, 2)->setText(S("x"));
        dialogs.answer(ui::Answer::Ok);
        designer.BtnSave->click();
        EXPECT_EQ(dialogs.last().text, S("第2行的左(mm)不是有效的数字!"));
        designer.ObjectGrid->item(1, 2)->setText(S("12.5"));
        designer.ObjectGrid->item(1, 6)->setText(S("患者:[BRXM00]"));
        designer.ObjectGrid->item(0, 7)->setCheckState(Qt::Unchecked);
        dialogs.answer(ui::Answer::Ok);
        designer.BtnSave->click();
        designer.BtnClose->click();
        return d.result();
    });
    EXPECT_TRUE(OpenReportDesigner(path, nullptr));
    const report::Template saved = report::Template::load(path);
    ASSERT_EQ(saved.objects().size(), 2u);
    // Only x was edited; the other three numbers must come through unchanged.
    EXPECT_EQ(saved.objects()[1].rect, QRectF(12.5, 16, 80, 5));
    EXPECT_EQ(saved.objects()[1].text, S("患者:[BRXM00]"));
    EXPECT_FALSE(saved.objects()[0].visible);
    EXPECT_EQ(saved.objects()[0].text, S("项目执行单遗失声明单"));
}

// The font of an object is one cell: family, size and the bold mark; a size that is no number is
// refused and nothing is saved.
TEST_F(ReportDesigners, TheFontIsEditedAsFamilySizeAndMarks)
{
    const QString path = write();
    dialogs.drive([this](QDialog& d) {
        auto& designer = static_cast<TReportDesigner&>(d);
        EXPECT_EQ(designer.ObjectGrid->item(0, 8)->text(), S("宋体,14,粗"));
        designer.ObjectGrid->item(1, 8)->setText(S("黑体,x"));
        dialogs.answer(ui::Answer::Ok);
        designer.BtnSave->click();
        EXPECT_TRUE(dialogs.last().text.startsWith(S("第2行的字体"))) << dialogs.last().text.toStdString();
        designer.ObjectGrid->item(1, 8)->setText(S("黑体,10.5,粗"));
        // Leaving out the mark 粗 switches bold off, as the reloaded first object shows.
        designer.ObjectGrid->item(0, 8)->setText(S("宋体,12"));
        dialogs.answer(ui::Answer::Ok);
        designer.BtnSave->click();
        designer.BtnClose->click();
        return d.result();
    });
    EXPECT_TRUE(OpenReportDesigner(path, nullptr));
    const report::Template saved = report::Template::load(path);
    ASSERT_EQ(saved.objects().size(), 2u);
    EXPECT_EQ(saved.objects()[1].font.family, S("黑体"));
    EXPECT_EQ(saved.objects()[1].font.pointSize, 10.5);
    EXPECT_TRUE(saved.objects()[1].font.bold);
    EXPECT_EQ(saved.objects()[0].font.pointSize, 12);
    EXPECT_FALSE(saved.objects()[0].font.bold);
}

TEST_F(ReportDesigners, ADamagedTemplateIsToldAndOpensNoDesigner)
{
    const QString path = dir.filePath(S("坏模板.fr3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not a template");
    f.close();
    dialogs.answer(ui::Answer::Ok);
    EXPECT_TRUE(OpenReportDesigner(path, nullptr));
    EXPECT_FALSE(dialogs.last().text.isEmpty());
}

} // namespace
