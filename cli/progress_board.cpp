// The progress display of the command line.
#include "cli/progress_board.h"

#include "cli/interruption.h"
#include "platform/path.h"

#include <chrono>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tovarel::cli {
namespace {

constexpr std::int64_t kRedrawMilliseconds = 100;

std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Falls back to 80 columns when the stream is not a terminal or reports 10 columns or fewer.
std::size_t terminalWidth(std::FILE* terminal) {
    winsize size{};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}

} // namespace

bool JobProgress::cancelled() const { return interrupted(); }

// slots_ and done_ each get one entry per job, and neither is resized later. Each slot index
// therefore stays valid for the board's life.
ProgressBoard::ProgressBoard(std::size_t jobs, std::size_t total, bool enabled, std::FILE* terminal)
    : slots_(jobs), done_(jobs), total_(total), enabled_(enabled), terminal_(terminal) {}

void ProgressBoard::startSource(std::size_t slot, const std::string& name) {
    std::lock_guard lock(mutex_);
    // Keeps only the file name part, to save width on the line. Resetting the position here keeps
    // the previous source's percentage from showing.
    slots_[slot] = Slot{std::string(platform::fileNamePart(name)), {}, 0, true};
    done_[slot].store(0, std::memory_order_relaxed);
}

void ProgressBoard::setPhase(std::size_t slot, std::string_view caption, std::uint64_t total) {
    std::lock_guard lock(mutex_);
    slots_[slot].caption = caption;
    slots_[slot].total = total;
    done_[slot].store(0, std::memory_order_relaxed);
}

// Lock-free and relaxed, since a job calls this after every tag. line() reads the value under the
// mutex only for the slot's caption and total.
void ProgressBoard::setPosition(std::size_t slot, std::uint64_t done) { done_[slot].store(done, std::memory_order_relaxed); }

void ProgressBoard::setStatus(std::size_t slot, std::string_view text) {
    std::lock_guard lock(mutex_);
    slots_[slot].caption = text;
    slots_[slot].total = 0;
}

void ProgressBoard::finishSource(std::size_t slot) {
    std::lock_guard lock(mutex_);
    slots_[slot].busy = false;
}

void ProgressBoard::sourceReported() {
    std::lock_guard lock(mutex_);
    ++reported_;
}

// Gives, for example, "[3/10]  movie.swf: converting 42%". Idle slots are left out. The percentage
// is done * 100 / total, capped at 100, so 420 of 1000 gives 42. A slot with a total of 0 shows no
// percentage.
std::string ProgressBoard::line(std::size_t width) const {
    std::lock_guard lock(mutex_);
    std::string text = "[" + std::to_string(reported_) + "/" + std::to_string(total_) + "]";
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (!slot.busy)
            continue;
        text += "  " + slot.name + ": " + slot.caption;
        if (slot.total > 0) {
            const std::uint64_t done = done_[i].load(std::memory_order_relaxed);
            text += " " + std::to_string(std::min<std::uint64_t>(100, done * 100 / slot.total)) + "%";
        }
    }
    if (text.size() > width)
        text.resize(width);
    return text;
}

void ProgressBoard::draw(bool force) {
    if (!enabled_)
        return;
    const std::int64_t now = nowMilliseconds();
    // Without force, redraws come at most every 100 ms.
    if (!force && now - lastDraw_ < kRedrawMilliseconds)
        return;
    lastDraw_ = now;
    // The line is cut one column short of the terminal's width.
    const std::string text = line(terminalWidth(terminal_) - 1);
    // \r returns to the start of the line. ESC [K erases what is left of it, so a shorter line
    // leaves none of the old one behind.
    std::fprintf(terminal_, "\r%s\x1b[K", text.c_str());
    std::fflush(terminal_);
    drawn_ = true;
}

void ProgressBoard::clear() {
    if (!enabled_ || !drawn_)
        return;
    // Erases the drawn line in place, so the next output starts on a clean line.
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
    drawn_ = false;
}

} // namespace tovarel::cli
