#pragma once

#include "WindowErrors.h"

#include <QString>

#include <string_view>

// The shared error texts and names as Qt text: they are UTF-8.
inline QString QtText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The error box's text for the exception being handled (see CurrentExceptionText). Call it
// only inside a catch block.
QString CurrentExceptionMessage() noexcept;
