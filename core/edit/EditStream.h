#pragma once

// The edited text as it arrives.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rgdedit {

// The edited text, read a block at a time from a file (or taken from memory), so that an
// edit of any size costs a block of memory and the line or token being read. With a limit
// set, at most that many bytes are taken: one byte more is the edit's end, and Exceeded
// says so; nothing past it is read, however much more the edit holds (or a stream that
// never ends would give).
class TTextStream {
public:
    // Fills up to size bytes at to; 0 at the end.
    using TRead = std::function<std::size_t(char* to, std::size_t size)>;
    explicit TTextStream(TRead read);
    explicit TTextStream(std::string_view text);

    // Whether at least n bytes lie ahead. Asked for nearly every byte, so the answer from
    // the block at hand is inline.
    bool Have(std::size_t n) { return size_ - at_ >= n || Fill(n); }
    // The k-th byte ahead (k below what Have said lies ahead).
    const char& Ahead(std::size_t k) const { return buffer_[at_ + k]; }
    void Skip(std::size_t n) { at_ += n; }
    // Whether the bytes ahead begin with text.
    bool StartsWith(std::string_view text)
    {
        return Have(text.size()) && std::string_view(&Ahead(0), text.size()) == text;
    }
    // The bytes at hand from Ahead(0) on (valid until the next Have or NextLine).
    std::size_t Ready() const { return size_ - at_; }

    // The next line of a listing (see SplitLines) into line; false when there is none. One
    // CR LF or LF after the last line is no line of its own.
    // A line longer than limit is cut there, with tooLong set, and the rest of it is left
    // unread.
    bool NextLine(std::string& line, std::size_t limit, bool& tooLong);
    // Whether the last line ended in an LF alone at the edit's end, which NextLine took for
    // the break after it (and left out).
    bool FinalLineFeed() const { return finalLineFeed_; }

    // The most bytes the stream takes from now on, counted from its first byte.
    void SetLimit(std::uint64_t bytes);
    // Whether the edit holds more bytes than the limit.
    bool Exceeded() const { return exceeded_; }
    // The bytes taken from the edit so far.
    std::uint64_t Taken() const { return taken_; }

private:
    bool Fill(std::size_t n);

    TRead read_;
    // The bytes read and not yet taken lie from at_ to size_; the buffer beyond them is room
    // kept for the next read (never cleared: a read fills it).
    std::string buffer_;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    bool ended_ = false;
    std::uint64_t taken_ = 0;
    std::uint64_t limit_ = UINT64_MAX;
    bool exceeded_ = false;
    bool lineBreakBefore_ = false; // the last line ended with CR LF
    bool linesDone_ = false;
    bool finalLineFeed_ = false;
};

} // namespace rgdedit
