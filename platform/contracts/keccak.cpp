#include "platform/contracts/keccak.h"

#include <cstddef>

// Keccak-f[1600] and its sponge with a rate of 136 bytes, as the Keccak reference describes them. Our
// own few lines instead of a cryptography library: the game hashes only the short signatures of the
// contract methods it calls, and a library of that size costs every start of court milliseconds of
// loading before its first frame.
namespace standin::contracts {
namespace {

constexpr std::size_t kRateBytes = 136;
constexpr int kRounds = 24;

using Lanes = std::array<std::uint64_t, 25>;

constexpr std::uint64_t Rotate(std::uint64_t lane, unsigned by) {
  by %= 64;
  return by == 0 ? lane : (lane << by) | (lane >> (64 - by));
}

// The round constants, from the reference's linear feedback shift register (x^8 + x^6 + x^5 + x^4 + 1).
constexpr std::array<std::uint64_t, kRounds> RoundConstants() {
  std::array<std::uint64_t, kRounds> constants{};
  std::uint8_t state = 0x01;
  for (auto& constant : constants) {
    for (unsigned j = 0; j < 7; ++j) {
      bool bit = (state & 0x01) != 0;
      state = static_cast<std::uint8_t>((state & 0x80) ? (state << 1) ^ 0x71 : state << 1);
      if (bit) constant ^= std::uint64_t{1} << ((1u << j) - 1);
    }
  }
  return constants;
}

// The rotation of each lane (index x + 5y), walking (x, y) -> (y, 2x + 3y) from (1, 0).
constexpr std::array<unsigned, 25> RotationOffsets() {
  std::array<unsigned, 25> offsets{};
  unsigned x = 1;
  unsigned y = 0;
  for (unsigned t = 0; t < 24; ++t) {
    offsets[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
    unsigned next = (2 * x + 3 * y) % 5;
    x = y;
    y = next;
  }
  return offsets;
}

constexpr auto kRoundConstants = RoundConstants();
constexpr auto kRotationOffsets = RotationOffsets();

void Permute(Lanes& a) {
  for (int round = 0; round < kRounds; ++round) {
    std::uint64_t c[5];
    for (int x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
    for (int x = 0; x < 5; ++x) {
      std::uint64_t d = c[(x + 4) % 5] ^ Rotate(c[(x + 1) % 5], 1);
      for (int y = 0; y < 25; y += 5) a[x + y] ^= d;
    }
    Lanes b{};
    for (int x = 0; x < 5; ++x) {
      for (int y = 0; y < 5; ++y) b[y + 5 * ((2 * x + 3 * y) % 5)] = Rotate(a[x + 5 * y], kRotationOffsets[x + 5 * y]);
    }
    for (int y = 0; y < 25; y += 5) {
      for (int x = 0; x < 5; ++x) a[x + y] = b[x + y] ^ (~b[(x + 1) % 5 + y] & b[(x + 2) % 5 + y]);
    }
    a[0] ^= kRoundConstants[round];
  }
}

// XORs `count` bytes into the state, byte i into lane i / 8 at bit 8 * (i % 8).
void Absorb(Lanes& lanes, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) lanes[i / 8] ^= std::uint64_t{bytes[i]} << (8 * (i % 8));
}

}  // namespace

std::array<std::uint8_t, 32> Keccak256(std::string_view bytes) {
  Lanes lanes{};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t left = bytes.size();
  while (left >= kRateBytes) {
    Absorb(lanes, data, kRateBytes);
    Permute(lanes);
    data += kRateBytes;
    left -= kRateBytes;
  }
  // The original Keccak padding: a 1 bit after the message and a 1 bit at the end of the block.
  std::array<std::uint8_t, kRateBytes> last{};
  for (std::size_t i = 0; i < left; ++i) last[i] = data[i];
  last[left] ^= 0x01;
  last[kRateBytes - 1] ^= 0x80;
  Absorb(lanes, last.data(), last.size());
  Permute(lanes);
  std::array<std::uint8_t, 32> digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(lanes[i / 8] >> (8 * (i % 8)));
  return digest;
}

}  // namespace standin::contracts
