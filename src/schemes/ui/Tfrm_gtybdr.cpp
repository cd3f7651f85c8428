/*
 * Runs the railway catalogue downloads and uploads from two tab pages, each with a progress line
 * and a result line. A click passes through ui::guard to its BitBtn method, which picks the
 * catalogue kind and texts and calls download or upload. Both go through run, which connects
 * first, then performs the operation and reports success or failure; finish is reached only on
 * success. The work is done inside the click itself, so the labels are repainted by hand before
 * each long step.
 */
#include "Tfrm_gtybdr.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/RailwayCatalogue.h"
#include "session/Operator.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

namespace his::schemes {

namespace {

// Auto-default is off so that Enter does not press one of these buttons when the window stands
// inside a dialog.
QPushButton* pageButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The line starts hidden, and the methods below set a new text before they show it, so the text
// given here is only an initial value.
QLabel* statusLine(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
}

} // namespace

Tfrm_gtybdr::Tfrm_gtybdr(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_gtybdr"));
    setWindowTitle(QStringLiteral("广铁医保数据下载上传"));
    // The window deletes itself when closed, so it has to be created with new and not be touched
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));

    auto* down = new QWidget(pages);
    BitBtn1 = pageButton(down, "BitBtn1", QStringLiteral("广铁医保诊疗项目下载(&D)"));
    BitBtn3 = pageButton(down, "BitBtn3", QStringLiteral("广铁医保药品目录下载(&I)"));
    lblDownProgress = statusLine(down, "lblDownProgress", QStringLiteral("正在进行广铁医保数据导入,请稍侯..."));
    lblDownResult = statusLine(down, "lblDownResult", QStringLiteral("下载成功..."));
    auto* downLayout = new QVBoxLayout(down);
    downLayout->addWidget(BitBtn1);
    downLayout->addWidget(BitBtn3);
    downLayout->addWidget(lblDownProgress);
    downLayout->addWidget(lblDownResult);
    downLayout->addStretch(1);
    pages->addTab(down, QStringLiteral("下载"));

    auto* up = new QWidget(pages);
    BitBtn2 = pageButton(up, "BitBtn2", QStringLiteral("广铁（普通）诊疗项目上传(&P)"));
    BitBtn4 = pageButton(up, "BitBtn4", QStringLiteral("广铁（普通）药品目录上传(&Y)"));
    // The special-examination uploads are on the page and do nothing.
    BitBtn5 = pageButton(up, "BitBtn5", QStringLiteral("广铁（特检）诊疗项目上传(&T)"));
    BitBtn6 = pageButton(up, "BitBtn6", QStringLiteral("广铁（特检）药品目录上传(&S)"));
    lblUpProgress = statusLine(up, "lblUpProgress", QStringLiteral("正在进行广铁医保数据上传,请稍侯..."));
    lblUpResult = statusLine(up, "lblUpResult", QStringLiteral("上传成功..."));
    auto* grid = new QGridLayout(up);
    grid->addWidget(BitBtn2, 0, 0);
    grid->addWidget(BitBtn4, 1, 0);
    grid->addWidget(BitBtn5, 0, 1);
    grid->addWidget(BitBtn6, 1, 1);
    grid->addWidget(lblUpProgress, 2, 0, 1, 2);
    grid->addWidget(lblUpResult, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    pages->addTab(up, QStringLiteral("上传"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn3Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn4Click(); }); });
    resize(520, 300);
}

// The catalogue object used for connecting ends with this method; run builds another one for the
// operation itself.
bool Tfrm_gtybdr::gtyblj()
{
    ui::DialogAsk ask(this);
    if (RailwayCatalogue(hisDb(), ask, session::loggedInOperator()).connect())
        return true;
    lblUpProgress->hide();
    lblUpResult->setText(QStringLiteral("连接广铁医保失败"));
    lblUpResult->show();
    return false;
}

// On success the progress line stays visible, because run goes on to put the operation's own text
// in it. On failure it is hidden here, since run then returns at once.
bool Tfrm_gtybdr::connectShown(QLabel* progress)
{
    progress->setText(QStringLiteral("正在连接广铁医保,请稍侯..."));
    progress->show();
    // Paints the label before the blocking connection starts; without this the text would not
    // appear until the work was over. User input is held back so that a second click cannot start
    // another operation from inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (gtyblj())
        return true;
    progress->hide();
    return false;
}

void Tfrm_gtybdr::finish(QLabel* progress, QLabel* result, const QString& text)
{
    progress->hide();
    result->setText(text);
    result->show();
}

// False covers both a failed connection and an operation that reported failure, so callers cannot
// tell them apart and simply skip the success text.
bool Tfrm_gtybdr::run(QLabel* progress, QLabel* result, const QString& progressText,
                      const std::function<bool(RailwayCatalogue&)>& operation)
{
    // The result of an earlier run is cleared first, or it would stand beside the progress of the
    // new one.
    result->hide();
    if (!connectShown(progress))
        return false;
    progress->setText(progressText);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ui::DialogAsk ask(this);
    RailwayCatalogue catalogue(hisDb(), ask, session::loggedInOperator());
    const bool done = operation(catalogue);
    progress->hide();
    return done;
}

void Tfrm_gtybdr::download(RailwayCatalogueKind kind, const QString& progress, const QString& done)
{
    if (run(lblDownProgress, lblDownResult, progress, [kind](RailwayCatalogue& c) { return c.download(kind); }))
        finish(lblDownProgress, lblDownResult, done);
}

// Only Upload::Sent counts as success. With any other outcome the progress line goes away and no
// success text is shown.
void Tfrm_gtybdr::upload(RailwayCatalogueKind kind, const QString& progress)
{
    if (run(lblUpProgress, lblUpResult, progress,
            [kind](RailwayCatalogue& c) { return c.upload(kind) == RailwayCatalogue::Upload::Sent; }))
        finish(lblUpProgress, lblUpResult, QStringLiteral("广铁医保数据上传成功！"));
}

void Tfrm_gtybdr::BitBtn1Click()
{
    download(RailwayCatalogueKind::Items, QStringLiteral("正在进行广铁医保诊疗项目下载,请稍侯..."),
             QStringLiteral("广铁医保诊疗项目下载成功！"));
}

void Tfrm_gtybdr::BitBtn3Click()
{
    download(RailwayCatalogueKind::Drugs, QStringLiteral("正在进行广铁医保药品下载,请稍侯..."),
             QStringLiteral("广铁医保药品下载成功！"));
}

void Tfrm_gtybdr::BitBtn2Click() { upload(RailwayCatalogueKind::Items, QStringLiteral("正在进行广铁诊疗项目上传,请稍侯...")); }

void Tfrm_gtybdr::BitBtn4Click() { upload(RailwayCatalogueKind::Drugs, QStringLiteral("正在进行广铁药品目录上传,请稍侯...")); }

} // namespace his::schemes
