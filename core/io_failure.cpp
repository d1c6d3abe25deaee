#include "io_failure.h"

namespace csvtotav {

std::string IoFailureMessage(IoCode code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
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
    // Written by hand: std::to_string would do, but the core keeps clear of
    // every locale-aware conversion.
    std::string digits;
    std::int64_t magnitude = code < 0 ? -std::int64_t{code} : std::int64_t{code};
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return (code < 0 ? "I/O error -" : "I/O error ") + digits;
}

}  // namespace csvtotav
