#pragma once

#include <QString>

namespace vqtest {

// For its lifetime, folder takes no new file from this process while the
// files already in it stay writable: the folder is made read-only and its
// files writable by anyone. A test run as root, which permissions do not
// stop, checks files as the unprivileged user for as long. root is the
// temporary folder that holds folder; it is opened for that user to reach it.
class FolderWithoutNewFiles
{
public:
    FolderWithoutNewFiles(const QString& root, const QString& folder);
    ~FolderWithoutNewFiles();
    FolderWithoutNewFiles(const FolderWithoutNewFiles&) = delete;
    FolderWithoutNewFiles& operator=(const FolderWithoutNewFiles&) = delete;

private:
    QString root_;
    QString folder_;
    bool asOtherUser_ = false;
};

} // namespace vqtest
