// Writes the seed corpora of the fuzz targets from the project's fixtures (and the shared ones
// when present). Usage: make_seeds PROJECT_DIR OUTPUT_DIR
#include "core/progress.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"
#include "tests/support/flv_audio_tags.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened yields an empty vector, because both iterators then compare equal
// at once.
Bytes read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The folder is created on each write, so every corpus folder exists from its first seed onwards.
void write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
}

// A missing folder gives an empty list through the error code. The extension comparison is exact,
// dot included, and files of 4 MiB (4,194,304 bytes) or more are skipped.
std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == extension && entry.file_size() < (4u << 20))
            files.push_back(entry.path());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROJECT_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path project = argv[1], out = argv[2];
    // The shared fixtures are appended after the project's own, so a missing shared folder only
    // leaves fewer seeds.
    std::vector<fs::path> movies = filesIn(project / "examples", ".swf");
    std::vector<fs::path> clips = filesIn(project / "tests/data/flv", ".flv");
    for (const auto& clip : filesIn(project / "tests/data/codecs", ".flv"))
        clips.push_back(clip);
    for (const auto& movie : filesIn(project / "../shared/fixtures", ".swf"))
        movies.push_back(movie);
    for (const auto& clip : filesIn(project / "../shared/fixtures", ".flv"))
        clips.push_back(clip);

    // A single counter runs across movies and then clips. With three movies, for example, the
    // first clip's seed is named "3.flv".
    int count = 0;
    for (const auto& movie : movies) {
        const Bytes bytes = read(movie);
        write(out / "swf_extract", std::to_string(count) + ".swf", bytes);
        write(out / "soundtrack_score", std::to_string(count) + ".swf", bytes);
        // Frame scripts: a version byte, then the bytecode.
        tovarel::SwfImage image;
        // A movie that fails to load gives no script seeds, but its compressed-body seed below is
        // still written.
        if (image.load(movie.string(), false)) {
            tovarel::SoundtrackScoreReader reader(image.frameRateFixed(), image.movie().version);
            tovarel::NullProgress progress;
            tovarel::walkSwfTags(image, reader, progress);
            // Caps avm1 seeds at eight per movie. Later action events are skipped while the loop
            // goes on.
            int script = 0;
            const tovarel::SoundtrackScore score = reader.takeScore();
            int block = 0;
            for (const auto& abc : score.abcBlocks) {
                write(out / "abc", std::to_string(count) + "-" + std::to_string(block), abc);
                // Each ABC block seeds both the abc and avm2 corpora under one name, and `block`
                // advances only after the second write.
                write(out / "avm2", std::to_string(count) + "-" + std::to_string(block++), abc);
            }
            for (const auto& frame : score.main.frames) {
                for (const auto& event : frame) {
                    if (event.actions.empty() || script >= 8)
                        continue;
                    // playBytecode maps this byte to 5 + byte % 6, so a version-10 movie replays
                    // as version 9.
                    Bytes seed = {static_cast<std::uint8_t>(image.movie().version)};
                    seed.insert(seed.end(), event.actions.begin(), event.actions.end());
                    write(out / "avm1", std::to_string(count) + "-" + std::to_string(script++), seed);
                }
            }
        }
        // Compressed bodies: compression byte, declared length, body.
        if (bytes.size() > 8 && (bytes[0] == 'C' || bytes[0] == 'Z')) {
            // This is the layout compressed_body_fuzzer reads: bit 0 is 1 for 'Z' and 0 for 'C',
            // then the four declared-length bytes. The fuzzer rebuilds the signature with version
            // 10.
            Bytes body = {static_cast<std::uint8_t>(bytes[0] == 'Z'), bytes[4], bytes[5], bytes[6], bytes[7]};
            body.insert(body.end(), bytes.begin() + 8, bytes.end());
            write(out / "compressed_body", std::to_string(count), body);
        }
        ++count;
    }
    for (const auto& clip : clips) {
        const Bytes bytes = read(clip);
        write(out / "flv_extract", std::to_string(count) + ".flv", bytes);
        // `tag` counts every audio tag, so only the clip's first three audio tags can become
        // seeds, whatever their formats.
        int tag = 0;
        for (const auto& audio : tovarel::testing::flvAudioTags(bytes)) {
            const unsigned format = audio.formatByte >> 4;
            if (format == 1 && tag < 3) { // ADPCM: flags, frame count, payload
                // The flags keep the tag's stereo bit and set 16-bit; the fuzzer then asks for
                // (0x10 << 8) × ((flags >> 2) + 1) = 4096 × 1 = 4096 frames.
                Bytes seed = {static_cast<std::uint8_t>((audio.formatByte & 1) | 2), 0x10, 0x00};
                seed.insert(seed.end(), audio.payload.begin(), audio.payload.end());
                write(out / "adpcm", std::to_string(count) + "-" + std::to_string(tag), seed);
            } else if (format >= 4 && format <= 6 && tag < 3) { // Nellymoser: chunk size, stream
                // The nellymoser fuzzer feeds chunks of this byte plus one, that is 38 bytes.
                Bytes seed = {37};
                seed.insert(seed.end(), audio.payload.begin(), audio.payload.end());
                write(out / "nellymoser", std::to_string(count) + "-" + std::to_string(tag), seed);
            } else if (format == 11 && tag < 3) { // Speex: the packet's data
                write(out / "speex_frames", std::to_string(count) + "-" + std::to_string(tag), audio.payload);
            }
            ++tag;
        }
        ++count;
    }
    std::printf("seeds from %zu movies and %zu FLV files\n", movies.size(), clips.size());
    return 0;
}
