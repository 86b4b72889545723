#include "platform/filesave.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <climits>
#include <fcntl.h>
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

} // namespace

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

FileSave::FileSave(const QString &path)
    : path_(path)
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
    } else if (errno != ENOENT) {
        fail(75, errno);
        return;
    }
    // Hidden beside the file, so that a rename puts it in place; made for
    // the owner alone while it replaces a file, as any new file otherwise.
    const QByteArray folder = folderOf(target_);
    const QByteArray base = target_.mid(folder.size() + 1);
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = folder + "/." + base + '.'
            + QByteArray::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36);
        fd_ = ::open(temp_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, existed_ ? 0600 : 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100)) {
            const int why = errno;
            temp_.clear();
            fail(why == ENOENT ? 76 : writeNumber(why), why);
            return;
        }
    }
    tempName_ = QFile::decodeName(temp_);
    if (!existed_) {
        // What a new file is made with here (the umask, the folder's
        // default list): kept should the writer put a file of its own there.
        ::fstat(fd_, &old_);
        hasAcl_ = readAcl(temp_, &acl_);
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
        inPlace = old_.st_nlink > 1 || !giveIdentity(fd_);
    if (::fsync(fd_) != 0)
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
// disk stops the save before the file is touched.
bool FileSave::rewriteInPlace(FileStamp *written)
{
    const int out = ::open(target_.constData(), O_WRONLY | O_CLOEXEC);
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
    // From here on the file no longer holds what it held.
    const auto damaged = [&](int err) {
        ::close(out);
        keepTemp_ = true;
        return fail(writeNumber(err), err,
                    QStringLiteral("The file was rewritten only in part; the whole save is in ")
                        + QDir::toNativeSeparators(tempName_));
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
