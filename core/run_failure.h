#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "file_system.h"

namespace csvtotav {

// Which of the run's files a failure concerns, for a caller that names the
// file beside the message (csv2tav); the window shows the message alone.
enum class FailureFile {
    kNone,       // neither file: the box size text, or an allocation
    kPointList,  // opening, reading or closing the point list file, or a text read from it
    kBoxScript,  // creating, writing or closing the box script file
};

// Which rule of the run a failure broke, for a caller that chooses what to
// say beside the message by it (a hint, an explanation): the message alone
// does not tell, and its words are the run's, not to be matched.
enum class FailureCause {
    kNotANumber,           // a text that is no number, or overflows the extended range; Text() is it
    kDoubleOverflow,       // a value beyond the double range ("Floating point overflow")
    kFileOperation,        // a file could not be opened, created, read, written or closed; see Code()
    kOutOfMemory,          // an allocation failed
    kLineTooLong,          // a point list line or record longer than a run holds
    kQuoteNotClosed,       // the data ends inside a quoted field
    kQuoteNotEndingField,  // a quoted field's closing quote is followed by another byte
    kTooFewFields,         // a record without the column of x or y
    kColumnNames,          // a header that does not name a chosen column once
};

// The one way a failure leaves the core: it carries the text to show the
// user, exactly as it is to be shown (before the display adds its full stop),
// and where it happened. Nothing in the core logs or shows one; the run catches
// one only to add the line it arose on, or to end its second thread first.
class RunFailure : public std::runtime_error {
public:
    // The message is held once, moved in where the caller gives it up: one
    // quoting a whole point list line may be as long as that line. The base
    // holds no copy of it; what() reads the shared one.
    RunFailure(FailureCause cause, std::string message, FailureFile file = FailureFile::kNone, std::uint64_t line = 0)
        : std::runtime_error("")
        , message_(std::make_shared<const std::string>(std::move(message)))
        , cause_(cause)
        , file_(file)
        , line_(line)
    {
    }

    // "'TEXT' is not a valid floating point value", of the text exactly as
    // given, with TEXT as its Text().
    static RunFailure NotANumber(std::string_view text)
    {
        constexpr std::string_view kQuote = "'";
        constexpr std::string_view kRest = "' is not a valid floating point value";
        std::string message;
        message.reserve(kQuote.size() + text.size() + kRest.size());
        message.append(kQuote).append(text).append(kRest);
        RunFailure failure(FailureCause::kNotANumber, std::move(message));
        failure.textStart_ = kQuote.size();
        failure.textSize_ = text.size();
        return failure;
    }

    // The message up to its first NUL byte.
    const char* what() const noexcept override { return message_->c_str(); }

    // The whole message. A number text may hold a NUL byte, and the message
    // quotes it whole, so this may hold one too; what() stops at the first.
    // Shared, so that copying the exception cannot throw.
    const std::string& Message() const noexcept { return *message_; }

    FailureCause Cause() const noexcept { return cause_; }

    // The text the failure is of, as the run took it: a kNotANumber's
    // number text; empty for every other cause. A part of the message.
    std::string_view Text() const noexcept { return std::string_view(*message_).substr(textStart_, textSize_); }

    FailureFile File() const noexcept { return file_; }

    // The point list line the failure arose on, counted from 1 as every LF
    // ends one; 0 where no line applies.
    std::uint64_t Line() const noexcept { return line_; }

    // The same failure, said of `file` (and of its `line`, where one applies).
    RunFailure At(FailureFile file, std::uint64_t line = 0) const
    {
        RunFailure located(*this);
        located.file_ = file;
        located.line_ = line;
        return located;
    }

    // The file layer's code behind a failed file operation, whose message is
    // IoFailureMessage's of it: for a caller that explains the code beside
    // the message (csv2tav). kIoSuccess for every other failure.
    IoCode Code() const noexcept { return code_; }

    // The same failure, as the failed file operation that gave `code`.
    RunFailure WithCode(IoCode code) const
    {
        RunFailure coded(*this);
        coded.code_ = code;
        return coded;
    }

    // The system's own words on why a file could not be opened or created,
    // where the message says little ("File access denied" for a read-only
    // file system or a folder): for a caller that shows them beside it
    // (csv2tav); the window shows the message alone. Empty where there are
    // none.
    const std::string& SystemDescription() const noexcept { return *description_; }

    // The same failure, with `description` as its SystemDescription.
    RunFailure WithSystemDescription(std::string description) const
    {
        RunFailure described(*this);
        described.description_ = std::make_shared<const std::string>(std::move(description));
        return described;
    }

    // The failure to pass the box script's last bytes to it, or to close it,
    // met while the run was closing its files at this failure: the script is
    // then shorter than this failure alone says. Null where there was none.
    // This failure stays the run's failure; the window shows it alone.
    const RunFailure* ClosingFailure() const noexcept { return closing_.get(); }

    // The same failure, with `closing` as its ClosingFailure.
    RunFailure WithClosingFailure(const RunFailure& closing) const
    {
        RunFailure both(*this);
        both.closing_ = std::make_shared<const RunFailure>(closing);
        return both;
    }

private:
    std::shared_ptr<const std::string> message_;
    FailureCause cause_;
    std::size_t textStart_ = 0;
    std::size_t textSize_ = 0;
    FailureFile file_;
    std::uint64_t line_;
    IoCode code_ = kIoSuccess;
    std::shared_ptr<const RunFailure> closing_;
    // Shared like the message: copying the exception cannot throw.
    std::shared_ptr<const std::string> description_ = NoDescription();

    static const std::shared_ptr<const std::string>& NoDescription()
    {
        static const auto none = std::make_shared<const std::string>();
        return none;
    }
};

}  // namespace csvtotav
