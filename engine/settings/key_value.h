// What the engine's two settings files share: the bounded read of a small regular file, the
// "key=value" line reader, and quoting a value short enough for one warning line. Plain POSIX,
// no log: each caller words its own warnings.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// A settings file above this size is not read at all: a real one is a few lines.
constexpr long kMaxSettingsFileBytes = 64 * 1024;

// A key is made of letters, digits, '_', '.' and '-', at least one of them.
bool isSettingsKey(std::string_view key);

enum class FileRead {
  kRead,        // the text is the whole file
  kMissing,     // nothing at the path, or a folder on the way is missing
  kNotRegular,  // a folder, FIFO, device or socket: never opened, reason names the kind
  kTooLarge,    // above the size limit: reason says so
  kFailed,      // exists and cannot be read: reason holds the call and errno's text
};

// Reads the regular file at `path` (links followed) into `text` when it holds at most
// `max_bytes`. Never opens anything but a regular file, so a FIFO or a device can neither
// hang nor be touched by the read. `reason` is set for every result but kRead and kMissing.
FileRead readSmallFile(const std::string& path, long max_bytes, std::string* text,
                       std::string* reason);

// What a file-type bit pattern is, for a warning: "a folder", "a FIFO", "a socket", ...
const char* fileKindName(unsigned mode);

enum class LineKind {
  kBlank,     // nothing but spaces and tabs
  kComment,   // first non-blank character '#', where the format has comments
  kSetting,   // key and value set
  kNoEquals,  // no '=' in the line
  kBadKey,    // the part before the first '=' is no key (empty, or other characters)
  kNulByte,   // holds a NUL byte: nothing of such a line is trusted
};

struct KeyValueLine {
  int number = 0;  // from 1
  LineKind kind = LineKind::kBlank;
  std::string_view key;    // kSetting, kBadKey: without the blanks around it
  std::string_view value;  // kSetting: all after the first '=' (so it may hold '='), blanks
                           // around it dropped, blanks inside kept
};

// Walks a text line by line. A UTF-8 byte-order mark at the very start is skipped; a line
// ends in "\n" or "\r\n", and the last one needs no newline. Spaces and tabs around the key,
// the '=' and the value do not count.
class KeyValueReader {
 public:
  KeyValueReader(std::string_view text, bool comments);
  // The next line into `line`; false once the text is used up.
  bool next(KeyValueLine* line);

 private:
  std::string_view rest_;
  bool comments_;
  int number_ = 0;
};

// `text` in double quotes for a warning line: cut to a few dozen bytes at a character
// boundary with "..." and its full size when longer, control bytes, '"' and '\' escaped.
std::string quotedShort(std::string_view text);

}  // namespace engine
