// How the flat menus look, as plain functions: the colours taken from the desktop's palette, the
// three pictures derived from a command's picture, the size of an entry, and the menu-character
// rule.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QStringList>

namespace tovarel {

// c + (255 - c) × share for each colour channel (alpha kept).
QColor lighten(const QColor& color, double share);

struct FlatMenuColors {
    QColor body;           // the menu's background
    QColor pictureColumn;  // the column of pictures at the left
    QColor selectionFill;  // the entry under the pointer
    QColor selectionFrame;
    QColor text;
    QColor disabledText;
    QColor separatorDark, separatorLight; // the etched line
};
FlatMenuColors flatMenuColors(const QPalette& palette);

// The pictures an entry shows besides its own: washed out (entries not under the pointer), the
// shadow below the raised picture (the entry under the pointer), and greyed (disabled entries).
// Only pixels that are not transparent change; transparency is kept.
QImage washedPicture(const QImage& picture);
QImage shadowPicture(const QImage& picture, const QColor& shadow);
QImage disabledPicture(const QImage& picture, const QColor& shadow);

// The pictures are 16 × 15 pixels, the space around them 7 pixels.
inline constexpr QSize kMenuPictureSize(16, 15);
inline constexpr int kMenuPictureSpacing = 7;
inline constexpr int kMenuTextGap = 8; // from the picture column to the text
inline constexpr int kMenuSeparatorHeight = 3;

// The size of an entry whose label and shortcut (with the gap between them) measure `textWidth`
// pixels, in a menu font `fontHeight` pixels high.
QSize menuEntrySize(int textWidth, int fontHeight);
// The width of the picture column.
int menuPictureColumnWidth();

// The entry a typed character runs: the first whose text holds "&" and the character (in any
// letter case); -1 when none does.
int menuCharacterEntry(const QStringList& texts, QChar typed);

} // namespace tovarel
