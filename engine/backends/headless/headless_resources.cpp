// Image and font sizes from the real files, through SDL2_image and SDL2_ttf.
#include "engine/backends/headless/headless_resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>

namespace engine {

// Answers size queries from the real assets and remembers what it learned. A picture is decoded,
// measured and freed at once, so just its size stays; a font is kept open, because each new text
// has to be measured with it. A failed load returns nothing and is not remembered, so the next
// call tries the file again. FontCache owns the open fonts and closes them when it is destroyed.
struct HeadlessResources::FontCache {
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  ~FontCache() {
    for (auto& entry : open) TTF_CloseFont(entry.second);
  }
};

HeadlessResources::HeadlessResources() : fonts_(std::make_unique<FontCache>()) {
  if (!TTF_WasInit()) TTF_Init();
}

HeadlessResources::~HeadlessResources() { fonts_.reset(); }

HeadlessResources& HeadlessResources::install() {
  // Never destroyed: fonts must outlive every label, also during static destruction.
  static HeadlessResources* instance = new HeadlessResources();
  setResources(instance);
  return *instance;
}

std::optional<Size> HeadlessResources::imageSize(const std::string& file, std::string* error) {
  if (auto it = images_.find(file); it != images_.end()) return it->second;
  SDL_Surface* surface = IMG_Load(assetPath(file).c_str());
  if (!surface) {
    if (error) *error = IMG_GetError();
    return std::nullopt;
  }
  const Size size(static_cast<float>(surface->w), static_cast<float>(surface->h));
  SDL_FreeSurface(surface);
  images_[file] = size;
  return size;
}

std::optional<Size> HeadlessResources::textSize(const std::string& font, float points,
                                                const std::string& text, std::string* error) {
  // Rounded to whole points, so 17.6 and 18.2 share the font opened at 18. A size of 0.3 is keyed
  // as 0 but opened at 1.
  const int pt = static_cast<int>(std::lround(points));
  auto key = std::make_pair(font, pt);
  TTF_Font* f = nullptr;
  if (auto it = fonts_->open.find(key); it != fonts_->open.end()) {
    f = it->second;
  } else {
    f = TTF_OpenFont(assetPath(font).c_str(), pt > 0 ? pt : 1);
    if (!f) {
      if (error) *error = TTF_GetError();
      return std::nullopt;
    }
    fonts_->open[key] = f;
  }
  int w = 0, h = 0;
  // Empty text is 0 wide but keeps the font's line height.
  if (text.empty()) {
    h = TTF_FontHeight(f);
  } else if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) {
    if (error) *error = TTF_GetError();
    return std::nullopt;
  }
  return Size(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace engine
