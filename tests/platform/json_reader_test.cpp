/*
 * ReadJson is tested here. It returns a JsonReadResult holding either a parsed JsonValue or an
 * error text that gives the line and column. The tests cover every value kind, reading back text
 * written by JsonString, strict refusals with their positions, and the size and nesting limits set
 * through JsonLimits.
 */
#include "platform/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json_text.h"

namespace kyt::platform {
namespace {

TEST(JsonReaderTest, ReadsEveryKindOfValue) {
  const JsonReadResult read =
      ReadJson(R"( {"a": [1, -20, 3.5, 1e3], "b": {"t": true, "f": false, "n": null}, "s": "x\"\\\/\n\u00e9\ud83d\ude00"} )");
  ASSERT_TRUE(read.Value) << read.Error;
  const JsonValue& document = *read.Value;
  ASSERT_TRUE(document.IsObject());
  const JsonValue* a = document.Member("a");
  ASSERT_TRUE(a && a->IsArray());
  ASSERT_EQ(a->Items().size(), 4u);
  EXPECT_EQ(a->Items()[0].Integer(), 1);
  EXPECT_EQ(a->Items()[1].Integer(), -20);
  // 3.5 keeps the kind Number but has no integer value, and 1e3 gets none either, even though its
  // value is whole.
  EXPECT_EQ(a->Items()[2].Integer(), std::nullopt);  // not a whole number
  EXPECT_EQ(a->Items()[2].Type(), JsonValue::Kind::Number);
  EXPECT_EQ(a->Items()[3].Integer(), std::nullopt);
  const JsonValue* b = document.Member("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Member("t")->Bool(), true);
  EXPECT_EQ(b->Member("f")->Bool(), false);
  EXPECT_EQ(b->Member("n")->Type(), JsonValue::Kind::Null);
  EXPECT_EQ(b->Member("missing"), nullptr);
  EXPECT_EQ(document.Member("s")->String(), "x\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(JsonReaderTest, ReadsBackWhatJsonStringWrites) {
  // The 0x01 control byte has to be escaped by JsonString to be accepted on reading, and it comes
  // back unchanged.
  const std::string text = "tab\there \"quoted\" \x01 back\\slash caf\xC3\xA9";
  const JsonReadResult read = ReadJson(JsonString(text));
  ASSERT_TRUE(read.Value) << read.Error;
  EXPECT_EQ(read.Value->String(), text);
}

TEST(JsonReaderTest, RefusesWhatIsNotStrictJsonAndSaysWhere) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1, column 1: the document ends where a value was expected"},
      {"{\"a\": 1,}", "line 1, column 9: expected a key in double quotes"},
      {"[1, 2", "line 1, column 6: expected ',' or ']'"},
      {"{\"a\" 1}", "line 1, column 6: expected ':' after the key"},
      {"{\"a\": 1, \"a\": 2}", "line 1, column 10: the key \"a\" is given twice"},
      {"[01]", "line 1, column 3: expected ',' or ']'"},
      {"[1.]", "line 1, column 4: expected digits after '.'"},
      {"[-]", "line 1, column 3: expected digits"},
      {"[tru]", "line 1, column 2: expected true"},
      {"'a'", "line 1, column 1: expected a value"},
      {"\"abc", "line 1, column 5: a string is not closed"},
      {"\"a\nb\"", "line 1, column 3: a control character inside a string"},
      {"\"\\x\"", "line 1, column 3: an unknown escape in a string"},
      {"\"\\u12\"", "line 1, column 4: expected four hexadecimal digits after \\u"},
      {"\"\\ud800x\"", "line 1, column 8: a lone high surrogate in \\u escapes"},
      {"\"\\udc00\"", "line 1, column 8: a lone low surrogate in \\u escapes"},
      {"{}\n  {}", "line 2, column 3: text after the end of the document"},
  };
  // Columns count from 1. In "[1, 2" the text ends after five characters, so the error is placed
  // at column 6.
  for (const auto& c : cases) {
    const JsonReadResult read = ReadJson(c.text);
    EXPECT_FALSE(read.Value) << c.text;
    EXPECT_EQ(read.Error, c.error) << c.text;
  }
}

TEST(JsonReaderTest, RefusesTextsAboveTheLimits) {
  // From the error texts, the first limit is a byte count and the second a depth. "[[[1]]]" is
  // three levels and passes; a fourth '[' at column 4 is refused, and the 20-byte object text
  // exceeds 16 bytes.
  const JsonLimits limits{16, 3};
  EXPECT_TRUE(ReadJson("[[[1]]]", limits).Value);
  EXPECT_EQ(ReadJson("[[[[1]]]]", limits).Error, "line 1, column 4: nested deeper than 3 levels");
  EXPECT_EQ(ReadJson("{\"a\":{\"b\":{\"c\":{}}}}", limits).Error, "the document has 20 bytes, more than the 16 read");
  // Deep nesting is refused before the recursion could exhaust the stack.
  EXPECT_FALSE(ReadJson(std::string(100000, '[')).Value);
}

}  // namespace
}  // namespace kyt::platform
