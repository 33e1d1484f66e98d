// The progress bar's text: files, megabytes, and once there is a rate, the time left; the
// counts of the lines of a run.

#include <gtest/gtest.h>

#include <cstdint>

#include "Progress.h"

namespace {

TEST(DumpProgress, ShowsFilesMegabytesRateAndTimeLeft)
{
    using cli::TReporter;
    EXPECT_EQ(TReporter::ProgressText("velkor-dump", 0, 2, 0, 0, 0.0), "velkor-dump: 0/2 files, 0.0/0.0 MB");
    // No rate before half a second or before the first bytes.
    EXPECT_EQ(TReporter::ProgressText("velkor-dump", 1, 10, 5000000, 65000000, 0.4),
              "velkor-dump: 1/10 files, 5.0/65.0 MB");
    EXPECT_EQ(TReporter::ProgressText("velkor-dump", 0, 10, 0, 65000000, 3.0), "velkor-dump: 0/10 files, 0.0/65.0 MB");
    EXPECT_EQ(TReporter::ProgressText("velkor-dump", 120, 5000, 1600000, 65000000, 1.0),
              "velkor-dump: 120/5000 files, 1.6/65.0 MB, 1.6 MB/s, 0:40 left");
    EXPECT_EQ(TReporter::ProgressText("velkor-dump", 10, 5000, 1000000, 1000000000, 10.0),
              "velkor-dump: 10/5000 files, 1.0/1000.0 MB, 0.1 MB/s, 166:30 left");
    // Files that grew since they were counted leave no time, never a negative one.
    EXPECT_EQ(TReporter::ProgressText("velkor-dump", 3, 3, 2000000, 1000000, 2.0),
              "velkor-dump: 3/3 files, 2.0/1.0 MB, 1.0 MB/s, 0:00 left");
}

} // namespace

// The counts of a run's lines: the noun agrees with the number, and a folder run's
// numbers go in threes, whatever the locale.
TEST(DumpProgress, CountsAgreeAndGroup)
{
    struct TCase {
        std::uint64_t count;
        bool grouped;
        const char* text;
    };
    const TCase cases[] = {
        {0, false, "0 values changed"},
        {1, false, "1 value changed"},
        {2, false, "2 values changed"},
        {1234, false, "1234 values changed"},
        {1, true, "1 value changed"},
        {999, true, "999 values changed"},
        {1000, true, "1,000 values changed"},
        {1234567, true, "1,234,567 values changed"},
        {18446744073709551615u, true, "18,446,744,073,709,551,615 values changed"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(cli::CountText(c.count, "value changed", "values changed", c.grouped), c.text);
    EXPECT_EQ(cli::GroupedNumber(100000), "100,000");
    EXPECT_EQ(cli::GroupedNumber(0), "0");
}
