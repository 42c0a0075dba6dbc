#pragma once

#include <cstddef>

// Memory exhaustion on demand: this program's operator new can be armed to
// throw std::bad_alloc once, at the next request of at least `bytes`. Smaller
// requests are never touched, so the test framework keeps working.
class FailingAlloc
{
public:
    FailingAlloc() = delete;

    static void failNextAtLeast(std::size_t bytes);
    // True until the armed failure has happened.
    static bool armed();
};
