// What the desktop itself does for the program.
#include "tools/desktop_launcher.h"

#include "tools/mime_handlers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace tovarel {
namespace {

// Long enough for a file manager that D-Bus has to start first.
constexpr int kShowItemsTimeoutMs = 25000;

class SystemLauncher final : public DesktopLauncher {
public:
    // Asked first from the desktop's MIME associations: where none applies, xdg-open would fail
    // quietly (or print to a terminal nobody sees) and the user would be left waiting.
    bool openUrl(const QUrl& url) override {
        if (defaultApplicationForUrl(url, XdgPlaces::fromEnvironment()).isEmpty())
            return false;
        return QDesktopServices::openUrl(url);
    }

    void showItems(const QStringList& uris, std::function<void(ShowItemsResult)> done) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            done(ShowItemsResult::NoFileManager);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                          "org.freedesktop.FileManager1", "ShowItems");
        call << uris << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done = std::move(done)](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            const QDBusPendingReply<> reply = *answered;
            if (!reply.isError()) {
                done(ShowItemsResult::Shown);
                return;
            }
            switch (reply.error().type()) {
            case QDBusError::NoReply:
            case QDBusError::Timeout:
            case QDBusError::TimedOut: done(ShowItemsResult::NoAnswer); break;
            default: done(ShowItemsResult::NoFileManager); break;
            }
        });
    }

    // $BROWSER when it names a program, else Debian's alternatives for a browser.
    bool openInWebBrowser(const QString& target) override {
        for (const QString& name : {qEnvironmentVariable("BROWSER").section(':', 0, 0), QStringLiteral("x-www-browser"),
                                    QStringLiteral("www-browser")}) {
            const QString browser = name.isEmpty() ? QString() : QStandardPaths::findExecutable(name);
            if (!browser.isEmpty())
                return QProcess::startDetached(browser, {target});
        }
        // A web address can still go to the desktop's program for its scheme; a local file cannot
        // be handed to a browser that way.
        const QUrl address(target);
        return !address.scheme().isEmpty() && !address.isLocalFile() && openUrl(address);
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
