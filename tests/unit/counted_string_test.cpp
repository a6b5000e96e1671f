// CountedString: the first characters kept when a text is too long.
#include "util/counted_string.h"

#include <gtest/gtest.h>

#include <string>

namespace tovran {
namespace {

TEST(CountedString, KeepsFirstCharactersOnOverflowAndAppend) {
  CountedString<5> s("abcdefgh");
  EXPECT_EQ(s.View(), "abcde");
  EXPECT_EQ(s.size(), 5u);
  CountedString<5> t("ab");
  t += "cdefg";
  EXPECT_EQ(t.View(), "abcde");
  t.DropLast();
  EXPECT_EQ(t.View(), "abcd");
  CountedString<3> fromWider = CountedString<10>("0123456789");
  EXPECT_EQ(fromWider.View(), "012");
  CountedString<8> empty;
  empty.DropLast();
  EXPECT_TRUE(empty.empty());
  std::string withNul("a\0b", 3);
  CountedString<10> binary(withNul);
  EXPECT_EQ(binary.size(), 3u);
}

}  // namespace
}  // namespace tovran
