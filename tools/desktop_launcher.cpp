// What the desktop itself does for the program.
#include "tools/desktop_launcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace tovarel {
namespace {

class SystemLauncher final : public DesktopLauncher {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    bool showItems(const QStringList& uris) override {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                          "org.freedesktop.FileManager1", "ShowItems");
        call << uris << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // $BROWSER when set, else Debian's choice of browser.
    bool openInWebBrowser(const QString& target) override {
        QString browser = qEnvironmentVariable("BROWSER").section(':', 0, 0);
        if (browser.isEmpty())
            browser = QStandardPaths::findExecutable("sensible-browser");
        return !browser.isEmpty() && QProcess::startDetached(browser, {target});
    }
};

DesktopLauncher* gTestLauncher = nullptr;

} // namespace

DesktopLauncher& desktopLauncher() {
    static SystemLauncher system;
    return gTestLauncher ? *gTestLauncher : system;
}

void setDesktopLauncherForTesting(DesktopLauncher* launcher) { gTestLauncher = launcher; }

} // namespace tovarel
