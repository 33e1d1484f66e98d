// The line-list operations of the listing: each writes its lines through the text listing's
// writers (output/RgdTextListing.h) into the line list, one Add a line.

#include "output/RgdListing.h"

#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "output/ByteSink.h"
#include "output/RgdTextListing.h"

namespace {

// Lets write put its lines into the list.
template <class Write> void ToLines(TStrings& lines, Write&& write)
{
    TLineListSink sink(lines);
    write(sink);
    // The writers put a break before each line but the first, so none follows the last one; this
    // call tells the sink that the last line is complete.
    sink.Finish();
}

} // namespace

TStatus ListHeader(const TRGDFile& file, TStrings* lines)
{
    if (lines == nullptr) return rcBadArgument;
    // The lambda below drops WriteHeader's bool, so a file that cannot be listed has to be turned
    // away here to reach the caller as a status.
    if (file.Buffer() == nullptr || file.RootTable() == nullptr || file.Size() < TRGDFile::RootTableOffset)
        return rcNotReady;
    ToLines(*lines, [&file](TByteSink& sink) { rgdtextlisting::WriteHeader(file, sink); });
    return rcOk;
}

TStatus ListToStrings(const TRGDFile& file, TStrings* lines)
{
    if (lines == nullptr) return rcBadArgument;
    if (file.RootTable() == nullptr) return rcNotReady;
    const TStatus status = ListHeader(file, lines);
    // ListHeader fails before it adds a line, so an error leaves the list as it was.
    if (status != rcOk) return status;
    // The tree gets a sink and writer of its own and starts without a break; ListingSize still
    // counts one between header and tree.
    return ListToStrings(*file.RootTable(), lines);
}

TListingSize ListingSize(const TRGDFile& file)
{
    return rgdtextlisting::ListingSize(file, false);
}

TListingSize ListingSizeAtMost(const TRGDFile& file)
{
    return rgdtextlisting::ListingSize(file, true);
}

TListingSize ListingSizeForAnyNames(const TRGDFile& file, std::size_t longestName)
{
    // Each name part counts as the larger of 14 and longestName + 4 bytes: 24 for 20, but 14 for
    // 5.
    return rgdtextlisting::ListingSizeForAnyNames(file, longestName);
}

TStatus ListToStrings(const TRGDRefTable& table, TStrings* lines)
{
    if (lines == nullptr) return rcBadArgument;
    ToLines(*lines, [&table](TByteSink& sink) { rgdtextlisting::WriteTable(table, sink); });
    return rcOk;
}

TListingSize ListingSize(const TRGDRefTable& table, bool atMost)
{
    return rgdtextlisting::TableSize(table, atMost);
}

TStatus ListToStrings(const TRGDRecord& record, TStrings* lines)
{
    if (lines == nullptr) return rcBadArgument;
    ToLines(*lines, [&record](TByteSink& sink) { rgdtextlisting::WriteRecord(record, sink); });
    return rcOk;
}

TStatus ListValueToStrings(const TRGDRecord& record, TStrings* lines)
{
    if (lines == nullptr) return rcBadArgument;
    // Unlike the record overload of ListToStrings, this gives a reference text its line too, and a
    // nested table only its reference, without the lines below it.
    ToLines(*lines, [&record](TByteSink& sink) { rgdtextlisting::WriteValueLine(record, sink); });
    return rcOk;
}
