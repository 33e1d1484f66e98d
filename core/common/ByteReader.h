#pragma once

// The one reader of the little-endian words and offsets of a file's bytes. The bytes come
// from outside, so every read checks the length that remains first; a read that does not
// fit reads nothing and leaves a fault that says what was asked for and where, the way the
// tree builder, the writers and the patcher report a file that breaks its own layout.

#include <cstdint>
#include <string_view>

class TByteReader {
public:
    // What went wrong with the first read that failed.
    enum class TFaultKind {
        None,
        BeforeStart, // an offset below zero was asked for
        PastEnd,     // the read runs past the end of the bytes
    };
    struct TFault {
        TFaultKind kind = TFaultKind::None;
        std::int64_t offset = 0; // where the read was asked to start
        std::int64_t wanted = 0; // how many bytes it wanted there
    };

    TByteReader() = default;
    TByteReader(const char* data, std::int64_t size) : data_(data), size_(data != nullptr && size > 0 ? size : 0) {}
    explicit TByteReader(std::string_view bytes) : TByteReader(bytes.data(), static_cast<std::int64_t>(bytes.size())) {}

    const char* Data() const { return data_; }
    std::int64_t Size() const { return size_; }
    std::int64_t Offset() const { return offset_; }
    std::int64_t Remaining() const { return size_ - offset_; }

    // Whether count bytes at offset lie inside the bytes; positions are 64-bit, nothing wraps.
    bool Fits(std::int64_t offset, std::int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
    }

    // Moves the cursor to offset, which may be the end itself.
    bool Seek(std::int64_t offset)
    {
        if (!Check(offset, 0)) return false;
        offset_ = offset;
        return true;
    }
    bool Skip(std::int64_t count) { return Seek(offset_ + count); }

    // The next word at the cursor, which then moves past it.
    bool ReadU32(std::uint32_t& out)
    {
        if (!U32At(offset_, out)) return false;
        offset_ += 4;
        return true;
    }
    bool ReadI32(std::int32_t& out)
    {
        std::uint32_t word = 0;
        if (!ReadU32(word)) return false;
        out = static_cast<std::int32_t>(word);
        return true;
    }
    // The next count bytes, lent from the reader's bytes.
    bool ReadBytes(std::int64_t count, std::string_view& out)
    {
        if (!Check(offset_, count)) return false;
        out = std::string_view(data_ + offset_, static_cast<std::size_t>(count));
        offset_ += count;
        return true;
    }

    // The word at offset, wherever the cursor is; the cursor stays.
    bool U32At(std::int64_t offset, std::uint32_t& out)
    {
        if (!Check(offset, 4)) return false;
        out = Word(data_ + offset);
        return true;
    }
    bool I32At(std::int64_t offset, std::int32_t& out)
    {
        std::uint32_t word = 0;
        if (!U32At(offset, word)) return false;
        out = static_cast<std::int32_t>(word);
        return true;
    }

    // The first read that failed; kind None while none has.
    const TFault& Fault() const { return fault_; }
    bool Failed() const { return fault_.kind != TFaultKind::None; }

    // Decodes a little-endian word. Only for bytes whose length a reader has checked, such
    // as an entry array checked whole before its entries are taken one by one.
    static std::uint32_t Word(const char* p)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }

private:
    bool Check(std::int64_t offset, std::int64_t count)
    {
        if (Fits(offset, count)) return true;
        if (fault_.kind == TFaultKind::None) {
            fault_ = {offset < 0 ? TFaultKind::BeforeStart : TFaultKind::PastEnd, offset, count};
        }
        return false;
    }

    const char* data_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t offset_ = 0;
    TFault fault_;
};
