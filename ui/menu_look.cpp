// How the flat menus look.
#include "ui/menu_look.h"

#include <algorithm>
#include <cmath>

namespace tovarel {
namespace {

// Moves the channel that share of the way toward 255, truncating, and the clamp keeps shares
// outside 0..1 in range; channel 100 at share 0.3 gives 100 + 155 × 0.3 = 146.5, stored as 146.
int lightenChannel(int channel, double share) { return std::clamp(static_cast<int>(channel + (255 - channel) * share), 0, 255); }

// Applies `rule` to every pixel that is not transparent.
template <typename Rule>
QImage mapPixels(const QImage& picture, Rule rule) {
    // ARGB32 stores one unpremultiplied QRgb per pixel, so each scan line can be walked as a QRgb
    // array; convertToFormat returns a new image, leaving the caller's picture as it was.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            // QColor::fromRgb(QRgb) drops the alpha, which is why the next line writes the
            // original alpha back: half-transparent edges get the new colour but keep their
            // opacity.
            const QColor changed = rule(QColor::fromRgb(line[x]));
            line[x] = qRgba(changed.red(), changed.green(), changed.blue(), qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

QColor lighten(const QColor& color, double share) {
    return QColor(lightenChannel(color.red(), share), lightenChannel(color.green(), share), lightenChannel(color.blue(), share),
                  color.alpha());
}

FlatMenuColors flatMenuColors(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Scales each channel by (1 − share) with truncation and leaves alpha at the default opaque
    // value; white 255 at 0.02 gives 249.9, stored as 249.
    const auto darken = [](const QColor& c, double share) {
        return QColor(static_cast<int>(c.red() - c.red() * share), static_cast<int>(c.green() - c.green() * share),
                      static_cast<int>(c.blue() - c.blue() * share));
    };
    FlatMenuColors colors;
    // The body comes from the Base role, the colour used behind text and list entries, only 2%
    // darker.
    colors.body = darken(window, 0.02);
    colors.pictureColumn = lighten(palette.color(QPalette::Button), 0.25);
    // Highlight (0, 120, 215) lightened 85% gives (216, 234, 249), a pale fill, while the frame
    // keeps the full highlight colour.
    colors.selectionFill = lighten(highlight, 0.85);
    colors.selectionFrame = highlight;
    colors.text = palette.color(QPalette::WindowText);
    colors.disabledText = lighten(palette.color(QPalette::Disabled, QPalette::WindowText), 0.4);
    colors.separatorDark = palette.color(QPalette::Mid);
    colors.separatorLight = palette.color(QPalette::Light);
    return colors;
}

QImage washedPicture(const QImage& picture) {
    return mapPixels(picture, [](const QColor& c) { return lighten(c, 0.3); });
}

QImage shadowPicture(const QImage& picture, const QColor& shadow) {
    // Every visible pixel takes the same colour, the shadow colour 49% of the way to white, so
    // only the picture's outline survives, as a flat silhouette.
    const QColor colour = lighten(shadow, 0.49);
    return mapPixels(picture, [&](const QColor&) { return colour; });
}

QImage disabledPicture(const QImage& picture, const QColor& shadow) {
    return mapPixels(picture, [&](const QColor& c) {
        // Brightness is the channel average scaled to 0..1 and is used as the share: black pixels
        // take the shadow colour exactly, white ones turn white; (60, 90, 120) gives 90/255 ≈
        // 0.35.
        const double brightness = (c.red() + c.green() + c.blue()) / 3.0 / 255.0;
        return lighten(shadow, brightness);
    });
}

// 16 + 7 = 23 pixels.
int menuPictureColumnWidth() { return kMenuPictureSize.width() + kMenuPictureSpacing; }

QSize menuEntrySize(int textWidth, int fontHeight) {
    // Adds 16 + 7 + 8 = 31 pixels for the picture column and the gap to the text width.
    const int width = textWidth + kMenuPictureSize.width() + kMenuPictureSpacing + kMenuTextGap;
    // The taller of the text with 6 pixels of padding and the picture with its spacing (22); a
    // 13-pixel font gives 22, a 20-pixel font gives 26.
    const int height = std::max(fontHeight + 6, kMenuPictureSize.height() + kMenuPictureSpacing);
    return {width, height};
}

int menuCharacterEntry(const QStringList& texts, QChar typed) {
    // Both sides are lowercased, so a typed 'F' matches "&File" through "&f"; the first matching
    // entry wins.
    const QString wanted = QString('&') + typed.toLower();
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].toLower().contains(wanted))
            return i;
    }
    return -1;
}

} // namespace tovarel
