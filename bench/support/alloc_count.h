// Counts every operator new of a benchmark program, so a benchmark can
// report what its timed frames allocated (expected: nothing).
#pragma once

long bench_allocation_count(void);
