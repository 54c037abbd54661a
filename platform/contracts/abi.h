#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

// The contract ABI as far as the NFT reads need it: a function found by name in the ABI's JSON, its
// selector, its arguments encoded from texts and its answer decoded into text.
namespace standin::contracts {

struct AbiParam {
  std::string name;
  // "uint256", "address", "string", "bool", "uint256[]", "tuple" ...
  std::string type;
  std::vector<AbiParam> components;
};

struct AbiFunction {
  std::string name;
  std::vector<AbiParam> inputs;
  std::vector<AbiParam> outputs;

  // "name(type,type)", the text the selector is hashed from.
  std::string Signature() const;
  // The first four bytes of the signature's Keccak-256 digest.
  std::array<std::uint8_t, 4> Selector() const;
};

// The function `method` of the ABI JSON text (a list of entries); an error when the text is no ABI or
// declares no such function.
engine::Result<AbiFunction> FindFunction(std::string_view abiJson, std::string_view method);

// The call data as "0x" hex: the selector, then each argument in its 32-byte slot. Arguments are
// texts: an address as "0x" and 40 hex digits, an unsigned integer in decimal, a bool as "true" or
// "false". An argument count or value the function cannot take is an error.
engine::Result<std::string> EncodeCall(const AbiFunction& function, const std::vector<std::string>& args);

// The answer of `function` (the "0x" hex of its return data) as text: an unsigned integer in decimal,
// an address as "0x" and 40 lower-case hex digits, a string as itself, a bool as "true" or "false", a
// list as a JSON array of those texts; several outputs as a JSON object of those texts under the
// outputs' names. Hex of the wrong length or an offset or length outside the data is an error.
engine::Result<std::string> DecodeOutput(const AbiFunction& function, std::string_view hex);

// 32 bytes big-endian from a decimal text of at most 2^256 - 1; an error for anything else.
engine::Result<std::array<std::uint8_t, 32>> DecimalToWord(std::string_view decimal);
// The decimal text of 32 big-endian bytes.
std::string WordToDecimal(const std::array<std::uint8_t, 32>& word);

std::string ToHex(const std::uint8_t* bytes, std::size_t size);

}  // namespace standin::contracts
