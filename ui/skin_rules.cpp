// The decisions a skinned button makes when it paints.
#include "ui/skin_rules.h"

namespace tovarel {

// The checks run in order: no border overrides everything, then a raised button always shows a
// frame that sinks while pressed. A flat button sinks while pressed, rises only under the pointer,
// and otherwise shows no frame even though it has a border.
SkinFrame skinFrame(bool drawBorder, bool flat, const SkinState& state) {
    if (!drawBorder)
        return SkinFrame::None;
    if (!flat)
        return state.pressed ? SkinFrame::Sunken : SkinFrame::Raised;
    if (state.pressed)
        return SkinFrame::Sunken;
    return state.hovering ? SkinFrame::Raised : SkinFrame::None;
}

SkinTextColor skinTextColor(const SkinState& state) {
    if (state.disabled)
        return SkinTextColor::Disabled;
    // Disabled outranks hover, press and keyboard focus, so a disabled button under the pointer
    // keeps the disabled colour.
    return state.hovering || state.pressed || state.keyboardFocus ? SkinTextColor::Hover : SkinTextColor::Normal;
}

bool showsHoverImage(const SkinState& state) {
    return (state.hovering || state.pressed || state.keyboardFocus) && !state.disabled;
}

bool showsFocusMark(bool drawFocusRect, bool hasFocus, const SkinState& state) {
    return !state.disabled && (state.keyboardFocus || (drawFocusRect && hasFocus));
}

int pressShift(bool shiftOnPress, const SkinState& state) { return shiftOnPress && state.pressed ? 1 : 0; }

// Reserves the same pixel that pressShift moves the content by, plus 2 for the border. For
// example, shifting with a border gives 1 + 2 = 3.
int imageResizeMargin(bool shiftOnPress, bool drawBorder) { return (shiftOnPress ? 1 : 0) + (drawBorder ? 2 : 0); }

} // namespace tovarel
