#include "output/ShortestFloat.h"

#include <array>
#include <cstring>

#include "gamedata/RgdText.h"

namespace rgdfloat {

namespace {

// The shortest digits are found as in the well-known method of bounds scaled by powers of
// five: the float and the two ends of the interval that reads back to it, multiplied by a
// power of ten taken as a 64-bit fixed-point factor, with just enough digits kept to
// tell them apart, and digits then taken off while the ends still differ.

// A 128-bit number, for working out the factors when the program is built.
struct TWide {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    constexpr TWide Times(std::uint32_t factor) const
    {
        const std::uint64_t lowLow = (low & 0xFFFFFFFFu) * factor;
        const std::uint64_t lowHigh = (low >> 32) * factor + (lowLow >> 32);
        return {high * factor + (lowHigh >> 32), (lowHigh << 32) | (lowLow & 0xFFFFFFFFu)};
    }
    constexpr int Bits() const
    {
        int bits = 0;
        for (std::uint64_t rest = high != 0 ? high : low; rest != 0; rest >>= 1) ++bits;
        return high != 0 ? bits + 64 : bits;
    }
    constexpr bool Bit(int at) const { return at >= 64 ? ((high >> (at - 64)) & 1) != 0 : ((low >> at) & 1) != 0; }
    constexpr bool operator>=(const TWide& other) const
    {
        return high != other.high ? high > other.high : low >= other.low;
    }
    constexpr TWide Minus(const TWide& other) const
    {
        return {high - other.high - (low < other.low ? 1 : 0), low - other.low};
    }
    constexpr TWide Doubled(bool plusOne) const { return {(high << 1) | (low >> 63), (low << 1) | (plusOne ? 1 : 0)}; }
};

constexpr TWide PowerOfFive(int exponent)
{
    TWide power{0, 1};
    for (int i = 0; i < exponent; ++i) power = power.Times(5);
    return power;
}

// Bits of 5^e (e from 0 to 3528), and floor(log10(2^e)), floor(log10(5^e)).
constexpr std::int32_t Pow5Bits(std::int32_t e)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(e) * 1217359u) >> 19) + 1;
}
constexpr std::uint32_t Log10Pow2(std::int32_t e)
{
    return (static_cast<std::uint32_t>(e) * 78913u) >> 18;
}
constexpr std::uint32_t Log10Pow5(std::int32_t e)
{
    return (static_cast<std::uint32_t>(e) * 732923u) >> 20;
}

constexpr int kInverseBits = 59;
constexpr int kPowerBits = 61;

// floor(2^(Pow5Bits(q) - 1 + kInverseBits) / 5^q) + 1, by long division.
constexpr std::array<std::uint64_t, 31> kInverseFactors = [] {
    std::array<std::uint64_t, 31> factors{};
    for (int q = 0; q < 31; ++q) {
        const TWide divisor = PowerOfFive(q);
        const int top = Pow5Bits(q) - 1 + kInverseBits;
        TWide rest;
        std::uint64_t quotient = 0;
        for (int at = top; at >= 0; --at) {
            rest = rest.Doubled(at == top);
            if (rest >= divisor) {
                rest = rest.Minus(divisor);
                if (at < 64) quotient |= std::uint64_t{1} << at;
            }
        }
        factors[static_cast<std::size_t>(q)] = quotient + 1;
    }
    return factors;
}();

// The top kPowerBits bits of 5^i.
constexpr std::array<std::uint64_t, 47> kPowerFactors = [] {
    std::array<std::uint64_t, 47> factors{};
    for (int i = 0; i < 47; ++i) {
        const TWide power = PowerOfFive(i);
        const int shift = power.Bits() - kPowerBits;
        std::uint64_t top = 0;
        for (int bit = 0; bit < kPowerBits; ++bit)
            if (bit + shift >= 0 && power.Bit(bit + shift)) top |= std::uint64_t{1} << bit;
        factors[static_cast<std::size_t>(i)] = top;
    }
    return factors;
}();

std::uint32_t MulShift(std::uint32_t m, std::uint64_t factor, std::int32_t shift)
{
    const std::uint64_t low = static_cast<std::uint64_t>(m) * (factor & 0xFFFFFFFFu);
    const std::uint64_t high = static_cast<std::uint64_t>(m) * (factor >> 32);
    return static_cast<std::uint32_t>(((low >> 32) + high) >> (shift - 32));
}

bool MultipleOfPowerOf5(std::uint32_t value, std::uint32_t power)
{
    std::uint32_t count = 0;
    while (value != 0 && value % 5 == 0) {
        value /= 5;
        ++count;
    }
    return count >= power;
}

bool MultipleOfPowerOf2(std::uint32_t value, std::uint32_t power)
{
    return (value & ((std::uint32_t{1} << power) - 1)) == 0;
}

// The shortest digits of a finite, nonzero float: digits * 10^exponent.
struct TDecimal {
    std::uint32_t digits;
    std::int32_t exponent;
};

TDecimal Shortest(std::uint32_t fraction, std::uint32_t field)
{
    std::int32_t e2 = 0;
    std::uint32_t m2 = 0;
    if (field == 0) {
        e2 = 1 - 127 - 23 - 2;
        m2 = fraction;
    } else {
        e2 = static_cast<std::int32_t>(field) - 127 - 23 - 2;
        m2 = (std::uint32_t{1} << 23) | fraction;
    }
    const bool acceptBounds = (m2 & 1) == 0;
    const std::uint32_t mv = 4 * m2;
    const std::uint32_t mp = 4 * m2 + 2;
    const std::uint32_t mmShift = fraction != 0 || field <= 1 ? 1 : 0;
    const std::uint32_t mm = 4 * m2 - 1 - mmShift;

    std::uint32_t vr = 0;
    std::uint32_t vp = 0;
    std::uint32_t vm = 0;
    std::int32_t e10 = 0;
    bool vmIsTrailingZeros = false;
    bool vrIsTrailingZeros = false;
    std::uint32_t lastRemovedDigit = 0;
    if (e2 >= 0) {
        const std::uint32_t q = Log10Pow2(e2);
        e10 = static_cast<std::int32_t>(q);
        const std::int32_t k = kInverseBits + Pow5Bits(static_cast<std::int32_t>(q)) - 1;
        const std::int32_t i = -e2 + static_cast<std::int32_t>(q) + k;
        vr = MulShift(mv, kInverseFactors[q], i);
        vp = MulShift(mp, kInverseFactors[q], i);
        vm = MulShift(mm, kInverseFactors[q], i);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            // One removed digit is needed even where the loop below removes none.
            const std::int32_t l = kInverseBits + Pow5Bits(static_cast<std::int32_t>(q - 1)) - 1;
            lastRemovedDigit = MulShift(mv, kInverseFactors[q - 1], -e2 + static_cast<std::int32_t>(q) - 1 + l) % 10;
        }
        if (q <= 9) {
            // Only one of mp, mv and mm can be a multiple of 5, if any.
            if (mv % 5 == 0)
                vrIsTrailingZeros = MultipleOfPowerOf5(mv, q);
            else if (acceptBounds)
                vmIsTrailingZeros = MultipleOfPowerOf5(mm, q);
            else
                vp -= MultipleOfPowerOf5(mp, q) ? 1 : 0;
        }
    } else {
        const std::uint32_t q = Log10Pow5(-e2);
        e10 = static_cast<std::int32_t>(q) + e2;
        const std::int32_t i = -e2 - static_cast<std::int32_t>(q);
        const std::int32_t k = Pow5Bits(i) - kPowerBits;
        std::int32_t j = static_cast<std::int32_t>(q) - k;
        vr = MulShift(mv, kPowerFactors[static_cast<std::size_t>(i)], j);
        vp = MulShift(mp, kPowerFactors[static_cast<std::size_t>(i)], j);
        vm = MulShift(mm, kPowerFactors[static_cast<std::size_t>(i)], j);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            j = static_cast<std::int32_t>(q) - 1 - (Pow5Bits(i + 1) - kPowerBits);
            lastRemovedDigit = MulShift(mv, kPowerFactors[static_cast<std::size_t>(i + 1)], j) % 10;
        }
        if (q <= 1) {
            // mv has at least q trailing zero bits; mm has one more when mmShift is 1.
            vrIsTrailingZeros = true;
            if (acceptBounds)
                vmIsTrailingZeros = mmShift == 1;
            else
                --vp;
        } else if (q < 31) {
            vrIsTrailingZeros = MultipleOfPowerOf2(mv, q - 1);
        }
    }

    std::int32_t removed = 0;
    std::uint32_t output = 0;
    // One digit taken off the float and both ends, the one taken kept.
    const auto dropDigit = [&] {
        lastRemovedDigit = vr % 10;
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
    };
    if (vmIsTrailingZeros || vrIsTrailingZeros) {
        while (vp / 10 > vm / 10) {
            vmIsTrailingZeros &= vm % 10 == 0;
            vrIsTrailingZeros &= lastRemovedDigit == 0;
            dropDigit();
        }
        if (vmIsTrailingZeros) {
            while (vm % 10 == 0) {
                vrIsTrailingZeros &= lastRemovedDigit == 0;
                dropDigit();
            }
        }
        if (vrIsTrailingZeros && lastRemovedDigit == 5 && vr % 2 == 0) lastRemovedDigit = 4; // a tie to even
        output = vr + ((vr == vm && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5 ? 1 : 0);
    } else {
        while (vp / 10 > vm / 10) dropDigit();
        output = vr + (vr == vm || lastRemovedDigit >= 5 ? 1 : 0);
    }
    return {output, e10 + removed};
}

// `count` digits of value at `at`, the last digit at at + count - 1; in 32 bits where the
// value fits, whose divisions cost less.
template <class Number> void PutDigits(char* at, Number value, std::size_t count)
{
    char* back = at + count;
    while (count >= 2) {
        back -= 2;
        std::memcpy(back, rgdtext::kDigitPairs + 2 * static_cast<std::size_t>(value % 100), 2);
        value /= 100;
        count -= 2;
    }
    if (count == 1) *--back = static_cast<char>('0' + value % 10);
}

// The digits at `at` with a point put in after the first `whole` of them; returns the end.
char* PointAfter(char* at, std::size_t whole, std::size_t length)
{
    std::memmove(at + whole + 1, at + whole, length - whole);
    at[whole] = '.';
    return at + length + 1;
}

} // namespace

char* WriteShortest(char* at, std::uint32_t bits)
{
    if ((bits >> 31) != 0) *at++ = '-';
    const std::uint32_t field = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (field == 0 && fraction == 0) {
        *at = '0';
        return at + 1;
    }
    const TDecimal decimal = Shortest(fraction, field);
    const auto length = static_cast<std::int32_t>(rgdtext::DecimalDigits(decimal.digits));
    const std::int32_t exponent = decimal.exponent;
    const std::int32_t scientificExponent = exponent + length - 1;
    // d.ddde-XX: a float's exponent has two digits.
    const std::int32_t scientificLength = length + (length > 1 ? 1 : 0) + 4;
    const std::int32_t fixedLength = exponent >= 0 ? length + exponent : length > -exponent ? length + 1 : 2 - exponent;
    if (fixedLength <= scientificLength) {
        if (exponent >= 0) {
            // A whole number, shown as itself: every float from 2^24 up is one, and one
            // below 2^24 whose shortest digits are whole equals them.
            rgdtext::TFixedFloat fixed;
            rgdtext::FixedFloat(bits & 0x7FFFFFFFu, fixed);
            PutDigits(at, fixed.whole, static_cast<std::size_t>(fixedLength));
            return at + fixedLength;
        }
        if (length > -exponent) {
            PutDigits(at, decimal.digits, static_cast<std::size_t>(length));
            return PointAfter(at, static_cast<std::size_t>(length + exponent), static_cast<std::size_t>(length));
        }
        // 0.000ddd
        at[0] = '0';
        at[1] = '.';
        std::memset(at + 2, '0', static_cast<std::size_t>(-exponent - length));
        PutDigits(at + 2 - exponent - length, decimal.digits, static_cast<std::size_t>(length));
        return at + fixedLength;
    }
    // d.ddde±XX
    PutDigits(at, decimal.digits, static_cast<std::size_t>(length));
    at = length > 1 ? PointAfter(at, 1, static_cast<std::size_t>(length)) : at + 1;
    *at++ = 'e';
    *at++ = scientificExponent < 0 ? '-' : '+';
    const std::int32_t magnitude = scientificExponent < 0 ? -scientificExponent : scientificExponent;
    std::memcpy(at, rgdtext::kDigitPairs + 2 * magnitude, 2);
    return at + 2;
}

} // namespace rgdfloat
