// The web and mail commands of the Help menu and the About window, and their targets.
#pragma once

#include "app/command_table.h"

#include <QString>

class QWidget;

namespace tovarel {

class Dialogs;

inline constexpr const char* kHomePage = "https://www.quenvia.example/ovanta/";
inline constexpr const char* kSupportAddress = "support@quenvia.example";

QString updatePageAddress();
QString supportMailAddress();
QString recommendationMailAddress();

// The target of a web or mail command (Homepage, CheckLatestVersion, FeedbackAndSupport,
// TellAFriend); empty for any other command.
QString webCommandTarget(CommandId id);

// Opens a web or mail address with the desktop's program for it, under the wait cursor; when
// nothing opens it, beeps and tells the user why. True when it was opened.
bool openWebTarget(Dialogs& dialogs, QWidget* owner, const QString& target);

// Opens the command's target as openWebTarget does.
void runWebCommand(Dialogs& dialogs, QWidget* owner, CommandId id);

} // namespace tovarel
