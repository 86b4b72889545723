// What the window system shows of the program after the real start-up, on a
// private X server with a window manager: where the keyboard goes first, and
// which windows the Window menu's Minimize All and Restore All leave on the
// screen. The offscreen platform has no window manager and maps nothing by
// mistake, so these run only under Xvfb; without it they skip.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "common/files.h"
#include "common/xlfixture.h"
#include "common/xserver.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "export/modExpExc.h"
#include "platform/answers.h"
#include "platform/forms.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "serial/frmTerminal.h"
#include "remote/frmRemCtr.h"
#include "shell/frmMDI.h"
#include "shell/frmGPrgrs.h"
#include "shell/frmSplash.h"
#include "shell/modCrsFrms.h"
#include "shell/modBusy.h"
#include "shell/modMain.h"
#include "shell/modPrgrs.h"
#include "shell/modShared.h"
#include "sheet/spreadsheet_window.h"
#include "tools/frmPageMrgns.h"
#include "tools/modSubsystems.h"

using namespace vt;

namespace {

vttest::XServer *xserver = nullptr;

QString nameOf(const QWidget *w) { return w->objectName(); }

// The X server and the window manager are processes of their own, which a
// busy machine may keep waiting for seconds: every wait on them ends as soon
// as what it waits for is there, and only stops a test that would hang.
constexpr int kScreenMs = 60000;

// Every request sent before this is done once a window shown now is on the
// screen: the window manager takes map requests in the order they came.
void settle()
{
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("probe"));
    probe.resize(40, 40);
    probe.show();
    QVERIFY(QTest::qWaitFor([&] { return vttest::XServer::viewable(&probe); }, kScreenMs));
    probe.hide();
    QCoreApplication::processEvents();
}

// On the screen where the window manager last put it: the same frame
// before and after every request sent so far is done, wholly on the screen.
bool atRest(const QWidget *w)
{
    const QRect before = vttest::XServer::frameOnScreen(w);
    settle();
    const QRect after = vttest::XServer::frameOnScreen(w);
    return !after.isEmpty() && after == before && w->screen()->availableGeometry().contains(after);
}

// The main window shown normally with a CFile to export, the workbook
// template and the units in place, and "Show Jotrix" on: the main window
// comes back after the export.
vt::frmMDI *exportCase()
{
    vt::frmMDI *mdi = vt::frmMDI::get();
    mdi->showNormal();
    settle();
    vttest::seedTemplate();
    vttest::unitsAsReported();
    if (!vt::ActiveForm())
        vt::CreateNewCFile();
    vt::XlSes.ExpExcXLog = true;
    return mdi;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Centred over `over`, give or take what the window manager's frame and the
// screen's edges move it by.
bool nearCentre(const QRect &frame, const QRect &over)
{
    return std::abs(frame.center().x() - over.center().x()) <= 40 && std::abs(frame.center().y() - over.center().y()) <= 40;
}

// Runs `command` with the program's own modal windows shown for real, not
// answered by the answering seam: every 20 ms the modal window on the screen,
// once the window manager shows it, is handed to `look`, which answers
// whether it is done with it (and has closed it). One not done with in time
// is closed, so that the test ends whatever happens. `look` may wait for the
// window manager (settle()): the timer does not call it again meanwhile.
void withRealModal(const std::function<bool(QWidget *)> &look, const std::function<void()> &command)
{
    QElapsedTimer since;
    since.start();
    QTimer timer;
    timer.setInterval(20);
    bool looking = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (looking)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (since.elapsed() > kScreenMs) {
            timer.stop();
            if (modal)
                modal->close();
            return;
        }
        looking = true;
        if (modal && vttest::XServer::viewable(modal) && look(modal))
            timer.stop();
        looking = false;
    });
    timer.start();
    answers::setScripted(false);
    command();
    answers::setScripted(true);
}

} // namespace

class TestOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (xserver->missing())
            QSKIP(qPrintable(QStringLiteral("needs an X server with a window manager: ") + xserver->why()));
        QVERIFY2(xserver->running() && xserver->managed(), qPrintable(xserver->why()));
        installSubsystems();
        screenfit::fitEveryWindow(); // as the program's start does
        answers::reset();
        AppTitle = QStringLiteral("Vantrell0");
        // No port scan: the first CFile and the windows are what is looked at.
        SaveSetting(AppTitle, QStringLiteral("frmComSet"), QStringLiteral("AutoDetect"), QStringLiteral("False"));
        SaveSetting(AppTitle, QStringLiteral("frmComSet"), QStringLiteral("AutoConnect"), QStringLiteral("False"));
        SaveSetting(AppTitle, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
        frmSplash::Startup();
        QVERIFY(frmMDI::isLoaded());
        QVERIFY(ActiveForm());
    }

    // A test that ends early leaves no workbook behind.
    void cleanup()
    {
        if (xlApp)
            vttest::resetExport();
    }

    void cleanupTestCase()
    {
        for (Form *f : forms::loaded())
            f->unload(vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The CFile that start-up opens takes the keyboard: what the user types
    // first goes into it, not into the format bar's font name.
    void startupCFileTakesTheKeyboard()
    {
        frmMDI *mdi = frmMDI::get();
        frmDocument *doc = ActiveForm();
        QWidget *const cfile = doc->rtfText;
        // Within the main window the CFile holds the focus: what the window
        // gives the keyboard to whenever it is active.
        QTRY_COMPARE_WITH_TIMEOUT(mdi->focusWidget(), cfile, kScreenMs);
        // The program asked for the main window to be activated; on a busy
        // machine the window manager may refuse that request as focus
        // stealing. The user then clicks the window: asking as the user
        // does whenever a look finds the window still inactive decides by
        // where the keys go, not by whether the window manager obliged.
        QElapsedTimer asked;
        asked.start();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (QApplication::focusWidget() == cfile)
                             return true;
                         if (!mdi->isActiveWindow() && asked.elapsed() > 1000) {
                             vttest::XServer::activateAsUser(mdi);
                             asked.restart();
                         }
                         return false;
                     },
                     kScreenMs),
                 qPrintable(QStringLiteral("the keyboard is at ")
                            + (QApplication::focusWidget() ? nameOf(QApplication::focusWidget()) : QStringLiteral("no widget"))
                            + QStringLiteral(", the active window is ")
                            + (QApplication::activeWindow() ? nameOf(QApplication::activeWindow()) : QStringLiteral("none"))));
        const QString font = mdi->cboFontName->currentText();
        QTest::keyClicks(nullptr, QStringLiteral("xyz"));
        QCOMPARE(doc->rtfText->toPlainText(), QStringLiteral("xyz"));
        QCOMPARE(mdi->cboFontName->currentText(), font);
    }

    // Minimize All and Restore All act on the CFiles and on the support
    // windows that are shown; the hidden ones (notes, port setup, remote
    // panel, a format dialog loaded and put away) stay off the screen, where
    // a new window state would map them as black windows that never close.
    void minimizeAllAndRestoreAllLeaveHiddenWindowsHidden()
    {
        frmMDI *mdi = frmMDI::get();
        CreateNewCFile();
        frmPageMrgns::get(); // loaded, never shown
        frmRemCtr::get();    // built after start-up, on first use; never shown
        togTerminal();       // the terminal on the screen
        frmTerminal *term = frmTerminal::instance();
        QVERIFY(QTest::qWaitFor([&] { return vttest::XServer::viewable(term); }, kScreenMs));
        // The window manager gives a new window the focus a moment after it
        // maps it, and doing so undoes an iconify that came in between.
        QVERIFY(QTest::qWaitForWindowActive(term, kScreenMs));

        QList<QWidget *> hidden;
        for (Form *f : forms::loaded()) {
            QWidget *w = f->widget();
            if (w && w->isWindow() && !w->isVisible())
                hidden << w;
        }
        for (const char *name : {"frmTip", "frmProperties", "frmRemCtr", "frmPageMrgns"}) {
            const bool listed = std::any_of(hidden.cbegin(), hidden.cend(),
                                            [name](QWidget *w) { return w->objectName() == QLatin1String(name); });
            QVERIFY2(listed, name);
        }

        mdi->mnuWindowMinimizeAll->trigger();
        settle();
        for (QMdiSubWindow *sub : mdi->mdiArea->subWindowList())
            QVERIFY(sub->isMinimized());
        QTRY_VERIFY_WITH_TIMEOUT(!vttest::XServer::viewable(term), kScreenMs);
        for (QWidget *w : hidden)
            QVERIFY2(!vttest::XServer::viewable(w), qPrintable(nameOf(w)));

        mdi->mnuWindowRestoreAll->trigger();
        settle();
        for (QMdiSubWindow *sub : mdi->mdiArea->subWindowList())
            QVERIFY(!sub->isMinimized());
        QTRY_VERIFY_WITH_TIMEOUT(vttest::XServer::viewable(term), kScreenMs);
        QVERIFY(!term->isMinimized());
        QVERIFY(vttest::XServer::viewable(mdi));
        for (QWidget *w : hidden) {
            QVERIFY2(!vttest::XServer::viewable(w), qPrintable(nameOf(w)));
            QVERIFY2(!w->isVisible(), qPrintable(nameOf(w)));
        }
    }

    // A window the program shows without placing it opens over the main
    // window, wholly on the screen, not in the screen's corner; the
    // terminal leaves the toolbar button that hides it uncovered.
    void unplacedWindowsOpenOverTheMainWindow()
    {
        frmMDI *mdi = frmMDI::get();
        mdi->showNormal();
        mdi->setGeometry(60, 60, 1000, 640);
        settle();
        if (frmTerminal *old = frmTerminal::instance())
            old->unload(vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        togTerminal();
        frmTerminal *term = frmTerminal::instance();
        QVERIFY(term);
        QVERIFY(QTest::qWaitFor([&] { return vttest::XServer::viewable(term); }, kScreenMs));
        settle();
        QRect frame;
        QVERIFY(QTest::qWaitFor([&] { return !(frame = vttest::XServer::frameOnScreen(term)).isEmpty(); }, kScreenMs));
        QVERIFY2(term->screen()->availableGeometry().contains(frame), qPrintable(rectText(frame)));
        const QRect main = vttest::XServer::frameOnScreen(mdi);
        QVERIFY2(nearCentre(frame, main), qPrintable(rectText(frame) + u' ' + rectText(main)));
        QWidget *button = mdi->tbrStandard->widgetForAction(toolButton(mdi, QStringLiteral("BTerminal")));
        QVERIFY(button);
        const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(!frame.intersects(buttonRect), qPrintable(rectText(frame) + u' ' + rectText(buttonRect)));
        togTerminal(); // hidden again by the same command
        QTRY_VERIFY_WITH_TIMEOUT(!vttest::XServer::viewable(term), kScreenMs);
    }

    // The workbook an export writes comes up in front of the main window,
    // which the export brings back from its minimised state under it; an
    // export into a workbook already shown behind the main window brings it
    // forward again; and the workbook window stays in front while its own
    // Save As is open and after that is cancelled. What the window manager
    // stacks is what is looked at, not what Qt believes.
    void exportedWorkbookStaysInFront()
    {
        using vttest::XServer;
        frmMDI *mdi = exportCase();
        auto exportCFile = [] {
            ActiveForm()->rtfText->SetText(vttest::shotLines(6, 1, 3));
            expExcel(3, 2, 4, 5); // Excel > CFile, once the unit has answered
        };
        auto stacking = [&](QWidget *sheet) {
            return QStringLiteral("workbook %1, main window %2")
                .arg(XServer::stackingIndex(sheet))
                .arg(XServer::stackingIndex(mdi));
        };
        auto inFront = [&](QWidget *sheet) {
            return XServer::stackingIndex(sheet) > XServer::stackingIndex(mdi) && XServer::stackingIndex(mdi) >= 0;
        };

        exportCFile();
        QVERIFY(xlApp);
        QWidget *sheet = xlApp->window();
        QVERIFY(sheet);
        QVERIFY2(QTest::qWaitFor([&] { return XServer::viewable(sheet) && XServer::viewable(mdi); }, kScreenMs),
                 qPrintable(QStringLiteral("workbook %1, main window %2 (state %3)")
                                .arg(XServer::viewable(sheet) ? "on the screen" : "not on the screen")
                                .arg(XServer::viewable(mdi) ? "on the screen" : "not on the screen")
                                .arg(int(mdi->windowState()))));
        // The window manager may act on the workbook's request to come up
        // only a moment after it has shown it.
        QVERIFY2(QTest::qWaitFor([&] { return inFront(sheet); }, kScreenMs), qPrintable(stacking(sheet)));

        // The user goes back to the main window, once it is back on the
        // screen; the next export shows the workbook again.
        QVERIFY2(QTest::qWaitFor([&] { return atRest(mdi); }, kScreenMs),
                 qPrintable(rectText(XServer::frameOnScreen(mdi))));
        QVERIFY(XServer::activateAsUser(mdi));
        QVERIFY2(QTest::qWaitFor([&] { return !inFront(sheet); }, kScreenMs), qPrintable(stacking(sheet)));
        exportCFile();
        QVERIFY2(QTest::qWaitFor([&] { return inFront(sheet); }, kScreenMs), qPrintable(stacking(sheet)));

        // Its own Save As, shown for real and cancelled once the window
        // manager has put it on the screen.
        auto *window = qobject_cast<xl::SpreadsheetWindow *>(sheet);
        QVERIFY(window);
        struct Seen {
            bool cancelled = false;
            int dialog = -1, sheet = -1, main = -1;
        } seen;
        // Looked at until the window manager stacks it as it should, or
        // the wait ends with what it last showed.
        withRealModal(
            [&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                if (!dialog)
                    return false;
                settle();
                seen.dialog = XServer::stackingIndex(dialog);
                seen.sheet = XServer::stackingIndex(sheet);
                seen.main = XServer::stackingIndex(mdi);
                if (!(seen.dialog > seen.sheet && seen.sheet > seen.main && seen.main >= 0))
                    return false;
                seen.cancelled = true;
                dialog->reject();
                return true;
            },
            [window] { window->saveAsAction()->trigger(); });
        QVERIFY2(seen.cancelled, qPrintable(QStringLiteral("dialog %1, workbook %2, main window %3")
                                                .arg(seen.dialog)
                                                .arg(seen.sheet)
                                                .arg(seen.main)));
        QVERIFY2(QTest::qWaitFor([&] { return inFront(sheet); }, kScreenMs), qPrintable(stacking(sheet)));

        // The main window in front and active again for what follows.
        vttest::resetExport();
        XServer::activateAsUser(mdi);
        QVERIFY(QTest::qWaitForWindowActive(mdi, kScreenMs));
        // The window manager may still be drawing it back from its icon.
        QVERIFY2(QTest::qWaitFor([&] { return atRest(mdi); }, kScreenMs),
                 qPrintable(rectText(XServer::frameOnScreen(mdi))));
    }

    // A window manager held up past the export (a busy machine keeps it
    // from running) carries out the export's minimising of the main window
    // only after the export has brought the main window back: the main
    // window still ends on the screen, beside the workbook.
    void mainWindowComesBackFromALateMinimise()
    {
        using vttest::XServer;
        frmMDI *mdi = exportCase();
        ActiveForm()->rtfText->SetText(vttest::shotLines(6, 1, 3));
        const pid_t wm = xserver->windowManager();
        QVERIFY(wm > 0);
        QVERIFY(::kill(wm, SIGSTOP) == 0);
        const auto resume = qScopeGuard([wm] { ::kill(wm, SIGCONT); });
        expExcel(3, 2, 4, 5);
        QCoreApplication::processEvents();
        QVERIFY(::kill(wm, SIGCONT) == 0);
        QVERIFY(xlApp);
        QWidget *sheet = xlApp->window();
        QVERIFY(sheet);
        settle();
        QVERIFY2(QTest::qWaitFor([&] { return XServer::viewable(sheet) && XServer::viewable(mdi); }, kScreenMs),
                 qPrintable(QStringLiteral("workbook %1, main window %2 (state %3)")
                                .arg(XServer::viewable(sheet) ? "on the screen" : "not on the screen")
                                .arg(XServer::viewable(mdi) ? "on the screen" : "not on the screen")
                                .arg(int(mdi->windowState()))));
        vttest::resetExport();
        XServer::activateAsUser(mdi);
        QVERIFY(QTest::qWaitForWindowActive(mdi, kScreenMs));
        QVERIFY2(QTest::qWaitFor([&] { return atRest(mdi); }, kScreenMs),
                 qPrintable(rectText(XServer::frameOnScreen(mdi))));
    }

    // The boxes a save shows open centred over the main window, as every
    // box does, though their long texts wrap only as they show: what a
    // plain-text save could not keep (with the change to UTF-8), and the
    // question before a file changed on disk is replaced.
    void saveBoxesOpenOverTheMainWindow_data()
    {
        QTest::addColumn<bool>("changedOnDisk");
        QTest::newRow("what the save could not keep") << false;
        QTest::newRow("a file changed on disk") << true;
    }
    void saveBoxesOpenOverTheMainWindow()
    {
        QFETCH(bool, changedOnDisk);
        frmMDI *mdi = frmMDI::get();
        mdi->showNormal();
        mdi->setGeometry(60, 60, 1000, 640);
        settle();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("range.txt"));
        QVERIFY(vttest::writeFile(path, "caf\xE9\r\nShot 1 812\nShot 2 799\r"));
        CreateNewCFile();
        frmDocument *doc = ActiveForm();
        loadCFile(doc, path, 1);
        doc->rtfText->SetSelStart(doc->rtfText->TextLength());
        doc->rtfText->SetSelText(QStringLiteral("Shot 3 \u03a9"));
        if (changedOnDisk)
            QVERIFY(vttest::writeFile(path, "another program's shots\r\n"));
        const QString expected = changedOnDisk ? QStringLiteral("has been changed on disk") : QStringLiteral("not byte for byte");

        struct Seen {
            bool answered = false;
            QString text;
            QRect frame;
            QRect main;
        } seen;
        withRealModal(
            [&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (!box)
                    return false;
                // Looked at until the window manager has it where it stays,
                // or the wait ends with what it last showed.
                settle();
                seen.text = box->text();
                seen.frame = vttest::XServer::frameOnScreen(box);
                seen.main = vttest::XServer::frameOnScreen(mdi);
                if (seen.frame.isEmpty() || !nearCentre(seen.frame, seen.main))
                    return false;
                seen.answered = true;
                box->defaultButton()->click();
                return true;
            },
            [doc] { SaveCFile(doc); });
        QVERIFY2(seen.text.contains(expected), qPrintable(seen.text));
        QVERIFY2(seen.answered, qPrintable(rectText(seen.frame) + QStringLiteral(" over ") + rectText(seen.main)));
        QVERIFY2(mdi->screen()->availableGeometry().contains(seen.frame), qPrintable(rectText(seen.frame)));
        // The default keeps the file on disk; the CFile stays as it was.
        QCOMPARE(doc->bChanged, changedOnDisk);
        doc->bChanged = false;
        doc->unload(vbFormCode);
    }

    // The busy question of a running task comes above the task's
    // stays-on-top progress window, over the main window, and stays above
    // it while the progress goes on.
    void busyQuestionComesAboveTheProgressWindow()
    {
        frmMDI *mdi = frmMDI::get();
        seeGPrgrs(1);
        QWidget *progress = frmGPrgrs::instance();
        QVERIFY(progress);
        QVERIFY(QTest::qWaitFor([&] { return vttest::XServer::viewable(progress); }, kScreenMs));
        QVERIFY(!croTask(1)); // the running task holds the lock

        struct Seen {
            bool answered = false;
            int box = -1;
            int progress = -1;
            QRect frame;
            QRect main;
        } seen;
        // The real box on the screen: looked at once the window manager shows
        // it and the task has shown its progress again, then answered with
        // its default (No).
        bool progressed = false;
        bool refused = false;
        withRealModal(
            [&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (!box)
                    return false;
                if (!progressed) {
                    progressed = true;
                    seeGPrgrs(3);
                    return false;
                }
                // Looked at until it stands above the progress window, or
                // the wait ends with what it last showed.
                settle();
                seen.box = vttest::XServer::stackingIndex(box);
                seen.progress = vttest::XServer::stackingIndex(progress);
                seen.frame = vttest::XServer::frameOnScreen(box);
                seen.main = vttest::XServer::frameOnScreen(mdi);
                if (seen.frame.isEmpty() || !(seen.box > seen.progress && seen.progress >= 0)
                    || !nearCentre(seen.frame, seen.main))
                    return false;
                seen.answered = true;
                box->button(QMessageBox::No)->click();
                return true;
            },
            [&refused] { refused = croTask(1); });
        QVERIFY(refused);
        croTask(2);
        seeGPrgrs(0);
        QVERIFY2(seen.answered, qPrintable(QStringLiteral("box %1 (%2 over %5), progress %3, the progress shown again: %4")
                                               .arg(seen.box)
                                               .arg(rectText(seen.frame))
                                               .arg(seen.progress)
                                               .arg(progressed ? "yes" : "no")
                                               .arg(rectText(seen.main))));
        QVERIFY2(mdi->screen()->availableGeometry().contains(seen.frame), qPrintable(rectText(seen.frame)));
        QVERIFY2(nearCentre(seen.frame, seen.main), qPrintable(rectText(seen.frame) + u' ' + rectText(seen.main)));
    }
};

int main(int argc, char **argv)
{
    vttest::XServer x;
    const bool up = x.start();
    QApplication app(argc, argv);
    if (up)
        x.startWindowManager();
    xserver = &x;
    vttest::Guarded<TestOnScreen> test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onScreen.moc"
