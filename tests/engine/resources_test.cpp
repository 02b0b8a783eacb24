// Sprites, labels and buttons sized from real files by the headless backend: image sizes read
// from the PNG headers, texture swaps, text measured with the TrueType font, the refusals (with a
// log line naming the file) of files that cannot be read, the file loader's own checks, and the
// default button-title font.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/inotify.h>  // Required for: inotify_*() [an asset refused without being opened]
#include <sys/stat.h>     // Required for: mkfifo() [an asset that is not a regular file]
#include <unistd.h>       // Required for: read(), close()

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/backends/headless/file_resources.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using engine::Button;
using engine::Label;
using engine::Size;
using engine::Sprite;

// The font file, given by the build.
constexpr const char* kFont = SPINDORA_TEST_FONT;

class ResourcesTest : public EngineTest {
 protected:
  // The one log line there should be, or a note that there is not exactly one.
  std::string onlyLogLine() const {
    if (log_.size() == 1) return log_[0];
    return "(" + std::to_string(log_.size()) + " log lines)";
  }
};

std::string str(Size s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

TEST_F(ResourcesTest, SpritesAndButtonsTakeTheSizeOfTheirImage) {
  Sprite* box = Sprite::create(kBox40);
  ASSERT_NE(box, nullptr) << onlyLogLine();
  EXPECT_EQ(box->getContentSize(), (Size{40, 40})) << str(box->getContentSize());
  EXPECT_EQ(box->getTextureName(), kBox40);

  EXPECT_TRUE(box->setTexture(kBar30x17));
  EXPECT_EQ(box->getTextureName(), kBar30x17);
  EXPECT_EQ(box->getContentSize(), (Size{30, 17})) << str(box->getContentSize());

  Button* line = Button::create(kLine4x260);
  ASSERT_NE(line, nullptr) << onlyLogLine();
  EXPECT_EQ(line->getContentSize(), (Size{4, 260})) << str(line->getContentSize());
  EXPECT_EQ(line->getImageName(), kLine4x260);
  EXPECT_TRUE(log_.empty()) << onlyLogLine();
}

// The engine names no font of its own: a button takes the default the application set when it
// was made, keeps it when the default changes, and the director's reset clears the default.
TEST_F(ResourcesTest, ButtonsTakeTheDefaultTitleFontSetWhenTheyAreMade) {
  Button* before = Button::create(kBox40);
  ASSERT_NE(before, nullptr) << onlyLogLine();
  EXPECT_EQ(before->getTitleFontName(), "");

  Button::setDefaultTitleFont("first.ttf");
  Button* first = Button::create(kBox40);
  Button::setDefaultTitleFont("second.ttf");
  Button* second = Button::create(kBox40);
  EXPECT_EQ(first->getTitleFontName(), "first.ttf");
  EXPECT_EQ(second->getTitleFontName(), "second.ttf");
  EXPECT_EQ(second->getTitleFontSize(), Button::kDefaultTitleSize);

  engine::Director::instance().reset();
  EXPECT_EQ(Button::getDefaultTitleFont(), "");
}

TEST_F(ResourcesTest, AFileThatCannotBeReadGivesNullAndOneLineNamingIt) {
  struct Case {
    const char* what;
    std::function<bool()> make;  // true when the call refused
    const char* file;
  };
  const Case cases[] = {
      {"sprite", [] { return Sprite::create("missing-sprite.png") == nullptr; },
       "missing-sprite.png"},
      {"button", [] { return Button::create("missing-button.png") == nullptr; },
       "missing-button.png"},
      {"label", [] { return Label::createWithTTF("1", "missing-font.ttf", 20) == nullptr; },
       "missing-font.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    EXPECT_TRUE(c.make());
    EXPECT_NE(onlyLogLine().find(std::string("\"") + c.file + "\""), std::string::npos)
        << onlyLogLine();
  }

  // A texture swap to a missing file changes nothing.
  Sprite* box = Sprite::create(kBox40);
  ASSERT_NE(box, nullptr);
  log_.clear();
  EXPECT_FALSE(box->setTexture("missing-texture.png"));
  EXPECT_EQ(box->getTextureName(), kBox40);
  EXPECT_EQ(box->getContentSize(), (Size{40, 40}));
  EXPECT_NE(onlyLogLine().find("\"missing-texture.png\""), std::string::npos) << onlyLogLine();
}

TEST_F(ResourcesTest, LabelsAreMeasuredAndGrowWithTheirText) {
  Label* label = Label::createWithTTF("1", kFont, 40);
  ASSERT_NE(label, nullptr) << onlyLogLine();
  const Size one = label->getContentSize();
  EXPECT_GT(one.width, 0) << str(one);
  EXPECT_GT(one.height, 0) << str(one);

  label->setString("150");
  const Size three = label->getContentSize();
  EXPECT_GT(three.width, 2 * one.width) << "\"1\" " << str(one) << ", \"150\" " << str(three);
  EXPECT_EQ(three.height, one.height);
  EXPECT_EQ(label->getString(), "150");

  Label* bigger = Label::createWithTTF("150", kFont, 80);
  ASSERT_NE(bigger, nullptr);
  EXPECT_GT(bigger->getContentSize().width, 1.5f * three.width) << str(bigger->getContentSize());
  EXPECT_GT(bigger->getContentSize().height, 1.5f * three.height) << str(bigger->getContentSize());

  label->setString("");
  EXPECT_EQ(label->getContentSize().width, 0);
  EXPECT_EQ(label->getContentSize().height, one.height) << "an empty label keeps its line height";
}

// --- the file loader's checks ---------------------------------------------------------------

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1u) ? 0xedb88320u : 0u);
  }
  return ~crc;
}

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG signature and IHDR chunk (RGBA, 8 bits) claiming `w` x `h`, its checksum right.
std::string pngHeader(std::uint32_t w, std::uint32_t h, char depth = 8, char colour = 6) {
  const std::string chunk = "IHDR" + be32(w) + be32(h) + depth + colour + std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(crc32(chunk));
}

TEST(PngHeader, SizesComeFromTheHeaderAndAreBounded) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t width, height;  // 0: refused
    const char* reason;           // part of the refusal
  };
  std::string bad_crc = pngHeader(40, 40);
  bad_crc[30] ^= 1;
  std::string not_ihdr = pngHeader(40, 40);
  not_ihdr[12] = 'X';
  const Case cases[] = {
      {"a square", pngHeader(40, 40), 40, 40, ""},
      {"a palette picture", pngHeader(4, 260, 8, 3), 4, 260, ""},
      {"the largest side allowed", pngHeader(4096, 1), 4096, 1, ""},
      {"one pixel too wide", pngHeader(4097, 10), 0, 0, "4097 x 10 pixels is larger than 4096"},
      {"a huge claim", pngHeader(20000, 20000), 0, 0, "larger than 4096 on a side"},
      {"a zero side", pngHeader(0, 10), 0, 0, "damaged"},
      {"beyond PNG's range", pngHeader(0x80000000u, 1), 0, 0, "damaged"},
      {"an unknown pixel format", pngHeader(10, 10, 3, 6), 0, 0, "damaged"},
      {"a checksum that does not match", bad_crc, 0, 0, "checksum"},
      {"another chunk first", not_ihdr, 0, 0, "header chunk"},
      {"cut short", pngHeader(40, 40).substr(0, 20), 0, 0, "cut short"},
      {"not a PNG", "GIF89a and more bytes than a header holds", 0, 0, "not a PNG"},
      {"empty", "", 0, 0, "not a PNG"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto d = engine::pngDimensions(c.bytes, &error);
    if (c.width == 0) {
      EXPECT_FALSE(d.has_value()) << c.what;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    } else {
      ASSERT_TRUE(d.has_value()) << c.what << ": " << error;
      EXPECT_EQ(d->width, c.width) << c.what;
      EXPECT_EQ(d->height, c.height) << c.what;
    }
  }
}

class FileLoader : public EngineTest {
 protected:
  std::filesystem::path asset(const std::string& name) const {
    return std::filesystem::path(engine::assetDirectory()) / name;
  }
  std::string bytesOf(const std::string& name) const {
    std::ifstream in(asset(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(asset(name), std::ios::binary | std::ios::trunc) << bytes;
  }
};

// What the window decodes: the fixture's pixels at its size; a picture whose header passes but
// whose body is broken, or that only claims a huge size, is refused with one line of text, and
// libpng prints nothing of its own.
TEST_F(FileLoader, DecodesOncePastTheHeaderAndKeepsLibpngQuiet) {
  SDL_Surface* good = engine::FileResources::decodeImage(kBox40, nullptr);
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->w, 40);
  EXPECT_EQ(good->h, 40);
  EXPECT_EQ(good->format->format, SDL_PIXELFORMAT_ARGB8888);
  SDL_FreeSurface(good);

  const std::string box = bytesOf(kBox40);
  ASSERT_GT(box.size(), 60u);
  std::string flipped = box;
  flipped[box.size() - 20] ^= 0x5a;  // inside the last data chunk: its checksum fails
  write("cut.png", box.substr(0, 45));
  write("flipped.png", flipped);
  write("huge.png", pngHeader(20000, 20000) + be32(0) + "IEND" + be32(crc32("IEND")));
  for (const char* name : {"cut.png", "flipped.png", "huge.png"}) {
    std::string error;
    ::testing::internal::CaptureStderr();
    SDL_Surface* s = engine::FileResources::decodeImage(name, &error);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr) << name;
    SDL_FreeSurface(s);
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(error.find('\n'), std::string::npos) << name << ": " << error;
    EXPECT_EQ(printed, "") << name;
  }
  // The size alone is all a headless run needs, and the header gives it.
  engine::FileResources loader;
  std::string error;
  EXPECT_EQ(loader.imageSize("flipped.png", &error), (Size{40, 40})) << error;
  EXPECT_FALSE(loader.imageSize("huge.png", &error).has_value());
  EXPECT_NE(error.find("larger than 4096"), std::string::npos) << error;
}

// A FIFO or a folder in a file's place is refused at once: opening a FIFO to read would wait
// for a writer that never comes. It is refused without being opened at all (no open shows on
// its watch), since opening a FIFO or a device can act on it.
TEST_F(FileLoader, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(::mkfifo(asset("fifo.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(asset("fifo.ttf").c_str(), 0600), 0);
  std::filesystem::create_directory(asset("folder.png"));
  const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(opens, 0);
  for (const char* name : {"fifo.png", "fifo.ttf"})
    ASSERT_GE(::inotify_add_watch(opens, asset(name).c_str(), IN_OPEN), 0) << name;
  engine::FileResources loader;
  for (const char* name : {"fifo.png", "folder.png"}) {
    std::string error;
    EXPECT_FALSE(loader.imageSize(name, &error).has_value()) << name;
    EXPECT_NE(error.find("not"), std::string::npos) << name << ": " << error;
    EXPECT_EQ(engine::FileResources::decodeImage(name, &error), nullptr) << name;
  }
  std::string error;
  EXPECT_FALSE(loader.textSize("fifo.ttf", 20, "1", &error).has_value());
  EXPECT_EQ(error, "not a regular file");
  EXPECT_EQ(engine::FileResources::openFile("fifo.ttf", &error), nullptr);
  char event[4096];
  EXPECT_LT(::read(opens, event, sizeof event), 0) << "a FIFO was opened";
  ::close(opens);
  std::filesystem::remove(asset("fifo.png"));
  std::filesystem::remove(asset("fifo.ttf"));
  std::filesystem::remove(asset("folder.png"));
}

}  // namespace
}  // namespace enginetest
