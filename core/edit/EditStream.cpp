#include "EditStream.h"

#include <algorithm>
#include <cstring>

namespace rgdedit {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

} // namespace

TTextStream::TTextStream(TRead read) : read_(std::move(read)) {}

TTextStream::TTextStream(std::string_view text)
    : read_([text](char* to, std::size_t size) mutable {
          const std::size_t n = std::min(size, text.size());
          std::memcpy(to, text.data(), n);
          text.remove_prefix(n);
          return n;
      })
{
}

bool TTextStream::Fill(std::size_t n)
{
    while (size_ - at_ < n && !ended_) {
        std::memmove(buffer_.data(), buffer_.data() + at_, size_ - at_);
        size_ -= at_;
        at_ = 0;
        const std::size_t had = size_;
        // One byte past the limit tells an edit that holds more from one that ends there.
        const std::uint64_t left = limit_ - std::min(limit_, taken_);
        const std::size_t want = left < kBlock ? static_cast<std::size_t>(left) + 1 : kBlock;
        if (buffer_.size() < had + want) buffer_.resize(had + want);
        const std::size_t got = read_(buffer_.data() + had, want);
        size_ = had + got;
        taken_ += got;
        if (taken_ > limit_) {
            size_ -= static_cast<std::size_t>(taken_ - limit_);
            taken_ = limit_;
            exceeded_ = true;
            ended_ = true;
        }
        if (got == 0) ended_ = true;
    }
    return size_ - at_ >= n;
}

void TTextStream::SetLimit(std::uint64_t bytes)
{
    limit_ = bytes;
    if (taken_ <= limit_) return;
    // Already past it: what lies ahead beyond the limit is dropped.
    const std::uint64_t over = taken_ - limit_;
    const std::size_t ahead = size_ - at_;
    size_ -= static_cast<std::size_t>(std::min<std::uint64_t>(over, ahead));
    taken_ = limit_;
    exceeded_ = true;
    ended_ = true;
}

bool TTextStream::NextLine(std::string& line, std::size_t limit, bool& tooLong)
{
    line.clear();
    tooLong = false;
    if (linesDone_) return false;
    bool any = false;
    while (true) {
        if (!Have(1)) {
            linesDone_ = true;
            // One line break after the last line makes no line of its own: CR LF, or the LF
            // alone that many editors add.
            if (!tooLong && line.ends_with('\n')) {
                line.pop_back();
                finalLineFeed_ = true;
            }
            return any || tooLong || !lineBreakBefore_;
        }
        any = true;
        // Up to the next CR at once.
        const char* start = buffer_.data() + at_;
        const std::size_t ahead = size_ - at_;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', ahead));
        const std::size_t plain = cr != nullptr ? static_cast<std::size_t>(cr - start) : ahead;
        const std::size_t room = limit - std::min(limit, line.size());
        if (plain > room) { // cut at the limit, without reading on to the line's end
            line.append(start, room);
            Skip(room);
            tooLong = true;
            return true;
        }
        line.append(start, plain);
        Skip(plain);
        if (cr == nullptr) continue;
        if (Have(2) && Ahead(1) == '\n') {
            Skip(2);
            lineBreakBefore_ = true;
            if (!Have(1)) linesDone_ = true; // nothing after it
            return true;
        }
        if (line.size() >= limit) {
            tooLong = true;
            return true;
        }
        Skip(1);
        line.push_back('\r');
    }
}

} // namespace rgdedit
