#include "platform/text/DelimitedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = std::vector<std::string>;

TEST(SplitDelimitedText, FollowsThePlatformRule) {
  const struct {
    std::string texto;
    V campos;
  } casos[] = {
      {"", {}},
      {"   ", {}},
      {"a\\b", {"a", "b"}},
      {"a b\\c", {"a", "b", "c"}},           // blanks split too
      {"  a \\ b  ", {"a", "b"}},            // and are dropped around fields
      {"\"x y\"\\z", {"x y", "z"}},          // quotes group
      {"\"a\"\"b\"", {"a\"b"}},              // a doubled quote is one
      {"\"ab", {"ab"}},                      // unterminated quote runs to the end
      {"a\\", {"a", ""}},                    // a final delimiter adds an empty field
      {"\\\\", {"", "", ""}},
      {std::string("a\\b\0\\c", 5), {"a", "b"}},  // NUL ends the text
  };
  for (const auto& c : casos) EXPECT_EQ(SplitDelimitedText(c.texto, '\\'), c.campos) << c.texto;
  EXPECT_EQ(SplitDelimitedText("1,2"), (V{"1", "2"}));
}

}  // namespace
