// The decisions a skinned button makes when it paints, as plain functions: which frame it shows,
// which text colour, where its content goes, how large it makes itself for its images.
#pragma once

namespace tovarel {

// The button's state at one paint.
struct SkinState {
    bool hovering = false; // the pointer is over the button
    bool pressed = false;
    bool disabled = false;
    bool keyboardFocus = false; // has the focus, and the keyboard (Tab, a shortcut) gave it
};

enum class SkinFrame { None, Raised, Sunken };

// A flat button shows its frame only under the pointer or while pressed.
SkinFrame skinFrame(bool drawBorder, bool flat, const SkinState& state);

enum class SkinTextColor { Normal, Hover, Disabled };
SkinTextColor skinTextColor(const SkinState& state);

// True when the hover image (or icon) shows: under the pointer, pressed or reached by the
// keyboard, and not disabled.
bool showsHoverImage(const SkinState& state);

// True when the dotted focus mark shows: always while the keyboard holds the focus there (else a
// Space press would act on a button nobody can see), and for any focus when `drawFocusRect`.
bool showsFocusMark(bool drawFocusRect, bool hasFocus, const SkinState& state);

// The content's shift right and down while pressed (0 or 1).
int pressShift(bool shiftOnPress, const SkinState& state);

// What a button adds to its image's size when it sizes itself to the image: 1 for the press
// shift, 2 for the border (0 to 3).
int imageResizeMargin(bool shiftOnPress, bool drawBorder);

} // namespace tovarel
