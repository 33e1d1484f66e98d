#pragma once

// What a refused run of velkor-patch on one file leaves: nothing written, and one line
// about the file it names.

#include <gtest/gtest.h>

#include <string>

#include "Outcome.h"

// The line's text, or empty when the outcome is not one refusal about subject.
inline std::string RefusedOnce(const cli::TOutcome& outcome, bool written, const std::string& subject)
{
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(written);
    EXPECT_EQ(outcome.messages.size(), 1u);
    if (outcome.messages.size() != 1) return {};
    EXPECT_EQ(outcome.messages[0].subject, subject);
    return outcome.messages[0].text;
}
