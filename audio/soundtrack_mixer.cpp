// Mixing the soundtrack, a piece at a time.
#include "audio/soundtrack_mixer.h"

#include "platform/file.h"

#include <algorithm>
#include <map>
#include <vector>

namespace tovarel {
namespace {

// Frames mixed per piece; each buffer holds twice this many values, one per side of interleaved
// stereo.
constexpr std::size_t kPieceFrames = 32768; // mixed at a time

} // namespace

// Interpolates linearly between the first pair of points whose later point lies past position;
// e.g. points (0, 0) and (44100, 32768) give 32768 * 11025 / 44100 = 8192 at position 11025.
std::uint32_t envelopeLevel(const SoundStyle& style, std::uint64_t position, bool right) {
    const std::vector<SoundEnvelopePoint>& points = style.envelope;
    if (points.empty())
        return 32768;
    const auto level = [right](const SoundEnvelopePoint& point) { return std::uint32_t{right ? point.right : point.left}; };
    if (position <= points.front().position44)
        return level(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const SoundEnvelopePoint& a = points[i - 1];
        const SoundEnvelopePoint& b = points[i];
        // A pair whose positions do not increase is skipped, so span is never zero.
        if (position < b.position44 && b.position44 > a.position44) {
            const std::int64_t span = b.position44 - a.position44;
            const std::int64_t into = static_cast<std::int64_t>(position) - a.position44;
            return static_cast<std::uint32_t>(level(a) + (static_cast<std::int64_t>(level(b)) - level(a)) * into / span);
        }
    }
    // Past the last point, or when no pair matched, the last point's level holds.
    return level(points.back());
}

MixOutcome mixSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                         const std::function<bool(const std::int16_t* frames, std::size_t count)>& write, Progress& progress) {
    std::map<const PreparedSound*, platform::File> files; // one reader per sound, whatever its cues
    // Sums are kept in 32 bits so overlapping cues add without wrapping; the clamp before output
    // brings them back to 16 bits.
    std::vector<std::int32_t> sum(kPieceFrames * 2);
    std::vector<std::int16_t> read(kPieceFrames * 2), out(kPieceFrames * 2);
    std::size_t firstLive = 0; // cues before it ended before the current piece
    for (std::uint64_t at = 0; at < schedule.length; at += kPieceFrames) {
        // The last piece is shorter: a length of 100000 gives pieces of 32768, 32768, 32768 and
        // 1696 frames.
        const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceFrames, schedule.length - at));
        std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0);
        // Only a leading run of finished cues is passed over; a finished cue behind a longer live
        // one stays in the scan and is skipped below.
        while (firstLive < schedule.cues.size() && schedule.cues[firstLive].end <= at && schedule.cues[firstLive].start <= at)
            ++firstLive;
        // The scan stops at the first cue that starts after this piece, so cues must be ordered by
        // start.
        for (std::size_t c = firstLive; c < schedule.cues.size() && schedule.cues[c].start < at + frames; ++c) {
            const SoundCue& cue = schedule.cues[c];
            // A zero segment would divide by zero in the loop arithmetic below, so such a cue is
            // silent.
            if (cue.end <= at || cue.segment == 0)
                continue;
            const PreparedSound* sound = soundOf(cue);
            if (!sound || sound->frames == 0)
                continue;
            platform::File& file = files[sound];
            // The file is opened for the first cue that needs it and kept for later cues and
            // pieces; one failed open ends the whole mix.
            if (!file.isOpen() && !(file = platform::File::openRead(sound->path)))
                return MixOutcome::ReadFailed;
            // Runs of the sound that lie in one loop and in this piece.
            std::uint64_t t = std::max(cue.start, at);
            const std::uint64_t stop = std::min(cue.end, at + frames);
            while (t < stop) {
                const std::uint64_t played = t - cue.start;
                // Loops repeat segment frames from the cue's from point: start 1000, from 500,
                // segment 2000 and t 5500 give played 4500, inLoop 500 and soundFrame 1000.
                const std::uint64_t inLoop = played % cue.segment;
                const std::uint64_t soundFrame = cue.from + inLoop;
                // A run ends at the piece or cue end, the loop's end or the sound's end; with stop
                // 10000 and a sound of 1800 frames, the example above ends at min(10000, 7000,
                // 6300) = 6300.
                const std::uint64_t runEnd = std::min({stop, t + (cue.segment - inLoop),
                                                       t + (soundFrame < sound->frames ? sound->frames - soundFrame : 0)});
                if (runEnd <= t)
                    break; // the sound is shorter than the cue thought: the rest is silence
                const auto count = static_cast<std::size_t>(runEnd - t);
                // Each frame is two 16-bit samples, 4 bytes.
                if (!file.seek(soundFrame * 4))
                    return MixOutcome::ReadFailed;
                const auto got = file.read(read.data(), count * 4);
                if (!got || *got != count * 4)
                    return MixOutcome::ReadFailed;
                std::int32_t* into = sum.data() + (t - at) * 2;
                if (cue.style.envelope.empty()) {
                    for (std::size_t i = 0; i < count * 2; ++i)
                        into[i] += read[i];
                } else {
                    for (std::size_t i = 0; i < count; ++i) {
                        // Envelope positions count from the cue's start across all its loops, not
                        // from the start of each loop.
                        const std::uint64_t position = played + i;
                        into[2 * i] += static_cast<std::int32_t>(std::int64_t{read[2 * i]} * envelopeLevel(cue.style, position, false) / 32768);
                        into[2 * i + 1] +=
                            static_cast<std::int32_t>(std::int64_t{read[2 * i + 1]} * envelopeLevel(cue.style, position, true) / 32768);
                    }
                }
                t = runEnd;
            }
        }
        // Sounds the limit cuts fade out to silence at the end.
        if (at + frames > schedule.fadeStart && schedule.fadeStart < schedule.length) {
            // Gain falls linearly from 1 at fadeStart towards 0 at length; with fadeStart 90000
            // and length 100000, position 95000 is halved.
            const std::uint64_t fade = schedule.length - schedule.fadeStart;
            for (std::size_t i = 0; i < frames; ++i) {
                const std::uint64_t position = at + i;
                if (position < schedule.fadeStart)
                    continue;
                const std::int64_t left = static_cast<std::int64_t>(schedule.length - position);
                for (std::size_t side = 0; side < 2; ++side)
                    sum[2 * i + side] = static_cast<std::int32_t>(sum[2 * i + side] * left / static_cast<std::int64_t>(fade));
            }
        }
        for (std::size_t i = 0; i < frames * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
        if (!write(out.data(), frames))
            return MixOutcome::WriteFailed;
        progress.setPhasePosition(at + frames);
        // Cancellation is checked only after a whole piece has been written and its progress
        // reported.
        if (progress.cancelled())
            return MixOutcome::Cancelled;
    }
    return MixOutcome::Done;
}

} // namespace tovarel
