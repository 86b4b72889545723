// The real program and its notes file: a broken file's format question at
// start-up (No ends the program with its instance record written as ended),
// and notes saved by copies side by side and by hand, which all stay.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include "common/files.h"
#include "common/vtprocess.h"
#include "common/xdisplay.h"
#include "notes/modNotes.h"
#include "platform/progfolder.h"
#include "platform/settings.h"

using namespace vttest;

namespace {

QString notesPath() { return vt::programFolder() + QStringLiteral("/vantnots.ini"); }

QByteArray notesNow()
{
    QFile f(notesPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void appendNotes(const QByteArray &bytes)
{
    QFile f(notesPath());
    if (f.open(QIODevice::Append))
        f.write(bytes);
}

// The note that F1 in a CFile shows (the link port's, of the chronograph
// chosen), as the tests' notes file holds it.
const QByteArray kLinkNote = "<_60.0.0.0_>\r\n<:Link port:>\r\nThe chronograph is on the link port.\r\n";

// The section a user's note added on the link port's note becomes, saved
// under number d.
QByteArray userNote(int d, const QString &text)
{
    return "<_60.0.0." + QByteArray::number(d) + "_>\r\n<:New User Reference Added {60.0.0.1}:>\r\n" + text.toUtf8()
        + "\r\n";
}

// Keys for typing plain lower-case text.
QStringList typed(const QString &text)
{
    QStringList keys;
    for (const QChar c : text)
        keys << (c == u' ' ? QStringLiteral("space") : QString(c));
    return keys;
}

// A copy on the real X display, with a CFile open and the notes window's
// editing buttons (user level 1). Its close question about changed notes
// is answered Yes, and a wait for another copy's save is retried.
bool startOnScreen(VtProcess &copy, XDisplay &x, int n, const QString &cfile)
{
    const QString app = QStringLiteral("Vantrell") + QString::number(n);
    vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("AutoDetect"), QStringLiteral("False"));
    vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
    vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("ShowVipNotes"), QStringLiteral("0"));
    vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("UserLevel"), QStringLiteral("1"));
    x.showHere(copy);
    copy.setEnv(QStringLiteral("VANTRELL_COM1"), QStringLiteral("/dev/vantrell-no-such-port"));
    QStringList answers{QStringLiteral("Save Changes\tYes")};
    for (int i = 0; i < 20; ++i)
        answers << QStringLiteral("is writing the rUvuzu file\tRetry");
    copy.setAnswers(answers);
    copy.start({QStringLiteral("N=") + QString::number(n) + u',' + cfile});
    return copy.waitStarted() && copy.startedAs() == app;
}

QString why(VtProcess &copy)
{
    QString out = copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                                 : QStringLiteral("the program ended with ") + QString::number(copy.exitCode());
    for (const Asked &a : copy.asked())
        out += QStringLiteral("; asked: ") + a.title + QStringLiteral(": ") + a.text.left(60);
    return out;
}

// What a user does to add a note: F1 in the CFile opens the notes window on
// the link port's note, a click on Add (the first button of the row at the
// window's bottom edge) makes note 60.0.0.1, and in the note box, clicked
// into, the new note's text is typed over.
bool addNote(VtProcess &copy, XDisplay &x, const QString &text, QString &failure)
{
    if (!x.keys(copy.pid(), {QStringLiteral("F1")})) {
        failure = QStringLiteral("F1 did not reach the program: ") + why(copy);
        return false;
    }
    const QString notes = QStringLiteral("rUvuzu");
    const auto onNote = [&](const char *key) {
        return QTest::qWaitFor([&] { return x.caption(copy.pid(), notes).contains(QLatin1String(key)); },
                               VtProcess::kWaitMs);
    };
    if (!onNote("(60.0.0.0)")) {
        failure = QStringLiteral("no notes window on 60.0.0.0: ") + x.caption(copy.pid(), notes) + u' ' + why(copy);
        return false;
    }
    if (!x.click(copy.pid(), notes, 20, -18) || !onNote("(60.0.0.1)")) {
        failure = QStringLiteral("Add made no note 60.0.0.1: ") + x.caption(copy.pid(), notes) + u' ' + why(copy);
        return false;
    }
    if (!x.click(copy.pid(), notes, 20, 60) || !x.keys(copy.pid(), QStringList{"ctrl+a"} + typed(text), notes)) {
        failure = QStringLiteral("the text did not reach the notes window: ") + why(copy);
        return false;
    }
    return true;
}

// Closes the notes window with its close box; the copy's question whether
// to save the changed notes is answered Yes.
bool closeNotes(VtProcess &copy, XDisplay &x)
{
    return x.keys(copy.pid(), {QStringLiteral("alt+F4")}, QStringLiteral("rUvuzu"));
}

// The copy has asked whether to save its changed notes (and had its Yes).
bool askedToSave(const VtProcess &copy)
{
    for (const Asked &a : copy.asked())
        if (a.text.contains(QStringLiteral("Save Changes")))
            return true;
    return false;
}

} // namespace

class TestNotesProgram : public QObject {
    Q_OBJECT
private slots:
    void brokenNotesFileAnsweredNo()
    {
        {
            QFile f(vt::programFolder() + QStringLiteral("/vantnots.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<_20.0.0.0_>\r\n<:Start-up note:>\r\nWelcome\r\n<_20.0.0.1_>\r\nno reference line\r\n");
        }
        for (const char *key : {"AutoDetect", "AutoConnect"})
            vt::SaveSetting(QStringLiteral("Vantrell0"), QStringLiteral("frmComSet"), QString::fromLatin1(key),
                            QStringLiteral("False"));
        VtProcess copy;
        copy.setAnswers({QStringLiteral("Format Error\tNo")});
        copy.start();
        QVERIFY(!copy.waitStarted());
        QVERIFY(copy.waitFinished());
        QCOMPARE(copy.exitCode(), 0);
        const QList<Asked> asked = copy.asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("Format Error on Line Number (5)  \r\n"
                                               "Invalid Reference Line - format example: <:your refence text:>\r\n"
                                               "Input Was: ''no reference line''\r\n"
                                               "Number of valid sections added: (1)\r\n"
                                               "Number of lines that could not be read: (1)\r\n"
                                               "Continue Anyway..?"));
        QCOMPARE(asked[0].answer, QStringLiteral("No"));
        QCOMPARE(record(0, QStringLiteral("AppRun")), QString());
        QCOMPARE(record(0, QStringLiteral("AppEnd")), QStringLiteral("Vantrell0"));
    }

    // Yes skips the broken section and goes on: the program starts and shows
    // its start-up note, which was read.
    void brokenNotesFileAnsweredYes()
    {
        {
            QFile f(vt::programFolder() + QStringLiteral("/vantnots.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<_19.0.0.0_>\r\n<::>\r\n<_>\r\n<_20.0.0.0_>\r\n<:Start-up note:>\r\nWelcome\r\n");
        }
        VtProcess copy;
        copy.setAnswers({QStringLiteral("Format Error\tYes")});
        copy.start({QStringLiteral("N=1")});
        QVERIFY(copy.waitStarted());
        copy.terminate();
        QVERIFY(copy.waitFinished());
        bool sawNote = false;
        for (const Asked &a : copy.asked())
            sawNote = sawNote || (a.kind == QStringLiteral("dialog") && a.text == QStringLiteral("rUvuzu (20.0.0.0) Start-up note"));
        QVERIFY(sawNote);
    }

    // 64 KB of random bytes as the notes file: one question for the whole
    // file, naming how many lines could not be read; Yes starts the program.
    void damagedNotesFileAsksOnce()
    {
        QByteArray junk(64 * 1024, Qt::Uninitialized);
        std::mt19937 gen(20261211);
        for (char &c : junk)
            c = char(gen() & 0xFF);
        int longLines = 0; // lines over 500 characters are each a format error
        for (const QByteArray &line : junk.split('\n'))
            longLines += line.size() - (line.endsWith('\r') ? 1 : 0) > 500 ? 1 : 0;
        QVERIFY(longLines > 1);
        {
            QFile f(vt::programFolder() + QStringLiteral("/vantnots.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(junk);
        }
        VtProcess copy;
        copy.setAnswers({QStringLiteral("Format Error\tYes")});
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        copy.terminate();
        QVERIFY(copy.waitFinished());
        QStringList formatQuestions;
        for (const Asked &a : copy.asked())
            if (a.text.startsWith(QStringLiteral("Format Error")))
                formatQuestions << a.text;
        QCOMPARE(formatQuestions.size(), 1);
        const QRegularExpression count(QStringLiteral("\r\nNumber of lines that could not be read: \\((\\d+)\\)\r\n"
                                                      "Continue Anyway\\.\\.\\?$"));
        const QRegularExpressionMatch m = count.match(formatQuestions[0]);
        QVERIFY2(m.hasMatch(), qPrintable(formatQuestions[0]));
        QVERIFY2(m.captured(1).toInt() >= longLines, qPrintable(m.captured(1)));
    }

    // Two copies side by side (sharing the program folder) each add a note
    // on the same note and save it: both notes are in the file, whichever
    // saves first, and when both save at the same moment. The copy that
    // saves second finds 60.0.0.1 taken by the other's note, and its own
    // goes under 60.0.0.2.
    void twoCopiesKeepEachOthersNotes_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("the first started saves first") << "first";
        QTest::newRow("the first started saves last") << "last";
        QTest::newRow("both save at the same moment") << "same";
    }
    void twoCopiesKeepEachOthersNotes()
    {
        QFETCH(QString, order);
        XDisplay x;
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        QVERIFY(writeFile(notesPath(), kLinkNote));
        QTemporaryDir dir;
        const QString cfile = dir.filePath(QStringLiteral("range.txt"));
        QVERIFY(writeFile(cfile, "shot 1 812\r\n"));
        VtProcess one, two;
        QVERIFY2(startOnScreen(one, x, 3, cfile), qPrintable(why(one)));
        QVERIFY2(startOnScreen(two, x, 4, cfile), qPrintable(why(two)));
        QString failure;
        QVERIFY2(addNote(one, x, QStringLiteral("first copy"), failure), qPrintable(failure));
        QVERIFY2(addNote(two, x, QStringLiteral("second copy"), failure), qPrintable(failure));

        if (order == QStringLiteral("same")) {
            // Held here while both copies get to their saves, so that each
            // finds the other about to write as well.
            vt::NotesFileLock lock(notesPath());
            QVERIFY(lock.take(0));
            QVERIFY2(closeNotes(one, x), qPrintable(why(one)));
            QVERIFY2(closeNotes(two, x), qPrintable(why(two)));
            QTRY_VERIFY_WITH_TIMEOUT(askedToSave(one) && askedToSave(two), VtProcess::kWaitMs);
            QCOMPARE(notesNow(), kLinkNote);
            lock.release();
            const QByteArray oneFirst = kLinkNote + userNote(1, QStringLiteral("first copy"))
                + userNote(2, QStringLiteral("second copy"));
            const QByteArray twoFirst = kLinkNote + userNote(1, QStringLiteral("second copy"))
                + userNote(2, QStringLiteral("first copy"));
            QTRY_VERIFY_WITH_TIMEOUT(notesNow() == oneFirst || notesNow() == twoFirst, VtProcess::kWaitMs);
        } else {
            VtProcess &earlier = order == QStringLiteral("first") ? one : two;
            VtProcess &later = order == QStringLiteral("first") ? two : one;
            const QString early = &earlier == &one ? QStringLiteral("first copy") : QStringLiteral("second copy");
            const QString late = &later == &one ? QStringLiteral("first copy") : QStringLiteral("second copy");
            QVERIFY2(closeNotes(earlier, x), qPrintable(why(earlier)));
            QTRY_COMPARE_WITH_TIMEOUT(notesNow(), kLinkNote + userNote(1, early), VtProcess::kWaitMs);
            QVERIFY2(closeNotes(later, x), qPrintable(why(later)));
            QTRY_COMPARE_WITH_TIMEOUT(notesNow(), kLinkNote + userNote(1, early) + userNote(2, late), VtProcess::kWaitMs);
        }
        for (VtProcess *copy : {&one, &two}) {
            for (const Asked &a : copy->asked())
                QVERIFY2(!a.text.contains(QStringLiteral("has been")) && !a.text.contains(QStringLiteral("Error")),
                         qPrintable(a.text));
            copy->terminate();
            QVERIFY(copy->waitFinished());
        }
    }

    // One copy saves a note it added while the notes file holds lines this
    // copy did not write itself: a section added by hand while the program
    // ran (before the notes window was first shown, or after), or an
    // earlier section under a number a later one has, which the start-up
    // box says gave way to the later one. The save keeps them all.
    void otherLinesStayThroughASave_data()
    {
        QTest::addColumn<QByteArray>("file");     // at start
        QTest::addColumn<QByteArray>("byHand");   // appended while the program runs
        QTest::addColumn<bool>("beforeF1");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("box");         // said at start-up; empty: nothing
        const QByteArray hand = "<_70.0.0.0_>\r\n<:By hand:>\r\nwritten while the program ran\r\n";
        QTest::newRow("a section added by hand before F1")
            << kLinkNote << hand << true << kLinkNote + userNote(1, QStringLiteral("mine")) + hand << QString();
        QTest::newRow("a section added by hand after F1")
            << kLinkNote << hand << false << kLinkNote + userNote(1, QStringLiteral("mine")) + hand << QString();
        const QByteArray older = "<_60.0.0.0_>\r\n<:Link port:>\r\nan older text\r\n";
        QTest::newRow("an earlier section under a taken number")
            << older + kLinkNote << QByteArray() << false << older + kLinkNote + userNote(1, QStringLiteral("mine"))
            << QStringLiteral("The rUvuzu file holds 1 section under a number that an earlier section already has:\r\n"
                              "60.0.0.0: the later section was kept\r\n");
    }
    void otherLinesStayThroughASave()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, byHand);
        QFETCH(bool, beforeF1);
        QFETCH(QByteArray, saved);
        QFETCH(QString, box);
        XDisplay x;
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        QVERIFY(writeFile(notesPath(), file));
        QTemporaryDir dir;
        const QString cfile = dir.filePath(QStringLiteral("range.txt"));
        QVERIFY(writeFile(cfile, "shot 1 812\r\n"));
        VtProcess copy;
        QVERIFY2(startOnScreen(copy, x, 5, cfile), qPrintable(why(copy)));
        if (beforeF1)
            appendNotes(byHand);
        QString failure;
        QVERIFY2(addNote(copy, x, QStringLiteral("mine"), failure), qPrintable(failure));
        if (!beforeF1)
            appendNotes(byHand);
        QVERIFY2(closeNotes(copy, x), qPrintable(why(copy)));
        QTRY_COMPARE_WITH_TIMEOUT(notesNow(), saved, VtProcess::kWaitMs);
        QStringList boxes;
        for (const Asked &a : copy.asked())
            if (a.text.startsWith(QStringLiteral("The rUvuzu file holds")))
                boxes << a.text;
        QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QVERIFY2(boxes[0].startsWith(box), qPrintable(boxes[0]));
        copy.terminate();
        QVERIFY(copy.waitFinished());
    }
};

QTEST_GUILESS_MAIN(TestNotesProgram)
#include "tst_notesProgram.moc"
