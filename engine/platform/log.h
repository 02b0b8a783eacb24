// The engine's formatted debug log. Lines go to a sink that the host sets: standard error by
// default, a JSON line per log line in headless runs. A line carries no trailing newline.
#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style; the formatted line is handed to the sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink; an empty function restores standard error.
void setLogSink(LogSink sink);

}  // namespace engine
