// The About window: the program's name, version and build, links to the home page and to support,
// and buttons that check for updates and recommend the program.
#pragma once

#include <QDialog>

class QPushButton;

namespace tovarel {

class Dialogs;
class HyperlinkLabel;

inline constexpr const char* kVersionLine = "Tovarel v" TOVAREL_RELEASE " build " TOVAREL_BUILD;

class AboutWindow final : public QDialog {
    Q_OBJECT

public:
    // `dialogs` explains a link or button that nothing could open.
    AboutWindow(QWidget* owner, Dialogs& dialogs);

    HyperlinkLabel* homepageLink() const { return homepage_; }
    HyperlinkLabel* supportLink() const { return support_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* checkForUpdatesButton() const { return updates_; }
    QPushButton* tellAFriendButton() const { return tellAFriend_; }

private:
    HyperlinkLabel* homepage_;
    HyperlinkLabel* support_;
    QPushButton* ok_;
    QPushButton* updates_;
    QPushButton* tellAFriend_;
};

} // namespace tovarel
