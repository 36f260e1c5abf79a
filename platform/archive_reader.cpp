// Packed collections through libarchive.
#include "platform/archive_reader.h"

#include "platform/path.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <vector>

namespace tovarel::platform {
namespace {

// The endings of the names, longest first so that ".tar.gz" is not taken for ".gz".
constexpr std::array kArchiveEndings{".tar.bz2", ".tar.gz", ".tar.xz", ".tbz2", ".tgz", ".txz", ".tar", ".zip", ".7z"};

constexpr std::size_t kReadBlock = 64 * 1024;

std::optional<std::string_view> archiveEnding(std::string_view name) {
    for (const std::string_view ending : kArchiveEndings) {
        // A name that is nothing but the ending (".zip") is a hidden file, not an archive.
        if (name.size() > ending.size() && hasExtension(name, ending))
            return ending;
    }
    return std::nullopt;
}

} // namespace

bool isArchiveName(std::string_view path) { return archiveEnding(fileNamePart(path)).has_value(); }

std::string archiveStem(std::string_view path) {
    const std::string_view name = fileNamePart(path);
    const auto ending = archiveEnding(name);
    return std::string(ending ? name.substr(0, name.size() - ending->size()) : name);
}

std::string safeMemberPath(std::string_view name) {
    std::string path;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..") {
            if (!path.empty())
                path += '/';
            path += part;
        }
        start = end + 1;
    }
    return path;
}

void ArchiveReader::Closer::operator()(::archive* handle) const { archive_read_free(handle); }

ArchiveReader::ArchiveReader() = default;
ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::close() { handle_.reset(); }

bool ArchiveReader::fail(const char* fallback) {
    const char* text = handle_ ? archive_error_string(handle_.get()) : nullptr;
    error_ = text && *text ? text : fallback;
    close();
    return false;
}

bool ArchiveReader::open(const std::string& path) {
    close();
    position_ = 0;
    error_.clear();
    handle_.reset(archive_read_new());
    if (!handle_)
        return fail("out of memory");
    // The kinds of collections people keep; every other format libarchive knows stays off, and
    // no filter may start an outside program.
    ::archive* a = handle_.get();
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    if (archive_read_open_filename(a, path.c_str(), kReadBlock) != ARCHIVE_OK)
        return fail("not an archive that can be read");
    return true;
}

ArchiveReader::Next ArchiveReader::next(ArchiveEntry& entry) {
    if (!handle_) {
        error_ = "the archive is not open";
        return Next::Failed;
    }
    archive_entry* header = nullptr;
    const int status = archive_read_next_header(handle_.get(), &header);
    if (status == ARCHIVE_EOF)
        return Next::End;
    if (status < ARCHIVE_WARN) { // ARCHIVE_WARN still gives a usable header (an odd name encoding)
        fail("the archive is damaged");
        return Next::Failed;
    }
    ++position_;
    const char* name = archive_entry_pathname(header);
    if (!name)
        name = archive_entry_pathname_utf8(header);
    entry.name = name ? name : "";
    // A tar's hard link is a second name for a member before it, and carries no bytes.
    entry.regularFile = archive_entry_filetype(header) == AE_IFREG && archive_entry_hardlink(header) == nullptr;
    entry.size.reset();
    if (archive_entry_size_is_set(header) && archive_entry_size(header) >= 0)
        entry.size = static_cast<std::uint64_t>(archive_entry_size(header));
    return Next::Entry;
}

bool ArchiveReader::readData(const std::function<bool(std::span<const std::uint8_t>)>& sink) {
    if (!handle_) {
        error_ = "the archive is not open";
        return false;
    }
    std::vector<std::uint8_t> block(kReadBlock);
    for (;;) {
        // Holes of sparse members come as zeros.
        const la_ssize_t count = archive_read_data(handle_.get(), block.data(), block.size());
        if (count == 0)
            return true;
        // A warning here is a bad checksum: the bytes cannot be trusted.
        if (count < 0)
            return fail("the member's data is damaged");
        if (!sink(std::span<const std::uint8_t>(block.data(), static_cast<std::size_t>(count)))) {
            error_ = "the member could not be kept";
            close();
            return false;
        }
    }
}

} // namespace tovarel::platform
