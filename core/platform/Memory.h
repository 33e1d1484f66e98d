#pragma once

#include <cstddef>

// Asks the system to back the whole 2 MB pages inside a large, not yet touched block
// with huge pages, where it offers them. Touching fresh memory page by page costs more
// than reading the data in it on some machines; an advice only, ignored elsewhere.
void AdviseLargeBlock(void* data, std::size_t bytes);

// Starts the program again, once, with the C library's allocator told to back its large
// blocks with huge pages and to grow its heap in large steps, where that library offers
// it (glibc 2.35 and later). Returns at once elsewhere, when the program was started
// with allocator settings of its own, with something preloaded (a memory checker, a
// profiler) or through the dynamic loader named as the program, and when starting again
// fails. Call it first in main, before anything else is done. argv is main's own, ending
// with a null pointer.
//
// Why: a listing of a large file touches some 80 MB of fresh memory, and on machines
// where a page fault is costly (virtual machines, measured at 13 us per 4 KiB page)
// faulting it in page by page took half of velkor-dump's time. With these settings the
// 1M-entry nested benchmark file lists in half the time (bench/dump/run.sh).
void UseLargePagesForBigData(char** argv);
