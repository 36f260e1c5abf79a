// The outline of a whole sound, computed a few blocks at a time.
#include "audio/waveform_peaks.h"

#include <algorithm>

namespace tovarel {
namespace {

// Longer sounds (fifty years at 44.1 kHz) are refused, so that a column's bound, (column + 1) x
// frames, always fits in 64 bits.
constexpr std::uint64_t kMaxFrames = std::uint64_t{1} << 46;

std::int16_t widen(std::uint8_t sample) { return static_cast<std::int16_t>((sample - 128) * 256); }

} // namespace

bool WaveformPeaks::open(std::unique_ptr<AudioSource> source, const std::string& path, int columns) {
    source_.reset();
    peaks_.clear();
    columns_ = 0;
    totalFrames_ = framesRead_ = columnEnd_ = 0;
    current_ = {};
    currentEmpty_ = true;
    sampleRate_ = 0;
    if (!source || columns < 1 || source->open(path, 0) != 1)
        return false;
    const int bits = source->getBitsPerSample();
    const std::uint64_t channels = static_cast<std::uint64_t>(std::max(source->getSourceChannels(), 0));
    if ((bits != 8 && bits != 16) || channels == 0)
        return false;
    const std::uint64_t frames = source->getLength() / (channels * static_cast<std::uint64_t>(bits / 8));
    if (frames == 0 || frames > kMaxFrames)
        return false;

    bitsPerSample_ = bits;
    stereo_ = source->getOutputChannels() == 2;
    sampleRate_ = source->getSampleRate();
    totalFrames_ = frames;
    // Every column holds at least one frame.
    columns_ = static_cast<int>(std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(std::min(columns, kMaxColumns))));
    peaks_.reserve(static_cast<std::size_t>(columns_));
    columnEnd_ = totalFrames_ / static_cast<std::uint64_t>(columns_);
    source_ = std::move(source);
    return true;
}

bool WaveformPeaks::step(int maxBlocks) {
    for (int block = 0; source_ && block < maxBlocks; ++block) {
        const int count = readBlock();
        if (count <= 0) {
            finish();
            break;
        }
        // Frames past the announced length are left out.
        addFrames(static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::min(count, kAudioBlockFrames)),
                                                           totalFrames_ - framesRead_)));
        if (framesRead_ == totalFrames_)
            finish();
    }
    return source_ != nullptr;
}

// Reads the next block into left_ and right_ (right_ for stereo only), widening 8-bit samples.
int WaveformPeaks::readBlock() {
    if (bitsPerSample_ == 16)
        return source_->read(left_.data(), right_.data());
    const int count = source_->read(rawLeft_.data(), rawRight_.data());
    const auto frames = static_cast<std::size_t>(std::clamp(count, 0, kAudioBlockFrames));
    std::transform(rawLeft_.begin(), rawLeft_.begin() + frames, left_.begin(), widen);
    if (stereo_)
        std::transform(rawRight_.begin(), rawRight_.begin() + frames, right_.begin(), widen);
    return count;
}

void WaveformPeaks::addFrames(int count) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (framesRead_ == columnEnd_)
            completeColumn();
        const std::int16_t left = left_[i];
        const std::int16_t right = stereo_ ? right_[i] : left;
        const std::int16_t low = std::min(left, right), high = std::max(left, right);
        if (currentEmpty_) {
            current_ = {low, high};
            currentEmpty_ = false;
        } else {
            current_.min = std::min(current_.min, low);
            current_.max = std::max(current_.max, high);
        }
        ++framesRead_;
    }
}

void WaveformPeaks::completeColumn() {
    peaks_.push_back(currentEmpty_ ? WaveformPeak{} : current_);
    current_ = {};
    currentEmpty_ = true;
    columnEnd_ = (peaks_.size() + 1) * totalFrames_ / static_cast<std::uint64_t>(columns_);
}

void WaveformPeaks::finish() {
    source_.reset();
    // A sound that ended early is silent for the rest of its announced length.
    while (peaks_.size() < static_cast<std::size_t>(columns_))
        completeColumn();
}

} // namespace tovarel
