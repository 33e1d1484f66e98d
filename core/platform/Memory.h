#pragma once

#include <cstddef>

// Asks the system to back the whole 2 MB pages inside a large, not yet touched block
// with huge pages, where it offers them. Touching fresh memory page by page costs more
// than reading the data in it on some machines; an advice only, ignored elsewhere.
void AdviseLargeBlock(void* data, std::size_t bytes);
