#pragma once

#include <cstddef>

// Memory straight from the system, for large blocks that should leave the
// process the moment they are freed. Blocks of huge-page size or more may be
// backed by huge pages, so that filling them costs a few page faults instead
// of hundreds.
class Pages
{
public:
    Pages() = delete;

    static constexpr size_t kHuge = 2 * 1024 * 1024;

    // `bytes` of zeroed memory; throws std::bad_alloc.
    static void *map(size_t bytes);
    static void unmap(void *memory, size_t bytes);
};
