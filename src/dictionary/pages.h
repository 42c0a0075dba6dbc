#pragma once

#include <cstddef>

// Memory straight from the system, for large blocks that should leave the
// process the moment they are freed. Blocks of huge-page size or more may be
// backed by huge pages, so that filling them costs a few page faults instead
// of hundreds.
namespace pages {

inline constexpr size_t kHuge = 2 * 1024 * 1024;

// `bytes` of zeroed memory; throws std::bad_alloc.
void *map(size_t bytes);
void unmap(void *memory, size_t bytes);

}  // namespace pages
