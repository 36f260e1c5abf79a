// Lanes, bars and ruler of the soundtrack window.
#include "tools/soundtrack_picture.h"

#include "core/display_format.h"
#include "ui/qt_text.h"

#include <QCoreApplication>
#include <array>
#include <map>

namespace tovarel {
namespace {

constexpr std::size_t kMostTicks = 12;
constexpr std::size_t kMostLoopMarks = 64; // a bar shows at most this many loop starts

QString laneLabel(const SoundCue& cue) {
    if (cue.script)
        return QCoreApplication::translate("SoundtrackPicture", "Sound %1, started by a script").arg(cue.id);
    const QString where = cue.timeline == 0 ? QCoreApplication::translate("SoundtrackPicture", "main timeline")
                                            : QCoreApplication::translate("SoundtrackPicture", "sprite %1").arg(cue.timeline);
    if (cue.stream)
        return QCoreApplication::translate("SoundtrackPicture", "Stream of the %1").arg(where);
    return QCoreApplication::translate("SoundtrackPicture", "Sound %1").arg(cue.id);
}

// The smallest step of 1, 2 or 5 times a power of ten that gives at most kMostTicks ticks.
std::uint64_t tickStep(std::uint64_t count) {
    for (std::uint64_t scale = 1;; scale *= 10) {
        for (const std::uint64_t step : {scale, 2 * scale, 5 * scale})
            if (count / step < kMostTicks)
                return step;
    }
}

} // namespace

SoundtrackPicture soundtrackPicture(const std::vector<SoundCue>& cues, std::uint64_t length, std::uint16_t frameRateFixed,
                                    std::uint32_t frames) {
    SoundtrackPicture picture;
    if (length == 0)
        return picture;
    const auto at = [length](std::uint64_t sample) { return static_cast<double>(sample) / static_cast<double>(length); };

    // Streams by index come first; event sounds follow in the order they first play.
    std::map<std::pair<int, std::uint16_t>, std::size_t> laneOf; // (0 stream / 1 event, id)
    for (const bool streams : {true, false}) {
        for (const SoundCue& cue : cues) {
            if (cue.stream != streams)
                continue;
            const auto key = std::make_pair(cue.stream ? 0 : 1, cue.id);
            auto found = laneOf.find(key);
            if (found == laneOf.end()) {
                found = laneOf.emplace(key, picture.lanes.size()).first;
                picture.lanes.push_back(ChartLane{laneLabel(cue), cue.stream, {}});
            }
            ChartBar bar{at(cue.start), at(cue.end), {}, {}, cue.script};
            for (std::uint64_t loop = cue.start + cue.segment; cue.segment > 0 && loop < cue.end && bar.loopStarts.size() < kMostLoopMarks;
                 loop += cue.segment)
                bar.loopStarts.push_back(at(loop));
            for (const SoundEnvelopePoint& point : cue.style.envelope) {
                const std::uint64_t place = std::min(cue.start + point.position44, cue.end);
                bar.envelope.push_back({at(place), point.left / 32768.0, point.right / 32768.0});
            }
            if (!bar.envelope.empty()) { // held from the bar's start and to its end
                bar.envelope.insert(bar.envelope.begin(), {bar.start, bar.envelope.front().left, bar.envelope.front().right});
                bar.envelope.push_back({bar.end, bar.envelope.back().left, bar.envelope.back().right});
            }
            picture.lanes[found->second].bars.push_back(std::move(bar));
        }
    }

    // The ruler: main-timeline frames, numbered from 1 as Flash numbers them, on for as long as the
    // soundtrack goes on past them (a movie holding on a frame); seconds for a track.
    if (frames > 0) {
        const std::uint64_t millionFrames = frameStart(frameRateFixed, 1000000);
        const std::uint64_t spanned = (length * 1000000 + millionFrames - 1) / millionFrames;
        frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(frames, spanned), 0xFFFFFFFFu));
        const std::uint64_t step = tickStep(frames);
        for (std::uint64_t frame = 0; frame < frames; frame += step) {
            const std::uint64_t place = frameStart(frameRateFixed, frame);
            if (place > length)
                break;
            picture.ticks.push_back({at(place), QString::number(frame + 1)});
        }
    } else {
        const std::uint64_t seconds = length / kSoundtrackRate;
        const std::uint64_t step = tickStep(seconds);
        for (std::uint64_t second = 0; second <= seconds; second += step)
            picture.ticks.push_back({at(second * kSoundtrackRate), toQString(formatMinutesSeconds(second))});
    }
    return picture;
}

} // namespace tovarel
