// The one path every message for a person takes (errors, warnings, notes): one line each, through one
// settable sink, standard error unless a program or a test sets another.
//
// Failing calls: `bool Do(..., std::string& error)`, last parameter; false (or null) and `error` says why.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shackle {

enum class LogLevel { kError, kWarning, kInfo };

// Receives each message whole, without a trailing newline. Calls come one at a time, under the log's lock,
// from whichever thread logged; a sink must not log itself.
using LogSink = std::function<void(LogLevel level, std::string_view message)>;

// Sends one message to the sink. The text is what a person reads, unchanged: data errors keep their
// "file:line: what is wrong" form, and no level prefix is added.
void Log(LogLevel level, std::string_view message);
// printf-style forms of Log, for messages made of a few values.
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink and returns the one it replaced. An empty sink means the default (standard error).
// Once it returns, no call into the old sink is still running.
LogSink SetLogSink(LogSink sink);

// The default sink: the message and a newline on standard error, written in one piece.
void WriteToStandardError(LogLevel level, std::string_view message);

// For tests: collects every message logged while it lives, in order and from any thread, instead of
// printing it; on destruction the sink set before it is back. Captures nest as scopes do: the innermost
// collects, and the outer ones see nothing of what it collected.
class LogCapture {
 public:
  struct Message {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy of what was collected so far.
  std::vector<Message> Messages() const;
  // Every collected text followed by a newline, as standard error would have shown them.
  std::string Text() const;

 private:
  struct Collected;
  std::shared_ptr<Collected> collected_;
  LogSink previous_;
};

}  // namespace shackle
