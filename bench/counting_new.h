#pragma once

// Replaces the global allocation functions with counting ones: include once,
// in the benchmark's main source file, and read g_allocations around the code
// under test.
#include <cstdlib>
#include <new>

inline long long g_allocations = 0;

// GCC pairs the inlined malloc with the free in delete and takes them for a
// mismatch; they are the same allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
