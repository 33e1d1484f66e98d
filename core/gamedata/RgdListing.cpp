// The listing operations of the file, its tables and its records: each writes its lines
// through the text listing (output/RgdTextListing.h) into the line list, one Add a line.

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
    sink.Finish();
}

} // namespace

TStatus TRGDFile::ListHeader(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    if (!buffer_ || !rootTable_ || size_ < RootTableOffset) return rcNotReady;
    ToLines(*lines, [this](TByteSink& sink) { rgdtextlisting::WriteHeader(*this, sink); });
    return rcOk;
}

TStatus TRGDFile::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    if (!rootTable_) return rcNotReady;
    const TStatus status = ListHeader(lines);
    if (status != rcOk) return status;
    return rootTable_->ToStrings(lines);
}

TListingSize TRGDFile::ListingSize() const
{
    return rgdtextlisting::ListingSize(*this, false);
}

TListingSize TRGDFile::ListingSizeAtMost() const
{
    return rgdtextlisting::ListingSize(*this, true);
}

TStatus TRGDRefTable::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    ToLines(*lines, [this](TByteSink& sink) { rgdtextlisting::WriteTable(*this, sink); });
    return rcOk;
}

TListingSize TRGDRefTable::ListingSize(bool atMost) const
{
    return rgdtextlisting::TableSize(*this, atMost);
}

TStatus TRGDRecord::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    ToLines(*lines, [this](TByteSink& sink) { rgdtextlisting::WriteRecord(*this, sink); });
    return rcOk;
}

TStatus TRGDRecord::ValueToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    ToLines(*lines, [this](TByteSink& sink) { rgdtextlisting::WriteValueLine(*this, sink); });
    return rcOk;
}
