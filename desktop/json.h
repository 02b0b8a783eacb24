// The JSON that a headless run prints: one object per line, built field by field, and the dump
// of a scene's node tree. Every line is valid JSON in valid UTF-8: text from a file or a path may
// hold any bytes, so well-formed UTF-8 passes through as it is and every other byte becomes
// U+FFFD. Numbers are compact: at most four decimals.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Scene;
}

namespace desktop::json {

// Appends `s` as a quoted JSON string: '"' and '\' escaped, bytes below 0x20 as \u00XX, each byte
// that is not part of a well-formed UTF-8 sequence as U+FFFD.
void append_string(std::string& out, std::string_view s);
// Appends `v` rounded to four decimals with trailing zeros (and a bare dot) trimmed; "-0" comes
// out as "0". Not-a-number and infinities, which JSON cannot hold, come out as null.
void append_number(std::string& out, double v);
std::string number(double v);

// One JSON object, written in the order its fields are added. Field names are trusted text.
class Object {
 public:
  Object& str(std::string_view key, std::string_view value);
  Object& num(std::string_view key, double value);
  Object& integer(std::string_view key, long value);
  Object& boolean(std::string_view key, bool value);
  // `json` is inserted as it is: an array or object already written.
  Object& raw(std::string_view key, std::string_view json);
  // The object's text, without a newline.
  std::string text() const { return body_ + "}"; }

 private:
  void key(std::string_view k);
  std::string body_ = "{";
};

// The running scene's nodes as a JSON array, in tree order: each node before its children, the
// children in draw order. Ids count from 1; "parent" is 0 for the scene's own children. Sorting
// the children for draw order is why the scene is not const.
std::string dump_nodes(engine::Scene* scene);

}  // namespace desktop::json
