#pragma once

// Where the output of a document goes: the text listing and the JSON document are written
// to a byte sink, whether they end in a file, on standard output, in a string or as lines
// in a window's line list.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class TStrings;

class TByteSink {
public:
    virtual ~TByteSink() = default;
    // The next bytes of the output; false when they cannot be taken, and the writer stops.
    virtual bool Write(std::string_view bytes) = 0;
    // A break between two lines, as these bytes. A sink that keeps lines apart (a line
    // list) ends the line here and drops the bytes; every other sink writes them.
    virtual bool Break(std::string_view bytes) { return Write(bytes); }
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
// is kept, and nothing goes on after it.
class TBufferedSink : public TByteSink {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    // Takes the next block; false when it cannot be written. Called on one thread at a time,
    // in order, never after the sink is destroyed.
    using TWriteBlock = std::function<bool(std::string_view)>;

    explicit TBufferedSink(TWriteBlock writeBlock);
    ~TBufferedSink() override;
    TBufferedSink(const TBufferedSink&) = delete;
    TBufferedSink& operator=(const TBufferedSink&) = delete;

    bool Write(std::string_view bytes) final;
    // Hands on what is gathered and waits until every block is written: true when all were.
    bool Flush();
    bool Failed() const { return failed_; }

    // From here on, full blocks are written on a thread of the sink's own while the caller
    // fills the next one. Copying a block into the system's file cache (what cat of the
    // output costs) takes a fifth to a third of the time listing it does, and on a machine
    // with a second core that time comes off the run: velkor-dump's benchmark lists
    // nested.rgd about 8% faster. The thread starts at the first full block, so output of
    // less than a block never starts one; a refusal shows at the next Write or at Flush.
    void WriteBehind();

private:
    // Writes a piece on: a full block of the sink's own goes to the writer when writing
    // behind, anything else is written in the caller once the writer is done.
    bool Send(std::string_view bytes, bool ownBlock);
    bool HandToWriter(std::string_view block);
    bool WaitForWriter();
    void WriterLoop();

    TWriteBlock writeBlock_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    bool failed_ = false;

    // Writing behind: spare_ is filled while the writer writes pending_.
    bool writeBehind_ = false;
    std::unique_ptr<char[]> spare_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view pending_;
    bool writerFailed_ = false;
    bool stop_ = false;
    std::thread writer_;
};
