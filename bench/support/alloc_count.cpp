#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<long> allocationCount{0};

long bench_allocation_count(void) {
    return allocationCount.load();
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
