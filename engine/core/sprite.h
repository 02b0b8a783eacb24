// Sprites, TrueType labels and image buttons: the nodes that show something.
// Each is made from files in the asset folder; a file that cannot be read makes `create` log one
// line naming it and return null.
#pragma once

#include <functional>
#include <string>

#include "engine/core/node.h"

namespace engine {

class Sprite : public Node {
 public:
  // A sprite showing the whole image; its content size is the image's pixel size.
  static Sprite* create(const std::string& image);
  std::string_view typeName() const override { return "Sprite"; }
  // Shows another image; the content size follows it. False (and nothing changes) when the
  // file cannot be read.
  bool setTexture(const std::string& image);
  const std::string& getTextureName() const { return image_; }

 protected:
  Sprite() = default;

 private:
  std::string image_;
};

class Label : public Node {
 public:
  // White text in a TrueType font file at `points`; the content size is the text's size.
  static Label* createWithTTF(const std::string& text, const std::string& font, float points);
  std::string_view typeName() const override { return "Label"; }
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  const std::string& getFontName() const { return font_; }
  float getFontSize() const { return points_; }

 protected:
  Label() = default;

 private:
  void measure();
  std::string text_, font_;
  float points_ = 0;
};

// A button made from one image, with an optional title drawn over it. While enabled it claims a
// touch that begins inside it (swallowing it) and clicks when that touch ends inside it; while
// disabled it claims nothing, so the touch passes to what lies below.
class Button : public Node {
 public:
  // The title font that buttons made from now on start with, until setTitleFontName is called
  // on them. The application names it (a font file in its asset folder); none until then, and
  // none again after the director's reset.
  static void setDefaultTitleFont(const std::string& font);
  static const std::string& getDefaultTitleFont();
  static constexpr float kDefaultTitleSize = 14;

  static Button* create(const std::string& image);
  std::string_view typeName() const override { return "Button"; }

  void addClickEventListener(std::function<void(Ref* sender)> callback) { click_ = std::move(callback); }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void setTitleText(const std::string& text) { title_ = text; }
  const std::string& getTitleText() const { return title_; }
  void setTitleFontName(const std::string& font) { title_font_ = font; }
  const std::string& getTitleFontName() const { return title_font_; }
  void setTitleFontSize(float points) { title_size_ = points; }
  float getTitleFontSize() const { return title_size_; }
  const std::string& getImageName() const { return image_; }

  // Whether a design-space point lies on the button (its content rectangle, edges included).
  bool hitTest(Vec2 world_point) const;

 protected:
  Button() = default;

 private:
  bool visibleInTree() const;
  std::string image_;
  std::string title_;
  std::string title_font_ = getDefaultTitleFont();
  float title_size_ = kDefaultTitleSize;
  bool enabled_ = true;
  std::function<void(Ref*)> click_;
};

}  // namespace engine
