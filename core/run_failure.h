#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace csvtotav {

// The one way a failure leaves the core: it carries the text to show the
// user, exactly as it is to be shown (before the display adds its full stop).
// Nothing in the core catches, logs or shows one.
class RunFailure : public std::runtime_error {
public:
    explicit RunFailure(const std::string& message)
        : std::runtime_error(message), message_(std::make_shared<const std::string>(message))
    {
    }

    // The whole message. A number text may hold a NUL byte, and the message
    // quotes it whole, so this may hold one too; what() stops at the first.
    // Shared, so that copying the exception cannot throw.
    const std::string& Message() const noexcept { return *message_; }

private:
    std::shared_ptr<const std::string> message_;
};

}  // namespace csvtotav
