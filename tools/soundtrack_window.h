// The window that shows a soundtrack once it is written: its lanes (a bar where each sound
// instance plays, loops and envelopes visible) with the frame numbers along the top, the mixed
// outline beneath, and the player. A click on either plays from there.
#pragma once

#include "tools/sound_preview_window.h"
#include "tools/soundtrack_picture.h"

namespace tovarel {

class SoundtrackChart;

// Opens the window beside `owner` for the soundtrack at `path`; it deletes itself when closed.
// Playing starts when asked for. Returns the window and, through `chart`, its lanes.
SoundPreviewWindow* openSoundtrackWindow(QWidget* owner, const QString& path, const SoundtrackPicture& picture,
                                         SoundtrackChart** chart = nullptr);
// The note under a movie's soundtrack: how many of its sounds no frame or script starts (so are
// not in it), how many stops waiting for a click it played on past, and how many of its script
// calls were not understood (so sounds may be missing).
QString soundtrackNote(std::size_t unplayed, std::size_t waitsPlayedOn, std::size_t notUnderstood);

} // namespace tovarel
