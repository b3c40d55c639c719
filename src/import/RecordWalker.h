#pragma once

#include <QString>

#include <string>
#include <string_view>

class QIODevice;

namespace exchange {

// Walks a file as a sequence of fixed-length records, reading them one at a
// time so that a file of any size needs one record of memory. A file of L
// bytes yields the smallest number of records whose lengths reach L: L / R
// records when R divides L, one partial record more otherwise, and one record
// even when the file is empty. The bytes a partial record lacks read as blanks.
class RecordWalker
{
public:
    // The device must be open for reading; its size is taken now.
    RecordWalker(QIODevice& device, int recordLength);

    // Reads the next record. False when the walk is over or reading failed
    // (see HasError).
    bool Next();

    // The current record, always recordLength bytes.
    std::string_view Record() const { return record_; }
    // Counted from 1; record 1 is the header.
    qint64 Number() const { return number_; }
    // Bytes of the current record that the file really holds.
    int StoredLength() const { return stored_; }
    bool IsPartial() const { return stored_ < int(record_.size()); }
    bool StartsWithEndMarker() const;
    // Whether the record's line end (its last two bytes, CR LF) is where the
    // record length puts it, and none comes before. A partial record only
    // needs the part of the line end it holds to be right: a last line
    // without its line end is accepted, a last line ending in a bare LF or
    // ending early is not.
    bool LineEndInPlace() const;
    // Whether the bytes read hold a line feed with no carriage return before
    // it: a file written with LF line ends.
    bool HasBareLineFeed() const;
    qint64 FileLength() const { return length_; }

    bool HasError() const { return !error_.isEmpty(); }
    QString ErrorString() const { return error_; }

private:
    QIODevice& device_;
    std::string record_;
    qint64 length_ = 0;
    qint64 consumed_ = 0;
    qint64 number_ = 0;
    int stored_ = 0;
    QString error_;
};

} // namespace exchange
