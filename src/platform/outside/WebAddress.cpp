// Address checks and the detached browser launch.
#include "platform/outside/WebAddress.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/outside/Diagnostics.h"

namespace shackle {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Letters, digits and hyphens in dot-separated labels; no empty label, no trailing dot.
bool IsDnsName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t labelLength = 0;
  for (char c : host) {
    if (c == '.') {
      if (labelLength == 0) return false;
      labelLength = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      if (++labelLength > 63) return false;
    } else {
      return false;
    }
  }
  return labelLength > 0;
}

// The program itself when it names a path, else its first executable match on PATH; empty if none.
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    size_t end = folders.find(':');
    std::string_view folder = folders.substr(0, end);
    folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

std::optional<WebAddressParts> ParseWebAddress(std::string_view address) {
  if (address.empty() || address.size() > 2048) return std::nullopt;
  for (char c : address) {
    unsigned char u = static_cast<unsigned char>(c);
    // A backslash reads as a slash to some browsers, which would move the host past our check.
    if (u <= 0x20 || u == 0x7f || c == '\\') return std::nullopt;
  }
  size_t schemeEnd = address.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  std::string scheme = Lower(address.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string_view rest = address.substr(schemeEnd + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // "https://allowed.host@elsewhere" names elsewhere as the host: refuse user information outright.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
  }
  if (!IsDnsName(host)) return std::nullopt;
  return WebAddressParts{scheme, Lower(host)};
}

BrowserLauncher ProcessLauncher(std::string program) {
  return [program = std::move(program)](const std::string& address) {
    // Everything the child needs is built before fork, the program's path included: after fork only
    // async-signal-safe calls, and a PATH search allocates.
    std::string programPath = FindProgram(program);
    if (programPath.empty()) return false;
    std::string addressCopy = address;
    char* argv[] = {programPath.data(), addressCopy.data(), nullptr};
    // The pipe closes on a successful exec; a byte in it means exec failed (no such program).
    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
      close(execPipe[0]);
      close(execPipe[1]);
      return false;
    }
    if (child == 0) {
      // Fork again so the browser is adopted by init and never becomes our zombie; the middle process
      // exits as soon as the browser's exec has happened, which is all the game waits for.
      pid_t grandchild = fork();
      if (grandchild != 0) {
        close(execPipe[1]);
        char failed = 0;
        ssize_t got;
        do {
          got = read(execPipe[0], &failed, 1);
        } while (got < 0 && errno == EINTR);
        _exit(grandchild < 0 || got > 0 ? 1 : 0);
      }
      close(execPipe[0]);
      setsid();
      int devNull = open("/dev/null", O_RDWR);
      if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        if (devNull > STDERR_FILENO) close(devNull);
      }
      // The browser gets none of the game's files (the store, the logs): all close on exec. The exec
      // pipe is close-on-exec already, so a failed exec can still report through it.
      close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
      execv(argv[0], argv);
      char failed = 1;
      ssize_t ignored = write(execPipe[1], &failed, 1);
      (void)ignored;
      _exit(127);
    }
    close(execPipe[0]);
    close(execPipe[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
}

WebAddressOpener::WebAddressOpener(std::vector<std::string> allowedHosts, BrowserLauncher launcher)
    : launcher_(std::move(launcher)) {
  for (const std::string& host : allowedHosts) allowedHosts_.push_back(Lower(host));
}

bool WebAddressOpener::IsAllowed(std::string_view address) const {
  auto parts = ParseWebAddress(address);
  return parts && std::find(allowedHosts_.begin(), allowedHosts_.end(), parts->host) != allowedHosts_.end();
}

bool WebAddressOpener::Open(std::string_view address) {
  auto parts = ParseWebAddress(address);
  if (!parts) {
    outside_detail::Warn("refused to open \"" + std::string(address) + "\": not a plain http(s) address");
    return false;
  }
  if (std::find(allowedHosts_.begin(), allowedHosts_.end(), parts->host) == allowedHosts_.end()) {
    outside_detail::Warn("refused to open \"" + std::string(address) + "\": host \"" + parts->host +
                         "\" is not in the allowed hosts of settings.json");
    return false;
  }
  std::string text(address);
  observer_->OnUrl(text);
  if (!launcher_ || !launcher_(text)) {
    outside_detail::Warn("could not start the browser for \"" + text + "\"");
    return false;
  }
  return true;
}

}  // namespace shackle
