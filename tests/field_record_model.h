#pragma once

// A whole-buffer model of field mode's records, written apart from the
// streaming FieldReader (as a parser of the whole buffer, field by field,
// not as a state machine over blocks) so that the two can be compared:
// a byte-order mark first is dropped; a byte 26 that starts a record ends
// the data; a field is either a quoted part ('"', any bytes with '""' for a
// quote, '"'), which the separator, LF, CR or the end must follow, or plain
// bytes alone (every field, where quoting is off); plain bytes run to the
// separator, LF or CR; a record ends at LF, CR LF or CR, each one
// line, and inside quotes too an LF, CR LF or CR is one line; a record of
// one empty unquoted field is empty.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "point_fields.h"

namespace csvtotav::test {

struct ModelRecord {
    std::uint64_t line = 0;           // of its first byte, from 1
    std::vector<std::string> fields;  // none for an empty record
};

struct ModelRecords {
    std::vector<ModelRecord> records;  // as a run takes them: a record, then the end test
    bool readFails = false;            // a read fails after the last of them
    // The failure of a quote, after the records: its message, and its line
    // (0 for none).
    std::string quoteFailure;
    std::uint64_t quoteFailureLine = 0;
};

// The records a run takes from `bytes` with the field separator `separator`.
// Looking at the byte at offset `failAt` or beyond fails, as the failing
// read would (SIZE_MAX: never).
inline ModelRecords ModelFieldRecords(std::string_view bytes, char separator,
                                      std::size_t failAt = static_cast<std::size_t>(-1), bool quoting = true)
{
    struct ReadFails {};
    ModelRecords model;
    std::size_t pos = 0;
    std::uint64_t line = 1;
    // The byte at i, or -1 past the end.
    const auto look = [&](std::size_t i) -> int {
        if (i >= failAt) {
            throw ReadFails{};
        }
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    try {
        const std::string_view mark = "\xEF\xBB\xBF";
        std::size_t matched = 0;
        while (matched < mark.size() && look(matched) == static_cast<unsigned char>(mark[matched])) {
            ++matched;
        }
        if (matched == mark.size()) {
            pos = mark.size();
        }
        while (look(pos) >= 0 && look(pos) != 26) {
            ModelRecord record;
            record.line = line;
            bool empty = true;
            bool recordEnds = false;
            bool carriageReturn = false;
            while (!recordEnds) {
                std::string text;
                if (quoting && look(pos) == '"') {
                    empty = false;
                    const std::uint64_t quoteLine = line;
                    ++pos;
                    int previous = '"';
                    while (true) {
                        const int c = look(pos);
                        if (c < 0) {
                            model.quoteFailure = "Quoted field not closed by the end of the data";
                            model.quoteFailureLine = quoteLine;
                            return model;
                        }
                        ++pos;
                        if (c == '"') {
                            if (look(pos) != '"') {
                                break;
                            }
                            ++pos;
                        } else if (c == '\r' || (c == '\n' && previous != '\r')) {
                            ++line;
                        }
                        previous = c;
                        text += static_cast<char>(c);
                    }
                    if (const int next = look(pos);
                        next >= 0 && next != static_cast<unsigned char>(separator) && next != '\n' && next != '\r') {
                        // The whole UTF-8 character after the quote, where
                        // its bytes make one; else the one byte. Looked at
                        // as the reader reads: the continuation bytes its
                        // first byte asks for, up to the first that is none
                        // (a read that fails there fails the run).
                        std::string character(1, static_cast<char>(next));
                        const std::size_t most = next >= 0xF0 ? 4 : next >= 0xE0 ? 3 : next >= 0xC0 ? 2 : 1;
                        for (int c = 0; character.size() < most && (c = look(pos + character.size())) >= 0 &&
                                        (c & 0xC0) == 0x80;) {
                            character += static_cast<char>(c);
                        }
                        character.resize(Utf8CharacterLength(character));
                        model.quoteFailure = QuoteNotEndingFieldMessage(quoteLine, character);
                        model.quoteFailureLine = line;
                        return model;
                    }
                }
                for (int c = look(pos); c >= 0 && c != static_cast<unsigned char>(separator) && c != '\n' && c != '\r';
                     c = look(++pos)) {
                    text += static_cast<char>(c);
                    empty = false;
                }
                record.fields.push_back(text);
                const int end = look(pos);
                if (end == static_cast<unsigned char>(separator)) {
                    empty = false;
                    ++pos;
                } else {
                    recordEnds = true;
                    if (end == '\n' || end == '\r') {
                        ++pos;
                        ++line;
                        carriageReturn = end == '\r';
                    }
                }
            }
            if (empty) {
                record.fields.clear();
            }
            model.records.push_back(std::move(record));
            // The LF of a CR LF is looked at once the record is taken.
            if (carriageReturn && look(pos) == '\n') {
                ++pos;
            }
        }
    } catch (const ReadFails&) {
        model.readFails = true;
    }
    return model;
}

}  // namespace csvtotav::test
