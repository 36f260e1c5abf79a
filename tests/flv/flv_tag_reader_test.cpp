// The tag reader after damage: it passes over a stretch of zeros or of another file's bytes to the
// next tags whose sizes agree, says where the stretch was, and takes the tags of muxers that write
// the previous-tag-size field wrong as they are, without calling them damage.
#include "flv/flv_tag_reader.h"
#include "platform/file.h"
#include "tests/support/flv_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <map>

namespace tovarel {
namespace {

using namespace testing;

constexpr std::uint8_t kMp3Mono = 0x2E;

Bytes payload(std::uint8_t seed, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return bytes;
}

// Bytes that look like nothing in particular: no tag header in them agrees with a size.
Bytes noise(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t state = 99;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// A clip of audio tags 1 to 6 (tag i: its format byte and `payload(i, 100 + i)`), with damage put
// in before some tags (after the previous tag's size field; before "tag 7" is at the end), and the
// stretches a reader must report for it.
struct DamagedClip {
    Bytes bytes;
    std::vector<DamagedStretch> stretches;
};
DamagedClip clipWith(const std::map<int, Bytes>& damage, bool wrongSizeFields = false) {
    FlvBuilder flv;
    DamagedClip clip;
    const auto damageBefore = [&](int tag) {
        if (const auto found = damage.find(tag); found != damage.end()) {
            clip.stretches.push_back({flv.bytes().size(), found->second.size()});
            flv.raw(found->second);
        }
    };
    for (int i = 1; i <= 6; ++i) {
        damageBefore(i);
        const Bytes data = payload(static_cast<std::uint8_t>(i), 100 + static_cast<std::size_t>(i));
        const auto milliseconds = static_cast<std::uint32_t>(i * 26);
        if (wrongSizeFields) {
            Bytes body = {kMp3Mono};
            appendBytes(body, data);
            flv.rawTagHeader(8, static_cast<std::uint32_t>(body.size()), milliseconds);
            flv.raw(body).raw({0, 0, 0, 0}); // a muxer that writes 0 for every previous tag size
        } else {
            flv.audio(kMp3Mono, data, milliseconds);
        }
    }
    damageBefore(7);
    clip.bytes = flv.bytes();
    return clip;
}

struct Walk {
    std::vector<int> tags; // the tag numbers found, by their payloads
    std::vector<DamagedStretch> damaged;
    bool failed = false;
};

Walk walk(const Bytes& bytes) {
    TempFolder folder;
    EXPECT_TRUE(writeFile(folder.file("clip.flv"), bytes));
    platform::File file = platform::File::openRead(folder.file("clip.flv"));
    EXPECT_TRUE(file);
    FlvTagReader reader(file, bytes.size(), 9 + 4);
    Walk result;
    FlvTag tag;
    while (reader.next(tag)) {
        const auto body = reader.body(tag);
        EXPECT_EQ(tag.type, 8);
        for (int i = 1; i <= 6; ++i) {
            const Bytes expected = payload(static_cast<std::uint8_t>(i), 100 + static_cast<std::size_t>(i));
            if (body.size() == expected.size() + 1 && std::equal(expected.begin(), expected.end(), body.begin() + 1))
                result.tags.push_back(i);
        }
    }
    result.damaged = reader.damaged();
    result.failed = reader.failed();
    return result;
}

TEST(FlvTagReaderTest, DamageIsPassedOverToTheNextTagsThatAgree) {
    const struct {
        const char* name;
        std::map<int, Bytes> damage; // before which tag
    } cases[] = {
        {"232 KiB of zeros, as where a recording broke off", {{3, Bytes(232 * 1024, 0)}}},
        {"another file's bytes cut in", {{4, noise(5000)}}},
        {"a few stray bytes", {{2, {1, 2, 3}}}},
        {"zeros before the first tag", {{1, Bytes(4096, 0)}}},
        {"a tag header that claims more than there is", {{5, [] {
             FlvBuilder cut;
             cut.rawTagHeader(8, 5000).raw({kMp3Mono, 1, 2});
             return Bytes(cut.bytes().begin() + 13, cut.bytes().end());
         }()}}},
        {"zeros to the end of the file", {{7, Bytes(10000, 0)}}},
        {"two stretches", {{2, Bytes(300, 0)}, {5, noise(777)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DamagedClip clip = clipWith(c.damage);
        const Walk found = walk(clip.bytes);
        EXPECT_FALSE(found.failed);
        EXPECT_EQ(found.tags, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(found.damaged, clip.stretches);
    }
    EXPECT_EQ(walk(clipWith({}).bytes).damaged, std::vector<DamagedStretch>{}) << "an undamaged clip has none";
}

// Muxers exist that write the previous-tag-size field wrong in every tag: tags of a known type
// followed by another such tag are taken as they are, and nothing is called damage.
TEST(FlvTagReaderTest, WrongSizeFieldsOfKnownTagsAreNoDamage) {
    const Walk found = walk(clipWith({}, true).bytes);
    EXPECT_EQ(found.tags, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(found.damaged, std::vector<DamagedStretch>{});

    // A download cut inside its last tag leaves that tag out, and is no damage either.
    Bytes cut = clipWith({}).bytes;
    cut.resize(cut.size() - 50);
    const Walk truncated = walk(cut);
    EXPECT_EQ(truncated.tags, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(truncated.damaged, std::vector<DamagedStretch>{});
}

} // namespace
} // namespace tovarel
