/*
 * Replaces this program's global new and delete so that a single allocation can be made to fail.
 * failNextAtLeast stores a byte threshold, and operator new checks every request against it. The
 * first request at least that large clears the threshold and throws std::bad_alloc. Every other
 * request, including all smaller ones, goes to malloc, and every form of delete returns memory
 * with free.
 */
#include "failingalloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_threshold{0};
}

void FailingAlloc::failNextAtLeast(std::size_t bytes)
{
    g_threshold = bytes;
}

bool FailingAlloc::armed()
{
    return g_threshold != 0;
}

void *operator new(std::size_t size)
{
    std::size_t threshold = g_threshold.load();
    // The compare-exchange clears the threshold only if no other thread has already done so, so
    // when two threads race, exactly one of them throws and the other allocates normally.
    if (threshold != 0 && size >= threshold && g_threshold.compare_exchange_strong(threshold, 0))
        throw std::bad_alloc();
    // A size of 0 is raised to 1 so that an empty request still gets its own non-null pointer
    // rather than whatever malloc(0) returns.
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

// Every form of new the library may call draws from the same pool, so that
// each delete meets memory from its own kind of allocation.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    // Goes through the throwing form so an armed failure is used up here too, turned into the
    // nullptr this form must return.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
