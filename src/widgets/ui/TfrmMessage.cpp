/*
 * Shows an error with a short text, a foldable panel holding the details and the operator's note,
 * and buttons to save or print them. setTexts() fills the memos; the first show fixes the folded
 * size and unfolds at once if showDetails is set. Saving combines note and details into an error
 * log row, written in its own save or deferred when the connection is already inside one. Printing
 * splits the details into lines, which DetailPrintout() lays out as pages and PrintDetailLines()
 * sends to a printer or a PDF.
 */
#include "widgets/ui/TfrmMessage.h"

#include "widgets/engine/ErrorLog.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Printing.h"
#include "platform/report/TextLayout.h"

#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// These two captions double as the fold state: btnDetailsClick() compares the button's text with
// Unfold to decide which way to go, so the button must not be given any other text.
const QString Unfold = QStringLiteral("详细情况>>>");
const QString Fold = QStringLiteral("<<<详细情况");

// The memos show one kind of line break; the texts they give back use the Windows one.
QString forDisplay(QString text)
{
    // The pair is replaced before the lone CR; the other way round each CR LF would become two
    // line breaks. "a\r\nb\rc" ends as "a\nb\nc".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QString fromDisplay(const QPlainTextEdit* memo)
{
    return memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

QPushButton* messageButton(const QString& name, const QString& text, QWidget* parent, int x, int width)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Buttons in a dialog are auto-default unless told otherwise, and would then take Enter when
    // focused. With this off, Enter on any of them still goes to the default button, btnOK.
    b->setAutoDefault(false);
    b->setGeometry(x, 96, width, 25);
    return b;
}

} // namespace

TfrmMessage::TfrmMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(his::session::appTitle());

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 41, 40);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));

    MemoMsg = new QPlainTextEdit(this);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setReadOnly(true);
    MemoMsg->setFrameShape(QFrame::NoFrame);
    MemoMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoMsg->setBackgroundRole(QPalette::Window);
    MemoMsg->viewport()->setBackgroundRole(QPalette::Window);
    MemoMsg->setGeometry(62, 10, 264, 78);

    Button1 = messageButton(QStringLiteral("Button1"), QStringLiteral("保存(&S)"), this, 5, 74);
    btnPrint = messageButton(QStringLiteral("btnPrint"), QStringLiteral("打印(&P)"), this, 84, 74);
    btnDetails = messageButton(QStringLiteral("btnDetails"), Unfold, this, 163, 88);
    btnOK = messageButton(QStringLiteral("btnOK"), QStringLiteral("确定(&Q)"), this, 256, 74);
    btnOK->setDefault(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel overlaps the folded area by 4 pixels and ends at the unfolded edge: it starts at
    // 143 - 4 = 139 and is 286 - 143 + 4 = 147 high, which reaches 286. Changing one of the height
    // constants moves it along.
    Panel1->setGeometry(0, FoldedHeight - 4, FoldedWidth, UnfoldedHeight - FoldedHeight + 4);
    Panel1->hide();

    // Created without a parent; the splitter takes ownership when the memo is added to it below.
    // The same goes for mnoUser.
    memoMsgDetails = new QPlainTextEdit;
    memoMsgDetails->setObjectName(QStringLiteral("memoMsgDetails"));
    memoMsgDetails->setReadOnly(true);
    memoMsgDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoMsgDetails->viewport()->setBackgroundRole(QPalette::Button);
    mnoUser = new QPlainTextEdit;
    mnoUser->setObjectName(QStringLiteral("mnoUser"));
    mnoUser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette maroon = mnoUser->palette();
    maroon.setColor(QPalette::Text, QColor(0x80, 0, 0));
    mnoUser->setPalette(maroon);

    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(memoMsgDetails);
    Splitter1->addWidget(mnoUser);
    Splitter1->setSizes({100, 40});
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(Splitter1);

    resize(FoldedWidth, FoldedHeight);
    btnOK->setFocus();

    connect(btnDetails, &QPushButton::clicked, this, &TfrmMessage::btnDetailsClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMessage::btnOKClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmMessage::btnPrintClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmMessage::Button1Click);
}

void TfrmMessage::setTexts(const QString& shortText, const QString& details)
{
    MemoMsg->setPlainText(forDisplay(shortText));
    memoMsgDetails->setPlainText(forDisplay(details));
}

QString TfrmMessage::detailsText() const
{
    return fromDisplay(memoMsgDetails);
}

QString TfrmMessage::noteText() const
{
    return fromDisplay(mnoUser);
}

void TfrmMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A form that is hidden and shown again gets another show event. The flag keeps FormShow()
    // from folding a panel the operator has opened.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMessage::FormShow()
{
    setFixedSize(FoldedWidth, FoldedHeight);
    // The constructor leaves the button at Unfold, so this one toggle opens the panel. showDetails
    // therefore has to be set before the form is first shown.
    if (showDetails)
        btnDetailsClick();
}

void TfrmMessage::btnDetailsClick()
{
    if (btnDetails->text() == Unfold) {
        btnDetails->setText(Fold);
        // The heading is put in only while the note is blank, so folding and unfolding again keeps
        // what the operator has written.
        if (mnoUser->toPlainText().trimmed().isEmpty())
            mnoUser->setPlainText(QStringLiteral("建议："));
        Panel1->show();
        setFixedSize(FoldedWidth, UnfoldedHeight);
    } else {
        btnDetails->setText(Unfold);
        Panel1->hide();
        // The fixed size has to be set again on each toggle, since it also pins the minimum and
        // maximum and a plain resize would be held to the old height.
        setFixedSize(FoldedWidth, FoldedHeight);
    }
}

void TfrmMessage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Plain Escape goes through the button, so it takes the same path as a click on it. Escape
        // with a modifier is left to QDialog.
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMessage::btnOKClick()
{
    // Every way of closing the form ends it with the cancel result.
    reject();
}

void TfrmMessage::btnPrintClick()
{
    // Qt does not support exceptions leaving a slot, so a failed print ends here in a message box
    // and the form stays open.
    try {
        his::widgets::PrintDetailLines(memoMsgDetails->toPlainText().split(u'\n'));
    } catch (const std::exception& e) {
        his::widgets::ShowErrorBox(QStringLiteral("打印时出错！") + QString::fromUtf8(e.what()));
    }
}

void TfrmMessage::Button1Click()
{
    using namespace his;
    // The row is built before the connection is touched, so it holds the note and details as they
    // stood at the click, whichever of the two paths below writes it.
    const widgets::ErrorLogRow row = widgets::CurrentErrorLogRow(widgets::ErrorLogMessage(noteText(), detailsText()));
    try {
        db::Connection& connection = db::connection(QStringLiteral("His_DB"));
        // The deferred writer captures the row by value: it may run after this method has returned
        // and the form is gone, so it must not read the memos.
        if (connection.inSave()) {
            // The open save belongs to someone else: the log row must neither join it nor end it.
            connection.afterSave(QStringLiteral("XT_ERROR0"),
                                 [row](db::Connection& c) { widgets::WriteErrorLog(c, row); });
            return;
        }
        db::SaveScope save(connection);
        widgets::WriteErrorLog(connection, row);
        save.commit();
    } catch (const db::DbError& e) {
        // Database errors bring their own QString text; the general handler below has only what(),
        // which is decoded as UTF-8.
        widgets::ShowErrorBox(e.text());
    } catch (const std::exception& e) {
        widgets::ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

namespace his::widgets {

report::Document DetailPrintout(const QStringList& lines)
{
    // Printer units of the original layout, at 600 dpi.
    constexpr double unitMm = 25.4 / 600;
    // One unit is 25.4 / 600 = 0.0423 mm, so left is about 2.12 mm, top 4.23 mm and the pitch from
    // row to row 6.35 mm.
    constexpr double left = 50 * unitMm;
    constexpr double top = 100 * unitMm;
    constexpr double pitch = 150 * unitMm;
    const report::Paper paper{150, 150, QPageLayout::Portrait};
    const report::TextFont font{QStringLiteral("宋体"), 11, true};
    // The same margin on every side: a long line wraps inside it, and lines that would pass the
    // foot of the page go on to the next one.
    const double width = paper.widthMm - 2 * left;
    // Lowest point a line may reach, 150 - 4.23 = 145.77 mm. With a line height of 5 mm, row 21
    // ends at 4.23 + 21 * 6.35 + 5 = 142.58 and fits, while row 22 would end at 148.93 and opens a
    // new page.
    const double foot = paper.lengthMm - top;
    const double lineHeight = report::lineSpacingMm(font);

    report::Document document;
    document.title = QStringLiteral("错误信息");
    report::Page page{paper, {}};
    int row = 0;
    // Puts one already wrapped line on the current page and moves to the next row, starting a page
    // first when the line would pass the foot.
    auto place = [&](const QString& text) {
        double y = top + pitch * row;
        // The row > 0 test lets the first line stay on its page even if it is too tall, so no page
        // is pushed out empty ahead of it.
        if (row > 0 && y + lineHeight > foot) {
            document.pages.push_back(std::move(page));
            // The old page was moved from, so it must be replaced before anything is added to it.
            page = report::Page{paper, {}};
            row = 0;
            y = top;
        }
        // An empty line adds no item but still uses up a row, which keeps blank lines visible as
        // gaps.
        if (!text.isEmpty()) {
            report::TextItem item;
            item.name = QStringLiteral("line%1").arg(row);
            item.rect = QRectF(left, y, 0, 0);
            item.text = text;
            item.font = font;
            page.items.emplace_back(std::move(item));
        }
        ++row;
    };
    // Each line is first laid out at the printable width, and the pieces that come back take one
    // row each. A line that wraps into three pieces thus pushes the following lines down by three
    // rows.
    for (const QString& line : lines) {
        report::TextItem probe;
        probe.rect = QRectF(left, 0, width, 0);
        // Callers may split CR LF text at LF alone, which leaves a CR at the end of each line.
        probe.text = QString(line).remove(u'\r');
        probe.font = font;
        probe.wrap = true;
        for (const report::TextLine& piece : report::layoutText(probe).lines)
            place(piece.text);
    }
    // The page in progress is still outside the document. Pushing it here also gives an empty list
    // one blank page.
    document.pages.push_back(std::move(page));
    return document;
}

QString PrintDetailLines(const QStringList& lines)
{
    const report::Document document = DetailPrintout(lines);
    QString target;
    if (!report::hasPrinters()) {
        const QString folder = workstation::filePath(QStringLiteral("output"));
        // mkpath() also succeeds when the folder already exists, so only a real failure to create
        // it throws.
        if (!QDir().mkpath(folder))
            throw std::runtime_error(QStringLiteral("无法建立输出文件夹 %1").arg(QDir::toNativeSeparators(folder)).toStdString());
        target = QDir(folder).filePath(QStringLiteral("error_%1.pdf").arg(clock().now().toString(QStringLiteral("yyyyMMddHHmmss"))));
        report::writePdf(document, target);
    } else {
        QPrinter printer(QPrinter::HighResolution);
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        // A workstation may have printers without a default one, and then the first in the list is
        // used. first() needs a non-empty list, so this must stay behind the hasPrinters() test.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter().isNull() ? printers.first() : QPrinterInfo::defaultPrinter();
        printer.setPrinterName(info.printerName());
        target = info.printerName();
        SetPrinterPaperSize(printer, 1500, 1500);   // a printer that refuses it has been reported; print anyway
        report::printTo(printer, document);
    }
    qCInfo(lcApp) << "error details printed to" << target;
    return target;
}

} // namespace his::widgets
