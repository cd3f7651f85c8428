/*
 * Shows system messages in two ways: a modal browser that lists them by filter in one text view,
 * and a small pop-up that steps through unread ones and logs them as read. A polling timer fetches
 * the unread rows and hands them to the pop-up, which turns its tray icon on; a double-click on
 * that icon opens it at the first row. The timer, its owner and the pop-up live in one shared
 * PollingState, and resetMessagePolling takes them down. Database work goes through the "His_DB"
 * connection, with the reader's identity taken from currentMessageReader.
 */
#include "widgets/ui/MessageWindows.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace his::widgets {

// Splits at the first comma for the family, then at the next one for size and style.
// "黑体,14pt,Bold" gives 黑体, 14 points, bold. A spec without a comma is taken as a size alone, so
// "14pt" keeps 宋体 and sets 14.
QFont MessageFont(const QString& spec)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(11);
    if (spec.trimmed().isEmpty())
        return font;
    QString rest = spec;
    const qsizetype comma = spec.indexOf(u',');
    if (comma >= 0) {
        font.setFamily(spec.left(comma));
        rest = spec.mid(comma + 1).trimmed();
    }
    QString size = rest;
    // Only the first comma of the remainder is a separator, which lets the style "Bold, Italic"
    // keep its own comma.
    const qsizetype second = rest.indexOf(u',');
    if (second >= 0) {
        size = rest.left(second);
        const QString style = rest.mid(second + 1).trimmed();
        if (style == u"Bold")
            font.setBold(true);
        else if (style == u"Italic")
            font.setItalic(true);
        else if (style == u"Underline")
            font.setUnderline(true);
        else if (style == u"Strikeout")
            font.setStrikeOut(true);
        else if (style == u"Bold, Italic") {
            font.setBold(true);
            font.setItalic(true);
        }
    }
    // The unit is two bytes of the workstation's code page ("pt", or one Chinese character).
    QByteArray bytes = text::toGbk(size);
    // Counting in GBK bytes lets one chop serve both forms of unit: "14pt" and "14号" both leave
    // "14". With fewer than two bytes the result is empty.
    bytes.chop(2);
    size = text::fromGbk(bytes);
    // An empty or non-numeric size leaves the default of 11 points, while the family and style
    // already read still apply.
    bool digits = !size.isEmpty();
    for (QChar c : size)
        digits = digits && c.isDigit();
    if (digits)
        font.setPointSize(size.toInt());
    return font;
}

namespace {

db::Connection& msgDb()
{
    return db::connection(QStringLiteral("His_DB"));
}

// Falls back to the default while gParameter is null, so a caller needs no check of its own.
QString cacheValue(const char* name, const char* def)
{
    return session::gParameter ? session::gParameter->GetCS(QString::fromLatin1(name), QString::fromLatin1(def))
                               : QString::fromLatin1(def);
}

// The few colour names the font setting uses.
QColor delphiColor(const QString& name)
{
    // Delphi's clGreen, clNavy, clMaroon and clPurple are half-intensity colours, hence the dark
    // Qt ones: clGreen is (0,128,0), which is Qt::darkGreen, while Qt::green is (0,255,0).
    static const std::pair<const char*, Qt::GlobalColor> names[] = {
        {"clBlack", Qt::black}, {"clRed", Qt::red},         {"clBlue", Qt::blue},       {"clGreen", Qt::darkGreen},
        {"clNavy", Qt::darkBlue}, {"clMaroon", Qt::darkRed}, {"clPurple", Qt::darkMagenta}, {"clGray", Qt::gray}};
    for (const auto& [n, c] : names)
        if (name.trimmed().compare(QString::fromLatin1(n), Qt::CaseInsensitive) == 0)
            return QColor(c);
    // An unknown name gives black, so a bad setting still leaves readable text.
    return QColor(Qt::black);
}

// QPointer members turn null when their object is destroyed, wherever that happens. The functions
// below rely on this to tell whether an object must be created again.
struct PollingState {
    QPointer<QObject> owner;
    QPointer<Timer> timer;
    QPointer<TFrmUserMessage> popup;
};

PollingState& polling()
{
    static PollingState s;
    return s;
}

} // namespace

// Builds the controls, then sets the starting filter and font, runs the first query and connects
// the filter signals last. An exception from a query here leaves the constructor, since this first
// refresh does not pass through ui::guard.
TFrmXT_Message::TFrmXT_Message(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmXT_Message"));
    setWindowTitle(QStringLiteral("系统消息提示"));
    resize(785, 539);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("发布科室"), this));
    ComKS = new ui::TExpandComboBox(this);
    ComKS->setObjectName(QStringLiteral("ComKS"));
    bar->addWidget(ComKS);
    chkExpired = new QCheckBox(QStringLiteral("过期消息"), this);
    chkExpired->setObjectName(QStringLiteral("chkExpired"));
    bar->addWidget(chkExpired);
    chkDates = new QCheckBox(QStringLiteral("分布日期"), this);
    chkDates->setObjectName(QStringLiteral("chkDates"));
    bar->addWidget(chkDates);
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        bar->addWidget(d);
    }
    cbbXXLX = new ui::TExpandComboBox(this);
    cbbXXLX->setObjectName(QStringLiteral("cbbXXLX"));
    cbbXXLX->addItems({QStringLiteral("全部"), QStringLiteral("通知"), QStringLiteral("消息")});
    // Values must stay parallel to the items. RefreshMessages chooses the kind by the displayed
    // text, so renaming an item means changing the comparison there too.
    cbbXXLX->Values = {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("0")};
    bar->addWidget(cbbXXLX);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bar->addWidget(btnClose);
    layout->addLayout(bar);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(RichEdit1);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The showing's state.
    db::Connection& db = msgDb();
    m_reader = currentMessageReader(db);
    const QDate today = QDate::fromString(m_reader.today, QStringLiteral("yyyyMMdd"));
    chkExpired->setChecked(false);
    // The range covers the seven days before today up to today, for example 20240303 to 20240310.
    // It has no effect on the query until chkDates is ticked.
    StartDate->setDate(today.addDays(-7));
    EndDate->setDate(today);
    // Index 1 is "通知": a reader without plain messages gets notices alone and no choice of kind.
    // With m_reader.plainMessages the box appears and starts at "全部".
    cbbXXLX->setCurrentIndex(1);
    cbbXXLX->setVisible(false);
    if (m_reader.plainMessages) {
        cbbXXLX->setVisible(true);
        cbbXXLX->setCurrentIndex(0);
    }
    StartDate->setEnabled(false);
    EndDate->setEnabled(false);
    ComKS->addItem(QStringLiteral("--全部--"));
    // Item 0 stands for no department filter. Each item added below needs its code appended in the
    // same step, or the codes would shift against the names.
    ComKS->Values << QStringLiteral("0");
    for (const db::Row& r : PublishingDepartments(db, m_reader)) {
        ComKS->addItem(r.str(u"BMMC00"));
        ComKS->Values << r.str(u"CZYKS0");
    }
    ComKS->setCurrentIndex(0);
    const db::ResultSet font = db.query(QStringLiteral("SELECT MC0000, BZ0000 FROM BM_TYZD00 WHERE ZDMC00 = '消息系统字体颜色配置'"));
    QPalette palette = RichEdit1->palette();
    // A missing row and a blank MC0000 both end in clBlack. The same row's BZ0000 holds the font
    // spec.
    palette.setColor(QPalette::Text, delphiColor(font.empty() || font[0].str(u"MC0000").trimmed().isEmpty()
                                                     ? QStringLiteral("clBlack") : font[0].str(u"MC0000")));
    RichEdit1->setPalette(palette);
    RichEdit1->setFont(MessageFont(font.empty() ? QString() : font[0].str(u"BZ0000")));
    const db::ResultSet sort = db.query(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'XTXXSFJXPX'"));
    m_descending = !sort.empty() && sort[0].str(u"VALUE0").trimmed() == u"Y";
    m_showFormatted = cacheValue("XT_XXNRXSFS", "0") != u"0";
    // RefreshMessages returns at once until this is set, so it must follow the settings read above
    // and come before the first refresh.
    m_ready = true;
    RefreshMessages();

    // The signals are connected after the initial values are in place; otherwise filling the boxes
    // and setting the dates would run a query at each change.
    const auto refresh = [this] { ui::guard(this, [this] { RefreshMessages(); }); };
    connect(chkExpired, &QCheckBox::toggled, this, refresh);
    connect(chkDates, &QCheckBox::toggled, this, [this, refresh](bool on) {
        StartDate->setEnabled(on);
        EndDate->setEnabled(on);
        refresh();
    });
    connect(ComKS, &QComboBox::currentIndexChanged, this, refresh);
    connect(cbbXXLX, &QComboBox::currentIndexChanged, this, refresh);
    connect(StartDate, &QDateEdit::dateChanged, this, refresh);
    connect(EndDate, &QDateEdit::dateChanged, this, refresh);
}

// Turns the controls into a MessageFilter, queries again and rebuilds the whole text, so nothing
// of the previous list is kept.
void TFrmXT_Message::RefreshMessages()
{
    if (!m_ready)
        return;
    MessageFilter f;
    f.expired = chkExpired->isChecked();
    const QString kind = cbbXXLX->currentText();
    f.kind = kind == u"全部" ? MessageKind::All : kind == u"消息" ? MessageKind::Plain : MessageKind::Notice;
    // Index 0 is "--全部--" and -1 means no selection; both give 0.
    f.publishingDepartment = ComKS->currentIndex() > 0 ? ComKS->currentValue().toLongLong() : 0;
    // While the box is off, the filter's dates keep their initial values whatever the date edits
    // show.
    if (chkDates->isChecked()) {
        f.fromDate = StartDate->date().toString(QStringLiteral("yyyyMMdd"));
        f.toDate = EndDate->date().toString(QStringLiteral("yyyyMMdd"));
    }
    f.descending = m_descending;
    const db::ResultSet rows = BrowseMessages(msgDb(), m_reader, f);
    RichEdit1->setReadOnly(false);
    RichEdit1->clear();
    QTextCursor cursor(RichEdit1->document());
    // The initial format is kept and passed to the later plain insertions, so neither the blue
    // title nor formatting from inserted HTML carries over to them.
    const QTextCharFormat plain = cursor.charFormat();
    for (const db::Row& r : rows) {
        QTextCharFormat title = plain;
        title.setForeground(Qt::blue);
        title.setFontPointSize(RichEdit1->font().pointSizeF() + 1);
        cursor.insertText(r.str(u"TITLE0"), title);
        cursor.insertText(QStringLiteral("\n发布科室:") + r.str(u"CZYBM0") + u'\n' + r.str(u"XXNR00") + u'\n', plain);
        const QString content = r.str(u"XXNR01");
        // With XT_XXNRXSFS other than "0" the HTML content is inserted with its formatting.
        // Otherwise a temporary document reduces it to plain text, which takes the browser's own
        // font and colour.
        if (m_showFormatted && !content.isEmpty()) {
            cursor.insertHtml(content);
            cursor.insertText(QStringLiteral("\n"), plain);
        } else if (!content.isEmpty()) {
            QTextDocument doc;
            doc.setHtml(content);
            cursor.insertText(doc.toPlainText() + u'\n', plain);
        }
        cursor.insertText(r.str(u"FOOTER") + u'\n' + QString(73, u'-') + u'\n', plain);
    }
    RichEdit1->setReadOnly(true);
}

TFrmUserMessage::TFrmUserMessage(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("FrmUserMessage"));
    setWindowTitle(QStringLiteral("系统消息"));
    setFixedSize(319, 262);
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(lblTitle);
    redtMSG = new QTextEdit(this);
    redtMSG->setObjectName(QStringLiteral("redtMSG"));
    redtMSG->setFixedSize(297, 176);
    redtMSG->setReadOnly(true);
    layout->addWidget(redtMSG);
    LblSender = new QLabel(this);
    LblSender->setObjectName(QStringLiteral("LblSender"));
    LblSender->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(LblSender);
    auto* buttons = new QHBoxLayout;
    ImgNext = new QToolButton(this);
    ImgNext->setObjectName(QStringLiteral("ImgNext"));
    ImgNext->setText(QStringLiteral("下一条"));
    ImgNext->setShortcut(QKeySequence(Qt::Key_N));
    ImgClose = new QToolButton(this);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setText(QStringLiteral("关闭"));
    ImgClose->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addStretch();
    buttons->addWidget(ImgNext);
    buttons->addWidget(ImgClose);
    layout->addLayout(buttons);
    ImgNext->setEnabled(false);
    connect(ImgNext, &QToolButton::clicked, this, [this] { ReadMsgWriteLog(); });
    connect(ImgClose, &QToolButton::clicked, this, [this] { closeMessages(); });
    // Without a system tray TrayIcon stays null, and setTray has to allow for that.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(this);
        TrayIcon->setToolTip(QStringLiteral("系统消息"));
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                TrayIconDblClick();
        });
    }
}

TFrmUserMessage::~TFrmUserMessage() = default;

// The wanted state is recorded even when there is no icon, so trayIconOn() follows the messages
// and not the desktop's abilities.
void TFrmUserMessage::setTray(bool on)
{
    m_trayOn = on;
    if (TrayIcon)
        TrayIcon->setVisible(on);
}

// Replaces the rows and restarts at the first one. m_remaining is not set here; TrayIconDblClick
// computes it when the user opens the pop-up.
void TFrmUserMessage::setMessages(db::ResultSet rows)
{
    m_rows = std::move(rows);
    m_current = 0;
    setTray(!m_rows.empty());
}

void TFrmUserMessage::TrayIconDblClick()
{
    lblTitle->setText(session::gOperatorName + QStringLiteral("（") + session::gOperatorBadgeNo + QStringLiteral("），您好"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // QRect::right() and bottom() are one less than left + width and top + height, hence the +
        // 1. On a 1920 by 1040 area at the origin the 319 by 262 window goes to (1601, 778), flush
        // with the corner.
        const QRect area = screen->availableGeometry();
        move(area.right() + 1 - width(), area.bottom() + 1 - height());
    }
    show();
    raise();
    // The count must be set before ReadMsgWriteLog, which shows nothing when it is 0.
    m_remaining = m_rows.size() - m_current;
    ReadMsgWriteLog();
    setTray(false);
}

// Shows the current row, logs it and then advances. With three rows the count goes 3, 2, 1, 0 over
// three calls, and the third call disables the button because nothing follows the row it shows.
void TFrmUserMessage::ReadMsgWriteLog()
{
    ImgNext->setEnabled(m_remaining > 1);
    if (m_remaining <= 1)
        setTray(false);
    // Both limits are checked because setMessages can replace the rows without touching
    // m_remaining.
    if (m_remaining <= 0 || m_current >= m_rows.size())
        return;
    const db::Row& row = m_rows[m_current];
    ReadMessage(row);
    db::Connection& db = msgDb();
    if (!WriteMessageLog(db, currentMessageReader(db), row.str(u"XH0000"), row.str(u"XTDM00"))) {
        // The reading was not recorded: the message stays current and unread.
        ImgNext->setEnabled(true);
        // Neither counter has moved, so the next click shows and logs the same row again, even if
        // it was the last.
        return;
    }
    ++m_current;
    --m_remaining;
}

void TFrmUserMessage::ReadMessage(const db::Row& row)
{
    LblSender->setText(row.str(u"CZYKSM") + QStringLiteral("    ") + row.str(u"CZRQ00"));
    redtMSG->setReadOnly(false);
    redtMSG->clear();
    QTextCursor cursor(redtMSG->document());
    QTextCharFormat format;
    // darker(300) divides the brightness by three, which keeps the text in the window's tone but
    // darker than its background.
    format.setForeground(palette().color(QPalette::Window).darker(300));
    format.setFontPointSize(9);
    cursor.insertText(row.str(u"XXNR00") + u'\n', format);
    if (!row.str(u"XXNR01").isEmpty())
        cursor.insertHtml(row.str(u"XXNR01"));
    // Brings the view back to the top, so a long message is read from its beginning.
    redtMSG->moveCursor(QTextCursor::Start);
    redtMSG->ensureCursorVisible();
    redtMSG->setReadOnly(true);
}

// Drops the rows without logging those not yet shown. The window is hidden, not destroyed, so the
// next poll can fill the same object.
void TFrmUserMessage::closeMessages()
{
    m_rows = db::ResultSet();
    m_current = 0;
    m_remaining = 0;
    hide();
}

// The given system code applies to the count; the browser builds its own reader. The try block
// also covers the browser, so a failure while it is being built ends as a warning in the log.
void CheckSystemMessages(const QString& systemCode, QWidget* parent)
{
    try {
        db::Connection& db = msgDb();
        MessageReader reader = currentMessageReader(db);
        reader.systemCode = systemCode;
        if (CountWaitingMessages(db, reader) == 0)
            return;
        TFrmXT_Message browser(parent);
        ui::runModal(browser);
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "system message check failed:" << e.what();
    }
}

// Nothing is caught here, so an exception from building the browser reaches the caller.
void OpenSystemMessageWindow(QWidget* parent)
{
    TFrmXT_Message browser(parent);
    ui::runModal(browser);
}

void StartMessagePolling()
{
    const PollingSettings s = ReadPollingSettings(msgDb());
    if (!s.on)
        return;
    PollingState& p = polling();
    if (!p.owner)
        p.owner = new QObject(QCoreApplication::instance());
    // Removes an earlier timer first, so repeated calls do not leave two timers polling. Deleting
    // a null pointer does nothing on the first call.
    delete p.timer.data();
    p.timer = timers().create(p.owner);
    p.timer->setObjectName(QStringLiteral("gMessagePollTimer"));
    QObject::connect(p.timer.data(), &Timer::timeout, p.owner.data(), [] { PollUserMessages(); });
    // The first poll comes after one full interval, not at once.
    p.timer->start(s.intervalMs);
}

// Creates the pop-up on first use and refreshes its rows, but does not show it; the user opens it
// from the tray. If the query throws, the earlier rows and tray state remain.
void PollUserMessages()
{
    try {
        PollingState& p = polling();
        if (!p.popup)
            p.popup = new TFrmUserMessage;
        db::Connection& db = msgDb();
        p.popup->setMessages(UnreadMessages(db, currentMessageReader(db)));
    } catch (const std::exception& e) {
        qCDebug(lcApp) << "message poll failed:" << e.what();
    }
}

Timer* messagePollTimer()
{
    return polling().timer.data();
}

TFrmUserMessage* userMessageWindow()
{
    return polling().popup.data();
}

// The pop-up was created without a parent, so it has to be deleted explicitly. The pointers become
// null by themselves, and StartMessagePolling can then start afresh.
void resetMessagePolling()
{
    PollingState& p = polling();
    delete p.timer.data();
    delete p.popup.data();
    delete p.owner.data();
}

} // namespace his::widgets
