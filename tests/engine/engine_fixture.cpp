// The engine tests' shared fixture: fixture PNGs drawn with SDL2_image into a temporary folder
// that is removed when the test program ends, and the per-test fresh world.
#include "tests/engine/engine_fixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>  // Required for: mkdtemp()

#include <filesystem>

#include "engine/backends/headless/file_resources.h"
#include "engine/core/resources.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"

namespace enginetest {

namespace fs = std::filesystem;

namespace {

// The assertions in here return from this function alone, so after a failure SetUp still goes on
// to the next image.
void writePng(const fs::path& file, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr) << SDL_GetError();
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 40, 40, 255));
  const int rc = IMG_SavePNG(s, file.string().c_str());
  // Freed before the result is checked, because a failing ASSERT returns at once and would skip
  // the release.
  SDL_FreeSurface(s);
  ASSERT_EQ(rc, 0) << "IMG_SavePNG " << file << ": " << IMG_GetError();
}

// Owns the temporary asset folder for the whole test program.
class FixtureFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string and
    // is copied into dir_ after the call.
    std::string pattern = (fs::temp_directory_path() / "spindora-engine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    writePng(dir_ / kBox40, 40, 40);
    writePng(dir_ / kBar30x17, 30, 17);
    writePng(dir_ / kLine4x260, 4, 260);
  }
  void TearDown() override {
    // The error_code overload does not throw on a failed removal, so leftovers do not fail the
    // run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static const fs::path& dir() { return dir_; }

 private:
  static inline fs::path dir_;
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS; GoogleTest takes ownership of
// the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_files =
    ::testing::AddGlobalTestEnvironment(new FixtureFiles);

}  // namespace

std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}

std::string traceLine() {
  std::string line;
  for (const auto& item : trace()) line += (line.empty() ? "" : " ") + item;
  return line;
}

// --- Probe --------------------------------------------------------------------------------

Probe* Probe::create(const std::string& name) {
  // The pool holds the first reference, so a probe that is neither added to a parent nor retained
  // is freed when the pool drains.
  auto* p = new Probe(name);
  p->autorelease();
  return p;
}

Probe::~Probe() { trace().push_back("freed:" + name_); }

void Probe::onEnter() {
  trace().push_back("enter:" + name_);
  Node::onEnter();
}

void Probe::onExit() {
  trace().push_back("exit:" + name_);
  Node::onExit();
}

void Probe::update(float) {
  ++updates_;
  trace().push_back("update:" + name_);
}

// --- EngineTest ---------------------------------------------------------------------------

void EngineTest::SetUp() {
  // The reset comes first because it drops the resources, asset folder and log sink that the next
  // lines install. The trace is cleared last, since probes freed by the reset write to it.
  engine::resetProcessState();
  engine::FileResources::install();
  engine::setAssetDirectory(FixtureFiles::dir().string());
  engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
  trace().clear();
}

void EngineTest::TearDown() {
  // Resetting here drops the log sink, which captures this fixture, before log_ is destroyed.
  engine::resetProcessState();
  trace().clear();
}

void frames(int n, const std::vector<engine::InputEvent>& input) {
  for (int i = 0; i < n; ++i) {
    // Later frames get an empty list, so a tap is not repeated; with n at zero the input is
    // dropped.
    engine::Director::instance().runFrame(i == 0 ? input : std::vector<engine::InputEvent>{});
  }
}

engine::Scene* runNewScene() {
  engine::Scene* scene = engine::Scene::create();
  engine::Director::instance().runWithScene(scene);
  return scene;
}

std::vector<engine::InputEvent> tapAt(float x, float y) {
  return {engine::InputEvent::touchBegan({x, y}), engine::InputEvent::touchEnded({x, y})};
}

}  // namespace enginetest
