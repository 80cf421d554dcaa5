#pragma once

// The C library's heap settings for a process that writes long reports (PDF, printing, .xls).
//
// Qt's PDF engine compresses every finished page through two 16 MB buffers that it frees again.
// glibc serves such blocks with mmap at first, but raises its mmap threshold to the size of the
// largest mapped block freed, and its trim threshold to twice that: from then on the two buffers
// come from the top of the heap, and whenever nothing else lives above them the heap is grown by
// 32 MB and trimmed again on every page, each time with fresh page faults. Whether that happens
// depends on what earlier work left on the heap, so a process writes its first long PDF fast and
// later ones two to three times slower (and the .xls export after them slower too), while a new
// process is fast again.
//
// fixThresholds() pins both thresholds: blocks below 32 MB always come from the heap, and the
// heap keeps up to 64 MB free at its top instead of returning it to the system at once, so the
// page buffers reuse the same memory from the first page of the first report to the last page
// of the last. Call it once at the start of the program, before any report is written; it is a
// no-op where the C library is not glibc. Returns whether the settings took.
namespace ReportHeap {

bool fixThresholds();

} // namespace ReportHeap
