// The JSON form of a document: every example file and generated shapes give a valid
// document whose values read back to the file's own bits, of exactly the announced size.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RgdShapes.h"
#include "RgdWriter.h"
#include "TempDir.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "platform/MessageBox.h"

namespace {

namespace fs = std::filesystem;

// Hands every piece to a function, which may refuse it.
class TFunctionSink : public TByteSink {
public:
    explicit TFunctionSink(std::function<bool(std::string_view)> take) : take_(std::move(take)) {}
    // The view does not own its bytes, so a function that wants to keep them has to copy them, as
    // the one in JsonOf does.
    bool Write(std::string_view bytes) override { return take_(bytes); }

private:
    std::function<bool(std::string_view)> take_;
};

// Wraps the function in a sink that lives just for this call. The result is the writer's own:
// false when the sink refused or when there was no tree to write.
bool WriteJson(const TRGDFile& file, std::function<bool(std::string_view)> take)
{
    TFunctionSink sink(std::move(take));
    return rgdjson::WriteJson(file, sink);
}

const fs::path kExamples = fs::path(VELKOR_SOURCE_DIR) / "examples";

// UTF-8 written out here, apart from the program's own, so that the tests check it.
void AppendUtf8(std::string& out, char32_t c)
{
    // Expects a code point, not half of a surrogate pair: a surrogate would be encoded as three
    // bytes here. The callers join or replace surrogates first.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // Five bits go into the lead byte and six into the next: U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Four bits, then six and six: U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Three bits, then three times six: U+1F600 becomes F0 9F 98 80.
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A small strict JSON reader, enough to check the documents: objects keep their order.
// (A member is a struct of its own, declared after the value: a std::pair member of an
// incomplete type does not compile with every standard library.)
struct TJsonMember;
// One struct serves all kinds, and kind tells which field counts. Numbers stay as text so that the
// tests can hand them straight to strtof, without rounding through a double on the way. Strings
// use the same field, so a check that must tell "nan" from a number has to look at kind.
struct TJson {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    std::string text; // a number as written, or a string's UTF-8
    std::vector<TJson> items;
    std::vector<TJsonMember> members;

    const TJson& operator[](std::string_view name) const;
};

struct TJsonMember {
    std::string key;
    TJson value;
};

const TJson& TJson::operator[](std::string_view name) const
{
    // Searches in document order and returns the first match. A repeated key is kept in members,
    // where the checks on the member count would notice it.
    for (const auto& [key, value] : members)
        if (key == name) return value;
    // Static, so the reference stays valid after the return. The caller gets a null value and a
    // recorded failure and can go on with its other checks.
    static const TJson missing;
    ADD_FAILURE() << "no member " << name;
    return missing;
}

class TJsonReader {
public:
    explicit TJsonReader(std::string_view text) : text_(text) {}

    // The whole text as one value and nothing but white space after it.
    std::optional<TJson> ReadDocument()
    {
        // Value steps over white space before the value but not after it, so the space at the end
        // is taken here before the position is compared with the end.
        auto value = Value(0);
        Space();
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void Space()
    {
        // Just the four characters JSON allows; isspace would also let form feeds and vertical
        // tabs through.
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool Take(std::string_view word)
    {
        // Moves on only when the whole word matches, so a failed try costs nothing and the next
        // can follow. At the end of the text substr gives an empty view, which matches no word;
        // at_ never passes the end, where substr would throw.
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    std::optional<TJson> Value(int depth)
    {
        // Bounds the recursion. A nested table costs three levels, its entries array, the entry
        // and the value, so 1000 nested tables need about 3000 and stay within the limit.
        if (depth > 5000) return std::nullopt;
        Space();
        if (at_ >= text_.size()) return std::nullopt;
        TJson value;
        // Kept before Take moves on, since it is what tells true from false afterwards.
        const char c = text_[at_];
        if (Take("null")) return value;
        if (Take("true") || Take("false")) {
            value.kind = TJson::Kind::Bool;
            value.boolean = c == 't';
            return value;
        }
        if (c == '"') {
            value.kind = TJson::Kind::String;
            // The quote is still unread at this point, because String takes the opening one
            // itself.
            if (!String(value.text)) return std::nullopt;
            return value;
        }
        if (c == '[') {
            ++at_;
            value.kind = TJson::Kind::Array;
            Space();
            // An empty array is settled before the loop. Inside the loop a value must follow each
            // comma, so "[1,]" is refused.
            if (Take("]")) return value;
            do {
                auto item = Value(depth + 1);
                if (!item) return std::nullopt;
                value.items.push_back(std::move(*item));
                Space();
            } while (Take(","));
            if (!Take("]")) return std::nullopt;
            return value;
        }
        if (c == '{') {
            ++at_;
            value.kind = TJson::Kind::Object;
            Space();
            if (Take("}")) return value;
            do {
                Space();
                std::string key;
                // String fails on anything but a quote, which refuses bare keys and a comma before
                // the closing brace.
                if (!String(key)) return std::nullopt;
                Space();
                if (!Take(":")) return std::nullopt;
                auto member = Value(depth + 1);
                if (!member) return std::nullopt;
                value.members.push_back({std::move(key), std::move(*member)});
                Space();
            } while (Take(","));
            if (!Take("}")) return std::nullopt;
            return value;
        }
        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::size_t start = at_;
        // Returns how many digits it passed, so that the callers can refuse a missing integer,
        // fraction or exponent part.
        auto digits = [this] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        Take("-");
        // After a leading 0 no more digits are taken. In "01" the 1 is left over, and whoever
        // called Value refuses it as neither a comma, a bracket nor the end.
        if (Take("0")) {
        } else if (digits() == 0) {
            // Also the way out for any character that starts no value at all, since numbers are
            // tried last.
            return std::nullopt;
        }
        if (Take(".") && digits() == 0) return std::nullopt;
        if (Take("e") || Take("E")) {
            // At most one sign: the minus is tried only if there was no plus.
            if (!Take("+")) Take("-");
            if (digits() == 0) return std::nullopt;
        }
        value.kind = TJson::Kind::Number;
        value.text = std::string(text_.substr(start, at_ - start));
        return value;
    }
    std::optional<char32_t> Hex4()
    {
        // Needs all four digits to be there, so the loop can read without checking the end each
        // time. It takes upper and lower case alike.
        if (at_ + 4 > text_.size()) return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= static_cast<char32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                value |= static_cast<char32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                value |= static_cast<char32_t>(h - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }
    // A string, its escapes resolved; raw bytes must be valid UTF-8 and no control.
    bool String(std::string& out)
    {
        if (!Take("\"")) return false;
        while (at_ < text_.size()) {
            // Unsigned, because as a signed char a byte from 0x80 up would be negative and fall
            // under the control character test.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (at_ >= text_.size()) return false;
                const char e = text_[at_++];
                // The two strings run in parallel: the letter's place in this one picks the
                // character from the next. An n is found at 5, where the other holds the line
                // feed.
                const std::string_view simple = "\"\\/bfnrt";
                const std::string_view meant = "\"\\/\b\f\n\r\t";
                if (const auto i = simple.find(e); i != std::string_view::npos) {
                    out.push_back(meant[i]);
                    continue;
                }
                if (e != 'u') return false;
                auto unit = Hex4();
                if (!unit) return false;
                char32_t code = *unit;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // A high surrogate has to be followed at once by a second escape that holds a
                    // low one; alone it is refused.
                    if (!Take("\\u")) return false;
                    const auto low = Hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
                    // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return false;
                }
                AppendUtf8(out, code);
                continue;
            }
            // A UTF-8 sequence: its length from the lead byte, continuation bytes checked.
            int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
            // A count of -1 means a byte that cannot lead a sequence. The lead bytes C0 and C1 are
            // refused as well, since they could only spell ASCII in two bytes.
            if (more < 0 || (more > 0 && c < 0xC2)) return false;
            out.push_back(static_cast<char>(c));
            while (more-- > 0) {
                if (at_ >= text_.size() || (static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80) return false;
                out.push_back(text_[at_++]);
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // Only a view: the text must outlive the reader. The values it returns hold copies and may be
    // kept longer.
    std::string_view text_;
    std::size_t at_ = 0;
};

// What the JSON must say, worked out here on its own from the decoded tree.
std::string Utf8Of(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text) AppendUtf8(out, c);
    return out;
}

// Windows-1252, written out: 0x80-0x9F by table, the five holes as themselves.
std::string FromCp1252(std::string_view bytes)
{
    static const char32_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::u32string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Outside the table the byte's value is already the code point: E9 stays U+00E9, while 80
        // takes entry 0, U+20AC. The unsigned byte above keeps the index from going negative.
        text.push_back(b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : b);
    }
    return Utf8Of(text);
}

std::string FromUtf16(std::u16string_view units)
{
    std::u32string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as a lone one.
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            text.push_back(0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else {
            // A surrogate without its partner becomes the replacement character U+FFFD, and the
            // unit after it is looked at afresh.
            text.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    return Utf8Of(text);
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Lets floats be compared by their bits: == would take 0 and -0 as equal and a NaN as unlike
// itself.
std::uint32_t BitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Checks a JSON table against the decoded table, entry by entry, down the whole tree.
void ExpectTable(const TJson& json, const TRGDRefTable& table, const TRGDDic* dictionary, const std::string& where)
{
    // A failed ASSERT leaves only this call. The caller goes on with its next entry, so one broken
    // table does not hide the others.
    ASSERT_EQ(json.kind, TJson::Kind::Object) << where;
    const TJson& ref = json["ref"];
    if (table.RefText()) {
        ASSERT_EQ(ref.kind, TJson::Kind::String) << where;
        EXPECT_EQ(ref.text, FromCp1252(std::string_view(*table.RefText()))) << where;
    } else {
        EXPECT_EQ(ref.kind, TJson::Kind::Null) << where;
    }
    const TJson& entries = json["entries"];
    ASSERT_EQ(entries.kind, TJson::Kind::Array) << where;
    // Has to stop the call on a mismatch, since the loop indexes the array by the table's own
    // count.
    ASSERT_EQ(entries.items.size(), static_cast<std::size_t>(table.EntryCount())) << where;
    for (std::int32_t i = 0; i < table.EntryCount(); ++i) {
        const TRGDRecord& record = table.Record(i);
        const TJson& entry = entries.items[static_cast<std::size_t>(i)];
        // Grows with the depth, as in "GameData[2][0]", so that a failure names the path to its
        // entry.
        const std::string at = where + "[" + std::to_string(i) + "]";
        ASSERT_EQ(entry.kind, TJson::Kind::Object) << at;
        // Together with the four lookups below, this shows that an entry holds key, name, type and
        // value and nothing more.
        ASSERT_EQ(entry.members.size(), 4u) << at;
        EXPECT_EQ(entry["key"].text, Hex(record.KeyHash())) << at;
        // Asks whether there is a name, not whether it has letters: an empty name in the
        // dictionary must come out as an empty string, and a missing one as null.
        const auto name = dictionary ? dictionary->NameOf(record.KeyHash()) : std::nullopt;
        if (name) {
            EXPECT_EQ(entry["name"].kind, TJson::Kind::String) << at;
            EXPECT_EQ(entry["name"].text, FromCp1252(*name)) << at;
        } else {
            EXPECT_EQ(entry["name"].kind, TJson::Kind::Null) << at;
        }
        const TJson& type = entry["type"];
        const TJson& value = entry["value"];
        switch (record.TypeCode()) {
        case rdtFloat: {
            EXPECT_EQ(type.text, "float") << at;
            const std::uint32_t bits = *record.WordValue();
            float stored;
            std::memcpy(&stored, &bits, sizeof stored);
            // JSON has no numbers for NaN and the infinities, so they are expected as words. NaN
            // is tested first and without its sign, which the text does not keep.
            if (std::isnan(stored)) {
                EXPECT_EQ(value.text, "nan") << at;
            } else if (std::isinf(stored)) {
                EXPECT_EQ(value.text, stored > 0 ? "inf" : "-inf") << at;
            } else {
                ASSERT_EQ(value.kind, TJson::Kind::Number) << at;
                // Compares bits, so the last digit and the sign of a zero both count.
                EXPECT_EQ(BitsOf(std::strtof(value.text.c_str(), nullptr)), bits) << at << " " << value.text;
            }
            break;
        }
        case rdtBool:
            EXPECT_EQ(type.text, "bool") << at;
            ASSERT_EQ(value.kind, TJson::Kind::Bool) << at;
            // The whole word decides: 0x100 is true although its lowest byte is zero.
            EXPECT_EQ(value.boolean, *record.WordValue() != 0) << at;
            break;
        case rdtString:
            EXPECT_EQ(type.text, "string") << at;
            EXPECT_EQ(value.kind, TJson::Kind::String) << at;
            EXPECT_EQ(value.text, FromCp1252(std::string_view(*record.StringValue()))) << at;
            break;
        case rdtWString:
            EXPECT_EQ(type.text, "wstring") << at;
            EXPECT_EQ(value.kind, TJson::Kind::String) << at;
            EXPECT_EQ(value.text, FromUtf16(std::u16string_view(*record.WStringValue()))) << at;
            break;
        case rdtTable:
            EXPECT_EQ(type.text, "table") << at;
            // Stops this table if the child is missing, since the next line dereferences it.
            ASSERT_NE(record.Child(), nullptr) << at;
            ExpectTable(value, *record.Child(), dictionary, at);
            break;
        default:
            // A type code without a name here is written as its decimal number, and its value as
            // null: 99 gives 99 and -7 gives -7.
            EXPECT_EQ(type.kind, TJson::Kind::Number) << at;
            EXPECT_EQ(type.text, std::to_string(record.TypeCode())) << at;
            EXPECT_EQ(value.kind, TJson::Kind::Null) << at;
        }
    }
}

std::string JsonOf(const TRGDFile& file)
{
    std::string out;
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteJson(file, [&out](std::string_view piece) {
        out += piece;
        return true;
    }));
    return out;
}

// Runs the check on a thread with a large stack. The reader above follows nesting by
// recursion, and so does its document's destruction: a document a thousand tables deep
// wants more stack than a sanitizer build's main thread has.
template <typename Check> void OnLargeStack(Check check)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 256 << 20 bytes are 256 MiB.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{256} << 20), 0);
    pthread_t thread;
    // Captures nothing, so it converts to the plain function pointer pthread_create needs; the
    // check travels through the argument instead.
    auto run = [](void* argument) -> void* {
        (*static_cast<Check*>(argument))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, run, &check);
    // Released before the result is asserted, so a failed creation does not leave the attributes
    // behind.
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    // The thread works on this function's own copy of the check, and on what the check refers to
    // by reference, so the call may not return before the thread has ended.
    pthread_join(thread, nullptr);
}

// Loads the file, writes its JSON and checks it whole: valid, the header words, every
// value against the tree, and the size JsonSize announced.
void ExpectFaithfulJson(const std::string& path, const std::shared_ptr<const TRGDDic>& dictionary)
{
    SCOPED_TRACE(path);
    const ScopedMessageBoxHook quiet([](const std::string&, const std::string&) {});
    TRGDFile file(dictionary);
    file.fileName = path;
    ASSERT_EQ(file.Load(), rcOk);
    const std::string json = JsonOf(file);
    const TListingSize size = rgdjson::JsonSize(file);
    EXPECT_EQ(size.bytes, json.size());
    EXPECT_EQ(size.lines, static_cast<std::uint64_t>(std::count(json.begin(), json.end(), '\n')));
    // With true the size is an upper bound: the line count stays exact, while the bytes may be
    // more than are written but not fewer.
    const TListingSize atMost = rgdjson::JsonSize(file, true);
    EXPECT_EQ(atMost.lines, size.lines);
    EXPECT_GE(atMost.bytes, size.bytes);
    // Must come first, because back() on an empty string is undefined.
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.back(), '\n');
    const auto document = TJsonReader(json).ReadDocument();
    ASSERT_TRUE(document) << "not valid JSON:\n" << json.substr(0, 2000);
    ASSERT_EQ(document->members.size(), 2u);
    const TJson& header = (*document)["header"];
    ASSERT_EQ(header.items.size(), 13u);
    // Word k lies at byte 4 * k of the file, so the thirteen words cover its first 52 bytes.
    for (int k = 0; k < 13; ++k) {
        std::uint32_t word = 0;
        std::memcpy(&word, file.Buffer() + 4 * k, 4); // the test machines are little-endian
        EXPECT_EQ(header.items[static_cast<std::size_t>(k)].text, Hex(word)) << "header word " << k;
    }
    ExpectTable((*document)["GameData"], *file.RootTable(), dictionary.get(), "GameData");
}

std::shared_ptr<const TRGDDic> ExamplesDictionary()
{
    auto dictionary = std::make_shared<TRGDDic>();
    EXPECT_EQ(dictionary->LoadFromFile((kExamples / "RGD_DIC.TXT").string()), rcOk);
    return dictionary;
}

TEST(DumpJson, EveryExampleReadsBackToItsOwnBits)
{
    const auto dictionary = ExamplesDictionary();
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        // The folder also holds the dictionary, which is no document to load.
        if (entry.path().extension() != ".rgd") continue;
        ++examples;
        ExpectFaithfulJson(entry.path().string(), dictionary);
        ExpectFaithfulJson(entry.path().string(), nullptr); // without a dictionary: every name null
    }
    // Guards against a folder with too few documents, where the loop would pass with little or
    // nothing checked.
    EXPECT_GE(examples, 5);
}

// Floats of every kind, texts with every character class, a table shared by several
// entries, unknown type codes, deep nesting and names from a dictionary with bytes
// beyond ASCII.
TEST(DumpJson, GeneratedShapesReadBackToTheirOwnBits)
{
    TempDir dir;
    using rgdwriter::Table;
    // Copies the bits as they are, so that NaN patterns and signed zeros can be stated exactly.
    auto wordAsFloat = [](std::uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    Table floats;
    const std::uint32_t specials[] = {0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x7F7FFFFF,
                                      0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00001, 0x3DCCCCCD,
                                      0x4B000001, 0x501502F9, 0x3F800000, 0xBE000000};
    // Runs on through floats and texts, so the two tables share no key. It passes 0x11, 0x22 and
    // 0x33 on the way, so some of the floats also have an entry in the dictionary below.
    std::uint32_t key = 1;
    for (const std::uint32_t bits : specials) floats.Float(key++, wordAsFloat(bits));
    // A fixed seed gives the same numbers on each run and with each library, since the standard
    // lays down this generator's output.
    std::mt19937 random(12345);
    for (int i = 0; i < 2000; ++i) floats.Float(key++, wordAsFloat(static_cast<std::uint32_t>(random())));

    Table texts;
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    texts.String(key++, allBytes);
    texts.String(key++, "");
    texts.String(key++, "quote \" backslash \\ tab \t CR \r LF \n");
    texts.WString(key++, u"");
    texts.WString(key++, u"caf\u00E9 \u20AC \U0001F600 \"\\\t\r\n\u0001");
    texts.WString(key++, std::u16string(u"lone high \xD800 end") + u'\xD800');
    texts.WString(key++, std::u16string(u"lone low \xDC00 and reversed \xDC00\xD800 pair"));
    texts.Bool(key++, 0);
    texts.Bool(key++, 0x100);
    texts.Value(key++, 1, "");
    texts.Value(key++, -7, "");
    texts.Value(key++, 99, "");

    Table shared;
    // Two entries carry the key of a reference, one narrow and one wide. The wide one's text says
    // it must not be taken for the reference.
    shared.String(RefKeyHash, "shared/\x80 table").Float(0x11, 1.5f).WString(RefKeyHash, u"not a ref");
    Table root;
    root.String(RefKeyHash, "root/ref").Nested(0x11, floats).Nested(0x22, texts);
    // The same table three times under one key: each entry has to appear in its own right, with
    // repeated keys kept.
    for (int i = 0; i < 3; ++i) root.Nested(0x33, shared);
    Table deep;
    deep.Float(0x44, 2.5f);
    // Builds from the inside out: each round wraps the table so far in a new one, so the first
    // table ends up 900 levels down.
    for (int level = 0; level < 900; ++level) {
        Table outer;
        outer.Float(0x55, static_cast<float>(level)).Nested(0x66, deep);
        deep = std::move(outer);
    }
    root.Nested(0x77, deep);
    const std::string path = dir.Write("shapes.rgd", rgdwriter::File(root));

    // A dictionary naming some keys, one name with bytes beyond ASCII, one empty.
    const std::string dictionaryPath =
        dir.Write("RGD_DIC.TXT", "#RGD_DIC\r\n0x00000011=speed\r\n0x00000022=na\xEFve \x80\r\n0x00000033=\r\n");
    auto dictionary = std::make_shared<TRGDDic>();
    ASSERT_EQ(dictionary->LoadFromFile(dictionaryPath), rcOk);
    // An empty name has to count as a name here, or the dictionary would not bring that case to
    // ExpectTable.
    ASSERT_TRUE(dictionary->NameOf(0x33).has_value());

    OnLargeStack([&path, &dictionary] {
        ExpectFaithfulJson(path, dictionary);
        ExpectFaithfulJson(path, nullptr);
    });
}

// Tables many entries share are written under each entry, in full; the size is worked out
// once per table, so a file of 2^40 lines is sized at once and a longer chain saturates.
TEST(DumpJson, SharedTablesAreWrittenUnderEachEntryAndSizedOnce)
{
    TempDir dir;
    const std::pair<const char*, std::string> shapes[] = {
        {"shared-table.rgd", rgdshapes::SharedTable()},  {"shared-strings.rgd", rgdshapes::SharedStrings()},
        {"string-at-end.rgd", rgdshapes::StringAtEnd()}, {"unknown-shared.rgd", rgdshapes::UnknownInShared()},
        {"deep.rgd", rgdshapes::Deep(999, 1000)},
    };
    for (const auto& [name, bytes] : shapes) {
        const auto path = dir.Write(name, bytes);
        OnLargeStack([&path] { ExpectFaithfulJson(path, nullptr); });
    }

    const ScopedMessageBoxHook quiet([](const std::string&, const std::string&) {});
    // Each table of the chain is 2 entry lines, its two children and its closing line; with
    // the document's first and last lines, 2^(n + 2) - 1 lines for n doublings.
    for (const auto& [doublings, lines] :
         {std::pair{39, (std::uint64_t{1} << 41) - 1}, std::pair{70, ~std::uint64_t{0}}}) {
        TRGDFile file(std::shared_ptr<const TRGDDic>{});
        file.fileName = dir.Write("doubling.rgd", rgdshapes::Doubling(doublings));
        ASSERT_EQ(file.Load(), rcOk);
        // Only sized, not written: the text would be far too long to build, so the answer must
        // come without walking each repeat.
        const TListingSize size = rgdjson::JsonSize(file);
        // For 39 doublings that is 2^41 - 1 = 2,199,023,255,551 lines. For 70 it would be 2^72 -
        // 1, more than 64 bits hold, so the largest value is expected instead.
        EXPECT_EQ(size.lines, lines) << doublings;
        if (doublings == 70)
            EXPECT_EQ(size.bytes, ~std::uint64_t{0});
        else
            EXPECT_GT(size.bytes, 40 * size.lines);
    }
}

// Each float as the shortest text that reads back to it; the texts scripts rely on.
TEST(DumpJson, FloatsAreTheShortestTextThatReadsBack)
{
    // The words for infinity and NaN carry their quotes here, since they are JSON strings. All the
    // NaN patterns give the same text, so their sign and payload are not kept.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x40200000, "2.5"},     {0xBE000000, "-0.125"},  {0x00000000, "0"},       {0x80000000, "-0.0"},
        {0x3DCCCCCD, "0.1"},     {0x501502F9, "1e+10"},   {0x00000001, "1e-45"},   {0x7F7FFFFF, "3.4028235e+38"},
        {0x44E10000, "1800"},    {0x4B000001, "8388609"}, {0x7F800000, "\"inf\""}, {0xFF800000, "\"-inf\""},
        {0x7FC00000, "\"nan\""}, {0xFFC00001, "\"nan\""}, {0x7F800001, "\"nan\""},
    };
    for (const auto& [bits, expected] : cases) {
        std::string out;
        rgdjson::AppendJsonFloat(out, bits);
        EXPECT_EQ(out, expected) << Hex(bits);
    }
    // For random finite floats: reads back, and is no longer than the fewest significant
    // digits that read back, written as %g writes them.
    std::mt19937 random(99);
    for (int i = 0; i < 20000; ++i) {
        const auto bits = static_cast<std::uint32_t>(random());
        // An exponent field of all ones means an infinity or a NaN, which are written as strings
        // that strtof would not read back.
        if (((bits >> 23) & 0xFF) == 0xFF) continue;
        std::string out;
        rgdjson::AppendJsonFloat(out, bits);
        ASSERT_EQ(BitsOf(std::strtof(out.c_str(), nullptr)), bits) << out;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        char fewest[64] = "";
        // Nine significant digits are enough to tell any two floats apart, so the loop finds a
        // text that reads back by its last round at the latest.
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(fewest, sizeof fewest, "%.*g", digits, static_cast<double>(value));
            if (BitsOf(std::strtof(fewest, nullptr)) == bits) break;
        }
        // Not longer, rather than equal, because %g may use an exponent where plain digits are
        // shorter: 1800 comes from two digits as "1.8e+03", while the writer gives "1800".
        EXPECT_LE(out.size(), std::strlen(fewest)) << out << " vs " << fewest;
    }
}

// The shortest text of a float is the library's std::to_chars, byte for byte: over a
// spread of every sign, exponent and fraction, and at the edges of every exponent. (The
// whole range of floats was held to it when the writer came; bench/README.md.)
TEST(DumpJson, FloatsAreWrittenAsTheLibraryWritesThem)
{
    auto expectSame = [](std::uint32_t bits) {
        if (((bits >> 23) & 0xFF) == 0xFF || bits == 0x80000000u) return; // strings, and "-0.0"
        float value;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        // to_chars writes no terminating zero; the pointer it returns marks the end of the text.
        const std::string library(text, std::to_chars(text, text + sizeof text, value).ptr);
        std::string out;
        rgdjson::AppendJsonFloat(out, bits);
        // Leaves only the lambda on a mismatch, so the loops below go on and report other
        // differing patterns too.
        ASSERT_EQ(out, library) << Hex(bits);
    };
    // The counter has 64 bits because a 32 bit one would wrap round and never pass the limit. The
    // step is odd, so the lowest bits of the fraction change as well; about a million patterns are
    // tried.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) expectSame(static_cast<std::uint32_t>(bits));
    // Stops before 255, the exponent field of the infinities and NaNs. Two signs and eight
    // fractions for each of the 255 fields make 4080 patterns.
    for (std::uint32_t field = 0; field < 255; ++field)
        for (const std::uint32_t sign : {0u, 0x80000000u})
            for (const std::uint32_t fraction : {0u, 1u, 2u, 3u, 0x400000u, 0x7FFFFDu, 0x7FFFFEu, 0x7FFFFFu})
                expectSame(sign | field << 23 | fraction);
    // All of these are exact as floats. They cross the point where the shorter form changes: 10000
    // stays in digits, while 100000 becomes "1e+05".
    for (std::uint32_t whole = 0; whole < 300000; ++whole) expectSame(BitsOf(static_cast<float>(whole)));
}

TEST(DumpJson, StringsAreEscapedAndDecoded)
{
    const std::pair<std::string, std::string> narrow[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\t\r\n\b\f\x01\x1F\x7F", "\"\\t\\r\\n\\b\\f\\u0001\\u001F\x7F\""},
        {"\x80\x81\x8D\x8F\x90\x9D\x9F", "\"\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xB8\""},
        {"\xA0\xE9\xFF", "\"\xC2\xA0\xC3\xA9\xC3\xBF\""},
    };
    for (const auto& [text, expected] : narrow) {
        std::string out;
        rgdjson::AppendJsonString(out, std::string_view(text));
        EXPECT_EQ(out, expected);
    }
    // Lone surrogates become EF BF BD. In D800 D800 DC00 only the first is alone, and the other
    // two form U+10000. One literal is split before its b because a \x escape would take that
    // letter as another hex digit.
    const std::pair<std::u16string, std::string> wide[] = {
        {u"", "\"\""},
        {u"\u00E9\u20AC", "\"\xC3\xA9\xE2\x82\xAC\""},
        {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {std::u16string(1, u'\xD800'), "\"\xEF\xBF\xBD\""},
        {std::u16string(u"a\xDC00"
                        u"b"),
         "\"a\xEF\xBF\xBD"
         "b\""},
        {std::u16string(u"\xDC00\xD800"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {std::u16string(u"\xD800\xD800\xDC00"), "\"\xEF\xBF\xBD\xF0\x90\x80\x80\""},
        {u"\"\\\n", "\"\\\"\\\\\\n\""},
    };
    for (const auto& [text, expected] : wide) {
        std::string out;
        // The type of the view chooses how the text is decoded: 16 bit units are read as UTF-16,
        // the bytes above as Windows-1252.
        rgdjson::AppendJsonString(out, std::u16string_view(text));
        EXPECT_EQ(out, expected);
    }
}

// A sink that refuses stops the writing; nothing loaded writes nothing and sizes 0.
TEST(DumpJson, StopsWhenTheSinkRefusesAndWritesNothingWithoutATree)
{
    TRGDFile empty(std::shared_ptr<const TRGDDic>{});
    EXPECT_EQ(rgdjson::JsonSize(empty).bytes, 0u);
    EXPECT_EQ(rgdjson::JsonSize(empty).lines, 0u);
    // This sink takes everything, so false here means that there was nothing to write, not that a
    // piece was refused.
    EXPECT_FALSE(WriteJson(empty, [](std::string_view) { return true; }));

    TempDir dir;
    rgdwriter::Table root;
    for (std::uint32_t i = 0; i < 100000; ++i) root.Float(i, 1.0f); // several blocks of JSON
    TRGDFile file(std::shared_ptr<const TRGDDic>{});
    file.fileName = dir.Write("big.rgd", rgdwriter::File(root));
    ASSERT_EQ(file.Load(), rcOk);
    int calls = 0;
    // Takes the first piece and refuses the second. The file must be large enough for more than
    // one piece, or the refusal would never be reached.
    EXPECT_FALSE(WriteJson(file, [&calls](std::string_view) { return ++calls < 2; }));
    // Exactly two calls: after a refusal the writer may not offer anything more.
    EXPECT_EQ(calls, 2);
}

} // namespace
