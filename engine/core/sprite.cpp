// Sprites, labels and buttons, sized from the real files through the backend.
#include "engine/core/sprite.h"

#include "engine/core/resources.h"
#include "engine/input/event.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// Builds sprites, labels and buttons, asking the installed backend for the size before a node is
// made, so an unreadable image or font gives null and a log line. The file name or text is stored
// with the node, and changing it measures again. A button also registers a touch listener that
// accepts the touch at its start and runs the click at its end.
std::optional<Size> imageSizeOf(const std::string& image) {
  std::string error = "no backend to read images";
  if (Resources* r = resources()) {
    if (auto size = r->imageSize(image, &error)) return size;
  }
  log("engine: cannot load image \"%s\": %s", image.c_str(), error.c_str());
  return std::nullopt;
}

std::string& defaultTitleFont() {
  static std::string font;
  return font;
}

}  // namespace

// --- Sprite -------------------------------------------------------------------------------

Sprite* Sprite::create(const std::string& image) {
  auto size = imageSizeOf(image);
  if (!size) return nullptr;
  auto* sprite = new Sprite();
  sprite->image_ = image;
  sprite->setContentSize(*size);
  sprite->autorelease();
  return sprite;
}

// Measures first, so a failure leaves the old image and size in place.
bool Sprite::setTexture(const std::string& image) {
  auto size = imageSizeOf(image);
  if (!size) return false;
  image_ = image;
  setContentSize(*size);
  return true;
}

// --- Label --------------------------------------------------------------------------------

Label* Label::createWithTTF(const std::string& text, const std::string& font, float points) {
  // This reason is logged when no backend is installed.
  std::string error = "no backend to read fonts";
  Resources* r = resources();
  auto size = r ? r->textSize(font, points, text, &error) : std::nullopt;
  if (!size) {
    log("engine: cannot load font \"%s\": %s", font.c_str(), error.c_str());
    return nullptr;
  }
  auto* label = new Label();
  label->text_ = text;
  label->font_ = font;
  label->points_ = points;
  label->setContentSize(*size);
  label->autorelease();
  return label;
}

void Label::setString(const std::string& text) {
  // Setting the same text again costs one comparison and no measuring.
  if (text == text_) return;
  text_ = text;
  measure();
}

void Label::measure() {
  std::string error;
  if (Resources* r = resources()) {
    if (auto size = r->textSize(font_, points_, text_, &error)) setContentSize(*size);
  }
}

// --- Button -------------------------------------------------------------------------------

void Button::setDefaultTitleFont(const std::string& font) { defaultTitleFont() = font; }
const std::string& Button::getDefaultTitleFont() { return defaultTitleFont(); }

Button* Button::create(const std::string& image) {
  auto size = imageSizeOf(image);
  if (!size) return nullptr;
  auto* button = new Button();
  button->image_ = image;
  button->setContentSize(*size);

  auto listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  // The listener belongs to the button, so capturing the raw pointer is safe.
  listener->onTouchBegan = [button](Touch* touch, Event*) {
    return button->enabled_ && button->visibleInTree() && button->hitTest(touch->getLocation());
  };
  listener->onTouchEnded = [button](Touch* touch, Event*) {
    // Both conditions are tested again because the finger may have left the button, or the button
    // may have been disabled, since the touch began.
    if (button->enabled_ && button->hitTest(touch->getLocation()) && button->click_) {
      // The click may remove the button; keep it until the callback returns.
      RefPtr<Button> hold(button);
      // Calls a copy, so the callback can replace or clear click_ while it is running.
      auto click = button->click_;
      click(button);
    }
  };
  button->addEventListener(std::move(listener));
  button->autorelease();
  return button;
}

// Tests in the button's own space, which accounts for rotation and scale along the whole chain: a
// 100x40 button at scale 2 accepts touches over 200x80 units. Edges count as inside.
bool Button::hitTest(Vec2 world_point) const {
  const Vec2 p = convertToNodeSpace(world_point);
  const Size s = getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// One hidden ancestor is enough to hide the button, even when its own flag is set.
bool Button::visibleInTree() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

}  // namespace engine
