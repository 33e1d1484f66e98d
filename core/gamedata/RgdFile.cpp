#include "gamedata/RgdFile.h"

#include "dictionary/RgdDic.h"
#include "platform/Strings.h"

// Placeholder until the value tree lands.
class TRGDRefTable {};

TRGDFile::TRGDFile() = default;
TRGDFile::TRGDFile(const std::string&) {}
TRGDFile::~TRGDFile() = default;
TStatus TRGDFile::Load() { return rcReadFailed; }
void TRGDFile::Clear() {}
TStatus TRGDFile::ListHeader(TStrings*) const { return rcNotReady; }
TStatus TRGDFile::ToStrings(TStrings*) const { return rcNotReady; }
