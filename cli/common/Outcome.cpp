#include "Outcome.h"

#include <utility>

namespace cli {

namespace {

thread_local TOutcome* tOutcome = nullptr;
thread_local const std::string* tSubject = nullptr;

} // namespace

TMessageCapture::TMessageCapture(TOutcome& outcome, const std::string& subject)
    : previousOutcome_(std::exchange(tOutcome, &outcome)), previousSubject_(std::exchange(tSubject, &subject))
{
}

TMessageCapture::~TMessageCapture()
{
    tOutcome = previousOutcome_;
    tSubject = previousSubject_;
}

bool TMessageCapture::Capture(const std::string& text)
{
    if (tOutcome == nullptr) return false;
    tOutcome->messages.push_back({*tSubject, text});
    return true;
}

} // namespace cli
