#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/result.h"

// The .NET binary object-graph format [MS-NRBF]: a reader that turns a stream into a graph of objects
// by id, and a writer of its records. Only the records that plain serialisable classes, enumerations,
// generic collections and arrays of 32-bit integers need are known; any other record kind, and any
// primitive type other than Int32, is an error.
namespace engine::nrbf {

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t { Int32 = 8 };

// The declared type of a member or of an array's elements.
struct MemberType {
  BinaryType binaryType = BinaryType::Primitive;
  // Primitive and PrimitiveArray.
  PrimitiveType primitive = PrimitiveType::Int32;
  // SystemClass and Class.
  std::string className;
  // Class.
  std::int32_t libraryId = 0;

  static MemberType Int32() { return {}; }
  static MemberType Int32Array() { return {BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0}; }
  static MemberType SystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), 0};
  }
  static MemberType Class(std::string name, std::int32_t library) {
    return {BinaryType::Class, PrimitiveType::Int32, std::move(name), library};
  }
};

struct Member {
  std::string name;
  MemberType type;
};

// A class's name and members as a class record declares them. A system class has no library.
struct ClassLayout {
  std::string name;
  std::vector<Member> members;
  std::optional<std::int32_t> libraryId;
};

// A member value or array element: a 32-bit integer or the id of an object of the graph. Objects written
// inline (inside another record) are in the graph too, under their own ids.
struct Reference {
  std::int32_t id = 0;
  friend bool operator==(const Reference&, const Reference&) = default;
};
using Value = std::variant<std::int32_t, Reference>;

struct ClassObject {
  std::shared_ptr<const ClassLayout> layout;
  // Shared by the objects of the library; none for a system class.
  std::shared_ptr<const std::string> library;
  std::vector<Value> values;  // one per member, in layout order

  // Empty for a system class.
  std::string_view LibraryName() const { return library ? std::string_view(*library) : std::string_view(); }

  // The value of the member with this name, or null.
  const Value* Find(std::string_view memberName) const;
};

struct ArrayObject {
  MemberType elementType;
  std::vector<Value> elements;
};

using Object = std::variant<ClassObject, ArrayObject>;

struct Graph {
  std::int32_t rootId = 0;
  std::map<std::int32_t, Object> objects;

  const Object* Find(std::int32_t id) const;
};

struct ReadLimits {
  // Records written inside other records, nested deeper than this, are refused.
  int maxDepth = 32;
};

// Reads one stream: every length and count is checked against the bytes that are left before anything
// is allocated. References may point forwards or backwards; ids must be unique and every reference
// must name an object of the stream. Bytes after the end record are not read.
Result<Graph> Read(std::span<const std::uint8_t> bytes, ReadLimits limits = {});

// The type name without the assemblies of its generic arguments:
// "List`1[[System.Int32, mscorlib, ...]]" gives "List`1[[System.Int32]]". Malformed names give an error.
Result<std::string> TypeNameWithoutAssemblies(std::string_view typeName);

// Writes records one after another. A class whose layout was written before in the same stream is
// written as a reference to the first object that carried it.
class Writer {
 public:
  void Header(std::int32_t rootId, std::int32_t headerId = -1);
  void Library(std::int32_t libraryId, std::string_view name);
  // A class record; the member values follow with the calls below, in layout order.
  void Class(std::int32_t objectId, const ClassLayout& layout);
  void Int32(std::int32_t value);
  void MemberReference(std::int32_t id);
  // A one-dimensional array of `length` elements of this type; the elements follow.
  void BinaryArray(std::int32_t objectId, std::int32_t length, const MemberType& elementType);
  void Int32Array(std::int32_t objectId, std::span<const std::int32_t> values);
  void End();

  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  void String(std::string_view text);
  void TypeInfo(const MemberType& type);

  std::vector<std::uint8_t> bytes_;
  // Class name to the id of the first object written with that layout.
  std::map<std::string, std::int32_t, std::less<>> layouts_;
};

}  // namespace engine::nrbf
