#include "dictionary/RgdDic.h"

// Placeholder until the dictionary lands.
void TRGDDicEntry::Clear() {}
TStatus TRGDDicEntry::ParseLine(const char*) { return rcBadFormat; }
int CompareDicEntries(const TRGDDicEntry*, const TRGDDicEntry*) { return 0; }
TStatus TRGDDic::LoadFromFile(const std::string&) { return rcNoSuchFile; }
void TRGDDic::Clear() {}
const std::string* TRGDDic::NameOf(std::uint32_t) const { return nullptr; }
