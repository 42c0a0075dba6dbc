#include "failingalloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_threshold{0};
}

namespace failingalloc {

void failNextAtLeast(std::size_t bytes)
{
    g_threshold = bytes;
}

bool armed()
{
    return g_threshold != 0;
}

} // namespace failingalloc

void *operator new(std::size_t size)
{
    std::size_t threshold = g_threshold.load();
    if (threshold != 0 && size >= threshold && g_threshold.compare_exchange_strong(threshold, 0))
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
