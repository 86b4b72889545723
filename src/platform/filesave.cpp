#include "platform/filesave.h"

#include "platform/errors.h"
#include "platform/progfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <climits>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vt {

namespace {

// Where the system keeps a file's access control list (the form getfacl
// shows): copied as it is, so that no entry is lost and the mask never
// turns into group permissions.
constexpr char kAclName[] = "system.posix_acl_access";
// As the kernel bounds a chain of symbolic links.
constexpr int kMaxLinks = 40;

FileStamp stampOf(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return s;
}

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The error number of a failed write: a full disk or quota is 61.
int writeNumber(int err) { return err == ENOSPC || err == EDQUOT ? 61 : 75; }

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype cut = path.lastIndexOf('/');
    return cut <= 0 ? QByteArray("/") : path.left(cut);
}

// The file a path names once its symbolic links are followed, link after
// link; a relative link is taken from the folder of the link. A path where
// nothing is yet is its own answer (a link to a file not yet made names
// where the file is to be). Empty with *err set when the links cannot be
// followed.
QByteArray followLinks(QByteArray path, int *err)
{
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            *err = errno;
            return {};
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size()) {
            *err = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    *err = ELOOP;
    return {};
}

// The access control list of a file; false when it has none beyond its mode.
bool readAcl(const QByteArray &path, QByteArray *acl)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), kAclName, nullptr, 0);
        if (size <= 0)
            return false;
        acl->resize(size);
        const ssize_t n = ::getxattr(path.constData(), kAclName, acl->data(), size_t(size));
        if (n >= 0) {
            acl->truncate(n);
            return true;
        }
        if (errno != ERANGE) // ERANGE: it grew meanwhile
            return false;
    }
}

bool writeAll(int fd, const char *data, qint64 size, int *err)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        done += n;
    }
    return true;
}

// The longest start of a file's name that a name made from it carries: with
// what is added, far within the 255 bytes a name may have. Not cut inside a
// character of several bytes.
QByteArray nameHead(const QByteArray &name)
{
    constexpr qsizetype kMax = 200;
    if (name.size() <= kMax)
        return name;
    qsizetype cut = kMax;
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    return name.left(cut);
}

// What sets this program's temporary files apart from anything else beside
// a file: "." + the start of the file's name + this + six letters or digits.
constexpr char kTempMark[] = ".vtsave.";
constexpr int kRandomLetters = 6;

QByteArray randomLetters()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray out;
    for (int i = 0; i < kRandomLetters; ++i)
        out += digits[QRandomGenerator::global()->bounded(36)];
    return out;
}

bool isRandomLetters(const QByteArray &s)
{
    if (s.size() != kRandomLetters)
        return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

// The extended attributes of a file besides its access control lists.
QList<QPair<QByteArray, QByteArray>> readAttributes(const QByteArray &path)
{
    QList<QPair<QByteArray, QByteArray>> out;
    QByteArray names;
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return out;
        names.resize(size);
        const ssize_t n = ::listxattr(path.constData(), names.data(), size_t(size));
        if (n >= 0) {
            names.truncate(n);
            break;
        }
        if (errno != ERANGE)
            return out;
    }
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty() || name.startsWith("system.posix_acl_"))
            continue;
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, '\0');
        const ssize_t n = size == 0 ? 0 : ::getxattr(path.constData(), name.constData(), value.data(), size_t(size));
        if (n >= 0)
            out.append({name, value.left(n)});
    }
    return out;
}

bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies what `from` holds into a new file `to`, synced; the new file is for
// the owner alone.
bool copyInto(int from, const QByteArray &to, int *err)
{
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        *err = errno;
        return false;
    }
    QByteArray chunk(65536, Qt::Uninitialized);
    bool ok = true;
    for (off_t at = 0; ok;) {
        const ssize_t n = ::pread(from, chunk.data(), size_t(chunk.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = writeAll(out, chunk.constData(), n, err);
            at += n;
        }
    }
    if (ok && ::fsync(out) != 0) {
        *err = errno;
        ok = false;
    }
    ::close(out);
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

// A rewrite in place under way: its record in the keep folder names the
// file, the copy of its old bytes and the whole new text. The record is
// held locked while the rewrite runs, so that another copy of the program
// starting meanwhile leaves it alone.
constexpr char kRecordEnd[] = ".rewrite";
constexpr char kOldEnd[] = ".old";
constexpr char kNewEnd[] = ".new";

struct Record {
    QByteArray file, oldCopy, newText;
};

bool parseRecord(const QByteArray &bytes, Record *r)
{
    const QList<QByteArray> parts = bytes.split('\0');
    if (parts.size() != 4 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[3].isEmpty())
        return false;
    *r = Record{parts[0], parts[1], parts[2]};
    return true;
}

QByteArray readAllOf(int fd)
{
    QByteArray out;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return out;
        out.append(buf, n);
        at += n;
    }
}

// The records in the keep folder, by path.
QList<QByteArray> recordPaths()
{
    QList<QByteArray> out;
    const QByteArray folder = QFile::encodeName(rewriteKeepFolder());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.endsWith(kRecordEnd) && name.size() > qsizetype(sizeof kRecordEnd))
            out << folder + '/' + name;
    }
    ::closedir(dir);
    return out;
}

// Whether a record names path as where the new text of a cut-short rewrite is.
bool namedByRecord(const QByteArray &path)
{
    for (const QByteArray &rec : recordPaths()) {
        const int fd = ::open(rec.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        Record r;
        const bool named = parseRecord(readAllOf(fd), &r) && r.newText == path;
        ::close(fd);
        if (named)
            return true;
    }
    return false;
}

class KeptOld {
public:
    ~KeptOld()
    {
        if (recordFd_ >= 0)
            ::close(recordFd_);
    }
    // Copies the old bytes out of `from` and records the rewrite, all synced.
    bool make(int from, const QByteArray &target, const QByteArray &newText, int *err)
    {
        const QString folderName = rewriteKeepFolder();
        if (!QDir().mkpath(folderName)) {
            *err = EACCES;
            return false;
        }
        const QByteArray folder = QFile::encodeName(folderName);
        const QByteArray head = nameHead(target.mid(target.lastIndexOf('/') + 1));
        for (int attempt = 0; recordFd_ < 0; ++attempt) {
            stem_ = folder + '/' + head + '.' + randomLetters();
            record_ = stem_ + kRecordEnd;
            recordFd_ = ::open(record_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (recordFd_ < 0 && (errno != EEXIST || attempt > 100)) {
                *err = errno;
                return false;
            }
        }
        while (::flock(recordFd_, LOCK_EX) != 0 && errno == EINTR) {
        }
        copy_ = stem_ + kOldEnd;
        const QByteArray text = target + '\0' + copy_ + '\0' + newText + '\0';
        if (!copyInto(from, copy_, err) || !writeAll(recordFd_, text.constData(), text.size(), err)
            || ::fsync(recordFd_) != 0 || !syncFolder(folder)) {
            if (*err == 0)
                *err = errno;
            drop();
            return false;
        }
        return true;
    }
    // The rewrite is on the disk: the record goes first, as it says the
    // file may be part old, part new.
    void drop()
    {
        if (!record_.isEmpty())
            ::unlink(record_.constData());
        if (!copy_.isEmpty())
            ::unlink(copy_.constData());
        record_.clear();
        copy_.clear();
    }
    // The rewrite failed and the user is told where the texts are now: the
    // copy stays, the record goes.
    QString keepCopy()
    {
        ::unlink(record_.constData());
        record_.clear();
        return QFile::decodeName(std::exchange(copy_, QByteArray()));
    }

private:
    QByteArray stem_, record_, copy_;
    int recordFd_ = -1;
};

// Whether two files hold the same bytes.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    QFile fa(QFile::decodeName(a)), fb(QFile::decodeName(b));
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// Moves a file into the keep folder as to: renamed where it can be, copied
// and synced where not (another file system).
bool moveInto(const QByteArray &from, const QByteArray &to)
{
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int err = 0;
    const bool ok = copyInto(in, to, &err);
    ::close(in);
    if (ok)
        ::unlink(from.constData());
    return ok;
}

} // namespace

QString rewriteKeepFolder() { return programFolder() + QStringLiteral("/recovered"); }

QList<CutShortRewrite> takeCutShortRewrites()
{
    QList<CutShortRewrite> out;
    for (const QByteArray &rec : recordPaths()) {
        const int fd = ::open(rec.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // another copy's rewrite, under way
            continue;
        }
        const QByteArray stem = rec.left(rec.size() - qsizetype(sizeof kRecordEnd - 1));
        Record r;
        if (!parseRecord(readAllOf(fd), &r)) {
            // Ended before its record was whole: the file was not touched yet.
            ::unlink((stem + kOldEnd).constData());
            ::unlink(rec.constData());
            ::close(fd);
            continue;
        }
        const bool haveNew = !r.newText.isEmpty() && QFileInfo::exists(QFile::decodeName(r.newText));
        if (haveNew && sameBytes(r.file, r.newText)) {
            // Ended after the rewrite was complete: nothing to tell.
            ::unlink(r.newText.constData());
            ::unlink(r.oldCopy.constData());
            ::unlink(rec.constData());
            ::close(fd);
            continue;
        }
        CutShortRewrite c;
        c.file = QFile::decodeName(r.file);
        c.wholeOld = sameBytes(r.file, r.oldCopy);
        c.oldText = QFile::decodeName(c.wholeOld ? r.file : r.oldCopy);
        if (c.wholeOld)
            ::unlink(r.oldCopy.constData());
        if (haveNew) {
            const QByteArray moved = stem + kNewEnd;
            c.newText = QFile::decodeName(moveInto(r.newText, moved) ? moved : r.newText);
        }
        syncFolder(QFile::encodeName(rewriteKeepFolder()));
        ::unlink(rec.constData());
        ::close(fd);
        out << c;
    }
    return out;
}

FileStamp fileStamp(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? stampOf(st) : FileStamp();
}

FileStamp fileStamp(int fd)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? stampOf(st) : FileStamp();
}

FileSave::FileSave(const QString &path, mode_t newFileMode, bool syncNewFile)
    : path_(path), syncNew_(syncNewFile)
{
    const QFileInfo info(path);
    if (path.isEmpty()) {
        fail(75, ENOENT);
        return;
    }
    if (!info.absoluteDir().exists()) {
        fail(76, ENOENT);
        return;
    }
    int err = 0;
    target_ = followLinks(QFile::encodeName(info.absoluteFilePath()), &err);
    if (target_.isEmpty()) {
        fail(75, err);
        return;
    }
    if (::stat(target_.constData(), &old_) == 0) {
        if (S_ISDIR(old_.st_mode)) {
            fail(75, EISDIR);
            return;
        }
        // A device or a pipe is never replaced by a file.
        if (!S_ISREG(old_.st_mode)) {
            fail(75, EINVAL);
            return;
        }
        if (::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0) {
            fail(75, errno);
            return;
        }
        existed_ = true;
        hasAcl_ = readAcl(target_, &acl_);
        attrs_ = readAttributes(target_);
    } else if (errno != ENOENT) {
        fail(75, errno);
        return;
    }
    // Hidden beside the file, so that a rename puts it in place; made for
    // the owner alone while it replaces a file, as any new file otherwise.
    const QByteArray folder = folderOf(target_);
    const QByteArray head = nameHead(target_.mid(folder.size() + 1));
    if (!makeTemporary(folder, head, true, newFileMode)) {
        const int why = errno;
        if (existed_ && (why == EACCES || why == EPERM)) {
            // A file the user may write in a folder that takes no new file:
            // rewritten in place, from a temporary file in the keep folder.
            tempElsewhere_ = QDir().mkpath(rewriteKeepFolder())
                && makeTemporary(QFile::encodeName(rewriteKeepFolder()), head, false, newFileMode);
            if (!tempElsewhere_) {
                fail(writeNumber(errno), errno);
                return;
            }
        } else {
            fail(why == ENOENT ? 76 : writeNumber(why), why,
                 why == EACCES || why == EPERM
                     ? QStringLiteral("The folder ") + QDir::toNativeSeparators(QFile::decodeName(folder))
                           + QStringLiteral(" does not let this user make a file in it")
                     : QString());
            return;
        }
    } else {
        removeLeftovers(folder, head);
    }
    tempName_ = QFile::decodeName(temp_);
    if (!existed_) {
        // What a new file is made with here (the umask, the folder's
        // default list): kept should the writer put a file of its own there.
        ::fstat(fd_, &old_);
        hasAcl_ = readAcl(temp_, &acl_);
    }
}

// The temporary file in folder, named after the file's name (its start, so
// that the name stays within what the system takes), held locked while this
// save lasts so that no other save takes it for a leftover. False with
// errno set when it cannot be made.
bool FileSave::makeTemporary(const QByteArray &folder, const QByteArray &head, bool hidden, mode_t newFileMode)
{
    for (int attempt = 0;; ++attempt) {
        temp_ = folder + '/' + (hidden ? "." : "") + head + kTempMark + randomLetters();
        fd_ = ::open(temp_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, existed_ ? 0600 : newFileMode);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST || attempt > 100) {
            const int why = errno;
            temp_.clear();
            errno = why;
            return false;
        }
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return true;
}

// The temporary files of this program's saves of the same file that ended
// without their end (a kill, a power cut) go: this user's, of this
// program's naming, not held by a save under way, and not where a record
// says the new text of a rewrite cut short is.
void FileSave::removeLeftovers(const QByteArray &folder, const QByteArray &head)
{
    const QByteArray start = '.' + head + kTempMark;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> found;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith(start) && isRandomLetters(name.mid(start.size())))
            found << folder + '/' + name;
    }
    ::closedir(dir);
    for (const QByteArray &path : found) {
        if (path == temp_)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !namedByRecord(path))
            ::unlink(path.constData());
        ::close(fd);
    }
}

FileSave::~FileSave()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!done_ && !keepTemp_ && !temp_.isEmpty())
        ::unlink(temp_.constData());
}

bool FileSave::fail(int number, int err, const QString &more)
{
    number_ = number;
    reason_ = err ? systemReason(err) : QString();
    more_ = more;
    return false;
}

QString FileSave::errorText() const
{
    QString text = errDescription(number_) + QStringLiteral(": ") + QDir::toNativeSeparators(path_);
    if (!reason_.isEmpty())
        text += QStringLiteral(" (") + reason_ + u')';
    if (!more_.isEmpty())
        text += QStringLiteral(". ") + more_;
    return text;
}

void FileSave::raiseError() const { raise(number_, errorText()); }

bool FileSave::write(const QByteArray &bytes)
{
    if (!ok())
        return false;
    int err = 0;
    return writeAll(fd_, bytes.constData(), bytes.size(), &err) || fail(writeNumber(err), err);
}

// The temporary file made the old file's equal in all but its contents.
// False when the system does not let it be (the owner is another user, the
// group one the user is not in).
bool FileSave::giveIdentity(int fd)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) && ::fchown(fd, old_.st_uid, old_.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, old_.st_mode & 07777) != 0)
        return false;
    // The user's own attributes must come along (else the file is rewritten
    // in place and keeps them); the system's and trusted ones where this
    // user may set them.
    for (const auto &[name, value] : attrs_)
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0 && name.startsWith("user."))
            return false;
    // The list last: it sets the group bits of the mode from its mask.
    if (hasAcl_)
        return ::fsetxattr(fd, kAclName, acl_.constData(), size_t(acl_.size()), 0) == 0;
    // One the folder's default list gave the new file goes: the old file had none.
    return ::fremovexattr(fd, kAclName) == 0 || errno == ENODATA || errno == EOPNOTSUPP;
}

bool FileSave::commit(FileStamp *written)
{
    if (!ok())
        return false;
    // A writer that writes by name may have put a new file where the
    // temporary file was: that one is committed.
    struct stat held {}, there {};
    if (::fstat(fd_, &held) != 0 || ::stat(temp_.constData(), &there) != 0)
        return fail(75, errno);
    if (held.st_ino != there.st_ino || held.st_dev != there.st_dev) {
        ::close(fd_);
        fd_ = ::open(temp_.constData(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0)
            return fail(75, errno);
    }
    bool inPlace = false;
    if (!existed_)
        giveIdentity(fd_); // what a new file gets here; not to be had, it keeps what it has
    else
        inPlace = old_.st_nlink > 1 || tempElsewhere_ || !giveIdentity(fd_);
    if ((existed_ || syncNew_) && ::fsync(fd_) != 0)
        return fail(writeNumber(errno), errno);
    if (inPlace)
        return rewriteInPlace(written);
    // Taken from the file about to be renamed over the old one: what is on
    // disk afterwards, even if another program writes the path a moment later.
    const FileStamp stamp = fileStamp(fd_);
    if (::rename(temp_.constData(), target_.constData()) != 0)
        return fail(75, errno);
    done_ = true;
    ::close(fd_);
    fd_ = -1;
    if (written)
        *written = stamp;
    return true;
}

// The old file rewritten from the temporary file, which holds the whole
// save and is synced to disk. Its space is reserved first, so that a full
// disk stops the save before the file is touched; then its old bytes are
// copied and synced into the keep folder with a record of the rewrite, so
// that the old text stays whole somewhere until the new one is on the disk.
bool FileSave::rewriteInPlace(FileStamp *written)
{
    const int out = ::open(target_.constData(), O_RDWR | O_CLOEXEC);
    if (out < 0)
        return fail(75, errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(out);
        return fail(75, err);
    }
    const off_t size = st.st_size;
    if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int err = errno;
        ::close(out);
        return fail(writeNumber(err), err);
    }
    KeptOld kept;
    int keepErr = 0;
    if (!kept.make(out, target_, temp_, &keepErr)) {
        ::close(out);
        return fail(writeNumber(keepErr), keepErr,
                    QStringLiteral("Its old text could not be kept in ") + QDir::toNativeSeparators(rewriteKeepFolder())
                        + QStringLiteral(" while the file is rewritten, so it was left as it was"));
    }
    // From here on the file no longer holds what it held.
    const auto damaged = [&](int err) {
        ::close(out);
        keepTemp_ = true;
        const QString old = kept.keepCopy();
        return fail(writeNumber(err), err,
                    QStringLiteral("The file was rewritten only in part; the whole save is in ")
                        + QDir::toNativeSeparators(tempName_) + QStringLiteral(", its old text in ")
                        + QDir::toNativeSeparators(old));
    };
    QByteArray chunk(65536, Qt::Uninitialized);
    char *buf = chunk.data();
    for (off_t at = 0; at < size;) {
        const ssize_t n = ::pread(fd_, buf, size_t(chunk.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return damaged(n < 0 ? errno : EIO);
        for (ssize_t put = 0; put < n;) {
            const ssize_t m = ::pwrite(out, buf + put, size_t(n - put), at + put);
            if (m < 0 && errno == EINTR)
                continue;
            if (m <= 0)
                return damaged(m < 0 ? errno : EIO);
            put += m;
        }
        at += n;
    }
    if (::ftruncate(out, size) != 0 || ::fsync(out) != 0)
        return damaged(errno);
    kept.drop();
    const FileStamp stamp = fileStamp(out);
    ::close(out);
    if (written)
        *written = stamp;
    return true; // the temporary file goes with this object
}

FileStamp writeWholeFile(const QString &path, const QByteArray &bytes)
{
    FileSave save(path);
    FileStamp written;
    if (!save.write(bytes) || !save.commit(&written))
        save.raiseError();
    return written;
}

bool replaceRegenerableFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush() || !temp.setPermissions(permissions))
        return false;
    temp.close();
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false; // the temporary file goes with its object
    temp.setAutoRemove(false);
    return true;
}

} // namespace vt
