// The listing reader's quick comparison of a float's line (ListsAs, over the sign, whole
// part and six decimals FixedFloat works out) against the plain way: the float written out
// by the C library's "%f" and compared as text. The input's first four bytes are the
// float, the rest the edited text; the text is also tried as a small change of the listed
// one, where a wrong answer would hide.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gamedata/RgdText.h"

namespace {

// The float as "%f" writes it (the program runs in the C locale).
std::string Printed(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    char text[128];
    const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return std::string(text, static_cast<std::size_t>(n));
}

void Agree(std::string_view text, const rgdtext::TFixedFloat& fixed, const std::string& printed)
{
    if (rgdtext::ListsAs(text, fixed) != (text == printed)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, 4);
    rgdtext::TFixedFloat fixed;
    if (!rgdtext::FixedFloat(bits, fixed)) return 0;
    const std::string printed = Printed(bits);
    std::string listed;
    rgdtext::AppendFloat(listed, bits);
    if (listed != printed || rgdtext::FixedFloatSize(fixed) != printed.size()) std::abort();

    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
    Agree(text, fixed, printed);
    Agree(printed, fixed, printed);
    // The listed text with one byte changed, added or taken away, where the input says.
    if (!text.empty()) {
        const std::size_t at = static_cast<unsigned char>(text[0]) % (printed.size() + 1);
        const char c = text.size() > 1 ? text[1] : '0';
        std::string changed = printed;
        if (at < changed.size()) changed[at] = c;
        Agree(changed, fixed, printed);
        changed = printed;
        changed.insert(at, 1, c);
        Agree(changed, fixed, printed);
        if (at < printed.size()) {
            changed = printed;
            changed.erase(at, 1);
            Agree(changed, fixed, printed);
        }
    }
    return 0;
}
