// Splitting one large job over many machines: each source falls into one shard of N by a stable
// hash of its path relative to the PATH it was found under, so every machine makes the same split
// whatever the order of the sources or the other shards.
#pragma once

#include "cli/source_search.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel::cli {

struct Shard {
    std::uint32_t index = 0; // 0 to count - 1
    std::uint32_t count = 1;
    bool operator==(const Shard&) const = default;
};

// FNV-1a, 64 bits: the same on every machine and in every version.
std::uint64_t stableHash(std::string_view text);

bool inShard(const Source& source, const Shard& shard);

// "K/N" with 0 <= K < N; none when the text is not that.
std::optional<Shard> parseShard(std::string_view text);

// The shard a cluster scheduler gives this task: a Slurm job array (SLURM_ARRAY_TASK_ID, counted
// from SLURM_ARRAY_TASK_MIN, of SLURM_ARRAY_TASK_COUNT) or a Kubernetes Indexed Job
// (JOB_COMPLETION_INDEX, of `shards`). None, with `error` set, when neither is there.
std::optional<Shard> shardFromScheduler(std::optional<std::uint32_t> shards, std::string& error);

} // namespace tovarel::cli
