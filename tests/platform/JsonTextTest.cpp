#include "PlatformTestSupport.h"
#include "platform/JsonText.h"

namespace tr::test {
namespace {

TEST(JsonTextTest, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    int depth;
  };
  const Case cases[] = {
      {"1", 0},
      {"[]", 1},
      {R"({"a": [1, {"b": []}]})", 4},
      {R"(["[[[[", "\"{{{"])", 1},
      {R"({"k\\": [[]]})", 3},  // an escaped backslash does not escape the quote after it
      {"[[][][]]", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonNestingDepth(c.text, 100), c.depth) << c.text;
}

TEST(JsonTextTest, DeepTextIsRefusedBeforeParsing) {
  std::string error;
  auto ok = ParseJsonText(std::string(64, '[') + std::string(64, ']'), &error);
  EXPECT_FALSE(ok.is_discarded()) << error;

  for (int depth : {65, 1000000}) {
    auto deep = ParseJsonText(std::string(depth, '[') + std::string(depth, ']'), &error);
    EXPECT_TRUE(deep.is_discarded()) << depth;
    EXPECT_EQ(error, "is nested deeper than 64 levels");
  }
  // Unclosed brackets count too: a text cut short is no way around the limit.
  EXPECT_TRUE(ParseJsonText(std::string(1000000, '{'), &error).is_discarded());
  EXPECT_EQ(error, "is nested deeper than 64 levels");

  EXPECT_TRUE(ParseJsonText("{\"a\": ", &error).is_discarded());
  EXPECT_EQ(error, "is not valid JSON");
  EXPECT_EQ(ParseJsonText(R"({"a": [1, 2]})")["a"][1], 2);
}

}  // namespace
}  // namespace tr::test
