/*
 * Keeps one process-wide pointer to the main window, null until set and not owned here.
 */
#include "MainWindowAccess.h"

namespace his::ui {

namespace {
MainWindowAccess* g_mainWindow = nullptr;
}

MainWindowAccess* mainWindowAccess() { return g_mainWindow; }

void setMainWindowAccess(MainWindowAccess* window) { g_mainWindow = window; }

} // namespace his::ui
