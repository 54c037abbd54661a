/*
 * Turns a Thrift struct into display text or a 32-bit hash by handing its generated writer a
 * protocol that produces no bytes. The writer drives the walk: each write call appends to a string
 * or mixes into a hash, and the begin and end calls keep a stack of open frames so that nested
 * values land in the right place. A walker serves a single walk, and its result is taken once the
 * writer has returned. The write methods return 0 because nothing goes to a transport.
 */
#include "backend/runtime/struct_forms.h"

#include <bit>
#include <memory>
#include <vector>

#include <thrift/protocol/TVirtualProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "engine/invariant.h"

namespace backend::runtime {
namespace {

using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TType;
using apache::thrift::protocol::TVirtualProtocol;

// The walkers never touch their transport; the protocol base only needs one to exist.
std::shared_ptr<apache::thrift::transport::TTransport> NoTransport() {
  static const auto transport = std::make_shared<apache::thrift::transport::TMemoryBuffer>(0);
  return transport;
}

// Strips the prefix once from the front, then rewrites the ending. With the prefix "Service_",
// "Service_login_pargs" becomes "login_pargs" and then "login_args"; a name with neither prefix
// nor ending comes out unchanged, and an empty prefix strips nothing.
std::string DisplayName(std::string_view name, std::string_view prefix) {
  std::string out(name);
  if (!prefix.empty() && out.starts_with(prefix)) out.erase(0, prefix.size());
  auto replaceSuffix = [&out](std::string_view from, std::string_view to) {
    if (out.ends_with(from)) out.replace(out.size() - from.size(), from.size(), to);
  };
  // The pointer-holding argument and result structs then read the same as their value-holding
  // forms. A name can end in one of the two at most, so the order does not matter.
  replaceSuffix("_pargs", "_args");
  replaceSuffix("_presult", "_result");
  return out;
}

// Builds the text form. While `collections_` is above zero all output is muted, and struct begins
// and ends skip the stack together, which keeps it balanced: a list of two structs adds just
// "<list>". The naming is held by reference and must outlive the walker.
class TextWalker : public TVirtualProtocol<TextWalker> {
 public:
  explicit TextWalker(const StructNaming& naming) : TVirtualProtocol<TextWalker>(NoTransport()), naming_(naming) {}

  std::string Take() { return std::move(out_); }

  uint32_t writeMessageBegin(const std::string&, TMessageType, int32_t) { return 0; }
  uint32_t writeMessageEnd() { return 0; }
  uint32_t writeStructBegin(const char* name) {
    if (collections_ > 0) return 0;
    out_ += DisplayName(name, naming_.servicePrefix);
    out_ += '(';
    // The frame views the raw name without copying it, so the writer's string must live until the
    // struct ends. The raw name, not the displayed one, is what `enumName` is asked about.
    structs_.push_back({name, {}, true});
    return 0;
  }
  uint32_t writeStructEnd() {
    if (collections_ > 0) return 0;
    out_ += ')';
    structs_.pop_back();
    return 0;
  }
  uint32_t writeFieldBegin(const char* name, TType, int16_t) {
    if (collections_ > 0) return 0;
    // A field needs an open struct, or there is no frame to look at. The separator depends on the
    // frame, so a nested struct starts without a comma and its parent resumes with one.
    auto& frame = structs_.back();
    if (!frame.first) out_ += ", ";
    frame.first = false;
    frame.field = name;
    std::string label(name);
    // Only ASCII a to z is raised, without regard to locale: "sessionID" is labelled "SessionID".
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    out_ += label;
    out_ += ": ";
    return 0;
  }
  uint32_t writeFieldEnd() { return 0; }
  uint32_t writeFieldStop() { return 0; }
  uint32_t writeMapBegin(TType, TType, uint32_t) { return OpenCollection("<map>"); }
  uint32_t writeMapEnd() { return CloseCollection(); }
  uint32_t writeListBegin(TType, uint32_t) { return OpenCollection("<list>"); }
  uint32_t writeListEnd() { return CloseCollection(); }
  uint32_t writeSetBegin(TType, uint32_t) { return OpenCollection("<set>"); }
  uint32_t writeSetEnd() { return CloseCollection(); }
  uint32_t writeBool(bool value) { return Put(engine::invariant::ToString(value)); }
  uint32_t writeByte(int8_t value) { return Put(engine::invariant::ToString(static_cast<int>(value))); }
  uint32_t writeI16(int16_t value) { return Put(engine::invariant::ToString(static_cast<int>(value))); }
  uint32_t writeI32(int32_t value) {
    // Enums travel as plain 32-bit integers, so the struct and field names are the only way to
    // tell them from numbers. A null answer falls through to the decimal form.
    if (collections_ == 0 && naming_.enumName && !structs_.empty()) {
      if (const char* name = naming_.enumName(structs_.back().name, structs_.back().field, value)) return Put(name);
    }
    return Put(engine::invariant::ToString(value));
  }
  uint32_t writeI64(int64_t value) { return Put(engine::invariant::ToString(value)); }
  uint32_t writeDouble(double value) { return Put(engine::invariant::ToString(value)); }
  uint32_t writeString(const std::string& value) { return Put(value); }
  uint32_t writeBinary(const std::string& value) { return Put(value); }

 private:
  struct Frame {
    std::string_view name;
    std::string_view field;
    bool first;
  };

  uint32_t Put(std::string_view text) {
    if (collections_ == 0) out_ += text;
    return 0;
  }
  uint32_t OpenCollection(std::string_view text) {
    // The marker goes out before the count rises, or it would mute itself. A collection inside
    // another finds the count already above zero and adds no marker of its own.
    Put(text);
    ++collections_;
    return 0;
  }
  uint32_t CloseCollection() {
    --collections_;
    return 0;
  }

  const StructNaming& naming_;
  std::string out_;
  std::vector<Frame> structs_;
  int collections_ = 0;
};

// Hashes bottom-up: each open struct or collection has a frame gathering its values, and closing
// it adds the finished hash to the frame below. Field ids and names do not enter the hash, only
// the values in the order written.
class HashWalker : public TVirtualProtocol<HashWalker> {
 public:
  HashWalker() : TVirtualProtocol<HashWalker>(NoTransport()) {}

  std::int32_t result() const { return static_cast<std::int32_t>(result_); }

  uint32_t writeMessageBegin(const std::string&, TMessageType, int32_t) { return 0; }
  uint32_t writeMessageEnd() { return 0; }
  uint32_t writeStructBegin(const char*) { return Open(true); }
  uint32_t writeStructEnd() { return Close(); }
  uint32_t writeFieldBegin(const char*, TType, int16_t) { return 0; }
  uint32_t writeFieldEnd() { return 0; }
  uint32_t writeFieldStop() { return 0; }
  // Keys and values go into one frame in the order they are written, so a map's hash depends on
  // its iteration order.
  uint32_t writeMapBegin(TType, TType, uint32_t) { return Open(false); }
  uint32_t writeMapEnd() { return Close(); }
  uint32_t writeListBegin(TType, uint32_t) { return Open(false); }
  uint32_t writeListEnd() { return Close(); }
  uint32_t writeSetBegin(TType, uint32_t) { return Open(false); }
  uint32_t writeSetEnd() { return Close(); }
  uint32_t writeBool(bool value) { return Add(value ? 1u : 0u); }
  // Widening keeps the sign: a byte of -1 adds 0xFFFFFFFF, the same as a 32-bit -1.
  uint32_t writeByte(int8_t value) { return Add(static_cast<std::uint32_t>(value)); }
  uint32_t writeI16(int16_t value) { return Add(static_cast<std::uint32_t>(value)); }
  uint32_t writeI32(int32_t value) { return Add(static_cast<std::uint32_t>(value)); }
  uint32_t writeI64(int64_t value) { return Add(Fold(static_cast<std::uint64_t>(value))); }
  // Negative zero equals zero but has other bits, so both are hashed as 0.0 to keep equal values
  // on equal hashes.
  uint32_t writeDouble(double value) { return Add(Fold(std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value))); }
  uint32_t writeString(const std::string& value) { return Add(TextHash(value)); }
  uint32_t writeBinary(const std::string& value) { return Add(TextHash(value)); }

 private:
  struct Frame {
    bool isStruct;
    std::uint32_t hash;
  };

  // Xors the upper half into the lower: 5 gives 5, and 2^32 + 5 gives 4.
  static std::uint32_t Fold(std::uint64_t v) { return static_cast<std::uint32_t>(v ^ (v >> 32)); }
  // FNV-1a over the bytes. The unsigned loop variable makes bytes above 127 mix in alike whether
  // the platform's char is signed or not.
  static std::uint32_t TextHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
  }

  uint32_t Open(bool isStruct) {
    frames_.push_back({isStruct, isStruct ? 157u : 0u});
    return 0;
  }
  // The frame is popped before its hash is added, so that the hash reaches the parent rather than
  // the frame it came from.
  uint32_t Close() {
    auto hash = frames_.back().hash;
    frames_.pop_back();
    return Add(hash);
  }
  uint32_t Add(std::uint32_t value) {
    // With no frame open this is the outermost value, whose hash is the result as it stands.
    if (frames_.empty()) {
      result_ = value;
    } else {
      auto& top = frames_.back();
      // A list of 1 and 2 goes 0, 1, then 1 × 31 + 2 = 33. As the only field of a struct it makes
      // 157 × 397 + 33 = 62362.
      top.hash = top.hash * (top.isStruct ? 397u : 31u) + value;
    }
    return 0;
  }

  std::vector<Frame> frames_;
  std::uint32_t result_ = 157u;
};

}  // namespace

std::string EnumValueText(const std::map<int, const char*>& names, std::int32_t value) {
  if (auto* name = EnumValueName(names, value)) return name;
  return engine::invariant::ToString(value);
}

std::string RpcEndpoint(std::string_view host) { return "https://" + std::string(host) + "/rpc"; }

std::string StructText(const void* object, StructWriter write, const StructNaming& naming) {
  TextWalker walker(naming);
  write(object, &walker);
  return walker.Take();
}

std::int32_t StructHash(const void* object, StructWriter write) {
  HashWalker walker;
  write(object, &walker);
  return walker.result();
}

}  // namespace backend::runtime
