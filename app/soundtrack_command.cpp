// Save Soundtrack as MP3 / as WAV: the selected file's soundtrack, written beside it with the
// usual progress and Cancel, then shown and played in the soundtrack window.
#include "app/main_window.h"

#include "app/convert_progress_window.h"
#include "app/list_cells.h"
#include "flv/flv_soundtrack.h"
#include "platform/path.h"
#include "swf/swf_soundtrack.h"
#include "tools/dialogs.h"
#include "tools/shell.h"
#include "tools/soundtrack_window.h"
#include "tools/wait_cursor.h"
#include "ui/qt_text.h"
#include "ui/sortable_list_view.h"

namespace tovarel {

void MainWindow::saveSoundtrack(bool toMp3) {
    const int row = sourceList_->selectedRow();
    if (row < 0) {
        dialogs_.information(this, tr("You should select a file first."));
        return;
    }
    const SourceFile& file = *sourceList_->record<SourceFile>(row);
    std::optional<Busy> busy(std::in_place, *this);
    std::optional<WaitCursor> wait(std::in_place);
    ConvertProgressWindow window(this);
    progressWindow_ = &window;
    window.setBatchFile(1, 1, toQString(platform::fileNamePart(file.path)));
    window.show();
    pumpMessages();

    bool saved = false;
    std::string path, failure;
    SoundtrackPicture picture;
    QString note;
    if (file.kind == SourceKind::Swf) {
        SwfSoundtrack movie;
        saved = movie.render(file.path, toMp3, window);
        path = movie.outputPath();
        failure = movie.failure().text;
        picture = soundtrackPicture(movie.cues(), movie.sampleCount(), movie.frameRateFixed(), movie.frameCount());
        note = unplayedSoundsNote(movie.unplayed().size());
    } else {
        FlvSoundtrack clip;
        saved = clip.render(file.path, toMp3, window);
        path = clip.outputPath();
        failure = clip.failure().text;
        SoundCue track; // the whole track, from the start
        track.stream = true;
        track.end = track.segment = clip.sampleCount();
        picture = soundtrackPicture({track}, clip.sampleCount(), 0, 0);
    }
    const bool cancelled = window.cancelled();
    progressWindow_ = nullptr;
    window.finish();
    wait.reset();
    busy.reset();
    if (!saved) {
        if (!cancelled)
            dialogs_.warning(this, tr("The soundtrack could not be saved: %1.").arg(toQString(failure)));
        return;
    }
    SoundPreviewWindow* shown = openSoundtrackWindow(this, toQString(path), picture);
    if (!note.isEmpty())
        shown->addNote(note);
}

} // namespace tovarel
