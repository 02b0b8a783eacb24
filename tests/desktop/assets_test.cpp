// The game's asset list against what its screens really read, and the installation check that
// the desktop hosts make with it: the first file that cannot be read, named on one line.
#include "app/assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // Required for: mkfifo()

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/assets_check.h"
#include "engine/backends/headless/file_resources.h"
#include "engine/core/resources.h"
#include "engine/director/director.h"
#include "engine/settings/settings.h"
#include "harness/game_test.h"
#include "harness/process.h"
#include "menus/homepage.h"
#include "menus/levelpage.h"
#include "menus/splash.h"

namespace {

namespace fs = std::filesystem;

// Passes every request on and remembers the file it names.
class RecordingResources : public engine::Resources {
 public:
  explicit RecordingResources(engine::Resources* inner) : inner_(inner) {}
  std::optional<engine::Size> imageSize(const std::string& file, std::string* error) override {
    files.insert(file);
    return inner_->imageSize(file, error);
  }
  std::optional<engine::Size> textSize(const std::string& font, float points,
                                       const std::string& text, std::string* error) override {
    files.insert(font);
    return inner_->textSize(font, points, text, error);
  }
  std::set<std::string> files;

 private:
  engine::Resources* inner_;
};

std::set<std::string> listed_files() {
  std::set<std::string> names;
  for (const game_assets::File& f : game_assets::kFiles) names.insert(f.name);
  return names;
}

std::string joined(const std::set<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += " " + n;
  return s;
}

class AssetList : public harness::GameTest {
 protected:
  // A fresh engine whose resources are recorded.
  void fresh() {
    world.reset();
    engine::setResources(&recorder_);
  }
  void TearDown() override {
    engine::FileResources::install();
    GameTest::TearDown();
  }

  // Fonts of the running scene's button titles: the SDL backend draws them, the headless one
  // never measures them.
  void record_title_fonts() {
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      if (auto* b = dynamic_cast<engine::Button*>(n); b && !b->getTitleText().empty())
        title_fonts_.insert(b->getTitleFontName());
      for (const auto& child : n->getChildren()) walk(child.get());
    };
    walk(world.scene());
  }

  RecordingResources recorder_{&engine::FileResources::install()};
  std::set<std::string> title_fonts_;
};

// Every screen once, and every picture it can swap in: help open and closed, the level select
// with pages of both fonts and locks, a play scene that loses and one that wins.
TEST_F(AssetList, TheListIsExactlyWhatTheScreensRead) {
  fresh();
  world.run(Splash::createScene());
  world.seconds(3.5);
  ASSERT_NE(layer<Homepage>(), nullptr);
  world.tap(220, 1032);  // help
  world.step();
  ASSERT_NE(layer<Homepage>()->help_panel, nullptr);

  fresh();
  engine::UserDefault::getInstance().setIntegerForKey("HighScore", 20);  // cells on two pages
  world.run(Levelpage::createScene());
  record_title_fonts();

  fresh();
  Gameplay::level_no = 2;  // its first ball meets the pin at the arrival point
  world.run(Gameplay::createScene());
  world.tap(360, 300);
  world.seconds(0.3);
  ASSERT_TRUE(layer<Gameplay>()->lost);

  fresh();
  Gameplay::level_no = 1;  // four balls a second apart win
  world.run(Gameplay::createScene());
  for (int k = 0; k < 4; ++k) {
    world.tap(360, 300);
    world.seconds(k < 3 ? 1 : 0.2);
  }
  ASSERT_EQ(Gameplay::level_no, 2) << "level 1 was not won";

  std::set<std::string> read = recorder_.files;
  read.insert(title_fonts_.begin(), title_fonts_.end());
  EXPECT_EQ(listed_files(), read) << "listed:" << joined(listed_files())
                                  << "\nread:" << joined(read);
  EXPECT_EQ(listed_files().size(), std::size(game_assets::kFiles)) << "a file is listed twice";
  EXPECT_EQ(title_fonts_.count(game_assets::kTitleFont), 1u)
      << "cells past page 1 keep the default title font";
}

// --- the check ------------------------------------------------------------------------------

class AssetCheck : public ::testing::Test {
 protected:
  void SetUp() override { engine::resetProcessState(); }
  void TearDown() override { engine::resetProcessState(); }

  // A copy of the game's assets, broken by `breakage`, checked by resources of their own.
  std::optional<std::string> check(const std::function<void(const fs::path&)>& breakage) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(SPINDORA_TEST_ASSETS, dir_);
    breakage(dir_);
    engine::FileResources fresh;
    engine::setResources(&fresh);
    engine::setAssetDirectory(dir_.string());
    std::optional<std::string> line = desktop::check_assets();
    engine::setResources(nullptr);
    return line;
  }

  harness::TestFolder folder_{"spindora-assets"};
  const fs::path& dir_ = folder_.path();
};

void garble(const fs::path& file) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "not this kind of file\n";
}

// `file` replaced by a FIFO, which no one writes to.
void fifo(const fs::path& file) {
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
}

// A PNG header claiming 20000 x 20000 pixels, and nothing more.
void huge_claim(const fs::path& file) {
  fs::resize_file(file, 33);
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  // Width and height 0x00004e20 each, then the IHDR checksum for RGBA at 8 bits.
  f.seekp(16);
  f.write("\x00\x00\x4e\x20\x00\x00\x4e\x20\x08\x06\x00\x00\x00", 13);
  f.write("\xe3\x70\x46\x39", 4);
}

TEST_F(AssetCheck, NamesTheFirstFileThatCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> breakage;
    const char* named;  // null: nothing to report
    const char* reason = nullptr;  // the whole reason, where the loader gives it
  };
  const Case cases[] = {
      {"a whole copy", [](const fs::path&) {}, nullptr},
      {"a picture missing", [](const fs::path& d) { fs::remove(d / "lock.png"); }, "lock.png"},
      {"a picture that is not one", [](const fs::path& d) { garble(d / "ball.png"); }, "ball.png"},
      {"a folder in a picture's place",
       [](const fs::path& d) {
         fs::remove(d / "help.png");
         fs::create_directory(d / "help.png");
       },
       "help.png"},
      {"a FIFO in a picture's place", [](const fs::path& d) { fifo(d / "homebg.png"); },
       "homebg.png", "not a regular file"},
      {"a FIFO in the font's place", [](const fs::path& d) { fifo(d / "MidCaseBlackLine.ttf"); },
       "MidCaseBlackLine.ttf", "not a regular file"},
      {"a picture that claims 20000 x 20000", [](const fs::path& d) { huge_claim(d / "homebg.png"); },
       "homebg.png", "20000 x 20000 pixels is larger than 4096 on a side"},
      {"a picture cut inside its header",
       [](const fs::path& d) { fs::resize_file(d / "panel.png", 20); }, "panel.png",
       "the PNG header is cut short"},
      {"the game's font corrupt", [](const fs::path& d) { garble(d / "MidCaseBlackLine.ttf"); },
       "MidCaseBlackLine.ttf"},
      {"the default title font missing",
       [](const fs::path& d) { fs::remove(d / game_assets::kTitleFont); }, game_assets::kTitleFont},
      {"two missing: the first in the list",
       [](const fs::path& d) {
         fs::remove(d / "greenbg.png");
         fs::remove(d / "Splash-screen.png");
       },
       "Splash-screen.png"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> line = check(c.breakage);
    if (!c.named) {
      EXPECT_EQ(line, std::nullopt) << c.what;
      continue;
    }
    ASSERT_TRUE(line.has_value()) << c.what << ": nothing reported";
    const std::string start = "cannot read asset \"" + std::string(c.named) + "\": ";
    EXPECT_EQ(line->rfind(start, 0), 0u) << c.what << ": " << *line;
    EXPECT_GT(line->size(), start.size()) << c.what << ": no reason given";
    if (c.reason) {
      EXPECT_EQ(*line, start + c.reason) << c.what;
    }
    EXPECT_EQ(line->find('\n'), std::string::npos) << c.what << ": " << *line;
  }
}

}  // namespace
