// Defaults and hooks of the platform stand-ins.
#include "engine/platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace android {

// Keeps each hook as a std::function in a function-local static and tests it on every call: a set
// hook replaces the default entirely, an empty one selects it. The environment and activity are
// plain static objects, so their addresses are never null and stay the same for the whole run.
struct JniEnv {
  int unused;
};
struct Activity {
  int unused;
};

namespace {
JniEnv g_env{0};
Activity g_activity{0};
LogWriter& writer() {
  static LogWriter w;
  return w;
}
char priorityLetter(int p) {
  switch (p) {
    case kVerbose: return 'V';
    case kDebug: return 'D';
    case kInfo: return 'I';
    case kWarn: return 'W';
    case kError: return 'E';
    default: return '?';
  }
}
}  // namespace

JniEnv* getJniEnv() { return &g_env; }
Activity* getActivity() { return &g_activity; }

void logWrite(int priority, const char* tag, const char* text) {
  if (writer()) {
    // A std::string must not be built from a null pointer, so null becomes empty text.
    writer()(priority, tag ? tag : "", text ? text : "");
    return;
  }
  std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag ? tag : "", text ? text : "");
}

void setLogWriter(LogWriter w) { writer() = std::move(w); }

}  // namespace android

namespace platform {

namespace {
UrlOpener& opener() {
  static UrlOpener o;
  return o;
}
ExitHandler& exitHandler() {
  static ExitHandler h;
  return h;
}
}  // namespace

bool openURL(const std::string& url) { return opener() ? opener()(url) : false; }
void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

void exitProcess(int status) {
  if (exitHandler()) {
    exitHandler()(status);
    return;
  }
  // _Exit runs no atexit handlers or static destructors and need not flush stdio, so buffered
  // output is written out first.
  std::fflush(nullptr);
  std::_Exit(status);
}
void setExitHandler(ExitHandler h) { exitHandler() = std::move(h); }

}  // namespace platform
}  // namespace engine
