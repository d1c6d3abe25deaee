/*
 * Turns the numeric code of a failed file operation into a RunFailure. IoFailureMessage gives
 * fixed words for the known codes and "I/O error <code>" for any other. IoFailure wraps that
 * message with the code and the file it concerns. OpenFailure adds the file layer's own
 * description for the two codes whose words say little.
 */
#include "io_failure.h"

#include <charconv>

namespace csvtotav {

std::string IoFailureMessage(IoCode code)
{
    switch (code) {
    case kIoFileNotFound:
        return "File not found";
    case kIoPathNotFound:
        return "Invalid filename";
    case kIoTooManyOpenFiles:
        return "Too many open files";
    case kIoAccessDenied:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        break;
    }
    char digits[12];
    // to_chars writes no terminating NUL, so the end pointer it returns bounds the copied text.
    return "I/O error " + std::string(digits, std::to_chars(digits, digits + sizeof digits, code).ptr);
}

RunFailure IoFailure(IoCode code, FailureFile file)
{
    return RunFailure(FailureCause::kFileOperation, IoFailureMessage(code), file).WithCode(code);
}

RunFailure OpenFailure(IoCode code, FailureFile file)
{
    const RunFailure failure = IoFailure(code, file);
    if (code == kIoPathNotFound || code == kIoAccessDenied) {
        if (std::string description = CurrentFileSystem().DescribeLastFailure(); !description.empty()) {
            return failure.WithSystemDescription(std::move(description));
        }
    }
    return failure;
}

}  // namespace csvtotav
