#include "point_fields.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "coordinate_scan.h"
#include "io_failure.h"
#include "number_text.h"
#include "point_block.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

constexpr char kQuote = '"';

constexpr std::string_view kQuoteNotClosedMessage = "Quoted field not closed by the end of the data";
constexpr std::string_view kQuoteNotEndingFieldStart = "The quote opened on line ";

// The character a closing quote is followed by, `first` its first byte:
// with the bytes after it where they make one UTF-8 character with it (read
// on past the block's end), so that a message shows "é", not its first
// byte. The run fails next, so the bytes taken here are no loss.
std::string CharacterAfterQuote(PointBlock& block, char first)
{
    std::string character(1, first);
    const auto lead = static_cast<unsigned char>(first);
    const std::size_t most = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    while (character.size() < most && FillIfTaken(block) &&
           (static_cast<unsigned char>(block.buffer[block.position]) & 0xC0) == 0x80) {
        character += block.buffer[block.position++];
    }
    character.resize(Utf8CharacterLength(character));
    return character;
}

// Where the names of a header are listed in a message: names are cut to
// kLongestNameShown bytes, and the list stops once it is kNamesShown long, so
// that a header of thousands of fields (a file that is no point list) gives a
// message of a line or two.
constexpr std::size_t kLongestNameShown = 40;
constexpr std::size_t kNamesShown = 160;

// The state of reading a record byte by byte.
enum class FieldState {
    kFieldStart,     // no byte of the field taken: a quote here opens a quoted field
    kUnquoted,       // outside quotes: a quote is text (also after a quoted part has closed)
    kQuoted,         // inside quotes: every byte is text, the quote aside
    kQuoteInQuoted,  // a quote inside quotes: a second one is a quote of the text; a field separator or a
                     // line end closes the field, and any other byte fails the record
};

constexpr std::size_t kNoField = ~std::size_t{0};

// Which fields of a record a read keeps: the first `first`, and those at `x`
// and `y` (from 0; kNoField for none). Fields past the last kept one are
// neither kept nor counted, so that a far column costs nothing for the
// fields before it. With `each` set, every field is handed to it as it ends
// and none is kept: a header's thousands of names cost one name at a time.
struct FieldChoice {
    std::size_t first = 0;
    std::size_t x = kNoField;
    std::size_t y = kNoField;
    const std::function<void(std::string_view)>* each = nullptr;

    bool Kept(std::size_t i) const { return i < first || i == x || i == y; }
    // The fields counted: up to the last kept one.
    std::size_t Limit() const
    {
        if (each != nullptr) {
            return kNoField;
        }
        std::size_t limit = first;
        for (const std::size_t index : {x, y}) {
            if (index != kNoField) {
                limit = std::max(limit, index + 1);
            }
        }
        return limit;
    }
};

// Splits [begin, end), which holds no quote and no CR, at every separator,
// keeping the chosen fields and stopping once the last is found.
void SplitPlainRecord(FieldReader& reader, const char* begin, const char* end, const FieldChoice& choice)
{
    const char separator = reader.layout.separator;
    const std::size_t limit = choice.Limit();
    const char* p = begin;
    std::size_t count = 0;
    while (true) {
        const void* found = std::memchr(p, separator, static_cast<std::size_t>(end - p));
        const char* const stop = found != nullptr ? static_cast<const char*>(found) : end;
        if (choice.Kept(count)) {
            reader.fields.emplace_back(p, static_cast<std::size_t>(stop - p));
        }
        ++count;
        if (found == nullptr || count == limit) {
            break;
        }
        p = stop + 1;
    }
    reader.fieldCount = count;
}

// The first LF at or after the reader's position in its buffer, or null.
// Searched again only once the reader has passed the one found or refilled
// its buffer, so that records that CRs alone end cost no search of the
// whole block each.
const char* NextLineFeed(FieldReader& reader)
{
    const char* const begin = reader.block.buffer.get() + reader.block.position;
    if (reader.lineFeedRead != reader.block.bytesRead || (reader.lineFeed != nullptr && reader.lineFeed < begin)) {
        reader.lineFeed =
            static_cast<const char*>(std::memchr(begin, '\n', reader.block.count - reader.block.position));
        reader.lineFeedRead = reader.block.bytesRead;
    }
    return reader.lineFeed;
}

// Takes the LF of a CR LF whose CR ended the record read last as its
// block's last byte.
void TakeLineFeedAfterCarriageReturn(FieldReader& reader)
{
    if (reader.lineFeedMayFollow && FillIfTaken(reader.block) && reader.block.buffer[reader.block.position] == '\n') {
        ++reader.block.position;
    }
    reader.lineFeedMayFollow = false;
}

// A record in the buffer whose bytes are its fields as they stand.
struct PlainRecord {
    const char* begin;
    const char* end;       // before its CR LF or LF
    const char* lineFeed;  // its LF
};

// The next record where it lies plainly in the buffer, as GatherRecord
// would read it: it starts the buffer's remaining bytes (not with a byte
// 26, and past the byte-order mark's place), ends within them, is no longer
// than a record may be, and holds no quote (where quotes count) and no CR
// but one right before its LF. Without a quote, and with no CR before its
// line end, the LF ends the record and every field is its bytes. False,
// taking nothing, otherwise.
//
// Inlined into both fast paths: as a call of its own (g++ 12 makes it one)
// it cost field mode's plain records a third more time (point_fields_bench).
[[gnu::always_inline]] inline bool PlainRecordInBuffer(FieldReader& reader, PlainRecord& record)
{
    if (reader.block.ended || !reader.markDecided || reader.block.position >= reader.block.count) {
        return false;
    }
    const char* const begin = reader.block.buffer.get() + reader.block.position;
    if (*begin == kEndOfData) {
        return false;
    }
    const char* const lineFeed = NextLineFeed(reader);
    if (lineFeed == nullptr) {
        return false;
    }
    const char* end = lineFeed;
    if (end > begin && end[-1] == '\r') {
        --end;
    }
    const std::size_t length = static_cast<std::size_t>(end - begin);
    // The CR first: one that ends the record alone lies near, the LF maybe not.
    if (length > reader.longestRecord || std::memchr(begin, '\r', length) != nullptr ||
        (reader.layout.quoting && std::memchr(begin, kQuote, length) != nullptr)) {
        return false;
    }
    record = PlainRecord{begin, end, lineFeed};
    return true;
}

// Takes the next record straight from the buffer where it lies there
// plainly (PlainRecordInBuffer). Its fields then point into the buffer.
// False, taking nothing, otherwise.
bool TakeRecordInBuffer(FieldReader& reader, const FieldChoice& choice)
{
    if (choice.each != nullptr) {
        return false;
    }
    PlainRecord record;
    if (!PlainRecordInBuffer(reader, record)) {
        return false;
    }
    const char* const begin = record.begin;
    const char* const end = record.end;
    const char* const lineFeed = record.lineFeed;
    const std::size_t length = static_cast<std::size_t>(end - begin);
    reader.block.position += static_cast<std::size_t>(lineFeed - begin) + 1;
    reader.lineNumber = ++reader.linesEnded;
    reader.fields.clear();
    reader.fieldCount = 0;
    reader.fieldsEnd = reader.block.buffer.get() + reader.block.count;
    if (length != 0) {
        SplitPlainRecord(reader, begin, end, choice);
    }
    return true;
}

// Reads the next record byte by byte into reader.text, its chosen fields
// whole; the other bytes are looked at (for quotes, line ends and the
// record's length) but not kept, so that a record costs about the bytes of
// those fields however many others it holds. One gatherer reads one record.
class RecordGatherer {
public:
    RecordGatherer(FieldReader& reader, const FieldChoice& choice)
        : reader_(reader)
        , choice_(choice)
        , limit_(choice.Limit())
    {
        reader.text.clear();
        reader.fieldEnds.clear();
        reader.fields.clear();
        reader.fieldCount = 0;
        reader.lineNumber = reader.linesEnded + 1;
    }

    // Step 1: the bytes up to the record's end, a run of text at a time.
    // Step 2: a quote left open fails the record. Step 3: the LF of a CR LF
    // is taken. Step 4: the chosen fields are laid out. False where no byte
    // of a record was there to take: the end of the data, or a byte 26 first.
    bool Gather()
    {
        const bool recordEnded = TakeBytes();
        if (!recordEnded && state_ == FieldState::kQuoted) {
            throw RunFailure(FailureCause::kQuoteNotClosed, std::string(kQuoteNotClosedMessage),
                             FailureFile::kPointList, quoteLine_);
        }
        if (endedByCarriageReturn_) {
            TakeLineFeedOfLineEnd();
        }
        if (empty_) {
            return taken_;
        }
        EndField();
        LayOutFields();
        return true;
    }

private:
    // Takes bytes until one ends the record (true) or the data ends.
    bool TakeBytes()
    {
        FieldReader& reader = reader_;
        while (FillIfTaken(reader.block)) {
            const char c = reader.block.buffer[reader.block.position];
            if (!reader.markDecided) {
                if (c == kByteOrderMark[reader.markMatched]) {
                    ++reader.block.position;
                    reader.markDecided = ++reader.markMatched == kByteOrderMark.size();
                    continue;
                }
                TakeMarkBytes();
            }
            if (!taken_ && c == kEndOfData) {
                reader.block.ended = true;  // the 26 is not taken
                break;
            }
            const char* const begin = reader.block.buffer.get() + reader.block.position;
            const char* const end = reader.block.buffer.get() + reader.block.count;
            if (const char* const stop = TextRunEnd(begin, end); stop != begin) {
                const std::size_t run = static_cast<std::size_t>(stop - begin);
                Hold(run);
                Keep(begin, run);
                reader.block.position += run;
                continue;
            }
            ++reader.block.position;
            if (Take(c)) {
                return true;
            }
        }
        if (!reader.markDecided) {
            TakeMarkBytes();  // the file ends within the mark's first bytes
        }
        return false;
    }

    // Where the run of bytes that the state keeps as text ends, starting at
    // `begin`: up to the next byte with a role in it, what Take would do
    // byte by byte. `begin` where the first byte has a role.
    const char* TextRunEnd(const char* begin, const char* end)
    {
        const char* stop = begin;
        if (state_ == FieldState::kQuoted) {
            const void* found = std::memchr(begin, kQuote, static_cast<std::size_t>(end - begin));
            stop = found != nullptr ? static_cast<const char*>(found) : end;
            if (stop != begin) {
                CountQuotedLineEnds(begin, stop);
            }
        } else if (!empty_ && count_ >= limit_ &&
                   (state_ == FieldState::kFieldStart || state_ == FieldState::kUnquoted)) {
            // Past the chosen fields a separator only makes a quote after it
            // open a quoted field: what matters is the next quote or line end.
            const char quote = reader_.layout.quoting ? kQuote : '\n';
            while (stop < end && *stop != quote && *stop != '\n' && *stop != '\r') {
                ++stop;
            }
            if (stop != begin) {
                state_ = stop[-1] == reader_.layout.separator ? FieldState::kFieldStart : FieldState::kUnquoted;
            }
        } else if (state_ == FieldState::kUnquoted) {
            const char separator = reader_.layout.separator;
            while (stop < end && *stop != separator && *stop != '\n' && *stop != '\r') {
                ++stop;
            }
        }
        return stop;
    }

    // Takes one byte of the record; true where it ends the record.
    bool Take(char c)
    {
        taken_ = true;
        if (state_ == FieldState::kQuoteInQuoted) {
            if (c == kQuote) {
                Hold(1);
                Keep(&kQuote, 1);
                state_ = FieldState::kQuoted;
                return false;
            }
            if (c != reader_.layout.separator && c != '\n' && c != '\r') {
                throw RunFailure(FailureCause::kQuoteNotEndingField,
                                 QuoteNotEndingFieldMessage(quoteLine_, CharacterAfterQuote(reader_.block, c)),
                                 FailureFile::kPointList, reader_.linesEnded + 1);
            }
            state_ = FieldState::kUnquoted;
        }
        if (state_ == FieldState::kQuoted) {
            Hold(1);
            if (c == kQuote) {
                state_ = FieldState::kQuoteInQuoted;
                afterCarriageReturn_ = false;
                return false;
            }
            CountQuotedLineEnds(&c, &c + 1);
            Keep(&c, 1);
            return false;
        }
        if (c == '\n' || c == '\r') {
            ++reader_.linesEnded;
            endedByCarriageReturn_ = c == '\r';
            return true;
        }
        Hold(1);
        empty_ = false;
        if (c == reader_.layout.separator) {
            EndField();
            state_ = FieldState::kFieldStart;
        } else if (c == kQuote && state_ == FieldState::kFieldStart && reader_.layout.quoting) {
            state_ = FieldState::kQuoted;
            quoteLine_ = reader_.linesEnded + 1;
        } else {
            Keep(&c, 1);
            state_ = FieldState::kUnquoted;
        }
        return false;
    }

    // The bytes of the mark seen so far, where the file goes on otherwise.
    void TakeMarkBytes()
    {
        reader_.markDecided = true;
        for (std::size_t i = 0; i < reader_.markMatched; ++i) {
            Take(kByteOrderMark[i]);  // none is an LF
        }
    }

    // Counts the line ends among quoted bytes as outside quotes: an LF, a CR
    // alone, and a CR LF once (at its CR, which may end the block before
    // its LF).
    void CountQuotedLineEnds(const char* from, const char* to)
    {
        std::uint64_t ends = static_cast<std::uint64_t>(std::count(from, to, '\n'));
        if (afterCarriageReturn_ && *from == '\n') {
            --ends;
        }
        if (std::memchr(from, '\r', static_cast<std::size_t>(to - from)) != nullptr) {
            for (const char* p = from; p < to; ++p) {
                ends += *p == '\r' && !(p + 1 < to && p[1] == '\n') ? 1 : 0;
            }
        }
        afterCarriageReturn_ = to[-1] == '\r';
        reader_.linesEnded += ends;
    }

    // Counts bytes that the record holds: every byte but its line end.
    void Hold(std::size_t bytes)
    {
        if (bytes > reader_.longestRecord - length_) {
            throw RunFailure(FailureCause::kLineTooLong, LineTooLongMessage(reader_.longestRecord),
                             FailureFile::kPointList, reader_.lineNumber);
        }
        length_ += bytes;
    }

    // Adds bytes of the field being read to its text, where it is kept.
    void Keep(const char* bytes, std::size_t size)
    {
        if (choice_.each != nullptr || choice_.Kept(count_)) {
            MakeRoom(reader_.text, size, reader_.longestRecord);
            reader_.text.append(bytes, size);
        }
    }

    void EndField()
    {
        if (count_ >= limit_) {
            return;
        }
        if (choice_.each != nullptr) {
            (*choice_.each)(reader_.text);
            reader_.text.clear();
        } else if (choice_.Kept(count_)) {
            reader_.fieldEnds.push_back(reader_.text.size());
        }
        ++count_;
    }

    // An LF right after the CR that ended the record is the rest of the line
    // end; past the block's end it is taken before anything else is read.
    void TakeLineFeedOfLineEnd()
    {
        if (reader_.block.position == reader_.block.count) {
            reader_.lineFeedMayFollow = true;
        } else if (reader_.block.buffer[reader_.block.position] == '\n') {
            ++reader_.block.position;
        }
    }

    void LayOutFields()
    {
        reader_.fieldCount = count_;
        reader_.fieldsEnd = reader_.text.data() + reader_.text.size();
        std::size_t start = 0;
        for (const std::size_t end : reader_.fieldEnds) {
            reader_.fields.emplace_back(reader_.text.data() + start, end - start);
            start = end;
        }
    }

    FieldReader& reader_;
    const FieldChoice& choice_;
    const std::size_t limit_;
    std::size_t count_ = 0;  // fields ended, while below the limit
    FieldState state_ = FieldState::kFieldStart;
    std::size_t length_ = 0;  // the record's bytes less its line end
    bool taken_ = false;      // a byte of the record, its line end included
    bool empty_ = true;       // no byte but the line end
    bool endedByCarriageReturn_ = false;
    std::uint64_t quoteLine_ = 0;       // where the quoted field being read opened
    bool afterCarriageReturn_ = false;  // the quoted byte taken last was a CR
};

bool GatherRecord(FieldReader& reader, const FieldChoice& choice) { return RecordGatherer(reader, choice).Gather(); }

// Built by appending: g++ 12 at -O3 takes "'" + std::string(...) for a
// copy that may overlap itself (a false -Wrestrict of its inlined insert).
std::string QuotedName(std::string_view name)
{
    const bool cut = name.size() > kLongestNameShown;
    std::string quoted = "'";
    quoted.append(cut ? name.substr(0, kLongestNameShown) : name);
    quoted.append(cut ? "...'" : "'");
    return quoted;
}

// Column numbers where a name is found, the first kNumbersShown of them
// kept, all counted. Shown as "3", "3 and 5", "3, 5 and 9", or past
// kNumbersShown "3, 5, ... and 40 more".
constexpr std::size_t kNumbersShown = 10;
struct Matches {
    std::vector<std::size_t> numbers;
    std::size_t count = 0;

    void Add(std::size_t number)
    {
        if (numbers.size() < kNumbersShown) {
            numbers.push_back(number);
        }
        ++count;
    }

    std::string Text() const
    {
        std::string list;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            list += i == 0 ? "" : i + 1 == count ? " and " : ", ";
            list += DecimalText(numbers[i]);
        }
        if (count > numbers.size()) {
            list += " and " + DecimalText(count - numbers.size()) + " more";
        }
        return list;
    }
};

// What a header tells of the layout's named columns, taken name by name:
// where each name is found, how many names there are, and the list of the
// first names that a message shows (names cut to kLongestNameShown bytes,
// the list stopped once kNamesShown long). Whatever the header's length it
// holds a few hundred bytes.
class HeaderNames {
public:
    explicit HeaderNames(const FieldLayout& layout)
        : layout_(layout)
    {
    }

    void Add(std::string_view name)
    {
        ++count_;
        if (layout_.x.number == 0 && name == layout_.x.name) {
            x_.Add(count_);
        }
        if (layout_.y.number == 0 && name == layout_.y.name) {
            y_.Add(count_);
        }
        if (shown_.size() < kNamesShown) {
            shown_ += shownCount_ == 0 ? "" : ", ";
            shown_ += QuotedName(name);
            ++shownCount_;
        }
    }

    std::size_t Count() const { return count_; }

    // Sets the reader's indexes of the named columns; gives the problem
    // ResolveColumns says.
    std::string Resolve(FieldReader& reader) const
    {
        std::vector<std::string_view> unknown;
        const auto resolve = [&](const FieldColumn& column, const Matches& matches, std::size_t& index) {
            if (column.number != 0) {
                return std::string();
            }
            if (matches.count == 0) {
                if (std::find(unknown.begin(), unknown.end(), column.name) == unknown.end()) {
                    unknown.push_back(column.name);
                }
            } else if (matches.count > 1) {
                return DecimalText(matches.count) + " columns are named " + QuotedName(column.name) + " (" +
                       matches.Text() + "); choose one by its number";
            } else {
                index = matches.numbers[0] - 1;
            }
            return std::string();
        };
        if (std::string problem = resolve(layout_.x, x_, reader.xIndex); !problem.empty()) {
            return problem;
        }
        if (std::string problem = resolve(layout_.y, y_, reader.yIndex); !problem.empty()) {
            return problem;
        }
        if (unknown.empty()) {
            return "";
        }
        std::string problem = "no column is named " + QuotedName(unknown[0]);
        if (unknown.size() > 1) {
            problem += " or " + QuotedName(unknown[1]);
        }
        if (count_ == 0) {
            return problem + " (the file has no header line)";
        }
        problem += " (the header's names: " + shown_;
        if (count_ > shownCount_) {
            problem += " and " + DecimalText(count_ - shownCount_) + " more";
        }
        return problem + ")";
    }

private:
    const FieldLayout& layout_;
    std::size_t count_ = 0;
    Matches x_;
    Matches y_;
    std::string shown_;
    std::size_t shownCount_ = 0;
};

// Reads the next record as a header, handing its names to `names` one by
// one; where no column is chosen by name, only passes over it, keeping its
// first field so that it counts as one name. False where no data remains.
bool GatherHeader(FieldReader& reader, HeaderNames& names)
{
    TakeLineFeedAfterCarriageReturn(reader);
    FieldChoice choice;
    if (reader.layout.x.number != 0 && reader.layout.y.number != 0) {
        choice.first = 1;
        const bool taken = GatherRecord(reader, choice);
        if (reader.fieldCount != 0) {
            names.Add(reader.fields[0]);
        }
        return taken;
    }
    const std::function<void(std::string_view)> each = [&names](std::string_view name) { names.Add(name); };
    choice.each = &each;
    return GatherRecord(reader, choice);
}

// The field of the column, or the failure of a record that has too few.
// The record holds the x and y fields alone, in the order of the record.
std::string_view ChosenField(const FieldReader& reader, std::size_t index, const FieldColumn& column, char axis)
{
    if (index < reader.fieldCount) {
        const std::size_t other = index == reader.xIndex ? reader.yIndex : reader.xIndex;
        return reader.fields[other < index ? 1 : 0];
    }
    const std::size_t count = reader.fieldCount;
    std::string message = "The line has " + DecimalText(count) + (count == 1 ? " field" : " fields") + ", but " + axis +
                          " is column " + DecimalText(index + 1);
    if (column.number == 0) {
        message += " (" + QuotedName(column.name) + ")";
    }
    throw RunFailure(FailureCause::kTooFewFields, std::move(message), FailureFile::kPointList, reader.lineNumber);
}

// Whether a plain number text (a sign, digits, a decimal separator) can
// hold the byte.
bool IsNumberTextByte(char c, char decimalSeparator)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == decimalSeparator;
}

// The start of field `index` (from 0) of the line [begin, end), which holds
// no quote; null where the line has fewer fields.
const char* FieldAt(const char* begin, const char* end, std::size_t index, char separator)
{
    for (std::size_t i = 0; i < index; ++i) {
        const void* found = std::memchr(begin, separator, static_cast<std::size_t>(end - begin));
        if (found == nullptr) {
            return nullptr;
        }
        begin = static_cast<const char*>(found) + 1;
    }
    return begin;
}

// NarrowToDouble(ParseDecimal(field)). The shortcut ScanCoordinate takes a
// plain field, with the bytes after it in view up to `end`, so that it can
// read eight digits at once: where it reads exactly the field's bytes, its
// value is theirs. Otherwise ParseCoordinate decides.
double FieldCoordinate(std::string_view field, const char* end, char separator)
{
    double value = 0;
    if (!field.empty() && ScanCoordinate(std::string_view(field.data(), static_cast<std::size_t>(end - field.data())),
                                         separator, value) == field.size()) {
        return value;
    }
    return ParseCoordinate(field, separator);
}

}  // namespace

FieldReader::FieldReader(FileHandle openFile, FieldLayout chosen, std::size_t size, char separator)
    : block(openFile, size)
    , layout(std::move(chosen))
    , headerPending(layout.header || layout.x.number == 0 || layout.y.number == 0)
    , xIndex(layout.x.number == 0 ? 0 : layout.x.number - 1)
    , yIndex(layout.y.number == 0 ? 0 : layout.y.number - 1)
    , decimalSeparator(separator)
    , plainFields(IsPlainSeparator(decimalSeparator) && !IsNumberTextByte(layout.separator, decimalSeparator) &&
                  !IsNumberTextByte('\r', decimalSeparator) && !IsNumberTextByte('\n', decimalSeparator))
{
}

bool ReadFieldRecord(FieldReader& reader, std::size_t wanted)
{
    TakeLineFeedAfterCarriageReturn(reader);
    FieldChoice choice;
    choice.first = wanted;
    if (TakeRecordInBuffer(reader, choice)) {
        return true;
    }
    return GatherRecord(reader, choice);
}

std::string QuoteNotEndingFieldMessage(std::uint64_t openLine, std::string_view next)
{
    std::string message(kQuoteNotEndingFieldStart);
    message += DecimalText(openLine);
    message += " closes before '";
    message += next;
    message += "', not at a field separator or a line end";
    return message;
}

std::size_t Utf8CharacterLength(std::string_view bytes)
{
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.empty()) {
        return 0;
    }
    // The second byte's range rules out overlong forms, surrogates and
    // code points beyond U+10FFFF.
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (byte(0) >= 0xC2 && byte(0) <= 0xDF) {
        length = 2;
    } else if (byte(0) >= 0xE0 && byte(0) <= 0xEF) {
        length = 3;
        low = byte(0) == 0xE0 ? 0xA0 : 0x80;
        high = byte(0) == 0xED ? 0x9F : 0xBF;
    } else if (byte(0) >= 0xF0 && byte(0) <= 0xF4) {
        length = 4;
        low = byte(0) == 0xF0 ? 0x90 : 0x80;
        high = byte(0) == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 1 || bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 1;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 1;
        }
    }
    return length;
}

bool AtEndOfFields(FieldReader& reader)
{
    TakeLineFeedAfterCarriageReturn(reader);
    return AtEndOfData(reader.block);
}

std::string ResolveColumns(FieldReader& reader, const std::vector<std::string_view>& header)
{
    HeaderNames names(reader.layout);
    for (const std::string_view name : header) {
        names.Add(name);
    }
    return names.Resolve(reader);
}

std::string ReadHeader(FieldReader& reader)
{
    HeaderNames names(reader.layout);
    while (GatherHeader(reader, names) && names.Count() == 0) {
    }
    reader.headerPending = false;
    reader.fieldCount = names.Count();
    return names.Resolve(reader);
}

bool TakePlainFieldPoint(FieldReader& reader, Point& point)
{
    if (!reader.plainFields || reader.headerPending || reader.lineFeedMayFollow) {
        return false;
    }
    PlainRecord record;
    if (!PlainRecordInBuffer(reader, record)) {
        return false;
    }
    const char* const begin = record.begin;
    const char* const end = record.end;
    const char* const lineFeed = record.lineFeed;
    const char* const bufferEnd = reader.block.buffer.get() + reader.block.count;
    // A plain text holds no field separator, CR or LF, so one that
    // ScanCoordinate reads up to a separator or the line's end is a whole
    // field. The bytes after the line stay in view, for ScanCoordinate to
    // read eight at once; no text it reads runs past the line end.
    const char separator = reader.layout.separator;
    const auto scan = [&](const char* field, double& value) {
        const std::size_t length = ScanCoordinate(std::string_view(field, static_cast<std::size_t>(bufferEnd - field)),
                                                  reader.decimalSeparator, value);
        return length != 0 && (field + length == end || field[length] == separator) ? field + length : nullptr;
    };
    const char* const x = FieldAt(begin, end, reader.xIndex, separator);
    const char* const xEnd = x != nullptr ? scan(x, point.x) : nullptr;
    if (xEnd == nullptr) {
        return false;
    }
    const char* const y = reader.yIndex == reader.xIndex + 1 ? (xEnd < end ? xEnd + 1 : nullptr)
                                                             : FieldAt(begin, end, reader.yIndex, separator);
    if (y == nullptr || scan(y, point.y) == nullptr) {
        return false;
    }
    reader.block.position = static_cast<std::size_t>(lineFeed + 1 - reader.block.buffer.get());
    reader.lineNumber = ++reader.linesEnded;
    return true;
}

std::optional<Point> ReadNextFieldPoint(FieldReader& reader)
{
    if (Point point; TakePlainFieldPoint(reader, point)) {
        return point;
    }
    if (reader.headerPending) {
        HeaderNames names(reader.layout);
        if (!GatherHeader(reader, names) || names.Count() == 0) {
            return std::nullopt;
        }
        reader.headerPending = false;
        std::string problem = names.Resolve(reader);
        if (!problem.empty()) {
            if (problem[0] >= 'a' && problem[0] <= 'z') {
                problem[0] = static_cast<char>(problem[0] - 'a' + 'A');
            }
            throw RunFailure(FailureCause::kColumnNames, std::move(problem), FailureFile::kPointList,
                             reader.lineNumber);
        }
        return std::nullopt;
    }
    TakeLineFeedAfterCarriageReturn(reader);
    FieldChoice choice;
    choice.x = reader.xIndex;
    choice.y = reader.yIndex;
    if (!(TakeRecordInBuffer(reader, choice) || GatherRecord(reader, choice)) || reader.fieldCount == 0) {
        return std::nullopt;
    }
    // x before y.
    const char separator = reader.decimalSeparator;
    Point point;
    try {
        const std::string_view x = ChosenField(reader, reader.xIndex, reader.layout.x, 'x');
        point.x = FieldCoordinate(x, reader.fieldsEnd, separator);
        const std::string_view y = ChosenField(reader, reader.yIndex, reader.layout.y, 'y');
        point.y = FieldCoordinate(y, reader.fieldsEnd, separator);
    } catch (const RunFailure& failure) {
        throw failure.At(FailureFile::kPointList, reader.lineNumber);  // shares the message, however long
    }
    return point;
}

std::string ColumnNameProblem(const std::string& pointListName, const FieldLayout& layout, FieldLayout* resolved)
{
    if (layout.x.number != 0 && layout.y.number != 0) {
        return "";
    }
    FileSystem& fileSystem = CurrentFileSystem();
    FileHandle file;
    if (fileSystem.OpenForReading(pointListName, file) != kIoSuccess) {
        return "";
    }
    std::string problem;
    try {
        FieldReader reader(file, layout);
        problem = ReadHeader(reader);
        if (problem.empty() && resolved != nullptr) {
            *resolved = layout;
            resolved->header = true;
            resolved->x = FieldColumn{reader.xIndex + 1, {}};
            resolved->y = FieldColumn{reader.yIndex + 1, {}};
        }
    } catch (const RunFailure&) {
        problem.clear();
    } catch (const std::bad_alloc&) {
        problem.clear();
    }
    fileSystem.Close(file);
    return problem;
}

}  // namespace csvtotav
