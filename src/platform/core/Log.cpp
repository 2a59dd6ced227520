// The log's one sink and the lock that makes it safe to log from any thread.
#include "platform/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace shackle {

namespace {

struct LogState {
  std::mutex mutex;
  LogSink sink;  // empty: standard error
};

// Never destroyed: a store or a service torn down while the program exits may still log.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

std::string Format(const char* format, std::va_list args) {
  char small[256];
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (length < 0) {
    text = format;
  } else if (std::size_t(length) < sizeof small) {
    text.assign(small, std::size_t(length));
  } else {
    text.resize(std::size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(std::size_t(length));
  }
  va_end(again);
  return text;
}

void LogFormatted(LogLevel level, const char* format, std::va_list args) { Log(level, Format(format, args)); }

}  // namespace

void WriteToStandardError(LogLevel, std::string_view message) {
  std::string line(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void Log(LogLevel level, std::string_view message) {
  LogState& state = State();
  // The sink is called under the lock, so messages from two threads never interleave and a sink being
  // replaced is never running.
  std::lock_guard lock(state.mutex);
  if (state.sink) {
    state.sink(level, message);
  } else {
    WriteToStandardError(level, message);
  }
}

void LogError(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogFormatted(LogLevel::kError, format, args);
  va_end(args);
}

void LogWarning(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogFormatted(LogLevel::kWarning, format, args);
  va_end(args);
}

void LogInfo(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LogFormatted(LogLevel::kInfo, format, args);
  va_end(args);
}

LogSink SetLogSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::swap(state.sink, sink);
  return sink;
}

struct LogCapture::Collected {
  mutable std::mutex mutex;
  std::vector<Message> messages;
};

LogCapture::LogCapture() : collected_(std::make_shared<Collected>()) {
  previous_ = SetLogSink([collected = collected_](LogLevel level, std::string_view message) {
    std::lock_guard lock(collected->mutex);
    collected->messages.push_back(Message{level, std::string(message)});
  });
}

LogCapture::~LogCapture() { SetLogSink(std::move(previous_)); }

std::vector<LogCapture::Message> LogCapture::Messages() const {
  std::lock_guard lock(collected_->mutex);
  return collected_->messages;
}

std::string LogCapture::Text() const {
  std::string text;
  for (const Message& m : Messages()) text += m.text + '\n';
  return text;
}

}  // namespace shackle
