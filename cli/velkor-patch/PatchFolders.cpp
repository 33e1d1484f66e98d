#include "PatchFolders.h"

#include <cstdio>

namespace patch {

bool RunFolders(const TPatchOptions& /*options*/, const std::shared_ptr<const TRGDDic>& /*dictionary*/)
{
    std::fprintf(stderr, "%s: folder mode is not available yet\n", kProgram);
    return false;
}

} // namespace patch
