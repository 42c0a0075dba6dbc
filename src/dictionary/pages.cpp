/*
 * Takes blocks straight from mmap as anonymous private pages, throws std::bad_alloc when that
 * fails, and asks for huge pages from kHuge up.
 */
#include "pages.h"

#include <new>

#include <sys/mman.h>

void *Pages::map(size_t bytes)
{
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= kHuge)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void Pages::unmap(void *memory, size_t bytes)
{
    ::munmap(memory, bytes);
}
