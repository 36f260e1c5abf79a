// A desktop launcher for tests: records what the program hands to the desktop instead of doing it.
#pragma once

#include "tools/desktop_launcher.h"

namespace tovarel::testing {

class RecordingLauncher final : public DesktopLauncher {
public:
    bool openUrl(const QUrl& url) override {
        opened << url.toString();
        return opens;
    }
    // Answers at once, as the file manager would later.
    void showItems(const QStringList& uris, std::function<void(ShowItemsResult)> done) override {
        shown << uris;
        done(fileManager);
    }
    bool openInWebBrowser(const QString& target) override {
        browsed << target;
        return browser;
    }
    QStringList opened, shown, browsed;
    bool opens = true, browser = true;
    ShowItemsResult fileManager = ShowItemsResult::Shown;
};

// Puts a recording launcher in place for the lifetime of the object.
class ScopedRecordingLauncher {
public:
    ScopedRecordingLauncher() { setDesktopLauncherForTesting(&launcher_); }
    ~ScopedRecordingLauncher() { setDesktopLauncherForTesting(nullptr); }
    ScopedRecordingLauncher(const ScopedRecordingLauncher&) = delete;
    ScopedRecordingLauncher& operator=(const ScopedRecordingLauncher&) = delete;
    RecordingLauncher* operator->() { return &launcher_; }
    RecordingLauncher& get() { return launcher_; }

private:
    RecordingLauncher launcher_;
};

} // namespace tovarel::testing
