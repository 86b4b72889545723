/*
 * Runs the program as a child process for a test and reads back the files it leaves. A temporary
 * directory holds the answers file the child reads, the ask log it writes and the ready file it
 * writes once started. setAnswers, setEnv and setScreen only change env_ and the files, so they
 * must come before start, which hands env_ to the process. readAskLog turns the log into Asked
 * records, and record and writeRunningRecord read and write a copy's settings group.
 */
#include "common/vtprocess.h"
#include "common/childends.h"
#include "vt_paths.h"

#include "platform/settings.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>

namespace vttest {

QList<Asked> readAskLog(const QString &path)
{
    QList<Asked> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The split is on LF alone: in a log with CR LF ends, each line keeps its CR.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    Asked *cur = nullptr;
    bool inText = false;
    // Matches "name: value", or the bare name alone: for the line "title" with head "title: " (7
    // characters), mid(7) gives an empty value.
    auto field = [](const QString &line, const char *name, QString &into) {
        const QString head = QString::fromLatin1(name) + QStringLiteral(": ");
        if (!line.startsWith(head) && line != head.trimmed())
            return false;
        into = line.mid(head.size());
        return true;
    };
    for (const QString &line : lines) {
        // A "=== kind" line opens a new record; any lines before the first such line are skipped.
        if (line.startsWith(QStringLiteral("=== "))) {
            out.append(Asked{});
            // cur points into out; it is taken again after every append, so a move of the list's
            // elements never leaves it stale.
            cur = &out.last();
            cur->kind = line.mid(4);
            inText = false;
            continue;
        }
        if (!cur)
            continue;
        // buttons is checked before the text continuation, so a buttons line ends a text of
        // several lines instead of being added to it.
        if (field(line, "buttons", cur->buttons)) {
            inText = false;
            continue;
        }
        // Once a text field has begun, every later line belongs to it, until a buttons line or a
        // new record.
        if (inText) {
            cur->text += u'\n' + line; // the line before kept its CR
            continue;
        }
        if (field(line, "text", cur->text)) {
            inText = true;
            continue;
        }
        QString answer;
        if (field(line, "answer", answer)) {
            // " (unanswered)" is 13 characters, the number chop removes: "Yes (unanswered)" gives
            // the answer "Yes" with answered false.
            cur->answered = !answer.endsWith(QStringLiteral(" (unanswered)"));
            if (!cur->answered)
                answer.chop(13);
            cur->answer = answer;
            continue;
        }
        // The single-line fields are tried in order; the first match ends the chain, and a line
        // that matches none is ignored.
        field(line, "title", cur->title) || field(line, "default", cur->defaultAnswer) || field(line, "icon", cur->icon);
    }
    return out;
}

VtProcess::VtProcess() : env_(QProcessEnvironment::systemEnvironment())
{
    answersFile_ = dir_.filePath(QStringLiteral("answers.txt"));
    askLogFile_ = dir_.filePath(QStringLiteral("asklog.txt"));
    readyFile_ = dir_.filePath(QStringLiteral("ready.txt"));
    // An answers file named in the inherited environment must not reach the child; setAnswers or
    // start puts this test's own file in its place.
    env_.remove(QStringLiteral("VANTRELL_ANSWERS"));
    env_.insert(QStringLiteral("VANTRELL_ASKLOG"), askLogFile_);
    env_.insert(QStringLiteral("VANTRELL_READY"), readyFile_);
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is thrown away; standard error stays readable for errors().
    proc_.setStandardOutputFile(QProcess::nullDevice());
    // Killed outright should the test end first (its function timed out).
    endsWithTest(proc_, SIGKILL);
}

VtProcess::~VtProcess()
{
    if (running())
        stop();
    endGroup(proc_, SIGKILL);
}

void VtProcess::setAnswers(const QStringList &lines)
{
    QFile f(answersFile_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((lines.join(u'\n') + u'\n').toUtf8());
    // Scripted mode: a question without an answer takes its default.
    env_.insert(QStringLiteral("VANTRELL_ANSWERS"), answersFile_);
}

void VtProcess::setEnv(const QString &name, const QString &value) { env_.insert(name, value); }

void VtProcess::setScreen(int width, int height)
{
    const QString file = dir_.filePath(QStringLiteral("screen.json"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"test\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    // The offscreen platform, given a config file that describes one screen of the given size at
    // 96 dpi.
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + file);
}

void VtProcess::start(const QStringList &args)
{
    if (!env_.contains(QStringLiteral("VANTRELL_ANSWERS"))) {
        // Never let a question wait for a person: no answers means defaults.
        setAnswers({});
    }
    // What the test saved stands for what an earlier run left on disk: the
    // program must find it there.
    vt::flushSettings();
    QString bin = qEnvironmentVariable("VANTRELL_BIN");
    if (bin.isEmpty())
        bin = QStringLiteral(VT_BINARY_DIR "/vantrell");
    proc_.setProcessEnvironment(env_);
    proc_.start(bin, args);
    proc_.waitForStarted(kWaitMs);
}

bool VtProcess::waitStarted(int timeoutMs)
{
    // Polls until the ready file has content; a process that has ended gets one last look, in case
    // it wrote the file before it exited.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!startedAs().isEmpty())
            return true;
        if (!running())
            return !startedAs().isEmpty();
        // Serves as a 20 ms pause that returns early if the process ends.
        proc_.waitForFinished(20);
    }
    return !startedAs().isEmpty();
}

bool VtProcess::waitFinished(int timeoutMs)
{
    if (!running())
        return true;
    return proc_.waitForFinished(timeoutMs);
}

bool VtProcess::running() const { return proc_.state() != QProcess::NotRunning; }

// -1 after a crash, so a crash is never mistaken for a normal exit code.
int VtProcess::exitCode() const { return proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -1; }

void VtProcess::stop()
{
    if (!running())
        return;
    proc_.kill();
    proc_.waitForFinished(kWaitMs);
    endGroup(proc_, SIGKILL);
}

void VtProcess::terminate()
{
    if (!running())
        return;
    proc_.terminate();
    // A process that has not ended within kWaitMs of the terminate request is killed.
    if (!proc_.waitForFinished(kWaitMs))
        stop();
    endGroup(proc_, SIGKILL);
}

QString VtProcess::startedAs() const
{
    QFile f(readyFile_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

QList<Asked> VtProcess::asked() const { return readAskLog(askLogFile_); }

QString VtProcess::errors()
{
    // What is read from the channel leaves it, so the text is kept and added to across calls.
    errText_ += QString::fromLocal8Bit(proc_.readAllStandardError());
    return errText_;
}

qint64 VtProcess::pid() const { return proc_.processId(); }

QString record(int n, const QString &key)
{
    // Copy n's settings live under "Vantrell" followed by n, in the Pemdora section.
    return vt::GetSetting(QStringLiteral("Vantrell") + QString::number(n), QStringLiteral("Pemdora"), key);
}

void writeRunningRecord(int n)
{
    const QString app = QStringLiteral("Vantrell") + QString::number(n);
    vt::SaveSetting(app, QStringLiteral("Pemdora"), QStringLiteral("AppNum"), QString::number(n));
    vt::SaveSetting(app, QStringLiteral("Pemdora"), QStringLiteral("AppRun"), app);
    vt::SaveSetting(app, QStringLiteral("Pemdora"), QStringLiteral("AppEnd"), QString());
}

} // namespace vttest
