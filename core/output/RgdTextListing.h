#pragma once

// The text listing of a game-data file: a header block of sixteen lines that shows the
// file's first 52 bytes as thirteen words, then one line per value in the walk's order
// (see gamedata/RgdWalk.h), with a reference line where a nested table begins.
//
// Lines go to a byte sink with a break of CR LF between two lines and none after the last,
// the bytes of the listing saved as a text file; a line-list sink takes each line apart.
// Every writer returns false when the sink refused a piece (or, for the whole listing,
// when there is nothing to list), true otherwise.
//
// The sizes are worked out by the same piece functions that write the lines, once per
// distinct table (a shared table's lines differ only in the name before them), so a size
// is that of the output to the byte however often tables are shared, and costs one pass
// over the decoded tables.

#include <cstdint>
#include <string>

#include "gamedata/RgdFile.h"
#include "output/RgdTextParts.h"

class TByteSink;
class TRGDRecord;
class TRGDRefTable;

namespace rgdtextlisting {

// The header block and the tree, as ListToStrings (output/RgdListing.h) lists them; false, writing
// nothing, when the file has no header block to list (no buffer, no root table).
bool WriteListing(const TRGDFile& file, TByteSink& sink);
// The sixteen header lines; false, writing nothing, as for WriteListing.
bool WriteHeader(const TRGDFile& file, TByteSink& sink);
// A table's reference line (a nested table's) and its records' lines.
bool WriteTable(const TRGDRefTable& table, TByteSink& sink);
// A record's lines as its table lists them: its value line, its nested table's lines, or
// none for a reference text.
bool WriteRecord(const TRGDRecord& record, TByteSink& sink);
// A record's one value line: its name (or "(null)"), " = " and its value.
bool WriteValueLine(const TRGDRecord& record, TByteSink& sink);

// What follows the name on a record's value line: " = " and its value (or the marks of an
// unknown type or a value building did not reach), as the lines above have it; and on a
// nested table's opening line, " = Reference([[TEXT]])".
void AppendValue(std::string& out, const TRGDRecord& record);
void AppendReference(std::string& out, const TRGDRefTable& table);

// The size of WriteListing's output; {0, 0} when it writes nothing. With atMost, a size
// no smaller, worked out without naming a key or writing a value (every name part counted
// as the longest the dictionary gives, every value as the longest its type and length
// allow): far cheaper, and for all but freak files far below any limit.
TListingSize ListingSize(const TRGDFile& file, bool atMost);
// A size no smaller than ListingSize(file, true) gives once any dictionary whose names are
// at most longestName characters is attached, and as cheap: worked out as well before the
// dictionary is in, for a check that need not wait for it.
TListingSize ListingSizeForAnyNames(const TRGDFile& file, std::size_t longestName);
// The size of WriteTable's output.
TListingSize TableSize(const TRGDRefTable& table, bool atMost);

} // namespace rgdtextlisting
