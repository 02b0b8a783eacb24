// Cost of one frame of the heaviest play scenes, flat over play time, and of building one.
//   PlayFrame/110      level 110: 9 pre-placed pins and 10 pinned balls, all turning, after 0 s
//                      and after 10 min of play
//   PlayFrame/9        level 9 with all 16 balls pinned, after 0 s and after 10 min of play
//   BuildPlayScene     a play scene of level 150 (9 pins and its script), assets loaded
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/backends/headless/file_resources.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "harness/pinned_field.h"

namespace {

engine::Director& director() { return engine::Director::instance(); }

void freshWorld() {
  director().reset();
  engine::FileResources::install();
  engine::setAssetDirectory(SPINDORA_BENCH_ASSETS);
  engine::UserDefault::getInstance().reset();
  engine::setLogSink([](const std::string&) {});  // the game's log lines are not measured
}

Gameplay* openLevel(int level) {
  Gameplay::level_no = level;
  engine::Scene* scene = Gameplay::createScene();
  director().runWithScene(scene);
  return static_cast<Gameplay*>(scene->getChildren()[0].get());
}


void PlayFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const double warm_up_seconds = static_cast<double>(state.range(1));
  freshWorld();
  Gameplay* g = openLevel(level);
  harness::pinFiredBalls(g, level == 9 ? 16 : 10);
  const long warm_frames = static_cast<long>(warm_up_seconds * 60);
  for (long f = 0; f < warm_frames; ++f) director().runFrame();
  for (auto _ : state) director().runFrame();
  state.counters["lines"] = static_cast<double>(g->pin_lines.size());
  state.counters["actions"] = static_cast<double>(director().getActionManager().getNumberOfRunningActions());
  director().reset();
}
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// With --benchmark_repetitions, min and max beside the median show the machine's noise.
BENCHMARK(PlayFrame)
    ->Args({110, 1})
    ->Args({110, 600})
    ->Args({9, 1})
    ->Args({9, 600})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", minOf)
    ->ComputeStatistics("max", maxOf);

void BuildPlayScene(benchmark::State& state) {
  freshWorld();
  Gameplay::level_no = 150;
  director().runWithScene(Gameplay::createScene());  // loads every image and font once
  for (auto _ : state) {
    engine::Scene* scene = Gameplay::createScene();
    benchmark::DoNotOptimize(scene);
    engine::AutoreleasePool::instance().drain();
  }
  director().reset();
}
BENCHMARK(BuildPlayScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
