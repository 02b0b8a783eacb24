// The debug log and its sink.
#include "engine/platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {
// Formats each line in two passes and hands it to the sink, which is kept in a function-local
// static built on first use, so logging works even during static initialization.
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void setLogSink(LogSink s) { sink() = std::move(s); }

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // A va_list is spent after one vsnprintf, so the measuring pass gets a copy.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (n > 0) {
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    line.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace engine
