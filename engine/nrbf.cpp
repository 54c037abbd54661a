/*
 * Reads and writes a binary object-graph format made of tagged records, and strips assembly names
 * from type names. `Read` runs a `Parser` once over the bytes: it collects libraries, class
 * layouts and objects by id, descends into nested records, and checks references when the end
 * record is reached. `Writer` appends the same records piece by piece, so its caller must keep the
 * order the parser expects: header first, a library before its users, values right after their
 * class or array head, and the end record last. Parsing failures travel as `Malformed` and leave
 * as error values.
 */
#include "engine/nrbf.h"

#include <set>

#include <fmt/format.h>

namespace engine::nrbf {
namespace {

// Bounds the recursion of `TypeNameParser::Type`, and so its stack use on deeply nested generic
// arguments.
constexpr int kMaxTypeNameDepth = 16;
// A 7-bit encoded length takes at most five bytes.
constexpr int kMaxLengthBytes = 5;

// Thrown inside the reader only; `Read` turns it into its error value.
struct Malformed {
  std::string message;
};

// The kinds that define an object with an id of its own. They are accepted both at the top level
// and in place of a member or element value.
bool IsObjectRecord(RecordType type) {
  switch (type) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive: return true;
    default: return false;
  }
}

class Parser {
 public:
  Parser(std::span<const std::uint8_t> bytes, ReadLimits limits) : bytes_(bytes), limits_(limits) {}

  Graph Run() {
    if (Byte() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) Fail("the stream has no header");
    graph_.rootId = Int32();
    Int32();  // header id: no headers are used
    auto major = Int32();
    auto minor = Int32();
    if (major != 1 || minor != 0) Fail(fmt::format("unsupported format version {}.{}", major, minor));
    while (true) {
      if (Left() == 0) Fail("the stream ends before its end record");
      auto type = static_cast<RecordType>(Byte());
      if (type == RecordType::MessageEnd) break;
      if (type == RecordType::BinaryLibrary) {
        ReadLibrary();
      } else if (IsObjectRecord(type)) {
        ReadObjectRecord(type, 0);
      } else {
        Unsupported(type);
      }
    }
    // Checked only now because the header names the root before any object has been read.
    if (!graph_.objects.count(graph_.rootId))
      Fail(fmt::format("the root object {} is not in the stream", graph_.rootId));
    // A reference may point forward to an object that comes later, so targets can be checked only
    // once all records are read.
    for (auto id : references_) {
      if (!graph_.objects.count(id)) Fail(fmt::format("object {} is referred to but not in the stream", id));
    }
    // Moves the graph out, so a parser is good for one run.
    return std::move(graph_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw Malformed{fmt::format("{} (at byte {})", message, pos_)};
  }
  // The record's kind byte has just been read.
  [[noreturn]] void Unsupported(RecordType type) const {
    throw Malformed{fmt::format("unsupported record kind {} (at byte {})", static_cast<int>(type), pos_ - 1)};
  }

  // `pos_` advances only after `Need` has passed, so it never exceeds the size and this
  // subtraction can't wrap.
  std::size_t Left() const { return bytes_.size() - pos_; }

  void Need(std::size_t count, std::string_view what) const {
    if (count > Left()) Fail(fmt::format("{} needs {} bytes but {} are left", what, count, Left()));
  }

  std::uint8_t Byte() {
    Need(1, "a byte");
    return bytes_[pos_++];
  }

  std::int32_t Int32() {
    Need(4, "a 32-bit integer");
    std::uint32_t value = 0;
    // Least significant byte first: 01 02 00 00 gives 1 + 2 * 256 = 513, whatever the byte order
    // of the host.
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(value);
  }

  // A count of items that take at least `bytesEach` bytes each.
  std::size_t Count(std::string_view what, std::size_t bytesEach) {
    auto count = Int32();
    if (count < 0) Fail(fmt::format("{} {} is negative", what, count));
    // Checked before the caller allocates, so a short stream can't claim a huge count and make it
    // reserve memory for it.
    Need(static_cast<std::size_t>(count) * bytesEach, what);
    return static_cast<std::size_t>(count);
  }

  std::string String() {
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      if (i == kMaxLengthBytes) Fail("a string length is longer than five bytes");
      auto b = Byte();
      // Seven bits per byte, lowest group first, with the top bit set while more follow. AC 02
      // gives 44 + (2 << 7) = 300.
      length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > 0x7fffffffu) Fail("a string length is out of range");
    Need(length, "a string");
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return text;
  }

  void ReadLibrary() {
    auto id = Int32();
    auto name = std::make_shared<const std::string>(String());
    if (!libraries_.emplace(id, std::move(name)).second) Fail(fmt::format("library {} is defined twice", id));
  }

  // Shared, not copied: a library's objects may be many and its name long.
  const std::shared_ptr<const std::string>& Library(std::int32_t id) const {
    auto it = libraries_.find(id);
    if (it == libraries_.end()) Fail(fmt::format("library {} is used before it is defined", id));
    return it->second;
  }

  // Int32 is the one primitive supported. This lets `ReadValue` read a primitive as four bytes
  // without looking at its type.
  void PrimitiveInfo(MemberType& type) {
    auto primitive = Byte();
    if (primitive != static_cast<std::uint8_t>(PrimitiveType::Int32)) {
      Fail(fmt::format("unsupported primitive type {}", primitive));
    }
    type.primitive = PrimitiveType::Int32;
  }

  void AdditionalInfo(MemberType& type) {
    switch (type.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: PrimitiveInfo(type); break;
      case BinaryType::SystemClass: type.className = String(); break;
      case BinaryType::Class:
        type.className = String();
        type.libraryId = Int32();
        // Called for its check alone: it fails if the library has not been defined yet.
        Library(type.libraryId);
        break;
      default: break;
    }
  }

  BinaryType ReadBinaryType() {
    auto value = Byte();
    if (value > static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
      Fail(fmt::format("unknown member type {}", value));
    return static_cast<BinaryType>(value);
  }

  // ClassInfo and MemberTypeInfo, then the library id of a class that is not a system class.
  std::shared_ptr<const ClassLayout> ReadLayout(bool systemClass) {
    auto layout = std::make_shared<ClassLayout>();
    layout->name = String();
    // Each member takes at least a one-byte name and a type byte.
    auto count = Count("the member count", 2);
    layout->members.resize(count);
    // The stream holds all names, then all type bytes, then all extra type data, so these three
    // loops can't be merged into one.
    for (auto& member : layout->members) member.name = String();
    for (auto& member : layout->members) member.type.binaryType = ReadBinaryType();
    for (auto& member : layout->members) AdditionalInfo(member.type);
    if (!systemClass) {
      layout->libraryId = Int32();
      Library(*layout->libraryId);
    }
    return layout;
  }

  // Claims the id before the object's contents are read. The object enters the graph only after
  // its values, so looking there would miss a nested object that reuses the id of one still being
  // read.
  void Reserve(std::int32_t id) {
    if (id == 0) Fail("an object has the id 0");
    if (!reserved_.insert(id).second) Fail(fmt::format("object id {} is defined twice", id));
  }

  std::int32_t ReadObjectRecord(RecordType type, int depth) {
    // Top-level records have depth 0 and nested ones add one, so `maxDepth` nested levels pass and
    // the next fails. This bounds the recursion through `ReadValue`.
    if (depth > limits_.maxDepth) Fail(fmt::format("records are nested deeper than {}", limits_.maxDepth));
    switch (type) {
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::SystemClassWithMembersAndTypes: {
        auto id = Int32();
        Reserve(id);
        auto layout = ReadLayout(type == RecordType::SystemClassWithMembersAndTypes);
        // Stored before the values are read, since a nested object of the same class may already
        // name this id as its layout.
        layouts_[id] = layout;
        return ReadClassValues(id, layout, depth);
      }
      case RecordType::ClassWithId: {
        auto id = Int32();
        Reserve(id);
        // The id of an earlier object that carried the full layout, not an id of the layout
        // itself.
        auto metadataId = Int32();
        auto it = layouts_.find(metadataId);
        if (it == layouts_.end()) Fail(fmt::format("class layout {} is used before it is defined", metadataId));
        return ReadClassValues(id, it->second, depth);
      }
      case RecordType::BinaryArray: return ReadBinaryArray(depth);
      case RecordType::ArraySinglePrimitive: {
        auto id = Int32();
        Reserve(id);
        // The length comes before the element type, but this record can hold only four-byte
        // integers, so the size check can be made at once.
        auto count = Count("the array length", 4);
        ArrayObject array;
        array.elementType.binaryType = BinaryType::Primitive;
        PrimitiveInfo(array.elementType);
        array.elements.reserve(count);
        for (std::size_t i = 0; i < count; ++i) array.elements.emplace_back(Int32());
        graph_.objects.emplace(id, std::move(array));
        return id;
      }
      default: Unsupported(type);
    }
  }

  // Values carry no names or count in the stream. They are read in member order by the layout's
  // types, so a wrong layout would misread everything after it.
  std::int32_t ReadClassValues(std::int32_t id, const std::shared_ptr<const ClassLayout>& layout, int depth) {
    ClassObject object;
    object.layout = layout;
    if (layout->libraryId) object.library = Library(*layout->libraryId);
    object.values.reserve(layout->members.size());
    for (const auto& member : layout->members) object.values.push_back(ReadValue(member.type, depth));
    graph_.objects.emplace(id, std::move(object));
    return id;
  }

  std::int32_t ReadBinaryArray(int depth) {
    auto id = Int32();
    Reserve(id);
    auto shape = Byte();
    if (shape != 0) Fail(fmt::format("unsupported array shape {}", shape));
    auto rank = Int32();
    if (rank != 1) Fail(fmt::format("unsupported array rank {}", rank));
    // Remembered because the length can be judged only after the element type is known, by which
    // time the position has moved on.
    auto lengthAt = pos_;
    auto length = Int32();
    ArrayObject array;
    array.elementType.binaryType = ReadBinaryType();
    AdditionalInfo(array.elementType);
    // Every element takes at least one byte, a 32-bit integer four.
    std::size_t bytesEach = array.elementType.binaryType == BinaryType::Primitive ? 4 : 1;
    if (length < 0 || static_cast<std::size_t>(length) * bytesEach > Left()) {
      // Steps back so that the error gives the offset of the length instead of that of the first
      // element.
      pos_ = lengthAt;
      Fail(fmt::format("the array length {} does not fit in the {} bytes left", length, Left()));
    }
    array.elements.reserve(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i) array.elements.push_back(ReadValue(array.elementType, depth));
    graph_.objects.emplace(id, std::move(array));
    return id;
  }

  // A primitive is stored bare, without a record byte. Anything else is either a reference or a
  // whole object record in place, and both become a `Reference`. The nested object itself goes
  // into the graph under its own id.
  Value ReadValue(const MemberType& type, int depth) {
    if (type.binaryType == BinaryType::Primitive) return Int32();
    auto record = static_cast<RecordType>(Byte());
    if (record == RecordType::MemberReference) {
      auto id = Int32();
      references_.push_back(id);
      return Reference{id};
    }
    if (!IsObjectRecord(record)) Unsupported(record);
    return Reference{ReadObjectRecord(record, depth + 1)};
  }

  std::span<const std::uint8_t> bytes_;
  ReadLimits limits_;
  std::size_t pos_ = 0;
  Graph graph_;
  std::map<std::int32_t, std::shared_ptr<const std::string>> libraries_;
  // Keyed by the id of the object whose record carried the layout.
  std::map<std::int32_t, std::shared_ptr<const ClassLayout>> layouts_;
  std::set<std::int32_t> reserved_;
  std::vector<std::int32_t> references_;
};

class TypeNameParser {
 public:
  explicit TypeNameParser(std::string_view text) : text_(text) {}

  std::string Whole() {
    auto name = Type(0);
    // Leftover text is an error, so an assembly after the outermost name, as in "A, Lib", is
    // refused.
    if (pos_ != text_.size()) Fail();
    return name;
  }

 private:
  [[noreturn]] void Fail() const { throw Malformed{"malformed type name '" + std::string(text_) + "'"}; }
  bool At(char c, std::size_t ahead = 0) const { return pos_ + ahead < text_.size() && text_[pos_ + ahead] == c; }
  void Expect(char c) {
    if (!At(c)) Fail();
    ++pos_;
  }

  // name, optional generic arguments "[[type, assembly],[type, assembly]]", then any "[]".
  std::string Type(int depth) {
    if (depth > kMaxTypeNameDepth) Fail();
    auto start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '[' && text_[pos_] != ']' && text_[pos_] != ',') ++pos_;
    if (pos_ == start) Fail();
    std::string out(text_.substr(start, pos_ - start));
    // Two opening brackets start generic arguments, while "[]" is an array suffix and is left to
    // the loop at the end.
    if (At('[') && At('[', 1)) {
      ++pos_;
      out += '[';
      while (true) {
        Expect('[');
        out += '[' + Type(depth + 1) + ']';
        if (At(',')) {
          // The argument's assembly runs to its closing bracket.
          while (pos_ < text_.size() && text_[pos_] != ']') {
            if (text_[pos_] == '[') Fail();
            ++pos_;
          }
        }
        Expect(']');
        if (!At(',')) break;
        ++pos_;
        out += ',';
      }
      Expect(']');
      out += ']';
    }
    while (At('[') && At(']', 1)) {
      pos_ += 2;
      out += "[]";
    }
    return out;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Searches the names in order and returns the value at the same index, or null if there is none.
// The pointer refers into `values` and holds only while that vector is unchanged.
const Value* ClassObject::Find(std::string_view memberName) const {
  for (std::size_t i = 0; i < layout->members.size() && i < values.size(); ++i) {
    if (layout->members[i].name == memberName) return &values[i];
  }
  return nullptr;
}

// Null for an unknown id. The pointer refers into the graph, so the graph must outlive its use.
const Object* Graph::Find(std::int32_t id) const {
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : &it->second;
}

// Only `Malformed` becomes an error value. Other exceptions, such as a failed allocation, pass
// through to the caller.
Result<Graph> Read(std::span<const std::uint8_t> bytes, ReadLimits limits) {
  try {
    return Parser(bytes, limits).Run();
  } catch (const Malformed& malformed) {
    return Error{malformed.message};
  }
}

Result<std::string> TypeNameWithoutAssemblies(std::string_view typeName) {
  try {
    return TypeNameParser(typeName).Whole();
  } catch (const Malformed& malformed) {
    return Error{malformed.message};
  }
}

// ---------------------------------------------------------------------------------------------
// Writer

void Writer::Int32(std::int32_t value) {
  // Unsigned, so that the shifts work on the plain bit pattern of negative values too.
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void Writer::String(std::string_view text) {
  auto length = static_cast<std::uint32_t>(text.size());
  // Runs at least once, so empty text still gets its zero length byte. 300 is written as AC 02:
  // the low seven bits, 44, with the continuation bit, then 2.
  do {
    std::uint8_t b = length & 0x7f;
    length >>= 7;
    if (length) b |= 0x80;
    Byte(b);
  } while (length);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void Writer::Header(std::int32_t rootId, std::int32_t headerId) {
  Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
  Int32(rootId);
  Int32(headerId);
  // Major version 1 and minor version 0, the only pair the parser accepts.
  Int32(1);
  Int32(0);
}

void Writer::Library(std::int32_t libraryId, std::string_view name) {
  Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
  Int32(libraryId);
  String(name);
}

// Must write exactly what `Parser::AdditionalInfo` reads for the same type. The other kinds have
// no extra data.
void Writer::TypeInfo(const MemberType& type) {
  switch (type.binaryType) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: Byte(static_cast<std::uint8_t>(type.primitive)); break;
    case BinaryType::SystemClass: String(type.className); break;
    case BinaryType::Class:
      String(type.className);
      Int32(type.libraryId);
      break;
    default: break;
  }
}

// Writes only the head of the object. The caller must follow it with one value per member in
// layout order: `Int32` for a primitive, otherwise a reference or a nested record.
void Writer::Class(std::int32_t objectId, const ClassLayout& layout) {
  // The first object of a class carries the full layout and later ones just name that object's id.
  // Layouts are told apart by name alone, so those sharing a name must have the same members.
  if (auto it = layouts_.find(layout.name); it != layouts_.end()) {
    Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
    Int32(objectId);
    Int32(it->second);
    return;
  }
  layouts_.emplace(layout.name, objectId);
  Byte(static_cast<std::uint8_t>(layout.libraryId ? RecordType::ClassWithMembersAndTypes
                                                  : RecordType::SystemClassWithMembersAndTypes));
  Int32(objectId);
  String(layout.name);
  Int32(static_cast<std::int32_t>(layout.members.size()));
  for (const auto& member : layout.members) String(member.name);
  for (const auto& member : layout.members) Byte(static_cast<std::uint8_t>(member.type.binaryType));
  for (const auto& member : layout.members) TypeInfo(member.type);
  if (layout.libraryId) Int32(*layout.libraryId);
}

// The id may belong to an object written later, but that object must be written before the end
// record or reading fails.
void Writer::MemberReference(std::int32_t id) {
  Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
  Int32(id);
}

// Writes the head only, and exactly `length` elements must follow. The length goes before the
// element type, as `ReadBinaryArray` expects.
void Writer::BinaryArray(std::int32_t objectId, std::int32_t length, const MemberType& elementType) {
  Byte(static_cast<std::uint8_t>(RecordType::BinaryArray));
  Int32(objectId);
  Byte(0);  // a single-dimension array
  Int32(1);
  Int32(length);
  Byte(static_cast<std::uint8_t>(elementType.binaryType));
  TypeInfo(elementType);
}

// Complete in itself: the values are written bare after the type byte, and nothing needs to
// follow.
void Writer::Int32Array(std::int32_t objectId, std::span<const std::int32_t> values) {
  Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
  Int32(objectId);
  Int32(static_cast<std::int32_t>(values.size()));
  Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
  for (auto value : values) Int32(value);
}

// The parser stops at this record and fails if the bytes run out without it.
void Writer::End() { Byte(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

}  // namespace engine::nrbf
