#pragma once

// The tokens of a JSON document, read from a text stream (iteratively: however deep the
// nesting, nothing recurses) and handed on one at a time. Strings are checked to be UTF-8
// and handed on as UTF-8 (and as UTF-16 when asked); numbers are checked against the JSON
// grammar and handed on as their text. Beside JSON's numbers the tokens NaN, Infinity and
// -Infinity are numbers too, as Python's json module writes them for such floats.
//
// Every token is capped as bytes arrive, as the listing reader caps a line: the bytes from
// the end of one token to the end of the next (the white space and punctuation before it
// included) may be at most a limit, by default kTokenSlack and raised for the one next
// token by whoever knows a longer one may come. At the cap reading stops, so a token costs
// at most its cap however long the edit makes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "EditStream.h"

namespace rgdedit {

class TJsonReader {
public:
    enum class Token { ObjectStart, ObjectEnd, ArrayStart, ArrayEnd, Name, String, Number, True, False, Null };

    // Receives the tokens in order; false stops reading.
    class TSink {
    public:
        virtual ~TSink() = default;
        virtual bool Take(Token token) = 0;
    };

    // The most a token takes beyond the text it must hold: far more than any name, number or
    // white space between tokens of a document needs, and little enough to hold.
    static constexpr std::size_t kTokenSlack = 65536;

    explicit TJsonReader(std::string_view text);
    // Reads from the stream's next byte on (a UTF-8 byte order mark there is skipped).
    explicit TJsonReader(TTextStream& input);
    ~TJsonReader();
    TJsonReader(const TJsonReader&) = delete;
    TJsonReader& operator=(const TJsonReader&) = delete;

    // Reads the whole document, handing each token to the sink. True when the document is
    // whole and the sink took every token; false when the sink stopped (Error() empty) or
    // the text is not JSON (Error() says why).
    bool Read(TSink& sink);

    // A Name's or String's text as UTF-8: escapes read, a \u escape of half a surrogate
    // pair as the three bytes that would encode that unit.
    std::string_view Bytes() const { return bytes_; }
    // The same as UTF-16, worked out when first asked for the token.
    const std::u16string& Text() const;
    // A Number's text.
    std::string_view NumberText() const { return number_; }
    // The line (from 1) where the token being handed on began, or where the error lies.
    std::size_t Line() const { return line_; }
    // Why reading stopped, when the text is not JSON (or a token passes its cap).
    const std::string& Error() const { return error_; }

    // The most the next token may take (see above), for a sink that expects a long one.
    void LimitNextToken(std::size_t bytes);

    // For a sink handed an ObjectStart whose members it can foretell: when the object's text
    // from its '{' on is exactly members (whole members, each one the sink would take, up to
    // one's name and its ':', on one line, no longer than kTokenSlack), takes it at once, as
    // though its tokens had been read and handed on one by one; the member's value then
    // comes next, and may take up to valueLimit bytes (see LimitNextToken). False, and
    // nothing taken, otherwise. Reading an edit that keeps most of a document as it was
    // written, comparing its bytes costs a fraction of reading its tokens.
    bool TakeMembersAhead(std::string_view members, std::size_t valueLimit);

private:
    class TInput;
    class TParser;
    friend class TParser;

    std::optional<TTextStream> own_;
    std::unique_ptr<TInput> input_;
    std::size_t line_ = 1;
    std::string bytes_;
    mutable std::u16string text_;
    mutable bool widened_ = false;
    std::string number_;
    std::string error_;
    bool membersTaken_ = false; // by the sink, at the ObjectStart being handed on
};

} // namespace rgdedit
