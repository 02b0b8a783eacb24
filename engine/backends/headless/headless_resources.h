// Headless backend: reads the real image and font files for their sizes and draws nothing.
// Image sizes decide hit tests and label places, so they come from the PNGs themselves; text
// is measured with SDL2_ttf. Needs no display. Sizes and open fonts are cached by file name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/resources.h"

namespace engine {

class HeadlessResources : public Resources {
 public:
  HeadlessResources();
  ~HeadlessResources() override;
  std::optional<Size> imageSize(const std::string& file, std::string* error) override;
  std::optional<Size> textSize(const std::string& font, float points, const std::string& text,
                               std::string* error) override;

  // Installs a process-wide instance as the engine's resources (once; later calls keep it).
  static HeadlessResources& install();

 private:
  struct FontCache;
  std::map<std::string, Size> images_;
  std::unique_ptr<FontCache> fonts_;
};

}  // namespace engine
