// Save Soundtrack as MP3 / as WAV: the selected file's soundtrack, written beside it with the
// usual progress and Cancel, then shown and played in the soundtrack window.
#include "app/main_window.h"

#include "app/convert_progress_window.h"
#include "app/list_cells.h"
#include "app/settings.h"
#include "engine/source_jobs.h"
#include "platform/path.h"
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
    // Held in optionals so both can end before the messages below, which appear once the window
    // takes input again and without the wait cursor.
    std::optional<Busy> busy(std::in_place, *this);
    std::optional<WaitCursor> wait(std::in_place);
    ConvertProgressWindow window(this);
    progressWindow_ = &window;
    window.setBatchFile(1, 1, toQString(platform::fileNamePart(file.path)));
    window.show();
    // Lets the progress window paint before the render blocks.
    pumpMessages();

    ConversionRequest request;
    request.output = outputOptionsFor(toMp3, true, settings_.outputChoices());
    // The output's folder comes from the file's kind and place; a failure to find one travels in
    // the request and the render still runs.
    const OutputPlace place = decideOutputPlace(file.kind, OutputJob::Soundtrack, placeOfFile(file.path));
    request.outputBase = place.base;
    request.placeFailure = place.failure;
    const JobResult result = renderSoundtrack(file.path, file.kind, request, window);
    const bool saved = result.succeeded();
    // Without soundtrack facts a default-built SoundtrackFacts is used, so the lines below read
    // the same fields either way.
    const SoundtrackFacts soundtrack = result.soundtrack.value_or(SoundtrackFacts{});
    const std::string& path = soundtrack.path;
    const std::string& failure = result.failure.text;
    const SoundtrackPicture picture =
        soundtrackPicture(soundtrack.cues, soundtrack.sampleCount, result.facts.frameRateFixed, soundtrack.frameCount);
    const QString note = soundtrackNote(soundtrack.unplayed.size(), soundtrack.waitsPlayedOn, soundtrack.scriptCallsNotUnderstood);
    // Read before finish closes the window.
    const bool cancelled = window.cancelled();
    // Cleared first, as the window is a local that ends with this method.
    progressWindow_ = nullptr;
    window.finish();
    wait.reset();
    busy.reset();
    if (!saved) {
        // A render stopped by Cancel fails without a message.
        if (!cancelled)
            dialogs_.warning(this, tr("The soundtrack could not be saved: %1.").arg(toQString(failure)));
        return;
    }
    // Only a saved file opens in the soundtrack window; the note is added when soundtrackNote gave
    // any text.
    SoundPreviewWindow* shown = openSoundtrackWindow(this, toQString(path), picture);
    if (!note.isEmpty())
        shown->addNote(note);
}

} // namespace tovarel
