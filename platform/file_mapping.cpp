// A read-only memory mapping of part of a file, guarded against the file being shortened.
#include "platform/file_mapping.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace tovarel::platform {
namespace {

// The live mappings, for the fault handler: it may use nothing but lock-free atomics.
struct Guarded {
    std::atomic<std::uintptr_t> start{0}; // 0: the slot is free
    std::atomic<std::size_t> size{0};
    std::atomic<bool> changed{false};
};
constexpr int kSlots = 64;
std::array<Guarded, kSlots> guarded;
struct sigaction previousAction {};
std::atomic<bool> mappingsRefused{false};

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guarded& slot : guarded) {
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        const std::size_t size = slot.size.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= start + size)
            continue;
        // Zeros from the vanished page on; returning retries the read, which now succeeds.
        const std::uintptr_t page = address & ~(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)) - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), start + size - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.changed.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not ours: whatever handled SIGBUS before us does, or the default action ends the process.
    if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
               previousAction.sa_handler != nullptr) {
        previousAction.sa_handler(signal);
    } else {
        ::signal(SIGBUS, SIG_DFL); // the faulting read runs again and ends the process as usual
    }
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

int claimSlot(const std::uint8_t* data, std::size_t size) {
    for (int i = 0; i < kSlots; ++i) {
        std::uintptr_t expected = 0;
        Guarded& slot = guarded[static_cast<std::size_t>(i)];
        if (slot.start.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            slot.changed.store(false, std::memory_order_relaxed);
            slot.size.store(size, std::memory_order_release);
            slot.start.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
            return i;
        }
    }
    return -1;
}

} // namespace

std::size_t FileMapping::pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

FileMapping::~FileMapping() { reset(); }

bool FileMapping::map(const File& file, std::uint64_t offset, std::size_t size, bool populate) {
    reset();
    if (!file.isOpen() || size == 0 || offset % pageSize() != 0 || mappingsRefused.load(std::memory_order_relaxed))
        return false;
    installHandler();
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), file.descriptor(),
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED)
        return false;
    ::madvise(address, size, MADV_SEQUENTIAL);
    data_ = static_cast<const std::uint8_t*>(address);
    size_ = size;
    slot_ = claimSlot(data_, size_);
    if (slot_ < 0) { // more mappings at once than the handler can watch: read the file instead
        reset();
        return false;
    }
    return true;
}

bool FileMapping::changed() const {
    return slot_ >= 0 && guarded[static_cast<std::size_t>(slot_)].changed.load(std::memory_order_acquire);
}

void FileMapping::reset() noexcept {
    if (slot_ >= 0) {
        Guarded& slot = guarded[static_cast<std::size_t>(slot_)];
        slot.start.store(0, std::memory_order_release);
        slot.size.store(0, std::memory_order_release);
        slot_ = -1;
    }
    if (data_)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

void refuseMappingsForTesting(bool refuse) { mappingsRefused.store(refuse, std::memory_order_relaxed); }

} // namespace tovarel::platform
