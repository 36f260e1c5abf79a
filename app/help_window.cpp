// The program's help window.
#include "app/help_window.h"

#include "app/resources.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

namespace tovarel {
namespace {

// The help window is found by its title among the top-level widgets. A hidden window with that
// title is skipped, so openHelp then opens a new one.
QWidget* findHelpWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == kHelpWindowTitle && !window->isHidden())
            return window;
    }
    return nullptr;
}

} // namespace

void openHelp(bool maximised) {
    if (QWidget* open = findHelpWindow()) {
        // This clears only the minimized bit, so a maximized help window comes back maximized.
        open->setWindowState((open->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        open->raise();
        open->activateWindow();
        return;
    }
    // This runs before the browser reads its qrc: page.
    loadResources();
    auto* browser = new QTextBrowser();
    // The browser has no parent, so closing it, by Escape or by closeHelp, is what deletes it.
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setWindowTitle(kHelpWindowTitle);
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl("qrc:/help/index.html"));
    browser->resize(720, 560);
    // Escape closes it, as it closes the program's other windows.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), browser);
    // The close is queued, so the window closes and is deleted only after the shortcut's own event
    // has returned.
    QObject::connect(escape, &QShortcut::activated, browser, &QWidget::close, Qt::QueuedConnection);
    if (maximised)
        browser->showMaximized();
    else
        browser->show();
}

void closeHelp() {
    if (QWidget* open = findHelpWindow())
        open->close();
}

} // namespace tovarel
