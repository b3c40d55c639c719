#pragma once

#include <QString>

// How the import of one exchange file ended. A failed import wrote nothing:
// message names the file, the record where it stopped when there is one, and
// the reason, in words the window can show as they are. An import in doubt
// sent its commit and heard nothing back: the file may or may not be loaded,
// and message says so.
struct ImportOutcome {
    enum class Result { Imported, Declined, Failed, InDoubt };

    Result result = Result::Imported;
    QString message;
    qint64 rowsWritten = 0; // rows added: the families, or the header and its articles

    bool Imported() const { return result == Result::Imported; }
    bool Declined() const { return result == Result::Declined; }
    bool Failed() const { return result == Result::Failed; }
    bool InDoubt() const { return result == Result::InDoubt; }
};
