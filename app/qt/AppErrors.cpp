#include "AppErrors.h"

QString CurrentExceptionMessage() noexcept
{
    const std::string text = CurrentExceptionText();
    try {
        return QtText(text);
    } catch (...) {
        // Memory is short: the box goes without a text.
        return {};
    }
}
