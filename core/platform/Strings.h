#pragma once

#include <string>
#include <string_view>
#include <vector>

// The line sink the listing appends to, one Add per line. A line carries no line end of
// its own, though text from the data may hold CR or LF; it is passed on unchanged.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual void Add(std::string_view line) = 0;
};

// Collects the lines into a vector.
class TStringList : public TStrings {
public:
    void Add(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Joins the lines into one text with a separator between them and nothing after the
// last: "\r\n" gives the bytes of a saved text file, "\n" the text for a text area.
class TJoinedText : public TStrings {
public:
    explicit TJoinedText(std::string separator = "\r\n") : separator_(std::move(separator)) {}
    void Add(std::string_view line) override
    {
        if (count_++ > 0) text.append(separator_);
        text.append(line);
    }
    std::size_t Count() const { return count_; }
    std::string text;

private:
    std::string separator_;
    std::size_t count_ = 0;
};
