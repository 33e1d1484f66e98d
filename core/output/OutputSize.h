#pragma once

// Whether a document's listing or JSON document is within a limit, told as cheaply as can be.

#include <functional>
#include <optional>

#include "gamedata/RgdCommon.h"

class TRGDFile;

// The two forms a document is written in.
enum class TOutputForm { Listing, Json };

struct TSizeWithin {
    TListingSize size;  // the size that settled it: the bound, or the exact size
    bool exact = false; // size is the exact size
    bool within = false;
};

// A bound first, and the exact size only when the bound does not settle the question: the
// exact size costs nearly as much as writing the document, the quick bound (worked out
// without naming a key or writing a value, and no smaller than the exact size) a fraction
// of it, and for all but freak files the bound settles it. within(size) tells whether a
// size is within the limit; a bound settles it when within takes it, so a bound no smaller
// than the exact size suits a limit on the size, and one no larger (such as a part of the
// document already met) suits a limit the size gives. The bound is the one given, or else
// the form's quick bound. When the result is not within, its size is the exact one.
TSizeWithin SizeWithin(const TRGDFile& file, TOutputForm form, const std::function<bool(const TListingSize&)>& within,
                       std::optional<TListingSize> bound = std::nullopt);
