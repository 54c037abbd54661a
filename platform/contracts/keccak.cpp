#include "platform/contracts/keccak.h"

#include <crypto++/keccak.h>

namespace standin::contracts {

std::array<std::uint8_t, 32> Keccak256(std::string_view bytes) {
  CryptoPP::Keccak_256 hash;
  hash.Update(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
  std::array<std::uint8_t, 32> digest{};
  hash.Final(digest.data());
  return digest;
}

}  // namespace standin::contracts
