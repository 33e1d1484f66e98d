#pragma once

// Sets the C library's heap up for a program that builds and lists large documents: the
// command-line programs and the window call it once, first in main. Does nothing where
// the C library offers no such settings (see Heap.cpp for what and why).
void SetUpHeap();
