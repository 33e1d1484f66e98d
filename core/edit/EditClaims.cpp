#include "EditClaims.h"

namespace patch {

std::string ClaimName(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index)
{
    TTreeSteps steps(root);
    TClaims claims(format, fileSize);
    TStep step;
    while (steps.Next(step))
        if (const auto claim = claims.Of(step); claim && claim->index == index) {
            std::string name(step.name);
            if (claim->reference) name += format == TEditFormat::Json ? " (its ref)" : " (its reference)";
            return name;
        }
    return "?";
}

} // namespace patch
