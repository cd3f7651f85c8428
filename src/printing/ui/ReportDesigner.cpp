/*
 * Edits a report template in a grid, one row per object, and writes it back or previews it. The
 * constructor loads the template and fills the rows; saving and previewing both read the grid back
 * through takeGrid, which stops at the first cell it cannot accept. m_template holds the last
 * loaded or saved state, and edits live only in the cells until a save succeeds. Row r stands for
 * object r, so the row order must not change.
 */
#include "printing/ui/ReportDesigner.h"

#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "widgets/ui/Messages.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QFileInfo>
#include <optional>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::printing {

namespace {

// The order matters: ColX to ColH must stay adjacent for the box loop in takeGrid, and the columns
// before ColVisible must match the cells array in the constructor. DesignerTitles is indexed by
// the same values.
enum DesignerColumn { ColName, ColBand, ColX, ColY, ColW, ColH, ColText, ColVisible, ColFont, DesignerColumns };

const char* const DesignerTitles[DesignerColumns] = {"名称", "区", "左(mm)", "上(mm)", "宽(mm)", "高(mm)", "文本", "显示", "字体"};

// Ten significant digits keep binary rounding noise out of the cell, so 25.4 shows as "25.4".
QString designerNumber(double mm) { return QString::number(mm, 'g', 10); }

// A font as one cell: "宋体,9", then ",粗" when bold (the file keeps family, size and weight).
QString designerFontText(const report::TextFont& f)
{
    QString t = f.family + u',' + designerNumber(f.pointSize);
    if (f.bold)
        t += QStringLiteral(",粗");
    return t;
}

// Takes the object's present font by value and replaces family, size and weight, so whatever else
// the font holds is kept. "宋体,9,粗" gives family 宋体, size 9, bold; "宋体" alone has no second part,
// value(1) is then empty and the result is nullopt.
std::optional<report::TextFont> designerFontOf(const QString& text, report::TextFont f)
{
    const QStringList parts = text.split(u',');
    bool ok = false;
    const double size = parts.value(1).trimmed().toDouble(&ok);
    if (parts.value(0).trimmed().isEmpty() || !ok || size <= 0)
        return std::nullopt;
    f.family = parts[0].trimmed();
    f.pointSize = size;
    f.bold = parts.mid(2).contains(QStringLiteral("粗"));
    return f;
}

} // namespace

TReportDesigner::TReportDesigner(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path), m_template(report::Template::load(path))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(path).fileName());
    ObjectGrid = new QTableWidget(int(m_template.objects().size()), DesignerColumns, this);
    ObjectGrid->setObjectName(QStringLiteral("ObjectGrid"));
    QStringList titles;
    for (const char* t : DesignerTitles)
        titles << QString::fromUtf8(t);
    ObjectGrid->setHorizontalHeaderLabels(titles);
    ObjectGrid->horizontalHeader()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    for (int r = 0; r < int(m_template.objects().size()); ++r) {
        const report::TemplateObject& o = m_template.objects()[size_t(r)];
        const QString cells[] = {o.name,
                                 o.band,
                                 designerNumber(o.rect.x()),
                                 designerNumber(o.rect.y()),
                                 designerNumber(o.rect.width()),
                                 designerNumber(o.rect.height()),
                                 o.text};
        // Fills the seven plain text columns; the tick and the font need items of their own below.
        for (int c = 0; c < ColVisible; ++c)
            ObjectGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
        auto* shown = new QTableWidgetItem;
        // Without the editable flag the cell can only be ticked, not typed into.
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        shown->setCheckState(o.visible ? Qt::Checked : Qt::Unchecked);
        ObjectGrid->setItem(r, ColVisible, shown);
        ObjectGrid->setItem(r, ColFont, new QTableWidgetItem(designerFontText(o.font)));
    }
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnPreview = new QPushButton(QStringLiteral("预览(&P)"), this);
    BtnPreview->setObjectName(QStringLiteral("BtnPreview"));
    BtnClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnSave, BtnPreview, BtnClose}) {
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // press it during editing.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ObjectGrid, 1);
    layout->addLayout(buttons);
    connect(BtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnSaveClick(); }); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPreviewClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 500);
}

// Starts from a copy of m_template so that object properties without a column survive. When it
// returns false, out may already hold the rows before the bad one, so callers pass a local
// template and drop it.
bool TReportDesigner::takeGrid(report::Template& out)
{
    out = m_template;
    for (int r = 0; r < ObjectGrid->rowCount() && r < int(out.objects().size()); ++r) {
        report::TemplateObject& o = out.objects()[size_t(r)];
        double box[4] = {};
        for (int c = ColX; c <= ColH; ++c) {
            bool ok = false;
            box[c - ColX] = ObjectGrid->item(r, c)->text().trimmed().toDouble(&ok);
            // Empty text, letters and negative values are refused; zero passes. The message counts
            // rows from 1, so r = 0 is reported as row 1.
            if (!ok || box[c - ColX] < 0) {
                ui::message(this, windowTitle(),
                            QStringLiteral("第%1行的%2不是有效的数字!").arg(r + 1).arg(QString::fromUtf8(DesignerTitles[c])),
                            ui::Icon::Warning);
                ObjectGrid->setCurrentCell(r, c);
                return false;
            }
        }
        const std::optional<report::TextFont> font = designerFontOf(ObjectGrid->item(r, ColFont)->text(), o.font);
        if (!font) {
            ui::message(this, windowTitle(), QStringLiteral("第%1行的字体应写作\"宋体,9\"(粗体加\",粗\")!").arg(r + 1), ui::Icon::Warning);
            ObjectGrid->setCurrentCell(r, ColFont);
            return false;
        }
        o.font = *font;
        o.name = ObjectGrid->item(r, ColName)->text().trimmed();
        o.band = ObjectGrid->item(r, ColBand)->text().trimmed().toLower();
        o.rect = QRectF(box[0], box[1], box[2], box[3]);
        o.text = ObjectGrid->item(r, ColText)->text();
        o.visible = ObjectGrid->item(r, ColVisible)->checkState() == Qt::Checked;
    }
    return true;
}

void TReportDesigner::BtnSaveClick()
{
    report::Template edited;
    if (!takeGrid(edited))
        return;
    // m_template follows only after save returns, so a save that throws leaves it at the earlier
    // state while the grid keeps the edits.
    edited.save(m_path);
    m_template = edited;
    ui::message(this, windowTitle(), QStringLiteral("模板已保存。"), ui::Icon::Information);
}

void TReportDesigner::BtnPreviewClick()
{
    report::Template edited;
    if (!takeGrid(edited))
        return;
    report::Document doc;
    doc.title = QFileInfo(m_path).completeBaseName();
    // The page is built from the grid as edited; neither the file nor m_template changes.
    doc.pages.push_back(edited.build());
    report::showPreview(doc, {}, this);
}

bool OpenReportDesigner(const QString& path, QWidget* parent)
{
    if (!QFileInfo::exists(path))
        return false;
    // A damaged file is the site's to mend: say so instead of letting the error end the program.
    try {
        // Loading happens in the constructor, so a damaged file throws before the dialog opens.
        // The result is still true, because it tells only that the file exists.
        TReportDesigner designer(path, parent);
        ui::runModal(designer);
    } catch (const report::ReportError& e) {
        widgets::ShowErrorBox(QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace his::printing
