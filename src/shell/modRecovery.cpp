#include "shell/modRecovery.h"

#include "platform/filesave.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "shell/modQuitSig.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vt {

namespace {

const QString kSection = QStringLiteral("Recovered");
const QString kLivePrefix = QStringLiteral("Live ");

QSet<QString> &livePaths()
{
    static QSet<QString> paths;
    return paths;
}

QString sidePath(const QString &path) { return path + QStringLiteral(".new"); }

// The disk work, in order, on a thread of its own. Plain system calls only:
// the thread may still be finishing while the program's objects are gone.
class DiskWriter {
public:
    static DiskWriter &get()
    {
        static DiskWriter writer;
        return writer;
    }
    void post(std::function<void()> job)
    {
        std::lock_guard lock(m_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        jobs_.push_back(std::move(job));
        cv_.notify_all();
    }
    void waitIdle()
    {
        std::unique_lock lock(m_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    ~DiskWriter()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
            cv_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty())
                return; // stopping, and everything handed over is done
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty())
                idle_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};

// Told once per file until it can be written again, so that a full disk does
// not fill the terminal every two seconds.
void report(const std::string &path, bool ok, const char *what)
{
    static std::mutex m;
    static std::vector<std::string> failing;
    const int err = errno;
    std::lock_guard lock(m);
    const auto it = std::find(failing.begin(), failing.end(), path);
    if (ok) {
        if (it != failing.end())
            failing.erase(it);
        return;
    }
    if (it != failing.end())
        return;
    failing.push_back(path);
    std::fprintf(stderr, "vantrell: recovery copy %s: %s: %s\n", path.c_str(), what, std::strerror(err));
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Appends data to path, first cutting it to truncateTo bytes when that is not
// negative, and syncs it to the disk.
bool appendJob(const std::string &path, qint64 truncateTo, const QByteArray &data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        report(path, false, "cannot open");
        return false;
    }
    off_t start = -1;
    bool ok = (truncateTo < 0 || ::ftruncate(fd, off_t(truncateTo)) == 0) && (start = ::lseek(fd, 0, SEEK_END)) >= 0
        && writeAll(fd, data.constData(), data.size()) && ::fdatasync(fd) == 0;
    report(path, ok, "cannot write");
    const int err = errno;
    // What a full disk let through is a line cut short: taken back (which
    // needs no space), so the copy ends with whole text even if nothing more
    // can be written before the program ends.
    if (!ok && start >= 0 && ::ftruncate(fd, start) == 0)
        ::fdatasync(fd);
    ::close(fd);
    errno = err;
    return ok;
}

// The first bytes of from as a new file to.
bool copyPrefixJob(const std::string &from, const std::string &to, qint64 bytes)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buf(1 << 20);
    while (ok && bytes > 0) {
        const ssize_t n = ::read(in, buf.data(), size_t(std::min<qint64>(bytes, qint64(buf.size()))));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0 && writeAll(out, buf.data(), n);
        bytes -= n;
    }
    report(to, ok, "cannot copy");
    const int err = errno;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    errno = err;
    return ok;
}

bool renameJob(const std::string &from, const std::string &to)
{
    const bool ok = ::rename(from.c_str(), to.c_str()) == 0;
    report(to, ok, "cannot replace");
    return ok;
}

void removeJob(const std::string &path)
{
    ::unlink(path.c_str());
    ::unlink((path + ".new").c_str());
}

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Copies that cannot be written at the moment, over all CFiles: the user is
// told when the first one fails and again when the last one is whole again.
int &failingCopies()
{
    static int n = 0;
    return n;
}

const QString kIncompletePrefix = QStringLiteral("Incomplete ");

// As the system bounds one name in a folder, in bytes.
constexpr qsizetype kNameMax = 255;

} // namespace

QString recoveryCopyPath(const QString &folder, const QString &caption, const QString &stamp, const QString &ending,
                         const std::function<bool(const QString &)> &taken)
{
    QString base = QFileInfo(caption).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("CFile");
    // Room for the longest number a taken name could need, and for the
    // ending of the side file a long rewrite of a copy goes through.
    const qsizetype rest = QFile::encodeName(u' ' + stamp + QStringLiteral(" (99999)") + ending + QStringLiteral(".new")).size();
    if (QFile::encodeName(base).size() + rest > kNameMax) {
        const QString more = QStringLiteral("…");
        while (!base.isEmpty() && QFile::encodeName(base + more).size() + rest > kNameMax)
            base.chop(base.size() >= 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
        base += more;
    }
    const QString stem = folder + u'/' + base + u' ' + stamp;
    QString path = stem + ending;
    for (int n = 2; taken(path); ++n)
        path = stem + QStringLiteral(" (") + QString::number(n) + u')' + ending;
    return path;
}

void seeCutShortRewrites()
{
    const QList<CutShortRewrite> cut = takeCutShortRewrites();
    if (cut.isEmpty())
        return;
    QString text = QStringLiteral("The last run of the program ended while it rewrote a file in place:");
    for (const CutShortRewrite &c : cut) {
        text += QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(c.file) + QStringLiteral("\r\n");
        if (c.wholeOld)
            text += QStringLiteral("still holds its old text whole; the save was not made.");
        else
            text += QStringLiteral("holds a part of its old text and a part of the new one. Its old text is whole in\r\n    ")
                + QDir::toNativeSeparators(c.oldText);
        text += c.newText.isEmpty()
            ? QStringLiteral("\r\nThe text that was being saved was not kept.")
            : QStringLiteral("\r\nThe text that was being saved is whole in\r\n    ") + QDir::toNativeSeparators(c.newText);
    }
    MsgBox(text, vbOKOnly | vbExclamation, AppTitle + QStringLiteral(" - Recovered CFiles"));
}

// What the writer thread knows of one copy's jobs. A job that fails makes
// every later job of its generation moot (it would leave a gap or splice a
// half-written line into the next); the copy then writes again, in a new
// generation, from the position the failure left whole.
struct RecoveryCopy::Health {
    std::mutex m;
    int skipGen = -1;     // jobs of this generation and older are not run
    bool failed = false;  // a failure the copy has not taken in yet
    int failPos = 0;      // the copy is whole up to this document position
    std::string error;    // why the failed job failed
    int errnum = 0;       // ... as the system's number
    int pending = 0;      // jobs handed over and not finished
};

void RecoveryCopy::post(int posBefore, std::function<bool()> work)
{
    {
        std::lock_guard lock(health_->m);
        ++health_->pending;
    }
    DiskWriter::get().post([h = health_, gen = gen_, posBefore, work = std::move(work)] {
        {
            std::lock_guard lock(h->m);
            if (gen <= h->skipGen) {
                --h->pending;
                return;
            }
        }
        const bool ok = work();
        const int err = errno;
        std::lock_guard lock(h->m);
        --h->pending;
        if (ok)
            return;
        h->skipGen = gen;
        h->failed = true;
        h->failPos = posBefore;
        h->error = std::strerror(err);
        h->errnum = err;
    });
}

void RecoveryCopy::takeInFailure()
{
    if (!health_)
        return;
    bool failed = false, idle = false;
    int failPos = 0, errnum = 0;
    QString error;
    {
        std::lock_guard lock(health_->m);
        failed = std::exchange(health_->failed, false);
        failPos = health_->failPos;
        errnum = health_->errnum;
        error = QString::fromLocal8Bit(health_->error.c_str());
        idle = health_->pending == 0;
    }
    if (failed) {
        // A rewrite through the side file starts again from the top: the
        // side file's positions are not the copy's.
        const int from = rewriting_ ? 0 : failPos;
        rewriting_ = false;
        dirtyFrom_ = std::min(dirtyFrom_, from);
        ++gen_;
        if (!failing_) {
            failing_ = true;
            // Said at the next start should this run end before the copy is whole.
            SaveSetting(AppTitle, kSection, kIncompletePrefix + QFileInfo(path_).fileName(), path_);
            if (++failingCopies() == 1)
                tell_ = QStringLiteral("The recovery copy of ") + name_() + QStringLiteral(" cannot be written:\r\n") + path_
                    + QStringLiteral("\r\n") + error + QStringLiteral("\r\n\r\nThe CFile itself is not affected. ")
                    // Only room the disk lacks comes back by itself; for
                    // anything else no copy is promised.
                    + (errnum == ENOSPC || errnum == EDQUOT
                           ? QStringLiteral("The copy is written again, with everything it missed, as soon as the disk takes it.")
                           : QStringLiteral("The copy is tried again every couple of seconds; until it is written, only a save"
                                            " of the CFile keeps its changes."));
        }
    } else if (failing_ && idle) {
        // Everything handed over since the failure is on the disk.
        setWhole();
        if (failingCopies() == 0)
            tell_ = QStringLiteral("The recovery copy of ") + name_()
                + QStringLiteral(" can be written again; it holds the whole text:\r\n") + path_;
    }
}

void RecoveryCopy::setWhole()
{
    if (!failing_)
        return;
    failing_ = false;
    --failingCopies();
    DeleteSetting(AppTitle, kSection, kIncompletePrefix + QFileInfo(path_).fileName());
}

RecoveryCopy::RecoveryCopy(QTextDocument *doc, std::function<QString()> name, std::function<bool()> changed,
                           QObject *parent)
    : QObject(parent), doc_(doc), name_(std::move(name)), changed_(std::move(changed))
{
    timer_.setSingleShot(true);
    dirtyFrom_ = INT_MAX;
    connect(&timer_, &QTimer::timeout, this, [this] {
        step();
        showTold();
    });
    connect(doc_, &QTextDocument::contentsChange, this, [this](int from, int, int) { onChange(from); });
}

RecoveryCopy::~RecoveryCopy()
{
    // A kept copy stays on disk for the next start, but its CFile is no
    // longer open in this run.
    if (kept_)
        livePaths().remove(path_);
    else
        discard();
}

void RecoveryCopy::onChange(int from)
{
    // All a change costs: the lowest position touched, and the timer.
    dirtyFrom_ = std::min(dirtyFrom_, from);
    if (!timer_.isActive() && !kept_)
        timer_.start(kIntervalMs);
}

void RecoveryCopy::reset()
{
    setWhole();
    health_.reset();
    gen_ = 0;
    path_.clear();
    rewriting_ = false;
    dirtyFrom_ = INT_MAX;
    written_ = 0;
    bytes_ = 0;
    marks_.assign(1, Mark{0, 0});
}

void RecoveryCopy::discard()
{
    if (kept_)
        return;
    timer_.stop();
    if (!path_.isEmpty()) {
        DeleteSetting(AppTitle, kSection, kLivePrefix + QFileInfo(path_).fileName());
        livePaths().remove(path_);
        DiskWriter::get().post([p = native(path_)] { removeJob(p); });
    }
    reset();
}

void RecoveryCopy::step()
{
    if (kept_)
        return;
    // An empty CFile has nothing to lose, as its close question knows.
    if (!changed_() || doc_->isEmpty()) {
        discard();
        return;
    }
    takeInFailure();
    const int end = doc_->characterCount() - 1;
    qint64 truncateTo = -1;
    if (dirtyFrom_ < written_) {
        // Text already in the copy changed: write again from the last point
        // written before the change. Marks behind it no longer hold.
        auto at = std::upper_bound(marks_.begin(), marks_.end(), dirtyFrom_,
                                   [](int pos, const Mark &m) { return pos < m.pos; });
        marks_.erase(at, marks_.end());
        written_ = marks_.back().pos;
        bytes_ = marks_.back().bytes;
        if (rewriting_ || end - written_ <= kSlice) {
            // The side file, or a short tail of the copy, is cut and written
            // again by one job.
            truncateTo = bytes_;
        } else {
            // A long rewrite goes to the side file, so that the copy stays
            // whole until the new one is.
            post(0, [from = native(path_), to = native(sidePath(path_)), n = bytes_] {
                return copyPrefixJob(from, to, n);
            });
            rewriting_ = true;
        }
    }
    dirtyFrom_ = INT_MAX;
    if (written_ < end) {
        if (path_.isEmpty()) {
            const QString folder = recoveredFolder();
            QDir().mkpath(folder);
            path_ = recoveryCopyPath(folder, name_(), now().toString(QStringLiteral("yyyy-MM-dd HHmmss")),
                                     QStringLiteral(".txt"), [](const QString &p) {
                                         return QFileInfo::exists(p) || livePaths().contains(p);
                                     });
            livePaths().insert(path_);
            SaveSetting(AppTitle, kSection, kLivePrefix + QFileInfo(path_).fileName(), path_);
            health_ = std::make_shared<Health>();
            truncateTo = 0;
        }
        int to = std::min(end, written_ + kSlice);
        if (to < end && doc_->characterAt(to - 1).isHighSurrogate())
            --to;
        QTextCursor c(doc_);
        c.setPosition(written_);
        c.setPosition(to, QTextCursor::KeepAnchor);
        QString text = c.selectedText();
        text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        text.remove(QChar::ObjectReplacementCharacter);
        QByteArray data = text.toUtf8();
        const qint64 size = data.size();
        // A failed write into the side file starts the rewrite again.
        post(rewriting_ ? 0 : written_, [p = native(rewriting_ ? sidePath(path_) : path_), truncateTo, d = std::move(data)] {
            return appendJob(p, truncateTo, d);
        });
        bytes_ += size;
        written_ = to;
        marks_.push_back(Mark{to, bytes_});
    }
    if (written_ < end) {
        // The rest of a large text in the next turn of the event loop.
        timer_.start(0);
        return;
    }
    if (rewriting_) {
        post(0, [from = native(sidePath(path_)), to = native(path_)] { return renameJob(from, to); });
        rewriting_ = false;
    }
    // While a copy exists, a save (which changes no text) is noticed here,
    // and a copy that could not be written is written again.
    if (!path_.isEmpty())
        timer_.start(kIntervalMs);
}

void RecoveryCopy::showTold()
{
    // Last, as the box lets the event loop run.
    if (tell_.isEmpty() || kept_)
        return;
    MsgBox(std::exchange(tell_, QString()), vbOKOnly | vbExclamation, AppTitle + QStringLiteral(" - Recovery copy"));
}

void RecoveryCopy::keep()
{
    if (kept_)
        return;
    if (changed_() && !doc_->isEmpty()) {
        do
            step();
        while (timer_.isActive() && timer_.interval() == 0);
    }
    timer_.stop();
    kept_ = !path_.isEmpty();
    waitWritten();
}

void RecoveryCopy::waitWritten() { DiskWriter::get().waitIdle(); }

bool RecoveryCopy::isLive(const QString &path) { return livePaths().contains(path); }

} // namespace vt
