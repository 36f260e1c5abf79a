// The About window.
#include "app/about_window.h"

#include "app/web_commands.h"
#include "ui/hyperlink_label.h"
#include "ui/skin_button.h"

#include <QLabel>
#include <QPushButton>

namespace tovarel {
namespace {

// 295 × 127 dialog units of an 8-point dialog font.
constexpr int kWidth = 443;
constexpr int kHeight = 206;
constexpr int kTextPixels = 11;
constexpr int kIconPixels = 48;
constexpr int kButtonWidth = 118;
constexpr int kButtonHeight = 25;

} // namespace

// The Dialogs object must outlive this window, because the link and button handlers below capture
// it by reference and use it on each click. Every widget gets this dialog as parent, so Qt deletes
// them with it, and the accessors in the header hand out these same pointers.
AboutWindow::AboutWindow(QWidget* owner, Dialogs& dialogs)
    : QDialog(owner), homepage_(new HyperlinkLabel(tr("Visit Tovarel Homepage"), webCommandTarget(CommandId::Homepage), this)),
      support_(new HyperlinkLabel(tr("Feedback and Support"), webCommandTarget(CommandId::FeedbackAndSupport), this)),
      ok_(new QPushButton(tr("OK"), this)), updates_(new QPushButton(tr("&Check for Updates"), this)),
      tellAFriend_(new QPushButton(tr("Tell a Friend"), this)) {
    setWindowTitle(tr("About"));
    // Setting the font on the dialog passes it down to each child that has not set its own,
    // including the buttons and links made above.
    QFont dialogFont = font();
    dialogFont.setPixelSize(kTextPixels);
    setFont(dialogFont);
    // Every widget is placed with fixed geometry and there is no layout, so a resizable window
    // would leave them where they are.
    setFixedSize(kWidth, kHeight);

    auto* icon = new QLabel(this);
    // The picture is rendered and scaled at the screen's pixel ratio, giving 96 × 96 device pixels
    // on a 2× screen for the 48 × 48 label.
    icon->setPixmap(renderPicture(":/icons/tovarel.svg", devicePixelRatioF())
                        .scaled(QSize(kIconPixels, kIconPixels) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(20, 22, kIconPixels, kIconPixels);

    auto* version = new QLabel(tr(kVersionLine), this);
    QFont bold = dialogFont;
    bold.setBold(true);
    bold.setPixelSize(13);
    version->setFont(bold);
    version->setGeometry(86, 24, 200, 20);
    auto* line = new QLabel(tr("Takes the sound out of Flash movies and video and saves it as MP3 or WAV."), this);
    line->setWordWrap(true);
    line->setGeometry(86, 48, 200, 40);

    // Both links get the same style and handler. A link is marked visited only when openWebTarget
    // reports success, so a target that could not be opened stays unvisited.
    for (HyperlinkLabel* link : {homepage_, support_}) {
        link->setUnderline(UnderlineMode::Always);
        link->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Opened once the click is over: a failure's message box must not run inside the label's event.
        connect(link, &HyperlinkLabel::activated, this,
                [this, link, &dialogs](const QString& target) { link->setVisited(openWebTarget(dialogs, this, target)); },
                Qt::QueuedConnection);
    }
    homepage_->move(86, 110);
    support_->move(86, 134);

    // The buttons share one right-aligned column: 443 - 118 - 16 = 309, which leaves 16 pixels to
    // the dialog's right edge.
    const int x = kWidth - kButtonWidth - 16;
    ok_->setGeometry(x, 20, kButtonWidth, kButtonHeight);
    updates_->setGeometry(x, 58, kButtonWidth, kButtonHeight);
    tellAFriend_->setGeometry(x, 90, kButtonWidth, kButtonHeight);
    // OK is the default button, so Enter accepts the dialog from anywhere in it.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // This is queued like the links, so runWebCommand and any message box it shows start only
    // after the click has been handled.
    connect(updates_, &QPushButton::clicked, this, [this, &dialogs] { runWebCommand(dialogs, this, CommandId::CheckLatestVersion); },
            Qt::QueuedConnection);
    connect(tellAFriend_, &QPushButton::clicked, this, [this, &dialogs] { runWebCommand(dialogs, this, CommandId::TellAFriend); },
            Qt::QueuedConnection);
}

} // namespace tovarel
