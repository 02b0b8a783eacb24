// The installed backend's resources and the asset folder.
#include "engine/core/resources.h"

namespace engine {

namespace {
// Holds the process-wide backend pointer, which is not owned here, and the asset folder that
// relative file names are joined to.
Resources* g_resources = nullptr;
std::string& dir() {
  static std::string d;
  return d;
}
}  // namespace

Resources* resources() { return g_resources; }
void setResources(Resources* r) { g_resources = r; }

const std::string& assetDirectory() { return dir(); }

void setAssetDirectory(const std::string& d) {
  dir() = d;
  // An empty folder stays empty, as a slash would make it the root.
  if (!dir().empty() && dir().back() != '/') dir() += '/';
}

std::string assetPath(const std::string& file) {
  if (!file.empty() && file[0] == '/') return file;
  return dir() + file;
}

}  // namespace engine
