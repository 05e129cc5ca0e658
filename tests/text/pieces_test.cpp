#include "text/pieces.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(TextPiece, CountsEveryPieceAndKeepsEmptyOnesInPlace) {
  const std::string values = "a\xDB\xDB" "ccc\xDB";
  struct Case {
    int position;
    const char* expected;
  };
  for (const Case& c : {Case{0, "a"}, Case{1, "a"}, Case{2, ""}, Case{3, "ccc"}, Case{4, ""}, Case{5, ""}}) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(textPiece(values, '\xDB', c.position), c.expected);
  }
  EXPECT_EQ(textPiece("no separator", '|', 1), "no separator");
  EXPECT_EQ(textPiece("no separator", '|', 2), "");
}

TEST(EndedPieces, DropsWhatNoSeparatorEnds) {
  EXPECT_EQ(endedPieces("one|two||three", '|'), (std::vector<std::string>{"one", "two", ""}));
  EXPECT_EQ(endedPieces("a b ", ' '), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(endedPieces("", ' ').empty());
  EXPECT_TRUE(endedPieces("unended", ' ').empty());
}

}  // namespace
}  // namespace vt
