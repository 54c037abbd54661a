#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace standin::contracts {

// The Keccak-256 digest (the original padding, as Ethereum uses it; not SHA3-256).
std::array<std::uint8_t, 32> Keccak256(std::string_view bytes);

}  // namespace standin::contracts
