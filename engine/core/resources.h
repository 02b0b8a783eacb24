// Where images and fonts come from. The core knows them only by file name and size; a backend
// (headless or SDL) loads the real files. File names are looked up in the asset folder.
#pragma once

#include <optional>
#include <string>

#include "engine/core/geometry.h"

namespace engine {

class Resources {
 public:
  virtual ~Resources() = default;
  // Pixel size of an image file, or nothing with the reason in `error`.
  virtual std::optional<Size> imageSize(const std::string& file, std::string* error) = 0;
  // Size of `text` drawn in `font` at `points`, or nothing with the reason in `error`.
  virtual std::optional<Size> textSize(const std::string& font, float points,
                                       const std::string& text, std::string* error) = 0;
};

// The backend's resources; null until a backend installs itself.
Resources* resources();
void setResources(Resources* r);

// The folder that holds the assets (with a trailing slash), "" for the working directory.
const std::string& assetDirectory();
void setAssetDirectory(const std::string& dir);
// The asset folder joined with a file name; absolute paths are taken as they are.
std::string assetPath(const std::string& file);

}  // namespace engine
