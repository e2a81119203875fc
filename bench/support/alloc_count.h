// Counts every operator new of a benchmark program, so a benchmark can
// report what its timed frames allocated (expected: nothing), and every
// malloc, calloc and realloc of a thread, libraries included.
#pragma once

long bench_allocation_count(void);
// C allocations made by the calling thread, by any library (0 in a
// sanitizer build, whose runtime owns malloc).
long bench_malloc_count(void);
