#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<long> allocationCount{0};
// Per thread: the sound library's mixing thread allocates on its own time,
// not in the frame of the thread that asks.
static thread_local long mallocCount = 0;

long bench_allocation_count(void) {
    return allocationCount.load();
}

long bench_malloc_count(void) {
    return mallocCount;
}

void* operator new(size_t size) {
    allocationCount++;
    if (void* block = malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    free(block);
}

void operator delete(void* block, size_t) noexcept {
    free(block);
}

// glibc lets a program replace malloc, calloc, realloc and free; these count
// and hand over to glibc's own. A sanitizer runtime replaces them itself.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_NO_MALLOC_COUNT 1
#endif
#endif

#if !defined(BENCH_NO_MALLOC_COUNT) && defined(__GLIBC__)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    mallocCount++;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    mallocCount++;
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    mallocCount++;
    return __libc_realloc(block, size);
}

void free(void* block) {
    __libc_free(block);
}
}
#endif
