// Opening a web page in the player's browser. Only http(s) addresses whose host is on the allow-list
// are opened; the address goes to xdg-open as one argument of a new process, never through a shell,
// and the game does not wait for the browser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outside/OutsideObserver.h"

namespace shackle {

struct WebAddressParts {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // lower case, without port
};

// Splits an absolute http(s) address; nullopt for any other scheme, an address with user information
// ("user@host"), spaces, control characters or backslashes, or a host that is not a plain DNS name.
std::optional<WebAddressParts> ParseWebAddress(std::string_view address);

// Starts the browser for an address that passed the checks; true when the launch was started.
using BrowserLauncher = std::function<bool(const std::string& address)>;

// Runs `program address` in a detached process (fork and exec, no shell); the caller never waits on
// the browser. The program is looked up on PATH unless it names a path; false when there is none.
BrowserLauncher ProcessLauncher(std::string program = "xdg-open");

class WebAddressOpener {
 public:
  // allowedHosts are compared exactly (case-insensitive): "example.com" does not allow "www.example.com"
  // nor "badexample.com".
  WebAddressOpener(std::vector<std::string> allowedHosts, BrowserLauncher launcher);

  void SetObserver(OutsideObserver* observer) { observer_ = observer ? observer : &NullOutsideObserver(); }

  // Opens the address if allowed; otherwise writes one warning line. True when it was handed on.
  bool Open(std::string_view address);
  bool IsAllowed(std::string_view address) const;

 private:
  std::vector<std::string> allowedHosts_;
  BrowserLauncher launcher_;
  OutsideObserver* observer_ = &NullOutsideObserver();
};

}  // namespace shackle
