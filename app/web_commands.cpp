// The web and mail commands and their targets.
#include "app/web_commands.h"

#include "tools/wait_cursor.h"
#include "tools/shell.h"

namespace tovarel {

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
    default: return {};
    }
}

void runWebCommand(CommandId id) {
    const QString target = webCommandTarget(id);
    if (target.isEmpty())
        return;
    WaitCursor wait;
    openDocument(target); // nothing is reported here
}

} // namespace tovarel
