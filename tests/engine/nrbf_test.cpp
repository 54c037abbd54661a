/*
 * Writes small object graphs with the record writer and reads them back. The writer emits records
 * strictly in call order, so each helper must supply a class's member values in the order of its
 * layout, with a nested record standing where its member belongs. Reading gives a table of objects
 * by id, in which members point to one another through references. Other tests cover trailing
 * bytes, nesting depth and the trimming of type names.
 */
#include "engine/nrbf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace nrbf = engine::nrbf;
using ::testing::HasSubstr;

// The closing 2 is the library id, which has to match the Library record written before the class.
const nrbf::ClassLayout kNode{"Sample.Node",
                              {{"count", nrbf::MemberType::Int32()},
                               {"next", nrbf::MemberType::Class("Sample.Node", 2)},
                               {"ids", nrbf::MemberType::Int32Array()}},
                              2};

// A node whose next node is written inline (its layout by reference to the first) and whose ids are a
// referenced array written after both.
std::vector<std::uint8_t> TwoNodes() {
  nrbf::Writer w;
  w.Header(1);
  w.Library(2, "Sample, Version=1.0.0.0");
  w.Class(1, kNode);
  w.Int32(7);
  // This record is the first node's next member. Its own three values follow (8, a reference back
  // to node 1, array 4), and then the second reference to 4 supplies the ids the first node still
  // lacks.
  w.Class(-3, kNode);
  w.Int32(8);
  w.MemberReference(1);
  w.MemberReference(4);
  w.MemberReference(4);
  w.Int32Array(4, std::vector<std::int32_t>{5, 6});
  w.End();
  return w.Take();
}

TEST(Nrbf, WrittenRecordsReadBackAsTheirGraph) {
  auto graph = nrbf::Read(TwoNodes());
  ASSERT_TRUE(graph.ok()) << graph.error();
  EXPECT_EQ(graph->rootId, 1);
  // Two nodes and one array: the shared array counts once.
  ASSERT_EQ(graph->objects.size(), 3u);
  const auto& first = std::get<nrbf::ClassObject>(*graph->Find(1));
  const auto& second = std::get<nrbf::ClassObject>(*graph->Find(-3));
  EXPECT_EQ(first.layout, second.layout) << "the second record refers to the first one's layout";
  EXPECT_EQ(first.LibraryName(), "Sample, Version=1.0.0.0");
  EXPECT_EQ(std::get<std::int32_t>(*first.Find("count")), 7);
  EXPECT_EQ(std::get<nrbf::Reference>(*first.Find("next")).id, -3);
  EXPECT_EQ(std::get<nrbf::Reference>(*second.Find("next")).id, 1);
  EXPECT_EQ(first.Find("missing"), nullptr);
  const auto& ids = std::get<nrbf::ArrayObject>(*graph->Find(4));
  EXPECT_EQ(ids.elements, (std::vector<nrbf::Value>{5, 6}));
}

TEST(Nrbf, BytesAfterTheEndRecordAreNotRead) {
  auto bytes = TwoNodes();
  bytes.push_back(0x42);
  EXPECT_TRUE(nrbf::Read(bytes).ok());
}

TEST(Nrbf, RecordsNestedTooDeeplyAreRefused) {
  nrbf::Writer w;
  w.Header(1);
  w.Library(2, "Sample");
  w.Class(1, kNode);
  // Each class record starts where the previous node's next value belongs, so the nesting grows by
  // one per round and passes 32 well before the 40 rounds are over. The nodes are never completed.
  for (int depth = 0; depth < 40; ++depth) {
    w.Int32(depth);
    w.Class(-10 - depth, kNode);
  }
  w.End();
  auto graph = nrbf::Read(w.Take());
  ASSERT_FALSE(graph.ok());
  EXPECT_THAT(graph.error(), HasSubstr("records are nested deeper than 32"));
}

TEST(Nrbf, TypeNamesLoseTheAssembliesOfTheirArguments) {
  EXPECT_EQ(
      *nrbf::TypeNameWithoutAssemblies("System.Collections.Generic.Dictionary`2[[A.B+C, Mod, Version=0.0.0.0],"
                                       "[System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib]]"),
      "System.Collections.Generic.Dictionary`2[[A.B+C],[System.Collections.Generic.List`1[[System.Int32]]]]");
  EXPECT_EQ(*nrbf::TypeNameWithoutAssemblies("Pair`2[[A, x],[B, y]][]"), "Pair`2[[A],[B]][]");
  for (const char* bad : {"", "List`1[[", "List`1[[A, x]", "List`1[[A, [x]]]", "A]", "List`1[[A],]"}) {
    EXPECT_FALSE(nrbf::TypeNameWithoutAssemblies(bad).ok()) << bad;
  }
}

}  // namespace
