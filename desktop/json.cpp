// JSON text for the headless run's lines and scene dumps.
#include "desktop/json.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace desktop::json {

namespace {

// The length of the well-formed UTF-8 sequence that starts `s` (whose first byte is 0x80 or
// more), or 0 when it is not one: a stray continuation byte, an overlong form, a surrogate, a
// code point beyond U+10FFFF, or a sequence cut short.
std::size_t utf8_sequence(std::string_view s) {
  const auto at = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = at(0);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    if (lead == 0xe0) low = 0xa0;   // overlong
    if (lead == 0xed) high = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    if (lead == 0xf0) low = 0x90;   // overlong
    if (lead == 0xf4) high = 0x8f;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (at(i) < 0x80 || at(i) > 0xbf) return 0;
  }
  return n;
}

}  // namespace

void append_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  static constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t n = utf8_sequence(s.substr(i));
      if (n == 0) {
        out += kReplacement;
        ++i;
      } else {
        out += s.substr(i, n);
        i += n;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
    ++i;
  }
  out += '"';
}

void append_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // %.4f of the largest double needs 309 digits before the point.
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string_view text(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  // Anything that rounds to zero prints as "-0" when it was negative.
  if (text == "-0") text = "0";
  out += text;
}

std::string number(double v) {
  std::string s;
  append_number(s, v);
  return s;
}

void Object::key(std::string_view k) {
  if (body_.size() > 1) body_ += ',';
  append_string(body_, k);
  body_ += ':';
}

Object& Object::str(std::string_view k, std::string_view value) {
  key(k);
  append_string(body_, value);
  return *this;
}

Object& Object::num(std::string_view k, double value) {
  key(k);
  append_number(body_, value);
  return *this;
}

Object& Object::integer(std::string_view k, long value) {
  key(k);
  body_ += std::to_string(value);
  return *this;
}

Object& Object::boolean(std::string_view k, bool value) {
  key(k);
  body_ += value ? "true" : "false";
  return *this;
}

Object& Object::raw(std::string_view k, std::string_view json) {
  key(k);
  body_ += json;
  return *this;
}

namespace {

std::string node_object(engine::Node* node, long id, long parent_id) {
  using namespace engine;
  Object o;
  o.integer("id", id).integer("parent", parent_id);
  if (auto* sprite = dynamic_cast<Sprite*>(node)) {
    o.str("kind", "sprite").str("image", sprite->getTextureName());
  } else if (auto* label = dynamic_cast<Label*>(node)) {
    o.str("kind", "label").str("text", label->getString());
  } else if (auto* button = dynamic_cast<Button*>(node)) {
    o.str("kind", "button").str("image", button->getImageName()).str("text", button->getTitleText());
  } else if (dynamic_cast<Layer*>(node)) {
    o.str("kind", "layer");
  } else {
    o.str("kind", "node");
  }
  const Vec2 p = node->getPosition();
  const Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(p) : p;
  const Color3 c = node->getColor();
  std::string color = "[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                      std::to_string(c.b) + "]";
  o.num("x", p.x).num("y", p.y).num("world_x", world.x).num("world_y", world.y);
  o.num("rotation", node->getPreciseRotation()).num("scale", node->getScale());
  o.integer("z", node->getLocalZOrder()).raw("color", color);
  o.boolean("visible", node->isVisible()).integer("tag", node->getTag());
  if (auto* label = dynamic_cast<Label*>(node)) {
    o.str("font", label->getFontName()).num("size", label->getFontSize());
  } else if (auto* button = dynamic_cast<Button*>(node)) {
    o.boolean("enabled", button->isEnabled());
    o.str("font", button->getTitleFontName()).num("size", button->getTitleFontSize());
  }
  o.integer("actions", node->getNumberOfRunningActions());
  return o.text();
}

}  // namespace

std::string dump_nodes(engine::Scene* scene) {
  std::string out = "[";
  if (!scene) return out + "]";
  // Pre-order with an explicit stack (children pushed in reverse draw order), so a deep tree
  // cannot run the call stack out.
  std::vector<std::pair<engine::Node*, long>> stack;
  const auto push_children = [&stack](engine::Node* node, long id) {
    const auto& children = node->sortedChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(it->get(), id);
  };
  push_children(scene, 0);
  long next_id = 1;
  while (!stack.empty()) {
    auto [node, parent_id] = stack.back();
    stack.pop_back();
    const long id = next_id++;
    if (id > 1) out += ',';
    out += node_object(node, id, parent_id);
    push_children(node, id);
  }
  return out + "]";
}

}  // namespace desktop::json
