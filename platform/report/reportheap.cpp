#include "platform/report/reportheap.h"

#include <cstdlib> // brings in the C library's feature macros (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Above the PDF engine's 16 MB page buffers, and the largest value glibc accepts on 64-bit.
constexpr int s_mmapThreshold = 32 * 1024 * 1024;
// Room for both page buffers and what a page allocates around them.
constexpr int s_trimThreshold = 64 * 1024 * 1024;

} // namespace

namespace ReportHeap {

bool fixThresholds()
{
#if defined(__GLIBC__)
    // Setting either threshold also ends glibc's dynamic adjustment of both.
    return mallopt(M_MMAP_THRESHOLD, s_mmapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, s_trimThreshold) == 1;
#else
    return false;
#endif
}

} // namespace ReportHeap
