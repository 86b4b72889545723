// What makes a file the user's besides its bytes: owner, group, mode, access
// control list, which file it is and how many names it has; and the means to
// give a test's file another owner, group or list. Lists are written as the
// system stores them (the extended attribute getfacl reads), without the acl
// tools.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vttest {

inline constexpr char kAclAccess[] = "system.posix_acl_access";
inline constexpr char kAclDefault[] = "system.posix_acl_default";

struct FileIdentity {
    bool exists = false;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;       // permission and set-id bits
    QByteArray acl;        // empty: none beyond the mode
    QList<QPair<QByteArray, QByteArray>> attrs; // the other extended attributes, by name
    ino_t inode = 0;
    nlink_t links = 0;
    // Owner, group, mode and list: what a save must keep.
    bool sameKept(const FileIdentity &o) const
    {
        return exists == o.exists && owner == o.owner && group == o.group && mode == o.mode && acl == o.acl
            && attrs == o.attrs;
    }
    QString describe() const
    {
        QStringList named;
        for (const auto &[name, value] : attrs)
            named << QString::fromUtf8(name + '=' + value);
        return QStringLiteral("%1:%2 mode %3, list of %4 bytes, attributes {%5}, inode %6, %7 names")
            .arg(owner)
            .arg(group)
            .arg(mode, 4, 8, QLatin1Char('0'))
            .arg(acl.size())
            .arg(named.join(u' '))
            .arg(quint64(inode))
            .arg(quint64(links));
    }
};

inline QByteArray xattrOf(const QString &path, const char *name)
{
    const QByteArray p = QFile::encodeName(path);
    const ssize_t size = ::getxattr(p.constData(), name, nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray value(size, '\0');
    const ssize_t n = ::getxattr(p.constData(), name, value.data(), size_t(size));
    return n < 0 ? QByteArray() : value.left(n);
}

// Of the file a path names (its links followed).
inline FileIdentity identityOf(const QString &path)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.owner = st.st_uid;
    id.group = st.st_gid;
    id.mode = st.st_mode & 07777;
    id.acl = xattrOf(path, kAclAccess);
    const QByteArray p = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    const ssize_t n = ::listxattr(p.constData(), names.data(), size_t(names.size()));
    QList<QByteArray> sorted = names.left(std::max<ssize_t>(n, 0)).split('\0');
    std::sort(sorted.begin(), sorted.end());
    for (const QByteArray &name : sorted)
        if (!name.isEmpty() && !name.startsWith("system.posix_acl_"))
            id.attrs.append({name, xattrOf(path, name.constData())});
    id.inode = st.st_ino;
    id.links = st.st_nlink;
    return id;
}

// One entry of a list: its kind (the system's tag numbers), permissions
// (4 read, 2 write, 1 execute) and, for a named user or group, its id.
struct AclEntry {
    enum Tag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    quint16 tag;
    quint16 perm;
    quint32 id = 0xFFFFFFFFu;
};

// A list in the system's stored form: a version, then the entries in the
// order of their tags (little-endian, as the kernel keeps it).
inline QByteArray aclBytes(std::vector<AclEntry> entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const AclEntry &a, const AclEntry &b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    QByteArray out;
    const auto put = [&out](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry &e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return out;
}

// The list "user::rw-, user:<uid>:<perm>, group::r--, mask::<perm|r>, other::---".
inline QByteArray aclGrantingUser(uid_t uid, quint16 perm)
{
    return aclBytes({{AclEntry::UserObj, 6}, {AclEntry::User, perm, quint32(uid)}, {AclEntry::GroupObj, 4},
                     {AclEntry::Mask, quint16(perm | 4)}, {AclEntry::Other, 0}});
}

// 0 or the system's error.
inline int setXattr(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0 ? 0
                                                                                                                 : errno;
}

// Whether the file system of `folder` keeps access control lists, tried on
// a file of its own; `why` says why not.
inline bool aclsKeptIn(const QString &folder, QString *why)
{
    const QString probe = folder + QStringLiteral("/.acl-probe");
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot make a file in ") + folder;
        return false;
    }
    f.close();
    const int err = setXattr(probe, kAclAccess, aclGrantingUser(::getuid() == 0 ? 65534 : ::getuid(), 4));
    QFile::remove(probe);
    if (err != 0)
        *why = QStringLiteral("the file system of %1 keeps no access control lists (%2)")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(err)));
    return err == 0;
}

// An owner and group for a test's file that are not the ones a new file of
// the test's gets: nobody:users for root; for another user the user and one
// of the user's further groups. False, with `why`, where there is none.
inline bool anotherOwnerAndGroup(uid_t *uid, gid_t *gid, QString *why)
{
    if (::geteuid() == 0) {
        const struct passwd *pw = ::getpwnam("nobody");
        const struct group *gr = ::getgrnam("users");
        if (!pw || !gr) {
            *why = QStringLiteral("no user nobody or group users on this system");
            return false;
        }
        *uid = pw->pw_uid;
        *gid = gr->gr_gid;
        return true;
    }
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid()) {
            *uid = ::geteuid();
            *gid = groups[i];
            return true;
        }
    *why = QStringLiteral("not root, and in no group but its own: cannot give the file another owner or group");
    return false;
}

} // namespace vttest
