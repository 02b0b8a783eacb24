// The headless host: resources from the real asset files, the stored settings, the JSON sinks
// and the fixed-step frame loop with the scripted input of the command line.
#include "desktop/headless.h"

#include <fcntl.h>   // Required for: fcntl() [is stdout open at all]
#include <unistd.h>  // Required for: STDOUT_FILENO

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ads/ads.h"
#include "desktop/json.h"
#include "desktop/paths.h"
#include "desktop/start.h"
#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings.h"

namespace desktop {

namespace {

// Lines that cannot be written end the run: a run whose output is lost has not done its job, and
// every later line would be lost too.
[[noreturn]] void output_lost(int error) {
  std::fprintf(stderr, "spindora: cannot write the output: %s\n", std::strerror(error));
  std::_Exit(kExitFailed);
}

// The JSON lines go through stdout's own buffer, which is flushed at the end of the run and
// before the process exits from inside the game; a write error shows when the buffer is written.
void emit(const json::Object& line) {
  const std::string text = line.text() + '\n';
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) output_lost(errno);
}

json::Object event(std::string_view name) {
  json::Object o;
  o.num("t", engine::Director::instance().getTime()).str("event", name);
  return o;
}

void install_sinks() {
  engine::setLogSink([](const std::string& text) { emit(event("log").str("text", text)); });
  engine::android::setLogWriter([](int priority, const std::string& tag, const std::string& text) {
    emit(event("log").str("tag", tag).integer("priority", priority).str("text", text));
  });
  engine::Director::instance().onSceneRequested = [](engine::Scene* scene,
                                                     const engine::Transition& transition) {
    emit(event("scene")
             .str("scene", scene->contentName())
             .str("transition", transition.name())
             .num("seconds", transition.seconds));
  };
  engine::platform::setExitHandler([](int status) {
    emit(event("exit").integer("status", status));
    if (std::fflush(stdout) != 0) output_lost(errno);
    std::_Exit(status);
  });
  // Nothing to open a page with, and nothing should be: a scripted run stays on the machine.
  engine::platform::setUrlOpener([](const std::string&) { return false; });
}

// One scripted input, in command-line time.
struct Scripted {
  double t;
  std::vector<engine::InputEvent> events;
};

std::vector<Scripted> scripted_input(const Options& options) {
  std::vector<Scripted> input;
  for (const Options::Tap& tap : options.taps) {
    const engine::Vec2 p(tap.x, tap.y);
    input.push_back({tap.t, {engine::InputEvent::touchBegan(p), engine::InputEvent::touchEnded(p)}});
  }
  for (const Options::Key& key : options.keys)
    input.push_back({key.t, {engine::InputEvent::keyReleased(key.code)}});
  // Stable: input given for the same time keeps its command-line order (taps before keys).
  std::stable_sort(input.begin(), input.end(),
                   [](const Scripted& a, const Scripted& b) { return a.t < b.t; });
  return input;
}

}  // namespace

int run_headless(const Options& options) {
  // A closed stdout would hand its number to the next file opened, and the lines would go there.
  if (::fcntl(STDOUT_FILENO, F_GETFL) < 0) output_lost(errno);
  // Full buffering: a long run prints many lines, and none of them needs to appear early.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);

  engine::Director& director = engine::Director::instance();
  const auto host_steps = [&options, &director] {
    // After the installation check: a broken installation prints its one line and no JSON.
    install_sinks();
    if (options.ads_latency || options.ads_error) {
      ads::StandInConfig config = ads::GetStandInConfig();
      if (options.ads_latency) config.latency_seconds = *options.ads_latency;
      if (options.ads_error) config.error = *options.ads_error;
      ads::SetStandInConfig(config);
    }
    // After the sinks, so that a warning about the file comes out as a JSON line.
    engine::UserDefault::getInstance().open(settings_path(options));
    director.setAnimationInterval(1.0 / 60.0);
    return true;
  };
  if (auto status = start_game(options, host_steps)) return *status;

  const std::vector<Scripted> input = scripted_input(options);
  std::vector<double> dumps = options.dumps;
  std::sort(dumps.begin(), dumps.end());
  std::size_t next_input = 0, next_dump = 0;
  std::vector<engine::InputEvent> frame_input;
  const long frames = frame_count(options.seconds);
  // Input for time T goes into the first frame starting at or after T; a dump for T follows the
  // step of the first frame ending at or after T. Both are delivered in time order.
  for (long k = 1; k <= frames && director.isAnimating(); ++k) {
    frame_input.clear();
    for (; next_input < input.size() && input_frame(input[next_input].t) <= k; ++next_input)
      frame_input.insert(frame_input.end(), input[next_input].events.begin(),
                         input[next_input].events.end());
    director.runFrame(frame_input);
    for (; next_dump < dumps.size() && dump_frame(dumps[next_dump]) <= k; ++next_dump) {
      engine::Scene* scene = director.getRunningScene();
      emit(event("dump")
               .str("scene", scene ? scene->contentName() : std::string_view())
               .raw("nodes", json::dump_nodes(scene)));
    }
  }
  if (std::fflush(stdout) != 0) output_lost(errno);
  return kExitDone;
}

}  // namespace desktop
