/*
 * Settles a size limit with a cheap bound where it can, and measures the document exactly only
 * when the bound is refused.
 */
#include "output/OutputSize.h"

#include "output/RgdJson.h"
#include "output/RgdTextListing.h"

TSizeWithin SizeWithin(const TRGDFile& file, TOutputForm form, const std::function<bool(const TListingSize&)>& within,
                       std::optional<TListingSize> bound)
{
    const auto size = [&file, form](bool quick) {
        return form == TOutputForm::Json ? rgdjson::JsonSize(file, quick) : rgdtextlisting::ListingSize(file, quick);
    };
    // A bound from the caller spares even the quick sizing.
    const TListingSize first = bound ? *bound : size(true);
    if (within(first)) return {first, false, true};
    const TListingSize exact = size(false);
    return {exact, true, within(exact)};
}
