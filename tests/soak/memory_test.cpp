// Memory over an hour of game time (216,000 frames), measured, not timed: the heaviest play
// scene (level 9 with all 16 balls pinned, its script turning them for ever) and the level
// select with its pages sliding back and forth. Each run has a child process of its own, so one
// run's peak cannot hide the other's; the peak resident size after 60 minutes must stay within
// 5 % of the peak after 1 minute. The figures are printed either way.
#include <gtest/gtest.h>
#include <sys/resource.h>  // Required for: getrusage() [the peak resident size]
#include <sys/wait.h>      // Required for: waitpid()
#include <unistd.h>        // Required for: fork(), pipe(), _exit()

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/director/director.h"
#include "engine/settings/settings.h"
#include "harness/game_test.h"
#include "harness/pinned_field.h"
#include "menus/levelpage.h"

namespace {

constexpr long kOneMinute = 60L * 60;
constexpr long kOneHour = 60 * kOneMinute;
constexpr double kAllowedGrowth = 0.05;

// Built with AddressSanitizer, freed memory waits in the sanitizer's quarantine before it is
// used again, so resident size grows with every allocation whether or not anything leaks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

struct Measured {
  long kib_1_min = 0;
  long kib_60_min = 0;
  char error[200] = {};  // set by the child when the run did not stay what it should be
};

class MemoryFlat : public harness::GameTest {
 protected:
  // Runs `play` in a child process: it is given a function that steps the game to a frame
  // count, and reports the peaks. Empty error: the child's run went as planned.
  Measured measure(const std::function<std::string(const std::function<void(long)>&)>& play) {
    Measured m;
    int fds[2];
    if (pipe(fds) != 0) {
      std::snprintf(m.error, sizeof m.error, "pipe: %s", std::strerror(errno));
      return m;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Measured out;
      const std::string error = play([this, &out](long frames) {
        auto& d = engine::Director::instance();
        while (d.getFrameCount() < frames) {
          world.step();
          if (d.getFrameCount() == kOneMinute) out.kib_1_min = peak_kib();
        }
      });
      out.kib_60_min = peak_kib();
      std::snprintf(out.error, sizeof out.error, "%s", error.c_str());
      const bool written = write(fds[1], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read_all = pid > 0 && read(fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (pid < 0)
      std::snprintf(m.error, sizeof m.error, "fork: %s", std::strerror(errno));
    else if (!read_all || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::snprintf(m.error, sizeof m.error, "the measuring child failed (wait status %d)", status);
    return m;
  }

  void report(const char* what, const Measured& m) {
    std::printf(
        "memory: %s: peak resident %ld KiB after 1 minute, %ld KiB after 60 minutes (%+.2f %%)\n",
        what, m.kib_1_min, m.kib_60_min,
        m.kib_1_min > 0 ? 100.0 * static_cast<double>(m.kib_60_min - m.kib_1_min) /
                              static_cast<double>(m.kib_1_min)
                        : 0.0);
    std::fflush(stdout);
    RecordProperty("kib_1_min", std::to_string(m.kib_1_min));
    RecordProperty("kib_60_min", std::to_string(m.kib_60_min));
    ASSERT_STREQ(m.error, "") << what;
    ASSERT_GT(m.kib_1_min, 0) << what;
    if (kSanitized) GTEST_SKIP() << "not compared: the sanitizer's quarantine holds freed memory";
    EXPECT_LE(static_cast<double>(m.kib_60_min),
              (1 + kAllowedGrowth) * static_cast<double>(m.kib_1_min))
        << what << ": " << m.kib_1_min << " KiB after 1 minute, " << m.kib_60_min
        << " KiB after 60 minutes";
  }
};


TEST_F(MemoryFlat, LevelNineWithEveryBallPinnedForAnHour) {
  const Measured m = measure([this](const std::function<void(long)>& run_to) -> std::string {
    Gameplay::level_no = 9;
    world.run(Gameplay::createScene());
    auto* g = layer<Gameplay>();
    if (!g) return "no play scene";
    harness::pinFiredBalls(g, g->balls_required);
    const std::size_t pins = g->pin_lines.size();
    run_to(kOneHour);
    if (layer<Gameplay>() != g || g->lost || g->pin_lines.size() != pins ||
        world.sceneRequests().size() != 1)
      return "the play scene did not stay as it was";
    if (g->balls_required != 16 || pins != 19) return "level 9 is not 16 balls on 3 pins";
    return "";
  });
  report("level 9, 16 balls pinned", m);
}

TEST_F(MemoryFlat, LevelSelectWithPagesSlidingForAnHour) {
  const Measured m = measure([this](const std::function<void(long)>& run_to) -> std::string {
    engine::UserDefault::getInstance().setIntegerForKey("HighScore", 150);
    world.run(Levelpage::createScene());
    auto* page = layer<Levelpage>();
    if (!page) return "no level select";
    // It opens on page 10, the best level's. Every 2 s an arrow: nine pages left, nine right,
    // and again.
    bool reached_first = false, reached_last = false;
    for (long step = 0; engine::Director::instance().getFrameCount() < kOneHour; ++step) {
      const bool right = (step / 9) % 2 == 1;
      world.tap(right ? 600 : 120, 150);
      run_to(std::min(kOneHour, engine::Director::instance().getFrameCount() + 120));
      const float x = page->panels[0]->getPosition().x;
      reached_first = reached_first || x == 360;
      reached_last = reached_last || x == 360 - 9 * 720;
    }
    if (layer<Levelpage>() != page || world.sceneRequests().size() != 1)
      return "the level select did not stay";
    if (!reached_first || !reached_last) return "the pages did not slide from end to end";
    return "";
  });
  report("level select, pages sliding", m);
}

}  // namespace
