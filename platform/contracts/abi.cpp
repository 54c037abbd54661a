/*
 * Translates between text and the contract ABI's binary form. `FindFunction` picks a function out
 * of a JSON ABI, `EncodeCall` turns it and its text arguments into call data, and `DecodeOutput`
 * turns the hex answer back into text or JSON. Integers travel as decimal text, since 256-bit
 * values fit no built-in type. Arguments may be unsigned integers, addresses or bools; answers may
 * also hold strings and lists. The first problem ends the work with an error, so no partial result
 * gets out.
 */
#include "platform/contracts/abi.h"

#include <nlohmann/json.hpp>

#include "platform/contracts/keccak.h"

namespace standin::contracts {
namespace {

using Word = std::array<std::uint8_t, 32>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kWord = 32;

// Calls itself for the components of a tuple, to whatever depth the ABI nests them. A missing name
// is allowed and stays empty; a missing type is an error.
engine::Result<AbiParam> ParseParam(const nlohmann::json& entry) {
  if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
    return engine::Error{"an ABI parameter has no type"};
  }
  AbiParam param;
  param.type = entry["type"].get<std::string>();
  if (entry.contains("name") && entry["name"].is_string()) param.name = entry["name"].get<std::string>();
  if (entry.contains("components") && entry["components"].is_array()) {
    for (const auto& component : entry["components"]) {
      auto parsed = ParseParam(component);
      if (!parsed) return engine::Error{parsed.error()};
      param.components.push_back(std::move(*parsed));
    }
  }
  return param;
}

engine::Result<std::vector<AbiParam>> ParseParams(const nlohmann::json& entry, const char* key) {
  std::vector<AbiParam> params;
  // An absent list means no parameters, whereas one that is present but not an array is an error.
  if (!entry.contains(key)) return params;
  if (!entry[key].is_array()) return engine::Error{std::string("the ABI's ") + key + " are no list"};
  for (const auto& item : entry[key]) {
    auto param = ParseParam(item);
    if (!param) return engine::Error{param.error()};
    params.push_back(std::move(*param));
  }
  return params;
}

std::string CanonicalType(const AbiParam& param) {
  // The signature needs a tuple spelled out by its members. Cutting the five letters of "tuple"
  // keeps an array suffix: "tuple[2]" of uint256 and address becomes "(uint256,address)[2]".
  if (!param.type.starts_with("tuple")) return param.type;
  std::string text = "(";
  for (std::size_t i = 0; i < param.components.size(); ++i) {
    if (i) text += ",";
    text += CanonicalType(param.components[i]);
  }
  return text + ")" + param.type.substr(5);
}

// The bracket test keeps arrays out: "uint256" is a single word, "uint256[]" is not.
bool IsUnsigned(std::string_view type) { return type.starts_with("uint") && type.find('[') == std::string_view::npos; }

// Gives -1 for a character that is no hex digit, which callers must check before combining two
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

engine::Result<Word> EncodeArgument(const AbiParam& param, const std::string& arg) {
  Word word{};
  if (param.type == "address") {
    // 42 characters are "0x" and 40 digits, which make 20 bytes.
    if (arg.size() != 42 || !arg.starts_with("0x")) return engine::Error{"'" + arg + "' is no address"};
    for (std::size_t i = 0; i < 20; ++i) {
      int high = HexDigit(arg[2 + 2 * i]);
      int low = HexDigit(arg[3 + 2 * i]);
      if (high < 0 || low < 0) return engine::Error{"'" + arg + "' is no address"};
      // An address is right-aligned in its word: bytes 12 to 31 hold it and the first 12 stay
      // zero. For "0xab..." the first pass combines 10 and 11 into 171 and stores it in byte 12.
      word[12 + i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return word;
  }
  if (param.type == "bool") {
    if (arg != "true" && arg != "false") return engine::Error{"'" + arg + "' is no bool"};
    // Words are big-endian, so the value 1 sits in the last byte.
    word[31] = arg == "true" ? 1 : 0;
    return word;
  }
  if (IsUnsigned(param.type)) return DecimalToWord(arg);
  return engine::Error{"arguments of type " + param.type + " are not supported"};
}

// The return data, with reads that never leave it.
class Reader {
 public:
  explicit Reader(Bytes data) : data_(std::move(data)) {}

  std::size_t size() const { return data_.size(); }

  engine::Result<Word> WordAt(std::size_t offset) const {
    // The offset is compared first so that the subtraction cannot wrap below zero. With 64 bytes
    // of data, offset 32 leaves 32 and passes, while offset 40 leaves 24 and fails.
    if (offset > data_.size() || data_.size() - offset < kWord) {
      return engine::Error{"the answer ends before byte " + std::to_string(offset + kWord)};
    }
    Word word{};
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset), kWord, word.begin());
    return word;
  }

  // A word that is an offset or a length: it must fit well inside the data.
  engine::Result<std::size_t> SizeAt(std::size_t offset) const {
    auto word = WordAt(offset);
    if (!word) return engine::Error{word.error()};
    // The upper 24 bytes must be zero, so that the number fits in the 8 bytes read below.
    for (std::size_t i = 0; i < 24; ++i) {
      if ((*word)[i] != 0)
        return engine::Error{"an offset or length at byte " + std::to_string(offset) + " is too large"};
    }
    std::size_t value = 0;
    for (std::size_t i = 24; i < kWord; ++i) value = value << 8 | (*word)[i];
    // Bounding the value by the data's size keeps the sums that callers build from it small. The
    // value may equal the size; the read that follows then reports the missing bytes.
    if (value > data_.size()) {
      return engine::Error{"an offset or length at byte " + std::to_string(offset) + " points past the answer"};
    }
    return value;
  }

  engine::Result<std::string> TextAt(std::size_t offset, std::size_t length) const {
    // Ordered like the check in `WordAt`, so that no sum of offset and length is formed before
    // both are known to fit.
    if (offset > data_.size() || data_.size() - offset < length) {
      return engine::Error{"a string runs past the answer"};
    }
    return std::string(data_.begin() + static_cast<std::ptrdiff_t>(offset),
                       data_.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }

 private:
  Bytes data_;
};

// Decodes a value that fills one word by itself. An address is taken from the low 20 bytes and
// written in lowercase hex; numbers and bools come back as JSON strings.
engine::Result<nlohmann::json> DecodeStatic(const std::string& type, const Word& word) {
  if (IsUnsigned(type)) return nlohmann::json(WordToDecimal(word));
  if (type == "address") return nlohmann::json("0x" + ToHex(word.data() + 12, 20));
  if (type == "bool") return nlohmann::json(word[31] != 0 ? "true" : "false");
  return engine::Error{"answers of type " + type + " are not supported"};
}

// The value of `type` whose head slot is at `head`, in the tuple that starts at `base`.
engine::Result<nlohmann::json> DecodeValue(const Reader& reader, const std::string& type, std::size_t base,
                                           std::size_t head) {
  // The head slot of a string holds an offset counted from `base`; at that place stands the
  // length, followed by the bytes. For a single output with offset 32 and length 5, the length is
  // read at byte 32 and the text from bytes 64 to 68.
  if (type == "string") {
    auto offset = reader.SizeAt(head);
    if (!offset) return engine::Error{offset.error()};
    std::size_t start = base + *offset;
    auto length = reader.SizeAt(start);
    if (!length) return engine::Error{length.error()};
    auto text = reader.TextAt(start + kWord, *length);
    if (!text) return engine::Error{text.error()};
    return nlohmann::json(std::move(*text));
  }
  if (type.ends_with("[]")) {
    // Only the last pair of brackets is removed, so "uint256[][]" decodes as a list whose elements
    // are "uint256[]".
    auto element = type.substr(0, type.size() - 2);
    auto offset = reader.SizeAt(head);
    if (!offset) return engine::Error{offset.error()};
    std::size_t start = base + *offset;
    auto count = reader.SizeAt(start);
    if (!count) return engine::Error{count.error()};
    // Checked before the loop, so a huge count cannot start it. `SizeAt` has already read a word
    // at `start`, so the subtraction cannot wrap, and dividing avoids a product that could
    // overflow. In a 160-byte answer with `start` at 32, at most (160 - 32 - 32) / 32 = 3 elements
    // fit.
    if (*count > (reader.size() - start - kWord) / kWord) return engine::Error{"a list runs past the answer"};
    auto list = nlohmann::json::array();
    for (std::size_t i = 0; i < *count; ++i) {
      // Offsets inside a list count from the word after its length, so that place becomes the new
      // base. Each element has one head slot there: with `start` at 32, the slots are at 64, 96
      // and so on.
      auto value = DecodeValue(reader, element, start + kWord, start + kWord + i * kWord);
      if (!value) return engine::Error{value.error()};
      list.push_back(std::move(*value));
    }
    return list;
  }
  auto word = reader.WordAt(head);
  if (!word) return engine::Error{word.error()};
  return DecodeStatic(type, *word);
}

engine::Result<Bytes> FromHex(std::string_view hex) {
  // The prefix is optional, and "0x" alone gives no bytes.
  if (hex.starts_with("0x") || hex.starts_with("0X")) hex.remove_prefix(2);
  if (hex.size() % 2 != 0) return engine::Error{"the answer has an odd number of hex digits"};
  Bytes bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    int high = HexDigit(hex[2 * i]);
    int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return engine::Error{"the answer is not hex"};
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

// Writes two lowercase digits per byte, high half first, so 171 becomes "ab". No "0x" is added;
// callers put it in front where they need it.
std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xf];
  }
  return text;
}

// The text must hold only types, with commas and no spaces, as in "transfer(address,uint256)",
// because `Selector` hashes it and each character changes the result.
std::string AbiFunction::Signature() const {
  std::string text = name + "(";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (i) text += ",";
    text += CanonicalType(inputs[i]);
  }
  return text + ")";
}

// The contract recognizes the function by the first four bytes of the Keccak-256 hash of its
// signature.
std::array<std::uint8_t, 4> AbiFunction::Selector() const {
  auto digest = Keccak256(Signature());
  return {digest[0], digest[1], digest[2], digest[3]};
}

engine::Result<AbiFunction> FindFunction(std::string_view abiJson, std::string_view method) {
  // The last argument turns exceptions off, so broken JSON comes back as a discarded value and is
  // reported as an error.
  auto abi = nlohmann::json::parse(abiJson, nullptr, false);
  if (abi.is_discarded() || !abi.is_array()) return engine::Error{"the ABI is no JSON list"};
  for (const auto& entry : abi) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) continue;
    // Skips events and other entries that share the name; an entry without a type is accepted as a
    // function.
    if (entry.contains("type") && entry["type"] != "function") continue;
    // The first match is returned, so among overloads the one listed first in the ABI is used.
    if (entry["name"].get<std::string>() != method) continue;
    AbiFunction function;
    function.name = std::string(method);
    auto inputs = ParseParams(entry, "inputs");
    if (!inputs) return engine::Error{inputs.error()};
    auto outputs = ParseParams(entry, "outputs");
    if (!outputs) return engine::Error{outputs.error()};
    function.inputs = std::move(*inputs);
    function.outputs = std::move(*outputs);
    return function;
  }
  return engine::Error{"the ABI declares no function " + std::string(method)};
}

engine::Result<std::string> EncodeCall(const AbiFunction& function, const std::vector<std::string>& args) {
  if (args.size() != function.inputs.size()) {
    return engine::Error{function.name + " takes " + std::to_string(function.inputs.size()) + " arguments, not " +
                         std::to_string(args.size())};
  }
  auto selector = function.Selector();
  std::string data = "0x" + ToHex(selector.data(), selector.size());
  // Each supported argument takes exactly one word, so the words simply follow the selector and no
  // offsets are needed. Two arguments give 4 + 64 = 68 bytes, which is "0x" and 136 digits.
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto word = EncodeArgument(function.inputs[i], args[i]);
    if (!word) return engine::Error{word.error()};
    data += ToHex(word->data(), word->size());
  }
  return data;
}

engine::Result<std::string> DecodeOutput(const AbiFunction& function, std::string_view hex) {
  auto bytes = FromHex(hex);
  if (!bytes) return engine::Error{bytes.error()};
  if (bytes->size() % kWord != 0) return engine::Error{"the answer is not a whole number of 32-byte words"};
  // Each output needs at least its own head slot. An answer of "0x" to a function with one output
  // stops here, since 0 is less than 32.
  if (bytes->size() < function.outputs.size() * kWord) {
    return engine::Error{"the answer holds " + std::to_string(bytes->size()) + " bytes, fewer than " + function.name +
                         "'s outputs need"};
  }
  Reader reader(std::move(*bytes));
  std::vector<nlohmann::json> values;
  for (std::size_t i = 0; i < function.outputs.size(); ++i) {
    // The outputs form one tuple that starts at byte 0, so the base is 0 and output i has its head
    // slot at byte i * 32.
    auto value = DecodeValue(reader, function.outputs[i].type, 0, i * kWord);
    if (!value) return engine::Error{value.error()};
    values.push_back(std::move(*value));
  }
  // A single text value is returned bare, without JSON quotes, and a single list as JSON. With no
  // outputs the code goes on and returns "{}".
  if (values.size() == 1) return values[0].is_string() ? values[0].get<std::string>() : values[0].dump();
  auto object = nlohmann::json::object();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // An unnamed output is keyed by its position, so the second one becomes "1".
    auto name = function.outputs[i].name.empty() ? std::to_string(i) : function.outputs[i].name;
    object[name] = std::move(values[i]);
  }
  return object.dump();
}

engine::Result<Word> DecimalToWord(std::string_view decimal) {
  // The largest 256-bit number has 78 digits, so longer text is refused early, even when the extra
  // digits are leading zeros.
  if (decimal.empty() || decimal.size() > 78)
    return engine::Error{"'" + std::string(decimal) + "' is no unsigned integer"};
  Word word{};
  for (char c : decimal) {
    if (c < '0' || c > '9') return engine::Error{"'" + std::string(decimal) + "' is no unsigned integer"};
    unsigned carry = static_cast<unsigned>(c - '0');
    // Multiplies the word by ten and adds the digit, going from the last byte up. For "256" the
    // last byte holds 25 before the final digit; 25 * 10 + 6 = 256 leaves 0 there and carries 1
    // into the byte before.
    for (std::size_t i = kWord; i-- > 0;) {
      unsigned value = word[i] * 10u + carry;
      word[i] = static_cast<std::uint8_t>(value & 0xff);
      carry = value >> 8;
    }
    // A carry out of the first byte means the number has passed 2^256 - 1.
    if (carry != 0) return engine::Error{"'" + std::string(decimal) + "' does not fit in 256 bits"};
  }
  return word;
}

std::string WordToDecimal(const std::array<std::uint8_t, 32>& word) {
  Word rest = word;
  std::string digits;
  bool zero = false;
  // Each round divides the whole word by ten and keeps the remainder as the next digit, lowest
  // first. 256 gives 6, 5 and 2, which the reversal below puts in order. The first round runs
  // whatever the word holds, so zero yields "0".
  while (!zero) {
    unsigned remainder = 0;
    zero = true;
    for (auto& byte : rest) {
      unsigned value = remainder << 8 | byte;
      byte = static_cast<std::uint8_t>(value / 10);
      remainder = value % 10;
      zero = zero && byte == 0;
    }
    digits += static_cast<char>('0' + remainder);
  }
  return std::string(digits.rbegin(), digits.rend());
}

}  // namespace standin::contracts
