#include "gamedata/RgdArena.h"

#include <cstdint>

#include "platform/Memory.h"

namespace {

constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
// Past this, blocks stop doubling: a huge tree takes more blocks rather than a last one
// that is mostly empty. Blocks this large are still advised for huge pages.
constexpr std::size_t kLargestBlock = std::size_t{8} << 20;

} // namespace

void TRGDArena::Release()
{
    for (void* block : blocks_) ::operator delete(block);
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
    nextBlock_ = 0;
    reserved_ = 0;
}

void* TRGDArena::Allocate(std::size_t bytes, std::size_t align)
{
    const std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    if (next_ == nullptr || left_ < pad || left_ - pad < bytes) {
        if (!Grow(bytes + align)) return nullptr;
        return Allocate(bytes, align);
    }
    char* at = next_ + pad;
    next_ = at + bytes;
    left_ -= pad + bytes;
    return at;
}

bool TRGDArena::Grow(std::size_t atLeast)
{
    std::size_t size = nextBlock_ == 0 ? kFirstBlock : nextBlock_;
    if (size < atLeast) size = atLeast;
    void* block = ::operator new(size, std::nothrow);
    if (block == nullptr) return false;
    try {
        blocks_.push_back(block);
    } catch (...) {
        ::operator delete(block);
        return false;
    }
    AdviseLargeBlock(block, size);
    next_ = static_cast<char*>(block);
    left_ = size;
    reserved_ += size;
    const std::size_t grown = (nextBlock_ == 0 ? kFirstBlock : nextBlock_) * 2;
    nextBlock_ = grown < kLargestBlock ? grown : kLargestBlock;
    return true;
}
