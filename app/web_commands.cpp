// The web and mail commands and their targets.
#include "app/web_commands.h"

#include "tools/dialogs.h"
#include "tools/shell.h"
#include "tools/wait_cursor.h"
#include "ui/link_rules.h"

#include <QApplication>

namespace tovarel {

// The release and build macros are string literals, joined onto the query at compile time.
QString updatePageAddress() { return QString(kHomePage) + "checkforupdates/?ver=" TOVAREL_RELEASE "&build=" TOVAREL_BUILD; }

QString supportMailAddress() { return QString("mailto:") + kSupportAddress; }

QString recommendationMailAddress() {
    return QString("mailto:?subject=Tovarel - very COOL application!!!&body=Download from ") + kHomePage;
}

QString webCommandTarget(CommandId id) {
    switch (id) {
    case CommandId::Homepage: return kHomePage;
    case CommandId::CheckLatestVersion: return updatePageAddress();
    case CommandId::FeedbackAndSupport: return supportMailAddress();
    case CommandId::TellAFriend: return recommendationMailAddress();
    // Any other command has no target, so runWebCommand does nothing for it.
    default: return {};
    }
}

bool openWebTarget(Dialogs& dialogs, QWidget* owner, const QString& target) {
    int result = 0;
    {
        WaitCursor wait;
        // The wait cursor lasts only while the opener runs, not through a warning.
        result = openDocument(target);
    }
    // A result of 32 or less is handed to hyperlinkErrorText to word the warning.
    if (result > 32)
        return true;
    QApplication::beep();
    dialogs.warning(owner, hyperlinkErrorText(result));
    return false;
}

void runWebCommand(Dialogs& dialogs, QWidget* owner, CommandId id) {
    const QString target = webCommandTarget(id);
    if (!target.isEmpty())
        openWebTarget(dialogs, owner, target);
}

} // namespace tovarel
