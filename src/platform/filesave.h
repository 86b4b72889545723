// Writing a whole file safely: the bytes go to a temporary file beside the
// target, which takes the target's place only when everything was written
// and flushed, so a failed save leaves the file that was there whole (the
// one exception, a rewrite in place that fails after its room was taken, is
// said so and keeps the save; see FileSave). The file saved keeps what makes
// it the user's file: a symbolic link is followed to the file it names
// (written, the link kept), and the saved file has the old file's owner,
// group, mode, access control list and every one of its names.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/stat.h>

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

// Where a rewrite in place keeps the old bytes until it is complete, with a
// record of the rewrite under way: the program folder's "recovered" folder,
// which the user may always write.
QString rewriteKeepFolder();

// A save rewritten in place that a previous run did not finish (it was
// killed, the machine lost power): what the user must be told, one entry
// each. Its record is taken away; the old text is kept in the keep folder
// and the new text moved there too, to stay until the user removes them. A
// rewrite that another copy of the program is doing now is left alone, and
// one that turns out finished is cleared without a word.
struct CutShortRewrite {
    QString file;     // the file rewritten
    bool wholeOld;    // it still holds the old text whole (the rewrite had not begun)
    QString oldText;  // where the old text is whole
    QString newText;  // where the new text is whole ("" when it was lost)
};
QList<CutShortRewrite> takeCutShortRewrites();

// Writes bytes as the whole of the file at path, as a FileSave does (below).
// A failure raises an error whose description names the path and the
// system's own reason ("Disk full: /data/a.rtf (No space left on device)");
// a full disk raises 61, a missing folder 76, anything else 75. Answers the
// stamp of the file as written.
FileStamp writeWholeFile(const QString &path, const QByteArray &bytes);

// One save of a whole file, in steps, for a writer that must be given a file
// name (a library that opens and writes the file itself) as well as for
// bytes at hand. The new contents go into a temporary file beside the file
// the path names (its symbolic links followed); commit() then puts them in
// that file's place:
// - a new file is the temporary file renamed, with the mode and access
//   control list any new file gets there;
// - an existing file with one name is replaced by the temporary file once
//   that has been given the old file's owner, group, mode and access control
//   list exactly (so that no permission is gained or lost);
// - an existing file with further names (hard links), or whose owner or
//   group the new file cannot be given (a file of another user's, a group
//   the user is not in), is rewritten in place from the complete temporary
//   file, after its space is reserved: every name then holds the save and
//   the file keeps all it had. Should that rewrite fail after all, the error
//   says so and names the temporary file, which is kept with the whole save.
// Until commit() the file is untouched, and a save that ends without one
// leaves no temporary file behind. Every step answers false on failure and
// leaves the reason in error*().
class FileSave {
public:
    // newFileMode: what a file not there yet is made with, less the umask;
    // syncNewFile: false where a file that was not there has nothing to
    // lose should the machine stop before its bytes reach the disk.
    explicit FileSave(const QString &path, mode_t newFileMode = 0666, bool syncNewFile = true);
    ~FileSave();
    FileSave(const FileSave &) = delete;
    FileSave &operator=(const FileSave &) = delete;

    // False when no save can be made at path (the folder is missing, a
    // folder is in the way, the file cannot be written ...).
    bool ok() const { return number_ == 0; }
    // The temporary file, for a writer that writes by name. It may put a
    // new file of its own in that place: commit() takes whatever is there.
    const QString &temporaryPath() const { return tempName_; }
    // The temporary file, open for writing (-1 when the save cannot be made).
    int handle() const { return fd_; }
    // Adds bytes to the temporary file.
    bool write(const QByteArray &bytes);
    // The temporary file's contents in the file's place; `written` gets the
    // stamp of the file as it is on disk then.
    bool commit(FileStamp *written = nullptr);

    // 61 disk full, 76 path not found, 75 anything else; 0 while all is well.
    int errorNumber() const { return number_; }
    // The system's own words ("No space left on device").
    const QString &errorReason() const { return reason_; }
    // What more the user must know, as a sentence: where the whole save is
    // kept when the file itself was rewritten only in part; else empty.
    const QString &errorNote() const { return more_; }
    // The whole description: "Disk full: /data/a.rtf (No space left on device)".
    QString errorText() const;
    [[noreturn]] void raiseError() const;

private:
    bool fail(int number, int err, const QString &more = {});
    bool giveIdentity(int fd);
    bool rewriteInPlace(FileStamp *written);
    bool makeTemporary(const QByteArray &folder, const QByteArray &head, bool hidden, mode_t newFileMode);
    void removeLeftovers(const QByteArray &folder, const QByteArray &head);

    QString path_;            // as the caller named it, for messages
    QByteArray target_;       // the file the save writes, links followed
    QByteArray temp_;
    QString tempName_;
    int fd_ = -1;
    bool existed_ = false;
    bool syncNew_ = true;
    bool tempElsewhere_ = false; // the folder takes no new file: the temporary is in the keep folder
    struct stat old_ {};      // the file replaced (or, for a new file, what the temporary file was made with)
    QByteArray acl_;          // its access control list, as the system stores it
    bool hasAcl_ = false;
    QList<QPair<QByteArray, QByteArray>> attrs_; // its other extended attributes, name and value
    bool done_ = false;       // committed: nothing to clean up
    bool keepTemp_ = false;   // holds the only whole copy of the save
    int number_ = 0;
    QString reason_;
    QString more_;
};

// The same without syncing the disk, for files the program makes again
// whenever they are missing or differ (copies of its own resources): a
// reader still sees the old file or the new one, never a part. False when
// the file could not be written.
bool replaceRegenerableFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

} // namespace vt
