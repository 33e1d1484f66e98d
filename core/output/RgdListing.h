#pragma once

// The text listing as a list of lines: a document's, a table's or a record's lines, one Add
// a line, and the size of a document's listing worked out without writing it. These sit on
// the text listing's writers (output/RgdTextListing.h) for callers that hold a line list,
// such as the window's text area.

#include <cstdint>

#include "common/Status.h"
#include "gamedata/RgdCommon.h"

class TRGDFile;
class TRGDRecord;
class TRGDRefTable;
class TStrings;

// The sixteen header lines: rcBadArgument without lines, rcNotReady without a buffer or a
// root table.
TStatus ListHeader(const TRGDFile& file, TStrings* lines);
// The header lines, then the tree: rcBadArgument without lines, rcNotReady without a root
// table.
TStatus ListToStrings(const TRGDFile& file, TStrings* lines);
// A table's reference line (for a nested table) and its records' lines.
TStatus ListToStrings(const TRGDRefTable& table, TStrings* lines);
// A record's part of the listing: its value line, its nested table's lines, nothing for a
// reference text, or one line ending in " !!!UNKNOWN!!!" for an unknown type.
TStatus ListToStrings(const TRGDRecord& record, TStrings* lines);
// One line: the record's name (or "(null)"), " = " and its value. Always rcOk for a list.
TStatus ListValueToStrings(const TRGDRecord& record, TStrings* lines);

// The size of what ListToStrings appends for the document, worked out from the tree
// without listing it; {0, 0} without a root table.
TListingSize ListingSize(const TRGDFile& file);
// A size no smaller than ListingSize's, worked out without naming a key or writing a
// value: every name part counted as the longest the dictionary gives, every value as the
// longest its type and length allow. It costs a fraction of ListingSize, which does nearly
// all the work of the listing itself, and for all but freak files it is far below any
// limit; so a caller that only needs to know that a listing fits asks this first and works
// out the exact size only when this one does not fit.
TListingSize ListingSizeAtMost(const TRGDFile& file);
// A size no smaller than ListingSizeAtMost's once any dictionary whose names are at most
// longestName characters is attached, and as cheap. It can be worked out before the
// dictionary is in: a caller that reads the dictionary meanwhile asks this first.
TListingSize ListingSizeForAnyNames(const TRGDFile& file, std::size_t longestName);
// The size of what ListToStrings appends for the table: its lines, and their bytes with
// CR LF between them. Worked out once per distinct table, without listing; saturates at
// UINT64_MAX. With atMost, a size no smaller (as ListingSizeAtMost).
TListingSize ListingSize(const TRGDRefTable& table, bool atMost = false);
