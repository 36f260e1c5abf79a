// An FLV track as a soundtrack.
#include "flv/flv_soundtrack.h"

#include "audio/soundtrack_output.h"
#include "core/output_folder.h"
#include "flv/flv_extractor.h"
#include "platform/scratch_folder.h"

namespace tovarel {

bool FlvSoundtrack::render(const std::string& path, bool toMp3, Progress& progress) {
    startRender();
    const platform::ScratchFolder scratch;
    if (!scratch.valid())
        return fail(failureOf(FailureKind::CannotCreateOutput, "cannot make a folder for intermediate files", scratch.error()));
    FlvExtractor clip;
    clip.setOutputFolder(scratch.path());
    clip.setKeepTiming(true);
    if (!clip.extract(path, false, progress))
        return fail(clip.failure());
    PreparedSound track;
    int systemError = 0;
    if (const auto failure = prepareFailure(prepareSound(clip.outputPath(), 0, scratch.file("prepared"), track, systemError), systemError))
        return fail(*failure);
    SoundtrackSchedule schedule;
    SoundCue cue;
    cue.stream = true;
    cue.segment = cue.end = track.frames;
    schedule.cues.push_back(cue);
    schedule.length = schedule.mainEnd = track.frames;
    if (schedule.length == 0)
        return fail(failureOf(FailureKind::NoSound, "the file has no audio"));
    return finishRender(path, kFlvOutputFolderName, schedule, [&](const SoundCue&) { return &track; }, toMp3, scratch, progress);
}

} // namespace tovarel
