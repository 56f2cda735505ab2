/*
 * XORs a buffer with a byte stream made from the key, so a second call with the same key restores
 * it. The stream starts afresh on every call, so a page must be passed whole.
 */
#include "data/jet/JetRc4.h"

#include <array>
#include <utility>

namespace feldwerk::data {

void ApplyRc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
    // Without this, the modulo below would divide by zero.
    if (key.empty()) return;
    std::array<std::uint8_t, 256> state{};
    for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    for (auto& byte : data) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + state[x]);
        std::swap(state[x], state[y]);
        byte ^= state[static_cast<std::uint8_t>(state[x] + state[y])];
    }
}

}  // namespace feldwerk::data
