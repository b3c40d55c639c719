/*
 * The constructor opens the root to everyone and makes each file listed in the folder writable by
 * all; only then does it remove owner write from the folder. Under root, it also moves this
 * thread's filesystem user and group to kNobody. The destructor restores the filesystem identity
 * first and then reopens the folder.
 */
#include "support/FolderWithoutNewFiles.h"

#include <QDir>
#include <QFile>

#include <sys/fsuid.h>
#include <unistd.h>

namespace vqtest {
namespace {

constexpr auto kOpen = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                       | QFile::ReadOther | QFile::ExeOther;
// This is kOpen without owner write: the folder can be listed and entered, but no entry can be
// added.
constexpr auto kReadOnly = kOpen & ~QFileDevice::Permissions(QFile::WriteOwner);
constexpr auto kWritableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                | QFile::ReadOther | QFile::WriteOther;
constexpr unsigned kNobody = 65534;

} // namespace

FolderWithoutNewFiles::FolderWithoutNewFiles(const QString& root, const QString& folder)
    : root_(root)
    , folder_(folder)
{
    QFile::setPermissions(root_, kOpen);
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(QDir(folder_).filePath(name), kWritableByAll);
    QFile::setPermissions(folder_, kReadOnly);
    if (geteuid() == 0) {
        // Only this thread's file checks change; the test runs on it.
        setfsgid(kNobody);
        setfsuid(kNobody);
        asOtherUser_ = true;
    }
}

FolderWithoutNewFiles::~FolderWithoutNewFiles()
{
    if (asOtherUser_) {
        // The user comes back first, so the thread has the privilege again to restore its group.
        setfsuid(0);
        setfsgid(0);
    }
    // Only the folder is restored; its files stay writable by all.
    QFile::setPermissions(folder_, kOpen);
}

} // namespace vqtest
