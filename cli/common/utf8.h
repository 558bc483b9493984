#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// The length of the well-formed UTF-8 sequence at the start of bytes (not empty), or 0 with
// `bad` set to the number of bytes that form its maximal ill-formed subpart (at least 1), the
// unit that decoders replace by one U+FFFD.
std::size_t WellFormedLength(std::string_view bytes, std::size_t& bad);

// The code point of one well-formed sequence.
std::uint32_t CodePoint(std::string_view sequence);

// C0 controls, DEL and C1 controls: the characters a terminal may act on instead of showing.
bool IsControl(std::uint32_t code_point);

// The one Unicode scalar value the bytes encode, if they are exactly one well-formed sequence.
std::optional<std::uint32_t> SingleScalar(std::string_view bytes);

}  // namespace cli
