// The web and mail commands of the Help menu and the About window, and their targets.
#pragma once

#include "app/command_table.h"

#include <QString>

namespace tovarel {

inline constexpr const char* kHomePage = "https://www.quenvia.example/ovanta/";
inline constexpr const char* kSupportAddress = "support@quenvia.example";

QString updatePageAddress();
QString supportMailAddress();
QString recommendationMailAddress();

// The target of a web or mail command (Homepage, CheckLatestVersion, FeedbackAndSupport,
// TellAFriend); empty for any other command.
QString webCommandTarget(CommandId id);

// Opens the command's target with the desktop's program for it, under the wait cursor.
void runWebCommand(CommandId id);

} // namespace tovarel
