// Writing a whole file safely: the bytes go to a temporary file beside the
// target, which replaces the target only when everything was written and
// flushed, so a failed save never damages the file that was there.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace vt {

// What tells one version of a file from another without reading it: which
// file it is (device and inode), its size and the time it was last written.
// A save that renames a new file over it and a rewrite in place both change
// it; its other names and permissions do not.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at path now (following a symbolic link); one that
// does not exist when there is no file there.
FileStamp fileStamp(const QString &path);
// The stamp of the file an open descriptor reads or writes.
FileStamp fileStamp(int fd);

// Writes bytes as the whole of the file at path. A failure raises an error
// whose description names the path and the system's own reason ("Disk full:
// /data/a.rtf (No space left on device)"); a full disk raises 61, a missing
// folder 76, anything else 75. Answers the stamp of the file as written.
FileStamp writeWholeFile(const QString &path, const QByteArray &bytes);

// The same without syncing the disk, for files the program makes again
// whenever they are missing or differ (copies of its own resources): a
// reader still sees the old file or the new one, never a part. False when
// the file could not be written.
bool replaceRegenerableFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

} // namespace vt
