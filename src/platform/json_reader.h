#pragma once
// A small JSON reader for documents the operator hands the programs (node configurations). It
// reads the whole text into a tree of values, refusing what is not strict JSON, and it is bounded:
// a text above the size limit or nested deeper than the depth limit is refused before it can cost
// memory or stack.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyt::platform {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind Type() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::Object; }
  bool IsArray() const { return kind_ == Kind::Array; }
  // The value when it is of that kind, otherwise none.
  std::optional<bool> Bool() const;
  std::optional<std::string_view> String() const;
  // A number written without fraction or exponent that fits 64 bits; none for anything else.
  std::optional<std::int64_t> Integer() const;
  // The members of an object in the order written, or the items of an array.
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }
  const std::vector<JsonValue>& Items() const { return items_; }
  // The object's member with the key, or nothing.
  const JsonValue* Member(std::string_view key) const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  std::string text_;  // a string's characters (UTF-8), or a number as written
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

struct JsonLimits {
  std::size_t MaxBytes = 8u << 20;
  int MaxDepth = 32;  // arrays and objects inside each other
};

// The value, or why the text is not read: "line 3, column 7: ..." (columns count bytes from 1).
struct JsonReadResult {
  std::optional<JsonValue> Value;
  std::string Error;
};
JsonReadResult ReadJson(std::string_view text, const JsonLimits& limits = {});

// A kind's name for messages: "an object", "a number"...
std::string_view JsonKindText(JsonValue::Kind kind);

}  // namespace kyt::platform
