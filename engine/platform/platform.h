// Stand-ins for what the mobile platform gives the game: the Android log, the activity and JNI
// environment that the engine's bridge hands out, opening a URL, and ending the process.
// Each has a default that suits a desktop run and a hook that hosts and tests replace.
#pragma once

#include <functional>
#include <string>

namespace engine {

// --- the engine's Android bridge --------------------------------------------------------------
namespace android {

// Opaque handles: the game passes them on to the ads client and never looks inside.
struct JniEnv;
struct Activity;

JniEnv* getJniEnv();
Activity* getActivity();

enum Priority : int {
  kVerbose = 2,
  kDebug = 3,  // the start entry's line
  kInfo = 4,
  kWarn = 5,
  kError = 6,
};

// Writes one line to the platform log. By default: "D/tag: text" on standard error.
void logWrite(int priority, const char* tag, const char* text);
using LogWriter = std::function<void(int priority, const std::string& tag, const std::string& text)>;
void setLogWriter(LogWriter writer);  // empty: back to the default

}  // namespace android

// The start entry: the name the engine calls when it loads the game. The game defines it.
extern "C" void engine_android_app_init(android::JniEnv* env);

// --- URLs and process exit --------------------------------------------------------------------
namespace platform {

// Asks the platform to open `url`; true when it could. No shell ever sees the text.
bool openURL(const std::string& url);
using UrlOpener = std::function<bool(const std::string& url)>;
void setUrlOpener(UrlOpener opener);  // empty: back to the default (fails: nothing to open with)

// Ends the process at once with `status`. Hosts hook it to print their exit line first; a test
// hook may return instead, so callers must not assume it never returns.
void exitProcess(int status);
using ExitHandler = std::function<void(int status)>;
void setExitHandler(ExitHandler handler);  // empty: back to the default (flush stdio, _Exit)

}  // namespace platform
}  // namespace engine
