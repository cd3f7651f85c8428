/*
 * Keeps a strip of tabs in step with the child windows of an MDI area and carries tab choices back
 * to those windows. Tab and window are tied only by the window's object name, compared without
 * regard to case and held in the tab data with a suffix. SyncWindowTabs drops and adds tabs,
 * ShowWindowTab adds or selects one, and WindowTabChange brings the window of a chosen tab
 * forward. While the code itself changes the bar, m_syncing is set so that the change is not taken
 * for a user's choice.
 */
#include "shell/ui/WindowTabBar.h"

#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"

#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabBar>
#include <QVBoxLayout>

namespace his::shell {

namespace {

const QString TabSuffix = QStringLiteral("_XTBST");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// "A=One,B=" gives one entry, A with "One". An entry without "=" counts with its text as both name
// and caption.
std::vector<Tlistdata> ParseLibraryWindowTexts(const QStringList& texts)
{
    std::vector<Tlistdata> list;
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty())
            continue;
        for (const QString& entry : text.split(u',')) {
            const QString name = entry.section(u'=', 0, 0).trimmed();
            QString caption = entry;
            caption.replace(name + u'=', QString());
            caption = caption.trimmed();
            if (!name.isEmpty() && !caption.isEmpty())
                list.push_back({name, caption});
        }
    }
    return list;
}

std::vector<Tlistdata> TgtDllUtilityManager::GetLibraryWindowList() const
{
    return ParseLibraryWindowTexts({});
}

void TgtDllUtilityManager::OperateLibraryWindow(const QString&, int)
{
    // No library is registered: nothing to forward to.
}

TgtDllUtilityManager& gLibraryManager()
{
    static TgtDllUtilityManager manager;
    return manager;
}

// The MDI area is held by reference and must outlive the bar.
WindowTabBar::WindowTabBar(QMdiArea& mdi, QWidget* parent) : QWidget(parent), m_mdi(mdi)
{
    setObjectName(QStringLiteral("pnlWindowTabs"));
    setFixedHeight(23);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabBar(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setFont(QFont(QStringLiteral("宋体"), 9));
    PageControl->setDrawBase(false);
    PageControl->setExpanding(false);
    PageControl->setShape(QTabBar::RoundedSouth);
    layout->addWidget(PageControl);
    // The picture is kept as a dynamic property for ShowWindowTab; without the file the property
    // stays invalid and tabs get no icon.
    const QString picture = workstation::filePath(QStringLiteral("任务栏图标.bmp"));
    if (QFile::exists(picture))
        setProperty("tabPicture", QPixmap(picture));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("TabMenu"));
    m_menu->addAction(QStringLiteral("关闭"), this, [this] { CloseTabWindow(); });
    PageControl->installEventFilter(this);
    // The signal also fires when tabs are added, removed or selected by code, hence the test of
    // m_syncing.
    connect(PageControl, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_syncing)
            ui::guard(this, [&] { WindowTabChange(index); });
    });
    connect(&m_mdi, &QMdiArea::subWindowActivated, this, [this] { ActivateTabOfActiveChild(); });
    m_timer = timers().create(this);
    m_timer->setObjectName(QStringLiteral("tmrWindowTabs"));
    connect(m_timer, &Timer::timeout, this, [this] { SyncWindowTabs(); });
    m_timer->start(200);
}

QString WindowTabBar::tabWindowName(int index) const
{
    QString name = PageControl->tabData(index).toString();
    return name.replace(TabSuffix, QString());
}

// Mode 1 selects the tab with the entry's name and does nothing if there is none. Other modes add
// a tab without looking for a duplicate, so the caller must check first, as SyncWindowTabs does
// with hasTab.
void WindowTabBar::ShowWindowTab(const Tlistdata& entry, int mode)
{
    // A plain flag, not a counter: it is false after this call even if the caller had set it. It
    // must be set before addTab, since the first tab of an empty bar becomes current before its
    // data is filled in.
    m_syncing = true;
    if (mode == 1) {
        for (int i = 0; i < PageControl->count(); ++i)
            if (sameName(tabWindowName(i), entry.name)) {
                PageControl->setCurrentIndex(i);
                break;
            }
    } else {
        const int index = PageControl->addTab(entry.caption);
        PageControl->setTabData(index, entry.name + TabSuffix);
        const QVariant picture = property("tabPicture");
        if (picture.isValid())
            PageControl->setTabIcon(index, QIcon(picture.value<QPixmap>()));
        PageControl->setCurrentIndex(index);
    }
    m_syncing = false;
}

void WindowTabBar::SyncWindowTabs()
{
    const std::vector<Tlistdata> library = gLibraryManager().GetLibraryWindowList();
    QList<QMdiSubWindow*> children = m_mdi.subWindowList(QMdiArea::StackingOrder);
    std::reverse(children.begin(), children.end());   // front-most first
    QStringList childNames;
    QStringList childCaptions;
    // A hidden child counts as closed and loses its tab, while a minimized one is still visible
    // and keeps it.
    for (QMdiSubWindow* sub : children)
        if (sub->widget() && sub->isVisible()) {
            childNames << sub->widget()->objectName();
            childCaptions << sub->widget()->windowTitle();
        }
    const auto open = [&](const QString& name) {
        for (const QString& n : childNames)
            if (sameName(n, name))
                return true;
        for (const Tlistdata& l : library)
            if (sameName(l.name, name))
                return true;
        return false;
    };
    // Removing the current tab makes the bar select another, which would otherwise activate that
    // tab's window.
    m_syncing = true;
    // Runs backwards so that a removal does not shift the tabs still to be checked.
    for (int i = PageControl->count() - 1; i >= 0; --i)
        if (!open(tabWindowName(i)))
            PageControl->removeTab(i);
    m_syncing = false;
    const auto hasTab = [&](const QString& name) {
        for (int i = 0; i < PageControl->count(); ++i)
            if (sameName(tabWindowName(i), name))
                return true;
        return false;
    };
    // hasTab reads the bar anew each time, so two children with the same object name share one
    // tab.
    for (qsizetype i = 0; i < childNames.size(); ++i)
        if (!hasTab(childNames[i]))
            ShowWindowTab({childNames[i], childCaptions[i]}, 0);
    for (const Tlistdata& l : library)
        if (!hasTab(l.name))
            ShowWindowTab(l, 0);
    // Each added tab became the current one, so the selection is put back on the active child.
    ActivateTabOfActiveChild();
}

void WindowTabBar::WindowTabChange(int index)
{
    // The bar reports -1 when its last tab goes.
    if (index < 0)
        return;
    const QString name = tabWindowName(index);
    for (QMdiSubWindow* sub : m_mdi.subWindowList())
        if (sub->widget() && sameName(sub->widget()->objectName(), name)) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            m_mdi.setActiveSubWindow(sub);
            return;
        }
    // No child bears the name, so the request goes to the libraries.
    gLibraryManager().OperateLibraryWindow(name, 1);
}

// Works from the name stored at the mouse press, not from a tab index: the timer can remove tabs
// while the menu is open. The tab itself goes at a later sync, once the window is closed or
// hidden.
void WindowTabBar::CloseTabWindow()
{
    for (QMdiSubWindow* sub : m_mdi.subWindowList(QMdiArea::StackingOrder))
        if (sub->widget() && sameName(sub->widget()->objectName(), gTabMenuWindowName)) {
            sub->close();
            break;
        }
    for (const Tlistdata& l : gLibraryManager().GetLibraryWindowList())
        if (sameName(l.name, gTabMenuWindowName))
            gLibraryManager().OperateLibraryWindow(l.name, 2);
}

void WindowTabBar::ActivateTabOfActiveChild()
{
    // Mode 1 ignores the caption. An active child without a tab is left for SyncWindowTabs to add.
    if (QMdiSubWindow* active = m_mdi.activeSubWindow(); active && active->widget())
        ShowWindowTab({active->widget()->objectName(), QString()}, 1);
}

bool WindowTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PageControl && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Cleared on each press, so a press beside the tabs leaves no old name behind.
        gTabMenuWindowName.clear();
        const int index = PageControl->tabAt(mouse->position().toPoint());
        if (index >= 0) {
            gTabMenuWindowName = tabWindowName(index);
            if (mouse->button() == Qt::RightButton) {
                m_menu->popup(PageControl->mapToGlobal(mouse->position().toPoint()));
                // The right press ends here and never reaches the tab bar; other presses go on to
                // it and can change the tab.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives null when no bar is installed. The main window must already have its central widget.
WindowTabBar* InstallWindowTabBar(QMainWindow& main, QMdiArea& mdi)
{
    const ini::IniFile loginIni(workstation::filePath(QStringLiteral("Login.INI")));
    if (loginIni.readString(QStringLiteral("other"), QStringLiteral("SFXSGJL")).toUpper() == u"N" || session::gSystemCode == u"B")
        return nullptr;
    // Taken out first because setCentralWidget deletes the widget it replaces. The new frame then
    // holds the old widget above the bar.
    QWidget* central = main.takeCentralWidget();
    auto* frame = new QWidget(&main);
    frame->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(central, 1);
    auto* bar = new WindowTabBar(mdi, frame);
    layout->addWidget(bar);
    main.setCentralWidget(frame);
    return bar;
}

} // namespace his::shell
