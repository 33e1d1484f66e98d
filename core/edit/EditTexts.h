#pragma once

// The texts an edit is read and refused with: values as the listing writes them, values as
// the file holds them, and edited text shortened for a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TRGDRecord;

namespace rgdedit {

// A value as the listing writes it after "NAME = ".
std::string ListingValue(const TRGDRecord& record);
// "Reference([[TEXT]])", as a nested table's opening line has it after "NAME = ".
std::string ReferenceText(std::string_view ref);
// A 4-byte word as the file holds it, little-endian.
std::string WordBytes(std::uint32_t word);
// A float given by its bits as the listing writes it.
std::string FloatText(std::uint32_t bits);
// At most about 100 bytes of an edited text for a message, CR, LF and tab shown as \r, \n
// and \t: whatever the edit holds, a message stays one short line and shows what a line
// cannot.
std::string Shown(std::string_view text);
// The same between single quotes.
std::string Quoted(std::string_view text);
// Whether the text holds an LF without a CR before it.
bool HasBareLineFeed(std::string_view text);
// "line 17".
std::string LineWhere(std::size_t line);
// The value the decoded record holds, as TChange::value has it: 4 bytes, or the text
// without its terminator.
std::string DecodedValue(const TRGDRecord& record);

} // namespace rgdedit
