/*
 * Reads only the first records of an exchange file: record 1 always, and record 2 when the family
 * record length is used. The kind is taken from record 1, and the stored length shows how much of
 * it the file really holds.
 */
#include "import/ExchangeFileHeader.h"

#include "import/RecordWalker.h"

#include <QFile>

namespace exchange {

ExchangeFileHeader ExchangeFileHeader::Read(QIODevice& device, int recordLength)
{
    ExchangeFileHeader h;
    RecordWalker walker(device, recordLength);
    // An empty file returns the default header: kind Unknown and empty records.
    if (!walker.Next())
        return h;
    h.header.assign(walker.Record());
    h.headerStoredLength = walker.StoredLength();
    h.kind = KindOfHeader(h.header);
    // Record 2 is read only for the family layout; for price lists it stays empty.
    if (recordLength == kFamilyRecordLength && walker.Next())
        h.second.assign(walker.Record());
    return h;
}

std::optional<ExchangeFileHeader> ExchangeFileHeader::ReadFile(const QString& path, int recordLength,
                                                               QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return Read(file, recordLength);
}

} // namespace exchange
