/*
 * Counts heap allocations by replacing the program's global operator new and delete and, on glibc
 * without a sanitizer, malloc, calloc and realloc as well. Every operator new here goes through
 * one helper that adds to process-wide totals, while C calls count only on threads that opted in.
 * Nothing lowers the totals, so the cost of a stretch of code is the difference between two
 * readings.
 */
#include "CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Sanitizers replace malloc themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VEXEL_SANITIZED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VEXEL_SANITIZED)
#define VEXEL_COUNT_C_ALLOCATIONS 1
// glibc's own entry points, which the malloc of this program wraps.
extern "C" void* __libc_malloc(std::size_t n);
extern "C" void* __libc_calloc(std::size_t n, std::size_t size);
extern "C" void* __libc_realloc(void* p, std::size_t n);
#endif

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_bytes{0};
std::atomic<long long> g_cAllocations{0};
// Starts false on each thread and is never cleared once set, so C allocations of other threads
// stay out of the total.
thread_local bool t_countC = false;

// Counts before allocating, so a failed request is included. A size of 0 adds 0 bytes but asks for
// 1, because malloc(0) may return null, which operator new would take for failure.
void* counted(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
#ifdef VEXEL_COUNT_C_ALLOCATIONS
    return __libc_malloc(n ? n : 1);  // not counted again as a C allocation
#else
    return std::malloc(n ? n : 1);
#endif
}

#ifdef VEXEL_COUNT_C_ALLOCATIONS
// Runs inside malloc, so it must not allocate itself or it would recurse.
void countC() {
    if (t_countC) g_cAllocations.fetch_add(1, std::memory_order_relaxed);
}
#endif
}  // namespace

long long bench::allocationCount() { return g_allocations.load(std::memory_order_relaxed); }
long long bench::allocatedBytes() { return g_bytes.load(std::memory_order_relaxed); }
void bench::countCAllocationsOfThisThread() { t_countC = true; }

#ifdef VEXEL_COUNT_C_ALLOCATIONS
long long bench::cAllocationCount() { return g_cAllocations.load(std::memory_order_relaxed); }

extern "C" void* malloc(std::size_t n) {
    countC();
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    countC();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
    countC();
    return __libc_realloc(p, n);
}
#else
// -1 means not measured, as distinct from a real count of 0.
long long bench::cAllocationCount() { return -1; }
#endif

// GCC flags malloc/free inside replaced operators as mismatched; they are the pair here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
