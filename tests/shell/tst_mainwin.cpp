/*
 * Tests the main window's shell logic: its geometry from stored settings, the reading and writing
 * of shared settings, the start-up outcome, the quit questions, the shutdown sequence and the
 * toolbar and menu wiring. Fake editor, export and serial modules record each call they receive in
 * a shared step list. They raise error 70 at the step named in `failAt`, so the tests can check
 * both the order of the calls and that a failure does not stop the sequence. `init` puts every
 * test on copy 0 with its settings deleted. `cleanup` unloads and destroys every form, so each
 * `frmMDI::get()` builds a fresh window that loads again from the settings.
 */
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include "notes/modNotesNbr.h"
#include "platform/answers.h"
#include "platform/conversions.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "shell/frmGPrgrs.h"
#include "shell/frmMDI.h"
#include "shell/modBusy.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "shell/modPrgrs.h"
#include "shell/modShared.h"
#include "shell/modStartNbrs.h"

using namespace vt;

namespace {

// The fakes' calls, in the order they happened; the unload tests compare the joined list against
// the expected shutdown sequence.
QStringList steps;
// The name of the step that should fail; `init` clears it, and since every step name is non-empty,
// no step fails unless a test sets one.
QString failAt;
void step(const QString &s)
{
    // The step is recorded before the raise, so a failing step still appears in the list, which is
    // what `unloadGoesOnPastFailures` expects for `savAllFmt`.
    steps << s;
    if (s == failAt)
        raise(70);
}

class FakeEditor : public EditorNbr {
public:
    void savAllFmt() override { step(QStringLiteral("savAllFmt")); }
    // Records nothing; it fails only when `failAt` names it, which `settleStart` uses to make the
    // window's load itself fail.
    void getAllFmt() override
    {
        if (failAt == QLatin1String("getAllFmt"))
            raise(70);
    }
};
class FakeExport : public ExportNbr {
public:
    void extExcel() override { step(QStringLiteral("extExcel")); }
};
class FakeSerial : public SerialNbr {
public:
    void extProperties(int) override { step(QStringLiteral("extProperties")); }
    void extTerminal(int) override { step(QStringLiteral("extTerminal")); }
    void zapCroTmrs() override { step(QStringLiteral("zapCroTmrs")); }
};
// The fakes are installed by pointer in `initTestCase`, so they must live for the whole run, as
// these namespace-scope objects do.
FakeEditor editor;
FakeExport exporter;
FakeSerial serial;

// Reads from the current `AppTitle`, so after a test switches to copy 2 the reads go to that
// copy's settings.
QString get(const char *section, const char *key) { return GetSetting(AppTitle, section, key); }

// Screen of 1024 x 768 pixels, in twips.
constexpr double scrW = 15360, scrH = 11520;

} // namespace

// Qt Test runs the slots in declaration order, calling `init` before and `cleanup` after each one;
// the data-driven slots run once per row of their `_data` function.
class TestMainWin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The subsystem and the fakes must be in place before any test calls `frmMDI::get()`,
        // because loading the window calls into them (for example `getAllFmt`).
        installNotesSubsystem();
        installEditor(&editor);
        installExport(&exporter);
        installSerial(&serial);
    }

    void init()
    {
        answers::reset();
        Err.Clear();
        steps.clear();
        failAt.clear();
        AppTitle = QStringLiteral("Vantrell0");
        AppNum = 0;
        // Deleting the whole key makes every stored value absent, so each test sees the defaults
        // unless it saves its own values first.
        DeleteSetting(AppTitle);
        zapSoftFlags();
        SoftShip = true;
        ShowWarn = ShowWarnKT = true;
        errCount = 0;
    }

    void cleanup()
    {
        for (Form *f : forms::loaded())
            f->unload(vbFormCode);
        // Unloading only schedules deletion; delivering the deferred deletes here destroys the
        // windows, so the next test's `frmMDI::get()` cannot find one left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A greyed menu item says why when the mouse is over it: in the status
    // bar, and as a tool tip when the mouse rests there.
    void greyedItemShowsItsReason()
    {
        frmMDI *mdi = frmMDI::get();
        mdi->show();
        QAction *item = mdi->mnuRemCtr;
        item->setEnabled(false);
        QMenu *menu = nullptr;
        // The menu holding the item is found by searching every menu for the action; if several
        // menus held it, the last one found would be used.
        for (QMenu *m : mdi->findChildren<QMenu *>())
            if (m->actions().contains(item))
                menu = m;
        QVERIFY(menu);
        menu->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QPoint at = menu->actionGeometry(item).center();
        // Hovering over the centre of the disabled item is what makes the menu post the item's
        // reason to the status bar.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), menu->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
        const QString why = QStringLiteral("Available while Interface > More is checked.");
        // The message can arrive through the event loop, so the check retries until it matches or
        // times out.
        QTRY_COMPARE(mdi->SXB->currentMessage(), why);
        // A message stands beside the line counter, not over it.
        QVERIFY(mdi->sxbLines->isVisible());
        // A tool-tip help event at the same point stands for the mouse resting there.
        QHelpEvent rest(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QApplication::sendEvent(menu, &rest);
        QTRY_COMPARE(QToolTip::text(), why);
        menu->hide();
        QToolTip::hideText();
    }

    void geometry_data()
    {
        // An empty string means the key is not written at all, which differs from storing an empty
        // value.
        QTest::addColumn<QStringList>("stored"); // SizWinX, SizWinY, PosWinX, PosWinY; empty: absent
        QTest::addColumn<QList<double>>("expected"); // left, top, width, height
        // A first start opens at four fifths of the screen's width, so that
        // the toolbars show unfolded; the rows after it store the design's
        // default width to test their own rule.
        QTest::newRow("first start") << QStringList{"", "", "", ""} << QList<double>{1536, 1920, 12288, 7680};
        // The screen is 15360 x 11520 twips. A first start takes 4/5 of 15360 = 12288 wide and
        // 7680 high, centred at (15360 − 12288)/2 = 1536 and (11520 − 7680)/2 = 1920. Here 4012 is
        // below 4012.5 (half of 8025), so the default width 8025 is used, centred at (15360 −
        // 8025)/2 = 3667.5.
        QTest::newRow("too narrow") << QStringList{"4012", "", "", ""} << QList<double>{3667.5, 1920, 8025, 7680};
        QTest::newRow("half the default") << QStringList{"4012.5", "", "", ""}
                                          << QList<double>{5673.75, 1920, 4012.5, 7680};
        // 15311 is more than 15360 − 50 = 15310, so the width falls back to 8025; the next row
        // keeps 15310 exactly, along with the stored left of 0.
        QTest::newRow("wider than screen - 50") << QStringList{"15311", "", "", ""}
                                                << QList<double>{3667.5, 1920, 8025, 7680};
        QTest::newRow("screen - 50") << QStringList{"15310", "", "0", ""} << QList<double>{0, 1920, 15310, 7680};
        // The height bounds are 3840 (11520/3) and 11470 (11520 − 50): 3839 and 11471 fall back to
        // 7680, while 3840 is kept and centred at (11520 − 3840)/2 = 3840.
        QTest::newRow("too low") << QStringList{"8025", "3839", "", ""} << QList<double>{3667.5, 1920, 8025, 7680};
        QTest::newRow("too high") << QStringList{"8025", "11471", "", ""} << QList<double>{3667.5, 1920, 8025, 7680};
        QTest::newRow("height kept") << QStringList{"8025", "3840", "", ""} << QList<double>{3667.5, 3840, 8025, 3840};
        QTest::newRow("negative edges stay") << QStringList{"8025", "", "-300", "-45"}
                                             << QList<double>{-300, -45, 8025, 7680};
        // 11347.5 equals 15360 − 8025/2 and is kept; 11348 is past it, so the position falls back
        // to the centred one. A top of 7681 is past its limit of 7680 in the same way.
        QTest::newRow("left at the limit") << QStringList{"8025", "", "11347.5", ""}
                                           << QList<double>{11347.5, 1920, 8025, 7680};
        QTest::newRow("left past the limit") << QStringList{"8025", "", "11348", ""}
                                             << QList<double>{3667.5, 1920, 8025, 7680};
        QTest::newRow("top past the limit") << QStringList{"8025", "", "", "7681"}
                                            << QList<double>{3667.5, 1920, 8025, 7680};
    }
    void geometry()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<double>, expected);
        // The key order matches the columns of the `stored` list.
        const char *keys[4] = {"SizWinX", "SizWinY", "PosWinX", "PosWinY"};
        for (int i = 0; i < 4; ++i)
            if (!stored[i].isEmpty())
                SaveSetting(AppTitle, "frmMDI", keys[i], stored[i]);
        const MdiGeometry g = getMDIGeometry(scrW, scrH);
        QCOMPARE(QList<double>({g.left, g.top, g.width, g.height}), expected);
    }

    // A hand-edited value that does not convert takes its default, and the
    // load reads on past it and completes.
    void badStoredValuesTakeDefaults()
    {
        // Each value is unusable for a different reason: a non-number, a number that overflows a
        // double, a word that is not a boolean, and 99999, which exceeds a 16-bit integer.
        SaveSetting(AppTitle, "frmMDI", "SizWinX", QStringLiteral("abc"));
        SaveSetting(AppTitle, "frmMDI", "PosWinY", QStringLiteral("1e999"));
        SaveSetting(AppTitle, "frmVipNotes", "ShowWarn", QStringLiteral("yes"));
        SaveSetting(AppTitle, "frmComSet", "ChronSelect", QStringLiteral("99999")); // past a 16-bit number
        SaveSetting(AppTitle, "frmComSet", "Device", QStringLiteral("one"));
        SaveSetting(AppTitle, "frmComSet", "Echo", QStringLiteral("True"));
        SaveSetting(AppTitle, "frmCFile", "WindowState", QStringLiteral("1"));
        // `ShowWarn` is set false first, so finding it true afterwards proves that the load
        // assigned the default for the unusable "yes".
        ShowWarn = false;
        const MdiGeometry g = getMDIGeometry(scrW, scrH);
        QCOMPARE(QList<double>({g.left, g.top, g.width, g.height}), QList<double>({3667.5, 1920, 8025, 7680}));
        frmMDI *mdi = frmMDI::get();
        QVERIFY(mdi->loadComplete);
        QCOMPARE(Err.Number, 0);
        // Unusable values are replaced silently: the load raises no error and asks no question.
        QVERIFY(answers::asked().isEmpty());
        QVERIFY(ShowWarn);
        QCOMPARE(ChronSelect, int16_t(1));
        QCOMPARE(Device, int16_t(0));
        QVERIFY(Echo);
        QCOMPARE(WindowState, int16_t(1));
    }

    // After start-up either a usable main window runs the program, or the
    // program ends with this run's record no longer marked as running.
    void settleStart_data()
    {
        QTest::addColumn<bool>("loadFails");
        QTest::addColumn<bool>("startedOk");
        QTest::addColumn<bool>("recordWritten");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("appRun"); // the record's AppRun afterwards
        QTest::newRow("clean start") << false << true << true << true << "Vantrell0";
        QTest::newRow("error after the load: window comes up") << false << false << true << true << "Vantrell0";
        QTest::newRow("error in the load: ends") << true << false << true << false << "";
        QTest::newRow("error before the record: not ours") << true << false << false << false << "Vantrell0";
    }
    void settleStart()
    {
        QFETCH(bool, loadFails);
        QFETCH(bool, startedOk);
        QFETCH(bool, recordWritten);
        QFETCH(bool, runs);
        QFETCH(QString, appRun);
        // Writes this run's record before the load, so every row starts with `AppRun` holding the
        // title.
        savAppRun();
        if (loadFails)
            failAt = QStringLiteral("getAllFmt");
        // `trapErrors` returns false when the lambda raised; here the fake `getAllFmt` raises
        // inside the load. The window is disabled so the row "error after the load" can check that
        // `settleStart` enables it again.
        const bool loaded = trapErrors([] { frmMDI::get()->setEnabled(false); });
        QCOMPARE(loaded, !loadFails);
        // Clears the trapped error, so `settleStart` decides only from its two flags.
        Err.Clear();
        // When the record was not written by this run (last row), the program ends but leaves
        // `AppRun` untouched. When the record is ours and the program ends, `AppRun` is emptied
        // and `AppEnd` takes the title.
        QCOMPARE(vt::settleStart(startedOk, recordWritten), runs);
        QCOMPARE(get("Pemdora", "AppRun"), appRun);
        QCOMPARE(get("Pemdora", "AppEnd"), appRun.isEmpty() ? AppTitle : QString());
        if (runs && !startedOk) {
            QVERIFY(frmMDI::get()->isVisible());
            QVERIFY(frmMDI::get()->isEnabled());
        }
    }

    void loadReadsTheSharedSettings()
    {
        SaveSetting(AppTitle, "frmMDI", "MoreOptions", QStringLiteral("True"));
        SaveSetting(AppTitle, "frmVipNotes", "ShowWarnKT", QStringLiteral("False"));
        SaveSetting(AppTitle, "frmVipNotes", "UserLevel", QStringLiteral("3"));
        SaveSetting(AppTitle, "frmComSet", "ChronSelect", QStringLiteral("2"));
        SaveSetting(AppTitle, "frmComSet", "Device", QStringLiteral("1"));
        SaveSetting(AppTitle, "frmCFile", "WindowState", QStringLiteral("3"));
        // Each load of the main window adds one to `LoadCnt`.
        const int32_t loads = AppSta.LoadCnt;
        frmMDI::get();
        QVERIFY(SoftMore && ShowWarn && !ShowWarnKT);
        QCOMPARE(UserLevel, int16_t(3));
        // AutoDetect and AutoConnect were not stored and default to true; Echo defaults to false.
        QVERIFY(AutoDetect && AutoConnect && !Echo);
        QCOMPARE(ChronSelect, int16_t(2));
        QCOMPARE(Device, int16_t(1));
        // A stored 3 is out of range and reads as 0, whereas an absent value gives 2 (see
        // `clearRegistryYesLeavesDefaults`).
        QCOMPARE(WindowState, int16_t(0)); // out of range
        QCOMPARE(AppSta.LoadCnt, loads + 1);
    }

    // The close button: the quit question only while both warning switches
    // are on, and only a Yes closes.
    void quitQuestion_data()
    {
        QTest::addColumn<bool>("showWarn");
        QTest::addColumn<bool>("showWarnKT");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes") << true << true << QStringList{"Yes"} << 1 << true;
        QTest::newRow("No") << true << true << QStringList{"No"} << 1 << false;
        // Cancel leads to a second question, about stopping the warnings; No there keeps them on,
        // and the window stays open after two questions.
        QTest::newRow("Cancel, keep warnings") << true << true << QStringList{"Cancel", "No"} << 2 << false;
        QTest::newRow("ShowWarn off") << false << true << QStringList{} << 0 << true;
        QTest::newRow("ShowWarnKT off") << true << false << QStringList{} << 0 << true;
    }
    void quitQuestion()
    {
        QFETCH(bool, showWarn);
        QFETCH(bool, showWarnKT);
        QFETCH(QStringList, answers);
        QFETCH(int, questions);
        QFETCH(bool, closed);
        frmMDI *mdi = frmMDI::get();
        ShowWarn = showWarn;
        ShowWarnKT = showWarnKT;
        mdi->show();
        // Each question asked takes the next queued answer, in queue order.
        for (const QString &a : answers)
            answers::queue(a);
        mdi->close();
        QCOMPARE(answers::asked().size(), questions);
        if (questions > 0) {
            const answers::Question q = answers::asked().first().question;
            QCOMPARE(q.text, QStringLiteral("For more information click on [Cancel]  \r\n\r\nDo you really want to Quit? ?"));
            QCOMPARE(q.buttons, QStringList({"Yes", "No", "Cancel"}));
            QCOMPARE(q.defaultAnswer, QStringLiteral("Yes"));
            QCOMPARE(q.title, QStringLiteral("Vantrell0"));
        }
        // A window that is no longer loaded counts as closed.
        QCOMPARE(!frmMDI::isLoaded(), closed);
    }

    // Cancel offers to stop the warnings; Yes there stops them, so the next
    // close asks nothing.
    void cancelStopsWarnings()
    {
        frmMDI *mdi = frmMDI::get();
        mdi->show();
        answers::queue(QStringLiteral("Cancel"));
        answers::queue(QStringLiteral("Yes"));
        mdi->close();
        // Cancel never closes, even when the warnings are then stopped.
        QVERIFY(frmMDI::isLoaded());
        QVERIFY(!ShowWarnKT);
        QVERIFY(answers::last().question.text.endsWith(QStringLiteral("Do you want to stop these messages?")));
        QCOMPARE(answers::last().question.defaultAnswer, QStringLiteral("No"));
        mdi->close();
        QVERIFY(!frmMDI::isLoaded());
        // The second close asks nothing because `ShowWarnKT` is now false, so the count stays at
        // the first close's two questions.
        QCOMPARE(answers::asked().size(), 2);
    }

    void otherClosesAskNothing()
    {
        // Unloading from code, from Windows itself or from the task manager never asks the quit
        // question, even though `init` turns both warning switches on.
        for (int mode : {vbFormCode, vbAppWindows, vbAppTaskManager}) {
            frmMDI *mdi = frmMDI::get();
            QVERIFY(mdi->unload(mode));
            QVERIFY(answers::asked().isEmpty());
            // Each pass destroys its window, so the next pass loads a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Copy 2 closed with its close button and Yes: the record says ended, the
    // geometry and the shared settings are saved, the other windows are gone.
    void unloadWritesRecordAndSettings()
    {
        AppTitle = QStringLiteral("Vantrell2");
        AppNum = 2;
        DeleteSetting(AppTitle);
        SaveSetting(AppTitle, "Pemdora", "AppRun", AppTitle);
        // `AppPrt` 5 is expected to be copied into `AppNum` and then reset to 0 by the unload.
        SaveSetting(AppTitle, "Pemdora", "AppPrt", QStringLiteral("5"));
        errCount = 4;
        frmMDI *mdi = frmMDI::get();
        mdi->show();
        // These pixel values are saved in twips at 15 per pixel: 30 → 450, 40 → 600, 600 → 9000,
        // 500 → 7500.
        mdi->move(30, 40);
        mdi->resize(600, 500);
        Device = 3;
        PrgrsState.PrgrsCancel = true;
        // Shows the progress window, so the test can check that unloading the main window unloads
        // it too and clears `PrgrsCancel`.
        seeGPrgrs(1);
        answers::queue(QStringLiteral("Yes"));
        mdi->close();
        QVERIFY(!frmMDI::isLoaded());
        QVERIFY(!PrgrsState.PrgrsCancel);
        QVERIFY(!frmGPrgrs::isLoaded());
        QCOMPARE(get("Pemdora", "AppNum"), QStringLiteral("5"));
        QCOMPARE(get("Pemdora", "AppRun"), QString());
        QCOMPARE(get("Pemdora", "AppEnd"), QStringLiteral("Vantrell2"));
        QCOMPARE(get("Pemdora", "AppPrt"), QStringLiteral("0"));
        QCOMPARE(get("frmMDI", "PosWinX"), QStringLiteral("450"));
        QCOMPARE(get("frmMDI", "PosWinY"), QStringLiteral("600"));
        QCOMPARE(get("frmMDI", "SizWinX"), QStringLiteral("9000"));
        QCOMPARE(get("frmMDI", "SizWinY"), QStringLiteral("7500"));
        QCOMPARE(get("frmComSet", "Device"), QStringLiteral("3"));
        QCOMPARE(get("frmVipNotes", "ShowWarnKT"), QStringLiteral("True"));
        QCOMPARE(get("frmMDI", "StandardToolbar"), QStringLiteral("True"));
        QCOMPARE(get("frmMDI", "Ruler"), QStringLiteral("False"));
        // `errCount` (4) is written as `gxMoxErc`.
        QCOMPARE(get("frmErrox", "gxMoxErc"), QStringLiteral("4"));
        QVERIFY(!SectionExists(AppTitle, "frmCFile")); // WindowState is not written
        // The required shutdown order: save the formats, then the Excel, properties and terminal
        // steps, then the timers.
        QCOMPARE(steps.join(u' '), QStringLiteral("savAllFmt extExcel extProperties extTerminal zapCroTmrs"));
        // The geometry comes back at the next load.
        mdi = frmMDI::get();
        QCOMPARE(mdi->pos(), QPoint(30, 40));
        QCOMPARE(mdi->size(), QSize(600, 500));
    }

    // A failing step does not stop the shutdown.
    void unloadGoesOnPastFailures()
    {
        // Only the first shutdown step fails; every later step still runs, the record is still
        // marked ended, and the error is cleared by the end.
        failAt = QStringLiteral("savAllFmt");
        frmMDI::get()->unload(vbFormCode);
        QCOMPARE(get("Pemdora", "AppEnd"), QStringLiteral("Vantrell0"));
        QCOMPARE(steps.join(u' '), QStringLiteral("savAllFmt extExcel extProperties extTerminal zapCroTmrs"));
        // `init` set `errCount` to 0, which is what gets written here.
        QCOMPARE(get("frmErrox", "gxMoxErc"), QStringLiteral("0"));
        QCOMPARE(Err.Number, 0);
    }

    void clearRegistryYesLeavesDefaults()
    {
        frmMDI *mdi = frmMDI::get();
        // This size would be saved on unload, except that the cleared key removes it, so the next
        // load falls back to the first-start width.
        mdi->resize(700, 300);
        ClearRegistry = true;
        answers::queue(QStringLiteral("Yes"));
        mdi->unload(vbFormCode);
        const answers::Question q = answers::last().question;
        QCOMPARE(q.title, QStringLiteral("Vantrell0 - Clear Registry"));
        QCOMPARE(q.text, QStringLiteral("Clear Registry Key - ''Vantrell0''"));
        QCOMPARE(q.defaultAnswer, QStringLiteral("Yes"));
        for (const char *s : {"frmMDI", "Pemdora", "frmVipNotes", "frmComSet", "frmErrox"})
            QVERIFY2(!SectionExists(AppTitle, s), s);
        // Destroys the unloaded window, so the next `get` builds a new one that reads the
        // now-empty settings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next start takes every default.
        ShowWarnKT = false;
        ChronSelect = 0;
        mdi = frmMDI::get();
        QVERIFY(ShowWarnKT && AutoDetect && AutoConnect);
        QCOMPARE(ChronSelect, int16_t(1));
        QCOMPARE(WindowState, int16_t(2));
        // No width stored: a first start's four fifths of the screen.
        QCOMPARE(mdi->width(), TwipsToPixels(int(std::max(8025.0, std::floor(PixelsToTwips(mdi->screen()->geometry().width()) * 4.0 / 5)))));
    }

    void clearRegistryNoKeeps()
    {
        ClearRegistry = true;
        answers::queue(QStringLiteral("No"));
        frmMDI::get()->unload(vbFormCode);
        // Answering No leaves the saved settings in place.
        QVERIFY(SectionExists(AppTitle, "Pemdora"));
    }

    // What later work wires: the toolbar buttons by key, in order, and the
    // status boxes.
    void frameControls()
    {
        frmMDI *mdi = frmMDI::get();
        // Only actions that carry a "key" property are listed, so separators and unkeyed actions
        // are skipped.
        auto keys = [](QToolBar *t) {
            QStringList k;
            for (QAction *a : t->actions())
                if (a->property("key").isValid())
                    k << a->property("key").toString();
            return k.join(u' ');
        };
        QCOMPARE(keys(mdi->tbrStandard), QStringLiteral("New Open Save Print Search Cut Copy Paste Undo Redo WordWrap "
                                                         "FullScreen BTerminal Connect Setup Keypad Help"));
        QCOMPARE(keys(mdi->tbrFormat), QStringLiteral("Bold Italic Underline StrikeThru Left Center Right Bullet "
                                                       "TabLeft TabRight CaseToLower CaseToUpper TruFont"));
        // `toolButton` looks up by key; the action it returns is the one named "tbrStandard_"
        // followed by the key.
        QCOMPARE(toolButton(mdi, QStringLiteral("Connect")), mdi->findChild<QAction *>(QStringLiteral("tbrStandard_Connect")));
        QStringList leds;
        for (QLineEdit *e : mdi->txtLedsStatus)
            leds << e->text();
        QCOMPARE(leds.join(u' '), QStringLiteral("Remo ? S H A R P"));
        QCOMPARE(mdi->txtLedsStatus[2]->toolTip(), QStringLiteral("Sensors:  Green=On,  Yellow=Off,  Gray=Uknown"));
        // Captions are compared verbatim: in Qt, "&" marks the mnemonic letter and "&&" shows a
        // literal ampersand.
        for (auto [name, caption] : {std::pair{"mnuTagClean", "Set2Cl&ean"}, {"mnuFormatScriptSuperScript", "S&upertscrip"},
                                     {"mnuInsertTimeDate", "&Time && Date"}, {"popRemCtrList", "&Shorcuts "},
                                     {"mnuViewDocumentProperties", "&Property"}, {"mnuFormatDentMain", "&Ident..."}}) {
            QAction *a = menuItem(mdi, QString::fromLatin1(name));
            QVERIFY2(a, name);
            QCOMPARE(a->text(), QString::fromLatin1(caption));
        }
        // Hiding both bands hides the cool bar; one band brings it back.
        mdi->show();
        // Bands 1 and 2 are the cool bar's two bands; the bar is hidden only while both are
        // hidden.
        mdi->setBandVisible(1, false);
        mdi->setBandVisible(2, false);
        QVERIFY(!mdi->cbrBar->isVisible());
        mdi->setBandVisible(2, true);
        QVERIFY(mdi->cbrBar->isVisible());
    }
};

// Creates the application object and runs every slot of `TestMainWin`.
QTEST_MAIN(TestMainWin)
#include "tst_mainwin.moc"
