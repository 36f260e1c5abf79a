// Shards of a job.
#include "cli/shards.h"

#include <charconv>
#include <cstdlib>

namespace tovarel::cli {
namespace {

// The whole text must be decimal digits that fit in 32 bits: "3x", "", "-1", "+1" and values above
// 4294967295 all give none.
std::optional<std::uint32_t> number(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> environmentNumber(const char* name) {
    // An unset variable gives none, the same as one that is not a number.
    const char* value = std::getenv(name);
    return value ? number(value) : std::nullopt;
}

} // namespace

std::uint64_t stableHash(std::string_view text) {
    // FNV-1a 64-bit offset basis; each byte is XORed in and the hash is then multiplied by the FNV
    // 64-bit prime, wrapping modulo 2^64.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Bytes are taken as unsigned so non-ASCII paths hash the same whatever the signedness of
        // char.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool inShard(const Source& source, const Shard& shard) {
    // A count of 0 or 1 keeps every source; otherwise a source whose hash is 10 falls into shard 2
    // when the count is 4.
    return shard.count <= 1 || stableHash(source.relative) % shard.count == shard.index;
}

std::optional<Shard> parseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto index = number(text.substr(0, slash));
    const auto count = number(text.substr(slash + 1));
    // Rejects a zero count and an index not below the count: "3/4" is shard 3 of 4, while "4/4"
    // and "0/0" give none.
    if (!index || !count || *count == 0 || *index >= *count)
        return std::nullopt;
    return Shard{*index, *count};
}

std::optional<Shard> shardFromScheduler(std::optional<std::uint32_t> shards, std::string& error) {
    // A Slurm array is checked first, so it wins when both schedulers' variables are set.
    if (const auto task = environmentNumber("SLURM_ARRAY_TASK_ID")) {
        const auto count = environmentNumber("SLURM_ARRAY_TASK_COUNT");
        const std::uint32_t first = environmentNumber("SLURM_ARRAY_TASK_MIN").value_or(0);
        // The check task >= first comes before the subtraction so it cannot wrap; task 5, min 3,
        // count 4 gives shard 2 of 4, while task 7 gives 4, not below 4, and fails.
        if (!count || *count == 0 || *task < first || *task - first >= *count) {
            error = "--shard auto: SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT do not make a shard";
            return std::nullopt;
        }
        return Shard{*task - first, *count};
    }
    // A Kubernetes Indexed Job supplies only the index, so the count must come from --shards.
    if (const auto index = environmentNumber("JOB_COMPLETION_INDEX")) {
        if (!shards || *index >= *shards) {
            error = "--shard auto in a Kubernetes Indexed Job needs --shards N, N above JOB_COMPLETION_INDEX";
            return std::nullopt;
        }
        return Shard{*index, *shards};
    }
    error = "--shard auto: neither a Slurm job array (SLURM_ARRAY_TASK_ID) nor a Kubernetes Indexed Job (JOB_COMPLETION_INDEX)";
    return std::nullopt;
}

} // namespace tovarel::cli
