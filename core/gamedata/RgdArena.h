#pragma once

// Where a document's value tree lives: a few large blocks that the tables and their record
// arrays are carved from, one after the other, and that go back all at once when the tree
// is released. A tree of a million entries is a million records and often tens of
// thousands of tables; made one by one, each would cost an allocation to build and a free
// to release, and a run would end by walking the whole tree again only to free it.
//
// The first block is small, so a small file costs little; each next one is twice the last,
// up to 8 MiB, so a tree takes few blocks and leaves at most one block's room unused. Large
// blocks are fresh memory about to be filled, so they are advised for huge pages. Blocks
// are asked for with the non-throwing new: running out of memory is an answer (none), not
// an exception. The figures are in bench/README.md.

#include <cstddef>
#include <new>
#include <vector>

class TRGDArena {
public:
    TRGDArena() = default;
    ~TRGDArena() { Release(); }
    TRGDArena(const TRGDArena&) = delete;
    TRGDArena& operator=(const TRGDArena&) = delete;

    // Room for count objects of type T, suitably aligned, not yet constructed; none when no
    // block can be had. Objects put there are never destroyed: only types whose destruction
    // does nothing that matters once their memory is gone belong here.
    template <class T> T* Allocate(std::size_t count)
    {
        if (count > (static_cast<std::size_t>(-1) - alignof(T)) / sizeof(T)) return nullptr;
        return static_cast<T*>(Allocate(count * sizeof(T), alignof(T)));
    }

    // Frees every block at once; what was carved from them is gone.
    void Release();

    // The bytes of the blocks held.
    std::size_t Reserved() const { return reserved_; }

private:
    void* Allocate(std::size_t bytes, std::size_t align);
    bool Grow(std::size_t atLeast);

    std::vector<void*> blocks_;
    char* next_ = nullptr;      // the first free byte of the current block
    std::size_t left_ = 0;      // the free bytes after next_
    std::size_t nextBlock_ = 0; // the size of the next block; 0 before the first
    std::size_t reserved_ = 0;
};
