#include "shell/modQuitSig.h"

#include "platform/answers.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/longwork.h"
#include "platform/msgbox.h"
#include "platform/progfolder.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "platform/waiting.h"
#include "shell/frmMDI.h"
#include "shell/frmSplash.h"
#include "shell/modBusy.h"
#include "shell/modNeighbours.h"
#include "shell/modRecovery.h"
#include "shell/modStartNbrs.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vt {

namespace {

int pipeFds[2] = {-1, -1};
QSocketNotifier *notifier = nullptr;
// From the first line of main() until the event loop runs: a signal in that
// time ends the program once start-up has got somewhere it can end from.
bool startupRunning = false;

// Only async-signal-safe work here: one byte into the pipe.
void onSignal(int)
{
    const char c = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &c, 1);
    errno = saved;
}

const QString kRecovered = QStringLiteral("Recovered");

} // namespace

QString recoveredFolder() { return programFolder() + QStringLiteral("/recovered"); }

void saveRecovered()
{
    QStringList paths = nbrEditor().saveRecoveryCopies(recoveredFolder());
    const QString notes = nbrNotes().saveRecoveryCopy(recoveredFolder());
    if (!notes.isEmpty())
        paths << notes;
    // Added to what an earlier run left, in case its notice was never seen.
    int n = int(GetAllSettings(AppTitle, kRecovered).size());
    for (const QString &path : paths)
        SaveSetting(AppTitle, kRecovered, QStringLiteral("File") + QString::number(++n), path);
}

void seeRecovered()
{
    // Copies kept while CFiles changed, left by a run that crashed or was
    // killed, are named as those written when the program was ended from
    // outside. Only a copy that is there with text in it is named: a record
    // whose file never got written (its folder could not be made, the disk
    // took nothing) or is gone since is dropped without a word. The copies of
    // this run's own CFiles are not this notice's business. A copy the disk
    // did not take to the end (it was full) says so.
    QStringList keys, names;
    const auto records = GetAllSettings(AppTitle, kRecovered);
    QSet<QString> incomplete;
    for (const auto &[key, path] : records)
        if (key.startsWith(QStringLiteral("Incomplete "), Qt::CaseInsensitive) && !RecoveryCopy::isLive(path)) {
            keys << key;
            incomplete << path;
        }
    for (const auto &[key, path] : records) {
        const bool live = key.startsWith(QStringLiteral("Live "), Qt::CaseInsensitive);
        if ((live && RecoveryCopy::isLive(path)) || key.startsWith(QStringLiteral("Incomplete "), Qt::CaseInsensitive))
            continue;
        keys << key;
        const QFileInfo copy(path);
        if (!copy.isFile() || copy.size() == 0)
            continue;
        names << copy.fileName()
                + (incomplete.contains(path) ? QStringLiteral("  (incomplete: the disk did not take its last changes)")
                                             : QString());
    }
    // Cleared first, so that the notice is given once even if this run is
    // ended while it is shown.
    for (const QString &key : keys)
        DeleteSetting(AppTitle, kRecovered, key);
    flushSettings();
    if (names.isEmpty())
        return;
    QString text = QStringLiteral("The last run of the program ended while CFiles or notes had unsaved changes.\r\n"
                                  "Their text was kept in the folder\r\n")
        + recoveredFolder() + QStringLiteral(":\r\n");
    for (const QString &name : names)
        text += QStringLiteral("\r\n    ") + name;
    MsgBox(text, vbOKOnly | vbInformation, AppTitle + QStringLiteral(" - Recovered CFiles"));
}

namespace {

// A signal came and the program closes as soon as it can: when it came the
// program was in a wait (a chronograph task waiting for the unit's answer,
// a question), and the work after that wait still uses its windows.
bool quitPending = false;
bool signalled = false;
int64_t quitAskedMs = 0;
// Longest the close waits for the running work to unwind: every wait of the
// program is bounded well within it once its task has been told to abort.
constexpr int64_t kUnwindBoundMs = 60000;

} // namespace

void quitBySignal()
{
    // Nobody is there to answer any more: every question from here on takes
    // its default, and a question or window waiting for the user now is
    // closed, so that the program can end.
    answers::setScripted(true);
    signalled = true;
    if (!quitPending) {
        quitPending = true;
        quitAskedMs = monoMs();
    }
    // Start-up waits for replies in loops of its own, and an unload already
    // under way finishes its question first; the program closes right after.
    // Long work (a large file loading) stops at its next yield; the windows
    // close once it has unwound, not from inside it. So does a chronograph
    // task waiting for the unit, told to abort: the work after its wait
    // touches windows that the close would take away under it. Meanwhile
    // the recovery copies kept while CFiles change stay current.
    longwork::requestStop();
    if (croTask(0))
        abortTask = true;
    frmMDI *mdi = frmMDI::instance();
    const bool unwinding = (waiting::depth() > 0 || longwork::running()) && monoMs() - quitAskedMs < kUnwindBoundMs;
    const bool later = startupRunning || frmSplash::starting() || unwinding || (mdi && mdi->isUnloading());
    QWidget *modal = QApplication::activeModalWidget();
    // The copies first: a window waiting for the user (the notes window shown
    // modally at start-up) would otherwise ask about its changes on closing.
    // Shots that came while the work unwound are in them too, and so are
    // those the port holds that the event loop has not handed on yet.
    if (!later || modal) {
        if (!later)
            guarded(QStringLiteral("modQuitSig/takeArrived"), [] { nbrSerial().takeArrivedLink(); });
        guarded(QStringLiteral("modQuitSig/saveRecovered"), [] { saveRecovered(); });
        // The list of recovered files must be on disk even if a harder signal follows.
        flushSettings();
    }
    if (modal)
        modal->close();
    if (later) {
        QTimer::singleShot(100, qApp, [] { quitBySignal(); });
        return;
    }
    quitPending = false;
    guarded(QStringLiteral("modQuitSig/quitBySignal"), [mdi] {
        if (mdi)
            mdi->unload(vbAppWindows);
        else
            QCoreApplication::quit();
    });
}

void catchQuitSignals()
{
    if (pipeFds[0] >= 0)
        return;
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void installQuitSignals()
{
    catchQuitSignals();
    if (pipeFds[0] < 0 || notifier)
        return;
    // A signal caught before this point waits in the pipe and is taken now.
    notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buf[16];
        while (::read(pipeFds[0], buf, sizeof buf) > 0) {
        }
        quitBySignal();
    });
}

void setStartupRunning(bool running) { startupRunning = running; }

bool endedBySignal() { return signalled; }

} // namespace vt
