/*
 * Turns a loaded game-data tree into JSON text, and works out the size of that text without
 * keeping it. Small appenders escape characters, convert Windows-1252 and UTF-16 to UTF-8 and
 * format words and floats; the fixed punctuation and the start of each table and entry are built
 * on top of them. The writer and the sizer both walk the tree from the root with an explicit stack
 * and put the same parts together in the same order, so a change to the order in one walk must be
 * made in the other. The writer expands a shared table each time it is reached, while the sizer
 * remembers its total.
 */
#include "Json.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "platform/CodePage.h"

namespace dump {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Appends exactly twelve characters, quotes included, highest hex digit first: 0x11 gives
// "0x00000011". The array has no terminating zero, so it is appended by its length.
void AppendHexWord(std::string& out, std::uint32_t value)
{
    char text[12] = {'"', '0', 'x'};
    for (int i = 0; i < 8; ++i) text[3 + i] = kHexDigits[(value >> (28 - 4 * i)) & 0xF];
    text[11] = '"';
    out.append(text, sizeof text);
}

// Appends one code point as one to four bytes, six bits to each trailing byte. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, that is E2 82 AC. Surrogates are not
// checked for here; the UTF-16 caller replaces unpaired ones first.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One character inside a JSON string: quote, backslash and the controls below 0x20
// escaped, everything else as UTF-8.
void AppendJsonChar(std::string& out, char32_t c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out.push_back(kHexDigits[c >> 4]);
        out.push_back(kHexDigits[c & 0xF]);
        return;
    }
    AppendUtf8(out, c);
}

void AppendOptionalString(std::string& out, const std::optional<std::string_view>& text)
{
    if (text)
        AppendJsonString(out, *text);
    else
        out += "null";
}

// The parts of the document. Every piece of text is made by these, for writing and for
// sizing alike, so the two cannot disagree.
class TJsonParts {
public:
    // Only the pointer is kept, so the dictionary must outlive this object. Null is allowed and
    // makes every entry's name null.
    explicit TJsonParts(const TRGDDic* dictionary) : dictionary_(dictionary) {}

    // The line break goes before an entry, not after it, so the last entry of a table is left
    // without a trailing comma.
    static constexpr std::string_view kFirstSeparator = "\n";
    static constexpr std::string_view kSeparator = ",\n";
    static constexpr std::string_view kTableEnd = "\n]}";
    static constexpr std::string_view kEntryEnd = "}";
    static constexpr std::string_view kDocumentEnd = "}\n";

    // Reads 52 bytes from the buffer, which must not be null; both callers check that first.
    static void DocumentStart(std::string& out, const char* buffer)
    {
        out += "{\"header\":[";
        for (int k = 0; k < 13; ++k) {
            if (k > 0) out += ',';
            std::uint32_t word = 0;
            // Puts the word together from its last byte down, as little-endian whatever the host:
            // 52 65 6C 69 becomes 0x696C6552. The cast keeps bytes from 0x80 up from being
            // sign-extended into the higher bits.
            for (int b = 3; b >= 0; --b) word = word << 8 | static_cast<unsigned char>(buffer[4 * k + b]);
            AppendHexWord(out, word);
        }
        out += "],\n\"";
        out += kRootTableName;
        out += "\":";
    }

    // Leaves the entries array open; kTableEnd closes both the array and the object.
    static void TableStart(std::string& out, const TRGDRefTable& table)
    {
        out += "{\"ref\":";
        if (const auto& ref = table.RefText())
            AppendJsonString(out, std::string_view(*ref));
        else
            out += "null";
        out += ",\"entries\":[";
    }

    // {"key":"0x...","name":...,"type":...,"value": up to the value.
    void EntryStart(std::string& out, const TRGDRecord& record) const
    {
        out += "{\"key\":";
        AppendHexWord(out, record.KeyHash());
        out += ",\"name\":";
        AppendOptionalString(out, dictionary_ ? dictionary_->NameOf(record.KeyHash()) : std::nullopt);
        out += ",\"type\":";
        switch (record.TypeCode()) {
        case rdtFloat:
            out += "\"float\"";
            break;
        case rdtBool:
            out += "\"bool\"";
            break;
        case rdtString:
            out += "\"string\"";
            break;
        case rdtWString:
            out += "\"wstring\"";
            break;
        case rdtTable:
            out += "\"table\"";
            break;
        // A type code without a name here is written as a bare number, so a reader can tell it
        // from the quoted names.
        default: {
            char text[16];
            const auto result = std::to_chars(text, text + sizeof text, record.TypeCode());
            out.append(text, result.ptr);
        }
        }
        out += ",\"value\":";
    }

    // The value of an entry that is not a table; null for an unknown type (nothing is
    // read for it) and for a value that building did not reach.
    static void ScalarValue(std::string& out, const TRGDRecord& record)
    {
        switch (record.TypeCode()) {
        case rdtFloat:
            if (const auto word = record.WordValue()) {
                AppendJsonFloat(out, *word);
                return;
            }
            break;
        case rdtBool:
            if (const auto word = record.WordValue()) {
                // Any nonzero word counts as true, not just 1.
                out += *word != 0 ? "true" : "false";
                return;
            }
            break;
        case rdtString:
            if (const auto text = record.StringValue()) {
                AppendJsonString(out, std::string_view(*text));
                return;
            }
            break;
        case rdtWString:
            if (const auto text = record.WStringValue()) {
                AppendJsonString(out, std::u16string_view(*text));
                return;
            }
            break;
        default:
            break;
        }
        out += "null";
    }

private:
    const TRGDDic* dictionary_;
};

// Compares against the maximum less b, which cannot wrap, before adding; a sum that would pass
// 2^64 - 1 stays there.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Pieces go out in blocks of about this size.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

} // namespace

void AppendJsonFloat(std::string& out, std::uint32_t bits)
{
    // An exponent of all ones marks infinity or NaN, which JSON numbers cannot express, hence the
    // quoted strings. A nonzero mantissa means NaN, whose sign is dropped.
    if (((bits >> 23) & 0xFF) == 0xFF) {
        if ((bits & 0x7FFFFF) != 0)
            out += "\"nan\"";
        else
            out += (bits >> 31) != 0 ? "\"-inf\"" : "\"inf\"";
        return;
    }
    // Negative zero as "-0.0": many readers take "-0" for the integer 0 and lose its sign.
    if (bits == 0x80000000u) {
        out += "-0.0";
        return;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char text[32];
    // Without a format or precision, to_chars gives the shortest text that reads back to the same
    // float, whatever the locale: bits 0x40200000 give 2.5.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendJsonString(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII is the same in both encodings and is copied directly. The rest needs an
        // escape or a conversion: byte 0x80 is U+20AC in Windows-1252 and goes out as three bytes.
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\')
            out.push_back(c);
        else
            AppendJsonChar(out, Cp1252ToUnicode(byte));
    }
    out.push_back('"');
}

void AppendJsonString(std::string& out, std::u16string_view text)
{
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t c = unit;
        // A high surrogate counts as a pair only when a low one follows, and the bound is tested
        // before that unit is read. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
        // the extra step skips the low half. A half left over falls to the next branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendJsonChar(out, c);
    }
    out.push_back('"');
}

TListingSize JsonSize(const TRGDFile& file)
{
    const TRGDRefTable* root = file.RootTable();
    if (root == nullptr || file.Buffer() == nullptr) return {};
    const TJsonParts parts(file.Dictionary());
    // Lines are counted by their line ends: the document ends with one, and no value holds
    // a raw one (they are escaped).
    auto add = [](TListingSize& to, const TListingSize& more) {
        to.lines = SaturatingAdd(to.lines, more.lines);
        to.bytes = SaturatingAdd(to.bytes, more.bytes);
    };
    auto fixed = [](std::string_view text) {
        return TListingSize{static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')), text.size()};
    };
    std::string scratch;
    // Builds a piece in the shared scratch string only to count it; clearing it first keeps one
    // piece out of the next one's count.
    auto measure = [&scratch, &fixed](auto&& write) {
        scratch.clear();
        write(scratch);
        return fixed(scratch);
    };

    // Each table's size, from its start to the end of its closing bracket, worked out
    // children first on a stack of our own (tables may nest deep), and kept for every
    // other entry that reaches the same table.
    std::unordered_map<const TRGDRefTable*, TListingSize> sizes;
    // next is the entry to count now, and size the total of the table's start and the entries
    // before it.
    struct Frame {
        const TRGDRefTable* table;
        std::int32_t next;
        TListingSize size;
    };
    std::vector<Frame> stack;
    // Begins a table with the size of its opening text. Without a ref or entries that is 23 bytes,
    // and the closing part brings the table to 26 bytes and one line.
    auto open = [&](const TRGDRefTable* table) {
        stack.push_back({table, 0, measure([table](std::string& out) { TJsonParts::TableStart(out, *table); })});
    };
    open(root);
    while (true) {
        Frame& frame = stack.back();
        if (frame.next < frame.table->EntryCount()) {
            const TRGDRecord& record = frame.table->Record(frame.next);
            const TRGDRefTable* child = record.Child();
            TListingSize entry = fixed(frame.next == 0 ? TJsonParts::kFirstSeparator : TJsonParts::kSeparator);
            add(entry, measure([&](std::string& out) { parts.EntryStart(out, record); }));
            if (child != nullptr) {
                const auto known = sizes.find(child);
                // The entry is left uncounted and next stays put, so when the child is finished
                // the same entry is measured afresh and finds the child's size in the map. Adding
                // anything to frame.size before this point would count it twice.
                if (known == sizes.end()) {
                    open(child); // frame is no longer valid; this entry is looked at again after
                    continue;
                }
                add(entry, known->second);
            } else {
                add(entry, measure([&record](std::string& out) { TJsonParts::ScalarValue(out, record); }));
            }
            add(entry, fixed(TJsonParts::kEntryEnd));
            add(frame.size, entry);
            ++frame.next;
            continue;
        }
        // Size and table are copied out before the pop, which destroys the frame they come from.
        TListingSize size = frame.size;
        add(size, fixed(TJsonParts::kTableEnd));
        const TRGDRefTable* table = frame.table;
        stack.pop_back();
        // The root has no parent entry to look it up, so its total goes straight into the
        // document's.
        if (stack.empty()) {
            TListingSize document =
                measure([&file](std::string& out) { TJsonParts::DocumentStart(out, file.Buffer()); });
            add(document, size);
            add(document, fixed(TJsonParts::kDocumentEnd));
            return document;
        }
        sizes.emplace(table, size);
    }
}

bool WriteJson(const TRGDFile& file, const TByteSink& sink)
{
    const TRGDRefTable* root = file.RootTable();
    if (root == nullptr || file.Buffer() == nullptr) return false;
    const TJsonParts parts(file.Dictionary());
    std::string out;
    out.reserve(kBlockSize + 4096);
    // Hands over the text once it holds at least the given number of bytes. The buffer is emptied
    // even when the sink refuses, as the caller then gives up.
    auto flush = [&out, &sink](std::size_t atLeast) {
        if (out.size() < atLeast) return true;
        const bool ok = sink(out);
        out.clear();
        return ok;
    };

    TJsonParts::DocumentStart(out, file.Buffer());
    TJsonParts::TableStart(out, *root);
    // Tables are written on a stack of our own: they may nest deep.
    struct Frame {
        const TRGDRefTable* table;
        std::int32_t next;
    };
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        // Checked once per step, so a piece can exceed the block size by whatever one step adds,
        // such as a long string. After a refusal the sink may already hold the beginning of the
        // document.
        if (!flush(kBlockSize)) return false;
        Frame& frame = stack.back();
        if (frame.next >= frame.table->EntryCount()) {
            out += TJsonParts::kTableEnd;
            stack.pop_back();
            // A nested table is the value of an entry in its parent, and that entry's object is
            // still open and is closed here; the root closes the document instead.
            out += stack.empty() ? TJsonParts::kDocumentEnd : TJsonParts::kEntryEnd;
            continue;
        }
        const TRGDRecord& record = frame.table->Record(frame.next);
        out += frame.next == 0 ? TJsonParts::kFirstSeparator : TJsonParts::kSeparator;
        // Advanced before a child is pushed, since the push may move the stack and leave frame
        // dangling; the parent then resumes at its following entry. The separator above needs the
        // old value.
        ++frame.next;
        parts.EntryStart(out, record);
        const TRGDRefTable* child = record.Child();
        if (child != nullptr) {
            TJsonParts::TableStart(out, *child);
            stack.push_back({child, 0}); // frame is no longer valid
        } else {
            TJsonParts::ScalarValue(out, record);
            out += TJsonParts::kEntryEnd;
        }
    }
    // Sends what is left; with nothing buffered the sink is not called.
    return flush(1);
}

} // namespace dump
