// Asset files read from disk: PNG headers for sizes, libpng for the pixels, SDL2_ttf for text.
#include "engine/backends/headless/file_resources.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>     // Required for: open(), fcntl() [opening only regular files]
#include <png.h>       // Required for: png_* [decoding a picture with messages of our own]
#include <sys/stat.h>  // Required for: stat(), fstat()
#include <unistd.h>    // Required for: read(), close(), lseek()

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// The file at `path` opened read-only when it is a regular file, else -1 with the reason.
int openRegular(const std::string& path, std::string* error) {
  // The type first, links followed: opening a FIFO can release a writer waiting for a reader,
  // and opening a device can act on it, so nothing but a regular file is ever opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    setError(error, std::strerror(errno));
    return -1;
  }
  const auto refuse = [error](const struct stat& kind) {
    setError(error, S_ISDIR(kind.st_mode) ? "a folder, not a file" : "not a regular file");
    return -1;
  };
  if (!S_ISREG(st.st_mode)) return refuse(st);
  // O_NONBLOCK and O_NOCTTY: should something else take the name after stat(), opening it still
  // neither waits for a writer nor takes a terminal; fstat() then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, std::strerror(errno));
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(st);
  }
  // Reads of a regular file never wait anyway; stdio gets a plain descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Up to `n` bytes from the start of `fd`; fewer only at the end of the file or on an error.
std::string readStart(int fd, std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, &bytes[got], n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

constexpr std::size_t kPngHeaderBytes = 33;  // signature 8, IHDR: length 4, type 4, data 13, CRC 4

std::uint32_t bigEndian32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool knownPixelFormat(unsigned depth, unsigned colour) {
  switch (colour) {
    case 0:  // grey
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGBA
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The checked header of an open picture, the file read on from its start again.
std::optional<ImageDimensions> readHeader(int fd, std::string* error) {
  const std::string header = readStart(fd, kPngHeaderBytes);
  std::optional<ImageDimensions> d = pngDimensions(header, error);
  if (d && ::lseek(fd, 0, SEEK_SET) != 0) {
    setError(error, std::strerror(errno));
    return std::nullopt;
  }
  return d;
}

// --- decoding -------------------------------------------------------------------------------

struct PngMessages {
  char error[160] = "";
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* m = static_cast<PngMessages*>(png_get_error_ptr(png));
  std::snprintf(m->error, sizeof m->error, "%s", message ? message : "unknown libpng error");
  png_longjmp(png, 1);
}

// A warning leaves a picture that still decodes (an odd colour profile, say): nothing to say.
void onPngWarning(png_structp, png_const_charp) {}

// Decodes the PNG of `in` into `surface`, already made at the header's size. libpng returns
// here by longjmp on an error, so no object with a destructor may live in this frame.
bool decodePng(std::FILE* in, SDL_Surface* surface, PngMessages* messages) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, messages, onPngError,
                                           onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  png_bytep* volatile rows = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::free(rows);
    return false;
  }
  png_init_io(png, in);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_read_info(png, info);
  // Every format to 8-bit channels with alpha, in the byte order of 32-bit ARGB in memory.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
  png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
  png_set_swap_alpha(png);
#endif
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_image_width(png, info) != static_cast<png_uint_32>(surface->w) ||
      png_get_image_height(png, info) != static_cast<png_uint_32>(surface->h) ||
      png_get_rowbytes(png, info) > static_cast<png_size_t>(surface->pitch))
    png_error(png, "the picture is not the size its header gave");
  const auto height = static_cast<std::size_t>(surface->h);
  rows = static_cast<png_bytep*>(std::malloc(height * sizeof(png_bytep)));
  if (!rows) png_error(png, "out of memory");
  for (std::size_t y = 0; y < height; ++y)
    rows[y] = static_cast<png_bytep>(surface->pixels) + y * static_cast<std::size_t>(surface->pitch);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  return true;
}

}  // namespace

std::optional<ImageDimensions> pngDimensions(std::string_view h, std::string* error) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (h.size() < 8 || h.substr(0, 8) != std::string_view(kSignature, 8)) {
    setError(error, "not a PNG file");
    return std::nullopt;
  }
  if (h.size() < kPngHeaderBytes) {
    setError(error, "the PNG header is cut short");
    return std::nullopt;
  }
  if (bigEndian32(h, 8) != 13 || h.substr(12, 4) != "IHDR") {
    setError(error, "the PNG file does not start with its header chunk");
    return std::nullopt;
  }
  if (crc32(h.substr(12, 17)) != bigEndian32(h, 29)) {
    setError(error, "the PNG header's checksum is wrong");
    return std::nullopt;
  }
  const ImageDimensions d{bigEndian32(h, 16), bigEndian32(h, 20)};
  const auto byte = [&h](std::size_t at) { return static_cast<unsigned char>(h[at]); };
  constexpr std::uint32_t kLargestPngSide = 0x7fffffffu;
  if (d.width == 0 || d.height == 0 || d.width > kLargestPngSide || d.height > kLargestPngSide ||
      !knownPixelFormat(byte(24), byte(25)) || byte(26) != 0 || byte(27) != 0 || byte(28) > 1) {
    setError(error, "the PNG header is damaged");
    return std::nullopt;
  }
  if (d.width > kMaxImageSide || d.height > kMaxImageSide) {
    setError(error, std::to_string(d.width) + " x " + std::to_string(d.height) +
                        " pixels is larger than " + std::to_string(kMaxImageSide) +
                        " on a side");
    return std::nullopt;
  }
  return d;
}

struct FileResources::FontCache {
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  ~FontCache() {
    for (auto& entry : open) TTF_CloseFont(entry.second);
  }
};

FileResources::FileResources() : fonts_(std::make_unique<FontCache>()) {
  if (!TTF_WasInit()) TTF_Init();
}

FileResources::~FileResources() { fonts_.reset(); }

FileResources& FileResources::install() {
  // Never destroyed: fonts must outlive every label, also during static destruction.
  static FileResources* instance = new FileResources();
  setResources(instance);
  return *instance;
}

std::optional<Size> FileResources::imageSize(const std::string& file, std::string* error) {
  if (auto it = images_.find(file); it != images_.end()) return it->second;
  const int fd = openRegular(assetPath(file), error);
  if (fd < 0) return std::nullopt;
  const std::optional<ImageDimensions> d = readHeader(fd, error);
  ::close(fd);
  if (!d) return std::nullopt;
  const Size size(static_cast<float>(d->width), static_cast<float>(d->height));
  images_[file] = size;
  return size;
}

SDL_Surface* FileResources::decodeImage(const std::string& file, std::string* error) {
  const int fd = openRegular(assetPath(file), error);
  if (fd < 0) return nullptr;
  const std::optional<ImageDimensions> d = readHeader(fd, error);
  std::FILE* in = d ? ::fdopen(fd, "rb") : nullptr;
  if (!in) {
    if (d) setError(error, std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(d->width),
                                                        static_cast<int>(d->height), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  PngMessages messages;
  const bool decoded = surface && decodePng(in, surface, &messages);
  std::fclose(in);
  if (!decoded) {
    setError(error, surface ? messages.error : SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

SDL_RWops* FileResources::openFile(const std::string& file, std::string* error) {
  const int fd = openRegular(assetPath(file), error);
  if (fd < 0) return nullptr;
  std::FILE* in = ::fdopen(fd, "rb");
  if (!in) {
    setError(error, std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromFP(in, SDL_TRUE);
  if (!rw) {
    setError(error, SDL_GetError());
    std::fclose(in);
  }
  return rw;
}

TTF_Font* FileResources::openFont(const std::string& file, int points, std::string* error) {
  SDL_RWops* in = openFile(file, error);
  if (!in) return nullptr;
  TTF_Font* f = TTF_OpenFontRW(in, 1, points > 0 ? points : 1);  // closes `in`, also on failure
  if (!f) setError(error, TTF_GetError());
  return f;
}

std::optional<Size> FileResources::textSize(const std::string& font, float points,
                                            const std::string& text, std::string* error) {
  const int pt = static_cast<int>(std::lround(points));
  auto key = std::make_pair(font, pt);
  TTF_Font* f = nullptr;
  if (auto it = fonts_->open.find(key); it != fonts_->open.end()) {
    f = it->second;
  } else {
    f = openFont(font, pt, error);
    if (!f) return std::nullopt;
    fonts_->open[key] = f;
  }
  int w = 0, h = 0;
  if (text.empty()) {
    h = TTF_FontHeight(f);
  } else if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) {
    setError(error, TTF_GetError());
    return std::nullopt;
  }
  return Size(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace engine
