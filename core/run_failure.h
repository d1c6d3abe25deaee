#pragma once

#include <stdexcept>
#include <string>

namespace csvtotav {

// The one way a failure leaves the core: it carries the text to show the
// user, exactly as it is to be shown (before the display adds its full stop).
// Nothing in the core catches, logs or shows one.
class RunFailure : public std::runtime_error {
public:
    explicit RunFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace csvtotav
