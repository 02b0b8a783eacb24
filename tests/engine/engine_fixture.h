// Shared set-up of the engine core tests: a fresh director per test, the headless backend, a
// temporary asset folder with tiny fixture PNGs, the debug log captured, and probe nodes that
// write what happens to them into one trace so a test can check the order of a frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/event.h"

namespace enginetest {

// Fixture images, written once per process into the temporary asset folder.
inline constexpr const char* kBox40 = "fixture_box_40x40.png";
inline constexpr const char* kBar30x17 = "fixture_bar_30x17.png";
inline constexpr const char* kLine4x260 = "fixture_line_4x260.png";

// What probes and test closures record, in order; cleared by every test's set-up.
std::vector<std::string>& trace();
// The trace as one line, "a b c", so a failure prints it whole.
std::string traceLine();

// A node that records its onEnter, onExit, update and destruction as "<what>:<name>".
class Probe : public engine::Node {
 public:
  static Probe* create(const std::string& name);
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  std::string_view typeName() const override { return "Probe"; }
  int updates() const { return updates_; }

 protected:
  explicit Probe(std::string name) : name_(std::move(name)) {}
  ~Probe() override;

 private:
  std::string name_;
  int updates_ = 0;
};

// Runs `n` frames; `input` goes to the first of them.
void frames(int n, const std::vector<engine::InputEvent>& input = {});
// A new plain scene, already running as the first scene.
engine::Scene* runNewScene();
// A touch that begins and ends at one design point, for one frame.
std::vector<engine::InputEvent> tapAt(float x, float y);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> log_;  // the debug log lines of this test
};

}  // namespace enginetest
