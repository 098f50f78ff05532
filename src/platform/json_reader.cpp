/*
 * Parses JSON text into a JsonValue tree with a recursive-descent JsonParser and gives typed
 * access to the result. ReadJson first refuses text over MaxBytes; Read then parses one value and
 * allows only blanks after it. Every parse step advances the shared position at_ and returns false
 * on error. Fail keeps only the first message, with its line and column, so callers just pass
 * false up. Numbers stay as their text until Integer converts them, and object members keep
 * document order; a key given twice is refused.
 */
#include "platform/json_reader.h"

#include <algorithm>

#include "platform/shown_text.h"
#include "platform/text_reading.h"

namespace kyt::platform {

std::optional<bool> JsonValue::Bool() const {
  if (kind_ != Kind::Bool) return std::nullopt;
  return boolean_;
}

std::optional<std::string_view> JsonValue::String() const {
  if (kind_ != Kind::String) return std::nullopt;
  return std::string_view(text_);
}

std::optional<std::int64_t> JsonValue::Integer() const {
  if (kind_ != Kind::Number) return std::nullopt;
  // The number is kept as its exact text, so parsing never rounds. Conversion happens only here,
  // on request.
  return WholeNumber<std::int64_t>(text_);
}

const JsonValue* JsonValue::Member(std::string_view key) const {
  // A linear search in document order. ParseObject also uses it to catch a repeated key, so an
  // object with n keys costs O(n²) to parse.
  const auto found = std::find_if(members_.begin(), members_.end(), [key](const auto& m) { return m.first == key; });
  return found == members_.end() ? nullptr : &found->second;
}

std::string_view JsonKindText(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Bool: return "true or false";
    case JsonValue::Kind::Number: return "a number";
    case JsonValue::Kind::String: return "a string";
    case JsonValue::Kind::Array: return "an array";
    case JsonValue::Kind::Object: return "an object";
  }
  return "a value";
}

// Recursive descent over the text; the depth limit bounds the recursion.
class JsonParser {
 public:
  JsonParser(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

  JsonReadResult Read() {
    JsonValue value;
    SkipBlanks();
    // The top value starts at depth 0, so the outermost object or array counts as depth 1.
    if (!ParseValue(value, 0)) return {std::nullopt, error_};
    SkipBlanks();
    if (at_ != text_.size()) {
      Fail("text after the end of the document");
      return {std::nullopt, error_};
    }
    return {std::move(value), {}};
  }

 private:
  bool Fail(const std::string& why) {
    // Only the first error is kept. After a nested call has failed, later Fail calls from outer
    // levels leave its message unchanged.
    if (!error_.empty()) return false;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(at_ - lineStart + 1) + ": " + why;
    return false;
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }

  bool Expect(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return Fail("expected " + std::string(word));
    at_ += word.size();
    return true;
  }

  bool ParseValue(JsonValue& value, int depth) {
    if (AtEnd()) return Fail("the document ends where a value was expected");
    switch (Peek()) {
      case '{': return ParseObject(value, depth + 1);
      case '[': return ParseArray(value, depth + 1);
      case '"':
        value.kind_ = JsonValue::Kind::String;
        return ParseString(value.text_);
      case 't':
        value.kind_ = JsonValue::Kind::Bool;
        value.boolean_ = true;
        return Expect("true");
      case 'f':
        value.kind_ = JsonValue::Kind::Bool;
        return Expect("false");
      case 'n':
        return Expect("null");
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ParseNumber(value);
        return Fail("expected a value");
    }
  }

  bool Deeper(int depth) {
    // With MaxDepth 2, "[[1]]" passes at depths 1 and 2, while "[[[1]]]" fails at the third
    // bracket.
    return depth <= limits_.MaxDepth || Fail("nested deeper than " + std::to_string(limits_.MaxDepth) + " levels");
  }

  // The comma-separated entries of an object or an array, from its opening character to `close`,
  // each read by `readEntry`.
  template <typename ReadEntry>
  bool ParseEntries(char close, ReadEntry readEntry) {
    ++at_;
    SkipBlanks();
    // An empty "{}" or "[]" is accepted here. A trailing comma as in "[1,]" fails, because
    // readEntry then meets the closing bracket.
    if (Peek() == close) return ++at_, true;
    while (true) {
      SkipBlanks();
      if (!readEntry()) return false;
      SkipBlanks();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      if (Peek() == close) return ++at_, true;
      return Fail(std::string("expected ',' or '") + close + "'");
    }
  }

  bool ParseObject(JsonValue& value, int depth) {
    if (!Deeper(depth)) return false;
    value.kind_ = JsonValue::Kind::Object;
    return ParseEntries('}', [&] {
      if (Peek() != '"') return Fail("expected a key in double quotes");
      std::string key;
      const std::size_t keyAt = at_;
      if (!ParseString(key)) return false;
      // The repeat is checked before the value is read. at_ goes back to the key's opening quote
      // so the error points at the key.
      if (value.Member(key)) {
        at_ = keyAt;
        return Fail("the key \"" + Shown(key) + "\" is given twice");
      }
      SkipBlanks();
      if (Peek() != ':') return Fail("expected ':' after the key");
      ++at_;
      SkipBlanks();
      JsonValue member;
      // Members parse at the object's own depth; ParseValue adds one only when the member is
      // itself a container.
      if (!ParseValue(member, depth)) return false;
      value.members_.emplace_back(std::move(key), std::move(member));
      return true;
    });
  }

  bool ParseArray(JsonValue& value, int depth) {
    if (!Deeper(depth)) return false;
    value.kind_ = JsonValue::Kind::Array;
    return ParseEntries(']', [&] {
      JsonValue item;
      if (!ParseValue(item, depth)) return false;
      value.items_.push_back(std::move(item));
      return true;
    });
  }

  bool ParseNumber(JsonValue& value) {
    const std::size_t start = at_;
    auto digits = [this] {
      const std::size_t from = at_;
      while (Peek() >= '0' && Peek() <= '9') ++at_;
      return at_ - from;
    };
    if (Peek() == '-') ++at_;
    // A leading zero ends the integer part, so "012" reads as 0. The caller then fails at the '1'.
    if (Peek() == '0') {
      ++at_;
    } else if (digits() == 0) {
      return Fail("expected digits");
    }
    if (Peek() == '.') {
      ++at_;
      if (digits() == 0) return Fail("expected digits after '.'");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (digits() == 0) return Fail("expected digits in the exponent");
    }
    value.kind_ = JsonValue::Kind::Number;
    // Stores the spelling as written, e.g. "-1.5e3".
    value.text_ = std::string(text_.substr(start, at_ - start));
    return true;
  }

  // Encodes a code point as UTF-8 bytes. For example, 0xE9 gives 0xC3 0xA9.
  static void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  bool HexQuad(std::uint32_t& value) {
    const auto parsed = WholeNumber<std::uint32_t>(text_.substr(at_, 4), 16);
    if (text_.size() - at_ < 4 || !parsed) return Fail("expected four hexadecimal digits after \\u");
    at_ += 4;
    value = *parsed;
    return true;
  }

  bool ParseString(std::string& out) {
    ++at_;  // the opening quote
    while (true) {
      if (AtEnd()) return Fail("a string is not closed");
      const char c = text_[at_];
      if (c == '"') return ++at_, true;
      // Raw bytes below 0x20 are refused. Bytes from 0x80 up are copied as they are.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character inside a string");
      if (c != '\\') {
        out += c;
        ++at_;
        continue;
      }
      ++at_;
      // A backslash at the very end gives Peek's '\0', which falls to the default case as an
      // unknown escape.
      const char escaped = Peek();
      ++at_;
      switch (escaped) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!HexQuad(code)) return false;
          if (code >= 0xD800 && code < 0xDC00) {
            std::uint32_t low = 0;
            if (text_.substr(at_, 2) != "\\u") return Fail("a lone high surrogate in \\u escapes");
            at_ += 2;
            if (!HexQuad(low)) return false;
            if (low < 0xDC00 || low >= 0xE000) return Fail("a high surrogate without its low surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            return Fail("a lone low surrogate in \\u escapes");
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          // Steps back onto the escape letter so the reported column points at it.
          --at_;
          return Fail("an unknown escape in a string");
      }
    }
  }

  std::string_view text_;
  // Refers to the caller's limits. ReadJson keeps the parser as a temporary, so the limits outlive
  // it.
  const JsonLimits& limits_;
  std::size_t at_ = 0;
  std::string error_;
};

JsonReadResult ReadJson(std::string_view text, const JsonLimits& limits) {
  // The size is checked before any parsing, so an oversized document is never scanned.
  if (text.size() > limits.MaxBytes)
    return {std::nullopt, "the document has " + std::to_string(text.size()) + " bytes, more than the " +
                              std::to_string(limits.MaxBytes) + " read"};
  return JsonParser(text, limits).Read();
}

}  // namespace kyt::platform
