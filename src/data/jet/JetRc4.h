// RC4, the stream cipher Access uses to mask its header page and, for an
// encoded Jet 3/4 database, every other page.
#pragma once

#include <cstdint>
#include <span>

namespace feldwerk::data {

// XORs data in place with the RC4 key stream of key (1..256 bytes).
void ApplyRc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

}  // namespace feldwerk::data
