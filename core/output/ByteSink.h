#pragma once

// Where the output of a document goes: the text listing and the JSON document are written
// to a byte sink, whether they end in a file, on standard output, in a string or as lines
// in a window's line list.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TStrings;

// Copies a short piece with fixed-size moves that the compiler makes inline, two of them
// overlapping where the length falls between two sizes; a longer piece goes to memcpy.
// Returns the end of the copy. A listing is mostly short pieces, and a call of the C
// library for each cost more than the copy (bench/README.md).
inline char* PutBytes(char* to, std::string_view piece)
{
    const char* from = piece.data();
    const std::size_t n = piece.size();
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
    return to + n;
}

class TByteSink {
public:
    virtual ~TByteSink() = default;
    // The next bytes of the output; false when they cannot be taken, and the writer stops.
    virtual bool Write(std::string_view bytes) = 0;
    // A break between two lines, as these bytes. A sink that keeps lines apart (a line
    // list) ends the line here and drops the bytes; every other sink writes them.
    virtual bool Break(std::string_view bytes) { return Write(bytes); }
    // A line of the output as its pieces: the break before it (empty for the first line,
    // which has none), then its head and its tail. The same as Break, Write and Write.
    virtual bool Line(std::string_view lineBreak, std::string_view head, std::string_view tail)
    {
        return (lineBreak.empty() || Break(lineBreak)) && Write(head) && (tail.empty() || Write(tail));
    }
    // Room for up to `size` bytes of output written in place, which count once Commit says
    // how many were written; or null when the sink lends none (it keeps lines apart, or
    // refused a piece before, or the size is over what it can lend), and the writer gives
    // the same bytes to Write and Break instead. A writer that formats straight into the
    // output spares a copy of every line.
    virtual char* Reserve(std::size_t size)
    {
        static_cast<void>(size);
        return nullptr;
    }
    // The first `used` bytes of the room Reserve lent are output.
    virtual void Commit(std::size_t used) { static_cast<void>(used); }
};

// The output in a string.
class TStringSink : public TByteSink {
public:
    bool Write(std::string_view bytes) override
    {
        text.append(bytes);
        return true;
    }
    std::string text;
};

// Counts the bytes and the breaks of the output, and keeps none of it.
class TCountingSink : public TByteSink {
public:
    bool Write(std::string_view bytes) override
    {
        this->bytes += bytes.size();
        return true;
    }
    bool Break(std::string_view bytes) override
    {
        ++breaks;
        return Write(bytes);
    }
    std::uint64_t bytes = 0;
    std::uint64_t breaks = 0;
};

// Lines into a line list: the bytes up to each break are one line, added with one Add.
// Finish adds the last line, which has no break after it.
class TLineListSink : public TByteSink {
public:
    explicit TLineListSink(TStrings& lines) : lines_(lines) {}
    bool Write(std::string_view bytes) override
    {
        line_.append(bytes);
        open_ = true;
        return true;
    }
    bool Break(std::string_view bytes) override;
    // Adds the line written since the last break, if any.
    void Finish();

private:
    TStrings& lines_;
    std::string line_;
    bool open_ = false;
};

// Gathers the output into blocks and hands each full block to writeBlock, so that a writer
// whose every call costs (a file, standard output) is called about once a megabyte. A piece
// longer than a block goes on by itself. Flush hands on what is gathered; the first refusal
// is kept, and nothing goes on after it. Every block is handed on in the caller, in order.
class TBufferedSink : public TByteSink {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    // Takes the next block; false when it cannot be written. The block is lent for the call
    // only: the sink fills it again afterwards.
    using TWriteBlock = std::function<bool(std::string_view)>;
    // Takes a full block of the sink's own, of which the first `used` bytes are output, for
    // keeps: it leaves another block of kBlockSize bytes in its place for the sink to fill
    // next (or the same one, written). A writer that writes later, elsewhere, spares a copy
    // of every block that way. False when the block cannot be written.
    using TKeepBlock = std::function<bool(std::unique_ptr<char[]>& block, std::size_t used)>;

    // Full blocks go to keepBlock when there is one; pieces longer than a block and the
    // last block at Flush always go to writeBlock.
    explicit TBufferedSink(TWriteBlock writeBlock, TKeepBlock keepBlock = {});
    TBufferedSink(const TBufferedSink&) = delete;
    TBufferedSink& operator=(const TBufferedSink&) = delete;

    bool Write(std::string_view bytes) final;
    bool Line(std::string_view lineBreak, std::string_view head, std::string_view tail) final;
    // Room in the block being filled, the full block handed on first when there is too
    // little; none for more than a block.
    char* Reserve(std::size_t size) final;
    void Commit(std::size_t used) final { used_ += used; }
    // Hands on what is gathered: true when every block so far was taken.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    bool Send(std::string_view bytes);
    // Hands on the full block.
    bool SendBlock(std::size_t used);

    TWriteBlock writeBlock_;
    TKeepBlock keepBlock_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    bool failed_ = false;
};
