// velkor-dump's command line: sizes, job counts, formats and their wrong forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace {

using dump::ParseArguments;
using dump::ParseSize;

TEST(DumpOptions, SizesTakeBinarySuffixes)
{
    // Sizes from 2^32 up are shifted as std::uint64_t, since 64 << 30 is 2^36 and would not fit a
    // 32-bit int. The largest whole T count is 16777215, because 2^24 times 2^40 is 2^64, one past
    // the range.
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0", 0},
        {"4096", 4096},
        {"1K", 1024},
        {"1k", 1024},
        {"3M", 3u << 20},
        {"64G", std::uint64_t{64} << 30},
        {"2t", std::uint64_t{2} << 40},
        {"18446744073709551615", ~std::uint64_t{0}},
        {"16777215T", std::uint64_t{16777215} << 40},
        {"16777216T", std::nullopt}, // 2^64
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"K", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5G", std::nullopt},
        {"1KB", std::nullopt},
        {"1 K", std::nullopt},
        {"1P", std::nullopt},
    };
    // The brackets keep the empty text visible in a failure message.
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseSize(text), expected) << "[" << text << "]";
}

TEST(DumpOptions, ReadsTheNewOptionsAndRefusesTheirWrongForms)
{
    std::string error;
    // Values come both as the next word and after "=", and the words left over become the inputs
    // in their order.
    auto options =
        ParseArguments({"--out-dir", "out", "-j", "3", "--format", "json", "--max-output=2M", "-q", "a", "b"}, error);
    // ASSERT ends the test here, so the lines below never dereference an empty optional.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->jobs, 3u);
    EXPECT_EQ(options->format, dump::TFormat::Json);
    EXPECT_EQ(options->maxOutput, 2u << 20);
    EXPECT_TRUE(options->quiet);
    EXPECT_EQ(options->inputs, (std::vector<std::string>{"a", "b"}));

    // The short and long spellings count as one option, so the second is refused instead of
    // replacing the first.
    options = ParseArguments({"-j7", "--jobs=8", "a"}, error);
    EXPECT_FALSE(options) << "-j given twice";
    options = ParseArguments({"-j7", "--format=text", "a"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->jobs, 7u);
    EXPECT_EQ(options->format, dump::TFormat::Text);
    EXPECT_EQ(options->maxOutput, dump::kDefaultMaxOutput);
    EXPECT_EQ(dump::kDefaultMaxOutput, std::uint64_t{64} << 30);
    EXPECT_FALSE(options->quiet);

    // A repeat is refused even when both values agree, as with --format=json twice.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"-j", "0", "a"},
             {"-j", "1025", "a"},
             {"-j", "x", "a"},
             {"-j", "-1", "a"},
             {"-j"},
             {"--format", "xml", "a"},
             {"--format", "JSON", "a"},
             {"--max-output", "12X", "a"},
             {"--max-output", "", "a"},
             {"--max-output=1G", "--max-output", "2G", "a"},
             {"--out-dir", "o", "--format=json", "--format=json", "a"},
         }) {
        // Cleared for each row, so a message left by the row before cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(ParseArguments(wrong, error)) << wrong.front();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
