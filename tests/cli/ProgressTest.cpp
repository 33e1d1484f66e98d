// The progress bar's text: files, megabytes, and once there is a rate, the time left.

#include <gtest/gtest.h>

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
