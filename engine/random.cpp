/*
 * Draws game randomness from one shared Mersenne Twister and GUID text from another. The Random
 * methods use the shared generator without a lock, and for a fixed seed an added or removed draw
 * shifts the results after it. NewGuid() locks its own generator, so making GUIDs does not disturb
 * the seeded sequence.
 */
#include "engine/random.h"

#include <array>
#include <mutex>

namespace engine {
namespace {

std::mt19937& GlobalGenerator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

void Random::InitState(std::uint32_t seed) { GlobalGenerator().seed(seed); }

std::mt19937& Random::Generator() { return GlobalGenerator(); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing, so the generator does not advance. The check also keeps
  // maxExclusive - 1 from overflowing.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(GlobalGenerator());
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
  return dist(GlobalGenerator());
}

float Random::value() { return Range(0.0f, 1.0f); }

Vector2 Random::insideUnitCircle() {
  // Rejection keeps the points uniform over the disc.
  while (true) {
    // Braces evaluate left to right, so x is drawn before y and a seed repeats the same points.
    Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

std::string Guid::NewGuid() {
  static std::mutex mutex;
  static std::mt19937_64 generator{[] {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    return std::mt19937_64(seq);
  }()};
  std::array<std::uint8_t, 16> bytes{};
  {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      auto word = generator();
      for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
  }
  // Version 4 goes in the high half of byte 6; the top bits of byte 8 become 10, so its first
  // digit is 8, 9, a or b.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace engine
