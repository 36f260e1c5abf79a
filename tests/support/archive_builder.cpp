// Writing test archives with libarchive.
#include "tests/support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace tovarel::testing {
namespace {

// Deleters let the writer and each entry be released on every return path, early failures
// included.
struct WriterCloser {
    void operator()(archive* handle) const { archive_write_free(handle); }
};
struct EntryFreer {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Applies the format and any compression filter for kind. Returns false as soon as libarchive
// rejects a step.
bool chooseFormat(archive* a, ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::ZipStored:
        // Both zip kinds share the zip format and differ only in the compression option.
        return archive_write_set_format_zip(a) == ARCHIVE_OK && archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK;
    case ArchiveKind::ZipDeflated:
        return archive_write_set_format_zip(a) == ARCHIVE_OK && archive_write_set_options(a, "zip:compression=deflate") == ARCHIVE_OK;
    case ArchiveKind::SevenZip: return archive_write_set_format_7zip(a) == ARCHIVE_OK;
    case ArchiveKind::Tar: return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK;
    case ArchiveKind::TarGz:
        return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveKind::TarXz:
        return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK && archive_write_add_filter_xz(a) == ARCHIVE_OK;
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace

bool writeArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchivedFile>& files) {
    std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
    archive* a = writer.get();
    // A null handle, a refused format or an unopenable path all give false before any entry is
    // written.
    if (!a || !chooseFormat(a, kind) || archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
        return false;
    for (const ArchivedFile& file : files) {
        std::unique_ptr<archive_entry, EntryFreer> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), file.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size goes into the header, so the data written next must have exactly this many
        // bytes.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(file.bytes.size()));
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
            return false;
        // Empty files skip the data call. A write that returns fewer bytes than asked counts as
        // failure.
        if (!file.bytes.empty() &&
            archive_write_data(a, file.bytes.data(), file.bytes.size()) != static_cast<la_ssize_t>(file.bytes.size()))
            return false;
    }
    // Closing finishes the archive, and its result decides success.
    return archive_write_close(a) == ARCHIVE_OK;
}

} // namespace tovarel::testing
