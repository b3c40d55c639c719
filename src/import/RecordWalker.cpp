#include "import/RecordWalker.h"

#include "import/ExchangeFields.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace exchange {

RecordWalker::RecordWalker(QIODevice& device, int recordLength)
    : device_(device)
    , record_(size_t(recordLength > 0 ? recordLength : 1), ' ')
    , length_(device.size())
{
}

bool RecordWalker::Next()
{
    if (HasError())
        return false;
    // The first record is always read; after it, the walk goes on while the
    // records read so far fall short of the file's length.
    if (number_ > 0 && consumed_ >= length_)
        return false;
    const qint64 wanted = qint64(record_.size());
    qint64 got = 0;
    while (got < wanted) {
        const qint64 n = device_.read(record_.data() + got, wanted - got);
        if (n < 0) {
            error_ = device_.errorString();
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    std::fill(record_.begin() + got, record_.end(), ' ');
    stored_ = int(got);
    consumed_ += wanted;
    ++number_;
    return true;
}

bool RecordWalker::StartsWithEndMarker() const
{
    return stored_ > 0 && record_[0] == kEndMarker;
}

bool RecordWalker::LineEndInPlace() const
{
    const int cr = int(record_.size()) - 2;
    // A line end among the data bytes is a record that ends early: for the
    // last record of a file, a partial one, it is the only sign of it.
    const size_t data = size_t(std::min(stored_, cr));
    if (std::memchr(record_.data(), '\r', data) || std::memchr(record_.data(), '\n', data))
        return false;
    if (stored_ > cr && record_[size_t(cr)] != '\r')
        return false;
    return stored_ <= cr + 1 || record_[size_t(cr) + 1] == '\n';
}

bool RecordWalker::HasBareLineFeed() const
{
    for (int i = 0; i < stored_; ++i)
        if (record_[size_t(i)] == '\n' && (i == 0 || record_[size_t(i) - 1] != '\r'))
            return true;
    return false;
}

} // namespace exchange
