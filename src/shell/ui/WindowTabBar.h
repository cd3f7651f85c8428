#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QMainWindow;
class QMdiArea;
class QMenu;
class QTabBar;

namespace his {
class Timer;
}

namespace his::shell {

// A window of a module library: its name and caption.
struct Tlistdata {
    QString name;
    QString caption;
    bool operator==(const Tlistdata&) const = default;
};

// Splits the libraries' window texts: comma-separated "name=caption" entries; an entry counts
// only with both a name and a caption.
std::vector<Tlistdata> ParseLibraryWindowTexts(const QStringList& texts);

// The single point of contact with module libraries. No library is ever registered with it in
// this program (the registration stays closed): its list is empty and its requests reach none.
class TgtDllUtilityManager {
public:
    std::vector<Tlistdata> GetLibraryWindowList() const;
    void OperateLibraryWindow(const QString& name, int action);
    int libraryCount() const { return 0; }
};
TgtDllUtilityManager& gLibraryManager();

// The bar of flat tabs under the child windows: one tab per open child window (and library
// window), kept in step by a 200 ms timer.
class WindowTabBar : public QWidget {
    Q_OBJECT
public:
    WindowTabBar(QMdiArea& mdi, QWidget* parent);

    void SyncWindowTabs();
    void ShowWindowTab(const Tlistdata& entry, int mode);
    void WindowTabChange(int index);
    void CloseTabWindow();
    void ActivateTabOfActiveChild();
    // The window name of a tab: its name without "_XTBST".
    QString tabWindowName(int index) const;
    QTabBar* tabs() const { return PageControl; }
    QMenu* tabMenu() const { return m_menu; }
    Timer* syncTimer() const { return m_timer; }
    QString gTabMenuWindowName;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea& m_mdi;
    QTabBar* PageControl;
    QMenu* m_menu;
    Timer* m_timer;
    bool m_syncing = false;
};

// Installs the bar on the main window unless Login.INI [other] SFXSGJL is "N" or the system is "B".
WindowTabBar* InstallWindowTabBar(QMainWindow& main, QMdiArea& mdi);

} // namespace his::shell
