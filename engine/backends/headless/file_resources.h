// The loader of the game's files on disk, for the headless run and the window alike: a picture's
// size read from its PNG header, text measured with SDL2_ttf, and for the backend that draws, a
// picture decoded (once, where it is drawn) and a font opened. Image sizes decide hit tests and
// label places, so they come from the real files; the header is enough for that, so nothing is
// decoded to learn a size. Needs no display. Sizes and open fonts are cached by file name.
//
// Only regular files are opened: a FIFO or a device in an asset's place would block or never
// end. A picture larger than any the game draws is refused from its header, before any of it is
// decoded. Every refusal is one line of text for the caller: libpng's own messages never reach
// stderr, its error becomes that line.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/resources.h"

struct SDL_RWops;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;  // as SDL_ttf declares it

namespace engine {

// The widest and tallest picture in pixels that is read at all: far above the pictures of a game
// for phone screens, so only a damaged or hostile file reaches it, and its pixels (4096 x 4096 x
// 4 bytes at most) stay a size that can be decoded.
inline constexpr std::uint32_t kMaxImageSide = 4096;

// A PNG's size from the first bytes of the file: the signature and a whole IHDR chunk (33
// bytes), its fields in range and its checksum right. Nothing, with the reason in `error`, for
// anything else or a side over kMaxImageSide. Pure: any byte string may be given.
struct ImageDimensions {
  std::uint32_t width = 0, height = 0;
};
std::optional<ImageDimensions> pngDimensions(std::string_view header, std::string* error);

class FileResources : public Resources {
 public:
  FileResources();
  ~FileResources() override;
  FileResources(const FileResources&) = delete;
  FileResources& operator=(const FileResources&) = delete;

  std::optional<Size> imageSize(const std::string& file, std::string* error) override;
  std::optional<Size> textSize(const std::string& font, float points, const std::string& text,
                               std::string* error) override;

  // Installs a process-wide instance as the engine's resources (once; later calls keep it).
  static FileResources& install();

  // The asset `file` decoded into a new 32-bit ARGB surface (SDL_PIXELFORMAT_ARGB8888) that the
  // caller frees, or null with one line in `error`. The header is checked as imageSize does
  // before any pixel is decoded.
  static SDL_Surface* decodeImage(const std::string& file, std::string* error);
  // The asset `file` opened for reading (the caller closes it, or hands it on to close), or null
  // with one line in `error` when it is missing or not a regular file.
  static SDL_RWops* openFile(const std::string& file, std::string* error);
  // The font `file` opened at `points` (below 1: at 1) as openFile opens it (the caller closes
  // it), or null with one line in `error`.
  static TTF_Font* openFont(const std::string& file, int points, std::string* error);

 private:
  struct FontCache;
  std::map<std::string, Size> images_;
  std::unique_ptr<FontCache> fonts_;
};

}  // namespace engine
