// What a hyperlink label shows, as plain functions: its text colour, whether it is underlined,
// and the explanation of a failed open.
#pragma once

#include <QColor>
#include <QString>

namespace tovarel {

inline const QColor kLinkColor{0, 0, 238};
inline const QColor kVisitedLinkColor{85, 26, 139};
inline const QColor kHoverLinkColor{255, 0, 0};

// Underline modes: only under the pointer, never, always.
enum class UnderlineMode : int { WhileHovering = -1, Never = 0, Always = 1 };

QColor linkTextColor(bool hovering, bool visited);
bool linkUnderlined(UnderlineMode mode, bool hovering);

// "Unable to open hyperlink:\n\n" and the reason for the open's result code (32 or below).
QString hyperlinkErrorText(int code);

} // namespace tovarel
