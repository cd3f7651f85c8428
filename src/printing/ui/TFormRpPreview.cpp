/*
 * Shows prepared pages in a modal window and prints them in one of two ways: as shown through a
 * print job, or through a direct-print callback when the overprint box is ticked. setDocument
 * brings in the kind, keys and callback, and ShowPageStatus derives the panels and the box from
 * that kind, so the kind must be set before the status is refreshed. BtnPrintClick then reads only
 * the box to choose the way. The pages can also be written to a binary file and read back, which
 * replaces the shown document but not its kind or keys.
 */
#include "printing/ui/TFormRpPreview.h"

#include "printing/ui/LayoutForm.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "platform/ui/Dialogs.h"
#include "session/ChargeParameters.h"

#include <QCheckBox>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <exception>

namespace his::printing {

namespace {


// The name becomes the object name. Auto-default is off so that Enter in the dialog does not press
// one of these buttons by accident.
QPushButton* button(QWidget* parent, QLayout* bar, const char* caption, const char* name)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

// Equal stretch gives the three panels the same share of the bar's width.
QLabel* panel(QStatusBar* bar, const char* name)
{
    auto* l = new QLabel(bar);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    bar->addWidget(l, 1);
    return l;
}

// The file the operator chose in the save or open dialog; empty when cancelled.
QString chooseReportFile(QWidget* parent, bool save)
{
    QFileDialog dialog(parent, save ? S("保存报表") : S("打开报表"), {}, S("Report File(*.QR)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (save)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    // An accepted dialog without a selected file counts as cancelled too.
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// These two values open each saved file. loadReportFile refuses a file in which either differs, so
// a change to the field layout needs a new version number.
constexpr quint32 ReportMagic = 0x48495152;   // "HIQR"
constexpr qint32 ReportVersion = 1;

} // namespace

TFormRpPreview::TFormRpPreview(report::Document document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("FormRpPreview"));
    setWindowTitle(S("打印预览"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    connect(button(this, bar, "正常", "BtnNormal"), &QPushButton::clicked, this, &TFormRpPreview::BtnNormalClick);
    connect(button(this, bar, "放大", "BtnZoom"), &QPushButton::clicked, this, &TFormRpPreview::BtnZoomClick);
    connect(button(this, bar, "上一页", "BtnPrior"), &QPushButton::clicked, this, &TFormRpPreview::BtnPriorClick);
    connect(button(this, bar, "下一页", "BtnNext"), &QPushButton::clicked, this, &TFormRpPreview::BtnNextClick);
    connect(button(this, bar, "打印设置", "BtnSetup"), &QPushButton::clicked, this, &TFormRpPreview::BtnSetupClick);
    BtnPrint = button(this, bar, "打印(&P)", "BtnPrint");
    connect(BtnPrint, &QPushButton::clicked, this, &TFormRpPreview::BtnPrintClick);
    connect(button(this, bar, "保存报表", "BtnSave"), &QPushButton::clicked, this, &TFormRpPreview::BtnSaveClick);
    connect(button(this, bar, "打开报表", "BtnOpen"), &QPushButton::clicked, this, &TFormRpPreview::BtnOpenClick);
    connect(button(this, bar, "退出(&X)", "BtnClose"), &QPushButton::clicked, this, &QDialog::reject);
    bar->addStretch();
    layout->addLayout(bar);

    m_view = new report::PreviewWidget(this);
    m_view->setObjectName(QStringLiteral("QRPreview"));
    m_view->setDocument(m_document);
    layout->addWidget(m_view, 1);
    // Connected only after the first setDocument above, because ShowPageStatus uses the box and
    // panels that are created further down and are still null here.
    connect(m_view, &report::PreviewWidget::pageChanged, this, [this] { ShowPageStatus(); });

    auto* bottom = new QHBoxLayout;
    cdPrintPart = new QCheckBox(S("套打(&T)"), this);
    cdPrintPart->setObjectName(QStringLiteral("cdPrintPart"));
    cdPrintPart->setChecked(true);
    bottom->addWidget(cdPrintPart);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPage = panel(status, "StatusPage");
    StatusCount = panel(status, "StatusCount");
    StatusKind = panel(status, "StatusKind");
    bottom->addWidget(status, 1);
    layout->addLayout(bottom);
    resize(900, 640);
}

// Must run before ShowPageStatus, which decides by DocKind. AsWindowHasIt leaves the box alone,
// while Hidden also clears it, so that printing then goes the as-shown way. A later refresh may
// set the tick of a visible box again from the kind's parameter.
void TFormRpPreview::setDocument(const OverprintDocument& d)
{
    DocKind = d.DocKind;
    SettleKind = d.SettleKind;
    DocNo = d.DocNo;
    DocSerial = d.DocSerial;
    overprint = d.overprint;
    switch (d.printPart) {
    case OverprintDocument::PrintPart::AsWindowHasIt:
        break;
    case OverprintDocument::PrintPart::Ticked:
        setOverprint(true, true);
        break;
    case OverprintDocument::PrintPart::Hidden:
        setOverprint(false, false);
        break;
    }
}

void TFormRpPreview::setOverprint(bool ticked, bool visible)
{
    cdPrintPart->setChecked(ticked);
    cdPrintPart->setVisible(visible);
}

void TFormRpPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowPageStatus();
}

// Runs when the window is shown and on page changes as well as on direct calls. It starts from a
// general caption, which stays for "1-1" and for kinds without a branch, and lets the kind's
// branch set the caption and the box.
void TFormRpPreview::ShowPageStatus()
{
    using namespace session;
    BtnPrint->setEnabled(true);
    StatusPage->setText(S("第 ") + QString::number(m_view->currentPage()) + S(" 页"));
    StatusCount->setText(S("共 ") + QString::number(m_view->pageCount()) + S(" 页"));
    QString kindText = S("票据信息显示");
    // A box the layout hid (a copy on blank paper) stays as it left it.
    const bool own = !cdPrintPart->isHidden();
    // isHidden tells an explicit hide from a window that is merely not shown yet, so the tick is
    // also set when this runs before the dialog opens.
    const auto tick = [&](bool on) {
        if (own)
            cdPrintPart->setChecked(on);
    };
    const auto off = [&] {
        if (own) {
            cdPrintPart->setChecked(false);
            cdPrintPart->setEnabled(false);
        }
    };
    if (DocKind == u"0") {
        kindText = S("门诊挂号单");
        tick(chargeParameters.printing.ghdsftd.trimmed() == u"Y");
    } else if (DocKind == u"1") {
        kindText = S("门诊发票");
        cdPrintPart->setEnabled(true);
        // Only a serial containing "NO:" takes the tick from the parameter; with others the box
        // keeps its present state.
        if (DocSerial.contains(u"NO:"))
            tick(chargeParameters.invoicePaper.paramJhfpsftd.trimmed() == u"Y");
    } else if (DocKind == u"2") {
        kindText = S("门诊预约挂号单");
    } else if (DocKind == u"3") {
        kindText = S("门诊缴款单");
        tick(chargeParameters.printing.jkdsftd == u"Y");
        // Has to follow the tick: at a site with another id a parameter of "Y" first ticks the
        // box, then off clears and disables it, so the sheet prints as shown.
        if (gSiteHospitalId.trimmed() != u"970745")
            off();
    } else if (DocKind == u"4") {
        kindText = S("预交金单据");
        tick(chargeParameters.printing.yjjdsftd == u"Y");
        cdPrintPart->setEnabled(true);
    } else if (DocKind == u"5") {
        kindText = S("预交金退款单据");
        tick(chargeParameters.printing.yjjtkdsftd == u"Y");
        cdPrintPart->setEnabled(true);
    } else if (DocKind == u"9") {
        kindText = S("报表信息");
        off();
    } else if (DocKind == u"20") {
        kindText = S("诊疗单");
        off();
    } else if (DocKind == u"1-1") {
        // Cleared but left enabled, so this layout prints as shown unless the operator ticks the
        // box.
        tick(false);
    }
    StatusKind->setText(kindText);
    m_view->setZoom(100);
}

void TFormRpPreview::BtnNormalClick() { m_view->setZoom(100); }

void TFormRpPreview::BtnZoomClick() { m_view->zoomToPageWidth(); }

void TFormRpPreview::BtnPriorClick()
{
    // Pages count from 1. On the first page nothing moves, but the status is still refreshed and
    // the zoom reset.
    if (m_view->currentPage() > 1)
        m_view->previousPage();
    ShowPageStatus();
}

void TFormRpPreview::BtnNextClick()
{
    if (m_view->currentPage() < m_view->pageCount())
        m_view->nextPage();
    ShowPageStatus();
}

void TFormRpPreview::BtnSetupClick()
{
    QPrinter printer;
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    QPageSetupDialog setup(&printer, this);
    ui::runModal(setup);
}

void TFormRpPreview::BtnSaveClick()
{
    const QString chosen = chooseReportFile(this, true);
    if (chosen.isEmpty())
        return;
    try {
        saveReportFile(m_document, chosen + S(".QR"));
        ui::message(this, S("祝贺"), S("存盘成功!"), Icon::Information);
    } catch (const std::exception&) {
        ui::message(this, S("错误"), S("存盘失败!请稍后重试!"), Icon::Critical);
    }
}

void TFormRpPreview::BtnOpenClick()
{
    const QString chosen = chooseReportFile(this, false);
    if (chosen.isEmpty())
        return;
    try {
        // The assignment happens only when loading returns, so a file that throws halfway leaves
        // both m_document and the view untouched.
        m_document = loadReportFile(chosen);
        m_view->setDocument(m_document);
        ShowPageStatus();
    } catch (const std::exception&) {
        // A file that cannot be read leaves the pages as they were.
    }
}

// False tells BtnPrintClick to enable the button again and keep the window open. Invoice kinds
// need a whole number in DocNo: " 1205 " is trimmed to 1205, while "A1205" or an empty text shows
// the message and prints nothing.
bool TFormRpPreview::printOverprint()
{
    if (DocKind == u"1" || DocKind == u"1-1") {
        bool numeric = false;
        const qint64 number = DocNo.trimmed().toLongLong(&numeric);
        if (!numeric) {
            ui::message(this, S("提示"), S("发票打印失败,请稍候再试!"), Icon::Information);
            return false;
        }
        if (!printAgain)
            return false;
        printAgain(DocSerial, SettleKind, number);
        return true;
    }
    // Kinds without a direct routine print nothing and keep the window.
    if (!overprint)
        return false;
    overprint();
    return true;
}

void TFormRpPreview::BtnPrintClick()
{
    // Disabled first so that a second click cannot start another print while this one runs. Both
    // the refusal and the exception path must enable it again; success closes the window instead.
    BtnPrint->setEnabled(false);
    try {
        if (cdPrintPart->isChecked()) {
            if (!printOverprint()) {
                BtnPrint->setEnabled(true);
                return;
            }
        } else {
            report::PrintJob job;
            job.printerName = printerName;
            printJob(m_document, job);
            if (printedAsShown)
                printedAsShown();
        }
    } catch (const std::exception&) {
        // The routines report their own errors; the window stays for another try.
        BtnPrint->setEnabled(true);
        return;
    }
    accept();
}

// Writes a header, then for each page its paper and item count, then each item behind its kind
// number. Nothing in the file names the fields, so loadReportFile must read the same fields in the
// same order and widths.
void saveReportFile(const report::Document& document, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw report::ReportError(file.errorString());
    QDataStream out(&file);
    // Pins the encoding of strings, rectangles and images, so that files stay readable when the
    // program is built with a newer Qt. The loader sets the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out << ReportMagic << ReportVersion << document.title << qint32(document.pages.size());
    for (const report::Page& page : document.pages) {
        out << page.paper.widthMm << page.paper.lengthMm << qint32(page.paper.orientation) << qint32(page.items.size());
        for (const report::Item& item : page.items) {
            // The number is the position in the item variant: 0 text, 1 line, 2 box, 3 image.
            // Reordering the variant would make existing files read wrongly.
            out << qint32(item.index());
            if (const auto* t = std::get_if<report::TextItem>(&item))
                out << t->name << t->rect << t->text << t->font.family << t->font.pointSize << t->font.bold
                    << t->font.italic << t->font.underline << qint32(t->align.toInt()) << t->wrap << t->clip;
            else if (const auto* l = std::get_if<report::LineItem>(&item))
                out << l->from << l->to << l->widthMm << qint32(l->style);
            else if (const auto* b = std::get_if<report::BoxItem>(&item))
                out << b->rect << b->widthMm << qint32(b->style);
            else if (const auto* i = std::get_if<report::ImageItem>(&item))
                out << i->rect << i->image;
        }
    }
    // Flushing here brings out a write error that buffering would otherwise hide, such as a full
    // disk, before the caller reports success.
    if (out.status() != QDataStream::Ok || !file.flush())
        throw report::ReportError(file.errorString());
}

report::Document loadReportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw report::ReportError(file.errorString());
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0, pages = 0;
    report::Document document;
    in >> magic >> version >> document.title >> pages;
    // Checked before any page is read. A count of 0 is accepted and gives a document without
    // pages.
    if (magic != ReportMagic || version != ReportVersion || pages < 0)
        throw report::ReportError(S("not a saved report"));
    for (qint32 p = 0; p < pages && in.status() == QDataStream::Ok; ++p) {
        report::Page page;
        qint32 orientation = 0, items = 0;
        in >> page.paper.widthMm >> page.paper.lengthMm >> orientation >> items;
        page.paper.orientation = orientation ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The status check ends the loop at the first failed read, so a wrong count in a cut-off
        // file cannot keep it running to that count.
        for (qint32 k = 0; k < items && in.status() == QDataStream::Ok; ++k) {
            qint32 kind = 0, style = 0, align = 0;
            in >> kind;
            if (kind == 0) {
                report::TextItem t;
                in >> t.name >> t.rect >> t.text >> t.font.family >> t.font.pointSize >> t.font.bold >> t.font.italic >>
                    t.font.underline >> align >> t.wrap >> t.clip;
                t.align = Qt::Alignment::fromInt(align);
                page.items.emplace_back(t);
            } else if (kind == 1) {
                report::LineItem l;
                in >> l.from >> l.to >> l.widthMm >> style;
                l.style = report::PenStyle(style);
                page.items.emplace_back(l);
            } else if (kind == 2) {
                report::BoxItem b;
                in >> b.rect >> b.widthMm >> style;
                b.style = report::PenStyle(style);
                page.items.emplace_back(b);
            } else if (kind == 3) {
                report::ImageItem i;
                in >> i.rect >> i.image;
                page.items.emplace_back(i);
            } else {
                throw report::ReportError(S("not a saved report"));
            }
        }
        document.pages.push_back(std::move(page));
    }
    // A read past the end yields zeros, and kind 0 would pass for an empty text item. This check
    // throws away the document built from such reads.
    if (in.status() != QDataStream::Ok)
        throw report::ReportError(S("not a saved report"));
    return document;
}

void openOverprintPreview(const report::Document& document, const OverprintDocument& overprint, QWidget* parent)
{
    // The callback captures both arguments by value because it may run after the caller's objects
    // are gone, and it passes no parent for the same reason. When holdPreview returns true, this
    // call opens no window itself.
    if (report::holdPreview([document, overprint] { openOverprintPreview(document, overprint, nullptr); }))
        return;
    TFormRpPreview window(document, parent);
    window.setDocument(overprint);
    window.ShowPageStatus();
    ui::runModal(window);
}

} // namespace his::printing
