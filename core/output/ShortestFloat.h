#pragma once

// The shortest decimal text of a float that reads back to the same float, written as
// std::to_chars(first, last, value) writes it: the form of printf's %f or %e, whichever is
// shorter (%f on a tie), with the fewest significant digits that give the float back and,
// among those, the nearest to its value; a %f form without a point shows the float's own
// digits. Finite floats only, negative zero as "-0".

#include <cstddef>
#include <cstdint>

namespace rgdfloat {

// The most characters WriteShortest writes: "-1.1754944e-38".
inline constexpr std::size_t kLongestShortest = 15;

// The text at `at`, which has room for kLongestShortest characters; returns its end. The
// library's general conversion cost four times the rest of a JSON entry's line; this
// one writes the same bytes for every float (bench/README.md).
char* WriteShortest(char* at, std::uint32_t bits);

} // namespace rgdfloat
