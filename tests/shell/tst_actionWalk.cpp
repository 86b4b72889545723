// Every menu item, toolbar button and pop-up item of the main window that a
// user can reach either does something the user can see (a question, a window,
// a change to the CFile, a setting, a file, a state shown on screen) or is
// disabled with its reason in the status bar. The whole program runs in this
// process, started as main() starts it, and the walk runs from its event loop.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "common/inprocess.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "editor/modEditState.h"
#include "platform/answers.h"
#include "platform/forms.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "shell/frmMDI.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "shell/modStatus.h"
#include "tools/modSubsystems.h"

using namespace vt;

namespace {

// Items left out of the walk, each for a reason of its own.
bool skipped(const QString &name)
{
    // Ends the program: its question and the shutdown have tests of their own.
    return name == u"mnuFileExit";
}

// Items that have nothing to do in the walk's usual state (the selection
// already upper case, the paragraph already at the left, nothing to undo, one
// CFile window to arrange) are given something to do first.
void prepareFor(frmMDI *mdi, const QString &name)
{
    auto run = [mdi](const char *item) {
        if (QAction *a = menuItem(mdi, QString::fromLatin1(item)))
            a->trigger();
    };
    mdi->SXB->clearMessage();
    // The walk goes with Interface > More on, whatever an item before switched.
    if (!mdi->mnuSelect->isChecked())
        mdi->mnuSelect->trigger();
    if (UserLevel != 4) {
        UserLevel = 4;
        updAllSta();
    }
    if (name == u"mnuDbgIncLev" || name == u"mnuDbgMaxLev")
        run("mnuDbgDecLev");
    else if (name.endsWith(QStringLiteral("CaseUpper")) || name.endsWith(QStringLiteral("CaseToUpper")))
        run("mnuCaseLower");
    else if (name == u"mnuFormatScriptNoScript")
        run("mnuFormatScriptSuperScript");
    else if (name == u"mnuParaLeft" || name == u"tbrFormat_Left")
        run("mnuParaRight");
    else if (name.endsWith(QStringLiteral("Undo")) && ActiveForm())
        ActiveForm()->rtfText->SetSelText(QStringLiteral("typed"));
    if (!name.startsWith(QStringLiteral("mnuWindow")))
        return;
    // Two CFile windows out of place, the second one minimized for the
    // items that arrange or restore minimized windows.
    QMdiArea *area = mdi->mdiArea;
    while (area->subWindowList().size() < 2)
        CreateNewCFile();
    const QList<QMdiSubWindow *> subs = area->subWindowList();
    for (QMdiSubWindow *sub : subs)
        sub->showNormal();
    subs[0]->setGeometry(7, 9, 300, 200);
    subs[1]->setGeometry(11, 13, 280, 220);
    if (name == u"mnuWindowArrangeIcons" || name == u"mnuWindowRestoreAll") {
        subs[1]->showMinimized();
        subs[1]->move(40, 40); // away from the row where minimized windows are lined up
    }
    area->setActiveSubWindow(subs[0]);
}

// One reachable item: where it is and the action.
struct Item {
    QString where;
    QAction *action = nullptr;
};

void collectMenu(const QString &path, const QList<QAction *> &actions, QList<Item> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString here = path + u'>' + a->text().remove(u'&');
        if (a->menu())
            collectMenu(here, a->menu()->actions(), out);
        else if (!a->objectName().isEmpty()) // the window list and recent files are made as they are used
            out << Item{here + QStringLiteral(" (") + a->objectName() + u')', a};
    }
}

QList<Item> reachableItems(frmMDI *mdi)
{
    QList<Item> items;
    collectMenu(QStringLiteral("menu"), mdi->menuBar()->actions(), items);
    collectMenu(QStringLiteral("pop-up"), mdi->popMain->actions(), items);
    for (QToolBar *bar : mdi->findChildren<QToolBar *>())
        if (bar->isVisible())
            for (QAction *a : bar->actions())
                if (a->isVisible() && !a->isSeparator() && !a->objectName().isEmpty())
                    items << Item{bar->objectName() + u'>' + a->toolTip() + QStringLiteral(" (") + a->objectName() + u')', a};
    return items;
}

QByteArray filesUnder(const QString &dir)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << it.next();
    names.sort();
    for (const QString &n : names) {
        // The copies' lock marks hold nothing a user sees, and the recovery
        // copies follow every change of a CFile on their own timer.
        if (n.contains(QStringLiteral(".copy-")) || n.contains(QStringLiteral("/recovered/")))
            continue;
        QFile f(n);
        h.addData(n.toUtf8());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(f.readAll());
        // Where the recovery copies are recorded changes on their own timer too.
        static const QRegularExpression recovered(QStringLiteral("\\[Recovered\\][^\\[]*"),
                                                  QRegularExpression::CaseInsensitiveOption);
        text.remove(recovered);
        h.addData(text.toUtf8());
    }
    return h.result();
}

// What a user can see of the program, as one comparable text.
QString snapshot(frmMDI *mdi, const QList<QWidget *> &hiddenAgain, bool withSettings)
{
    // Settings are written in bursts: what waits is written now, so that a
    // change shows with the item that made it.
    flushSettings();
    QStringList s;
    s << QStringLiteral("asked %1").arg(answers::asked().size());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            s << QStringLiteral("top %1 %2 %3 %4")
                     .arg(w->objectName(), w->windowTitle())
                     .arg(int(w->windowState()))
                     .arg(w->isActiveWindow());
    s << QStringLiteral("once shown %1").arg(hiddenAgain.size());
    for (QMdiSubWindow *sub : mdi->mdiArea->subWindowList())
        s << QStringLiteral("cfile %1 %2 %3 %4 %5 %6 %7")
                 .arg(sub->windowTitle())
                 .arg(int(sub->windowState()))
                 .arg(sub->isVisible())
                 .arg(sub->x())
                 .arg(sub->y())
                 .arg(sub->width())
                 .arg(sub->height());
    if (QMdiSubWindow *active = mdi->mdiArea->activeSubWindow())
        s << QStringLiteral("active ") + active->windowTitle();
    if (frmDocument *doc = ActiveForm()) {
        RichTextBox *box = doc->rtfText;
        s << box->toHtml() << QStringLiteral("sel %1 %2").arg(box->SelStart()).arg(box->SelLength())
          << QStringLiteral("wrap %1 %2").arg(int(box->lineWrapMode())).arg(box->lineWrapColumnOrWidth());
    }
    for (QAction *a : mdi->findChildren<QAction *>())
        s << QStringLiteral("action %1 %2%3%4 %5")
                 .arg(a->objectName())
                 .arg(a->isEnabled())
                 .arg(a->isChecked())
                 .arg(a->isVisible())
                 .arg(a->text());
    for (QWidget *w : mdi->findChildren<QWidget *>())
        if (qobject_cast<QToolBar *>(w) || qobject_cast<QStatusBar *>(w) || w->parent() == mdi)
            s << QStringLiteral("bar %1 %2").arg(w->objectName()).arg(w->isVisible());
    for (QLabel *l : mdi->statusBar()->findChildren<QLabel *>())
        s << QStringLiteral("status ") + l->text();
    s << QStringLiteral("message ") + mdi->statusBar()->currentMessage();
    s << QStringLiteral("caption ") + mdi->windowTitle();
    s << QStringLiteral("clipboard ") + QGuiApplication::clipboard()->text();
    s << QString::fromLatin1(filesUnder(qEnvironmentVariable("HOME")).toHex());
    // The settings files also change on timers of their own (the recovery
    // copies' records): they are looked at only for the items whose one
    // effect is on the stored settings.
    if (withSettings)
        s << QString::fromLatin1(filesUnder(qEnvironmentVariable("VANTRELL_CONFIG")).toHex());
    return s.join(u'\n');
}

// A CFile with two lines, part of the first one selected and something on the
// clipboard, so that every editing item has something to act on.
void prepareCFile()
{
    if (!ActiveForm())
        CreateNewCFile();
    frmDocument *doc = ActiveForm();
    if (!doc)
        return;
    RichTextBox *box = doc->rtfText;
    box->SetText(QStringLiteral("CAP:00001 301.2 f/s\r\nsecond line"));
    box->SetSelStart(0);
    box->SetSelLength(4);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
}

class Walk {
public:
    QStringList silent;    // enabled, and nothing a user can see happened
    QStringList noReason;  // disabled without a reason in the status bar
    QStringList acted;     // the items that acted, by name

    void run()
    {
        frmMDI *mdi = frmMDI::get();
        // The highest user level and the Debug menu show every item there is.
        UserLevel = 4;
        mdi->showDebugMenu(true);
        updAllSta();
        // Interface > More shows the further commands; walk with them shown.
        if (QAction *more = mdi->mnuSelect; more && !more->isChecked())
            more->trigger();
        closeNewWindows();
        const QList<Item> items = reachableItems(mdi);
        QSet<QAction *> seen;
        for (const Item &item : items) {
            if (seen.contains(item.action) || skipped(item.action->objectName()))
                continue;
            seen.insert(item.action);
            prepareCFile();
            prepareFor(mdi, item.action->objectName());
            QCoreApplication::processEvents();
            if (!item.action->isEnabled()) {
                if (item.action->statusTip().trimmed().isEmpty())
                    noReason << item.where;
                continue;
            }
            if (triggerAndWatch(item.action))
                acted << item.action->objectName();
            else
                silent << item.where;
            closeNewWindows();
        }
    }

private:
    QList<QWidget *> hiddenAgain;

    // Windows that an item opened are closed again, as a user would close
    // them, so that the next item starts from the main window alone.
    void closeNewWindows()
    {
        for (int round = 0; round < 5; ++round) {
            bool any = false;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w == frmMDI::get() || qobject_cast<QMenu *>(w))
                    continue;
                any = true;
                hiddenAgain << w;
                w->close();
                if (w->isVisible())
                    w->hide();
            }
            QCoreApplication::processEvents();
            if (!any)
                break;
        }
    }

    bool triggerAndWatch(QAction *action)
    {
        frmMDI *mdi = frmMDI::get();
        const int shownBefore = int(hiddenAgain.size());
        const bool withSettings = action->objectName() == u"mnuSavDbg" || action->objectName() == u"mnuDbgZapRegNow";
        const QString before = snapshot(mdi, hiddenAgain, withSettings);
        // A window that waits for its own closing (a dialog of the program's
        // own) is noted and closed from here, so that the walk goes on.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != frmMDI::get() && w->isModal() && !qobject_cast<QMenu *>(w)) {
                    hiddenAgain << w;
                    w->hide();
                }
        });
        closer.start();
        action->trigger();
        closer.stop();
        // What an item starts may show a moment later (a timer, a queued
        // call): wait for a change, and only a silent item waits long.
        for (QDeadlineTimer until(5000); !until.hasExpired(); QTest::qWait(20))
            if (int(hiddenAgain.size()) != shownBefore || snapshot(mdi, hiddenAgain, withSettings) != before)
                return true;
        return false;
    }
};


// The states a user meets that grey items out: what the active CFile holds,
// whether it takes edits while shots come in.
enum class CFileState { None, Empty, TextNoSelection, TextSelected, Locked };

void enterState(frmMDI *mdi, CFileState state)
{
    RxRoute[1] = false;
    CroSta.croSnsOn = false;
    if (state == CFileState::None) {
        for (QMdiSubWindow *sub : mdi->mdiArea->subWindowList())
            if (auto *doc = qobject_cast<frmDocument *>(sub->widget()))
                doc->bChanged = false;
        mdi->mdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        return;
    }
    if (!ActiveForm())
        CreateNewCFile();
    RichTextBox *box = ActiveForm()->rtfText;
    box->SetText(state == CFileState::Empty ? QString() : QStringLiteral("CAP:00001 301.2 f/s\r\nsecond line"));
    box->SetSelStart(0);
    box->SetSelLength(state == CFileState::TextSelected || state == CFileState::Locked ? 4 : 0);
    QGuiApplication::clipboard()->clear();
}

// Refreshes the menus as the program does in that state: with the CFile
// locked, as the status refresh finds it while shots go into the CFile with
// the sensors armed (without a port it would end Shoot mode first).
void refreshFor(CFileState state)
{
    updAllSta();
    if (state == CFileState::Locked) {
        RxRoute[1] = true;
        CroSta.croSnsOn = true;
        setEditBtns(true);
    }
    updFgsMDI();
}

// A menu item as an assistive tool reaches it: among the children of its
// menu's accessible interface.
QAccessibleInterface *accessibleItem(QWidget *menu, QAction *item)
{
    QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; m && i < m->childCount(); ++i)
        if (QAccessibleInterface *c = m->child(i); c && c->object() == item)
            return c;
    return nullptr;
}

// What an assistive tool hears of menu items while it listens: each change
// of a description, with the item it concerns and the description then.
struct HeardChange {
    QObject *item = nullptr;
    QString description;
};
QList<HeardChange> &heardChanges()
{
    static QList<HeardChange> heard;
    return heard;
}
void hearChange(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::DescriptionChanged)
        return;
    QAccessibleInterface *item = event->accessibleInterface();
    heardChanges().append({event->object(), item ? item->text(QAccessible::Description) : QString()});
}

// Every item of a shown menu that is off, greyed or hidden (Qt disables what
// it hides, and assistive tools list it as greyed), and every toolbar button
// and format field that is greyed, with the reason it gives. A menu item that
// does not give assistive tools the same reason as its accessible
// description goes into `unheard`.
void collectOff(const QString &path, QWidget *owner, QList<QPair<QString, QString>> &out, QStringList &unheard)
{
    const bool menu = qobject_cast<QMenu *>(owner) || qobject_cast<QMenuBar *>(owner);
    for (QAction *a : owner->actions()) {
        // An empty slot of the recent files is no item: it has no file yet.
        if (a->isSeparator() || a->objectName().isEmpty() || a->objectName() == u"mnuFileMRUItem")
            continue;
        const QString here = path + u'>' + a->text().remove(u'&') + QStringLiteral(" (") + a->objectName() + u')';
        if (!a->isEnabled()) {
            out << qMakePair(here, a->statusTip().trimmed());
            if (menu) {
                QAccessibleInterface *acc = accessibleItem(owner, a);
                const QString heard = acc ? acc->text(QAccessible::Description) : QStringLiteral("(no item)");
                if (heard != a->statusTip())
                    unheard << here + QStringLiteral(": ") + heard;
            }
        }
        if (a->menu() && a->isVisible())
            collectOff(here, a->menu(), out, unheard);
    }
}

// The user's own ways to the user level: the Debug menu's Min, Inc and Max.
void chooseUserLevel(frmMDI *mdi, int level)
{
    if (level == 4) {
        mdi->mnuDbgMaxLev->trigger();
        return;
    }
    mdi->mnuDbgMinLev->trigger();
    for (int i = 0; i < level; ++i)
        mdi->mnuDbgIncLev->trigger();
}

} // namespace

class TestActionWalk : public QObject {
    Q_OBJECT

private slots:

    // No item is off without saying why, in any state of the user level,
    // Interface > More, the chosen device and the CFile; and the reason
    // follows the state rather than staying from the one before.
    void greyedItemsSayWhyInEveryState()
    {
        QStringList noReason;
        QStringList wrongReason;
        QVERIFY(vttest::runProgramWith([&] {
            frmMDI *mdi = frmMDI::get();
            const CFileState states[] = {CFileState::TextSelected, CFileState::TextNoSelection, CFileState::Locked,
                                         CFileState::Empty, CFileState::None};
            for (CFileState state : states) {
                for (int device : {0, 1}) {
                    for (bool more : {false, true}) {
                        for (int level = 0; level <= 4; ++level) {
                            Device = int16_t(device);
                            if (mdi->mnuSelect->isChecked() != more)
                                mdi->mnuSelect->trigger();
                            UserLevel = int16_t(level);
                            enterState(mdi, state);
                            refreshFor(state);
                            QCoreApplication::processEvents();
                            QList<QPair<QString, QString>> off;
                            QStringList unheard;
                            collectOff(QStringLiteral("menu"), mdi->menuBar(), off, unheard);
                            collectOff(QStringLiteral("pop-up"), mdi->popMain, off, unheard);
                            for (QToolBar *bar : {mdi->tbrStandard, mdi->tbrFormat})
                                collectOff(bar->objectName(), bar, off, unheard);
                            for (QWidget *field : {static_cast<QWidget *>(mdi->cboFontName),
                                                   static_cast<QWidget *>(mdi->cboFontSize),
                                                   static_cast<QWidget *>(mdi->txtFontColors)})
                                if (!field->isEnabled())
                                    off << qMakePair(field->objectName(), field->statusTip().trimmed());
                            const QString where = QStringLiteral(" [CFile state %1, device %2, More %3, level %4]")
                                                      .arg(int(state))
                                                      .arg(device)
                                                      .arg(more)
                                                      .arg(level);
                            for (const auto &item : off)
                                if (item.second.isEmpty() && !noReason.contains(item.first))
                                    noReason << item.first + where;
                            for (const QString &item : std::as_const(unheard))
                                wrongReason << QStringLiteral("assistive tools hear ") + item + where;
                            // The reason of the moment, for items whose reason changes with the CFile.
                            if (device != 0 || level != 0)
                                continue;
                            const QString copy = mdi->mnuEditCopy->statusTip();
                            const QString cut = mdi->mnuEditCut->statusTip();
                            const QString paste = mdi->mnuEditPaste->statusTip();
                            auto expect = [&](bool ok, const QString &what) {
                                if (!ok)
                                    wrongReason << what + where;
                            };
                            switch (state) {
                            case CFileState::None:
                                expect(copy.contains(QStringLiteral("open CFile")), QStringLiteral("Copy: ") + copy);
                                break;
                            case CFileState::Empty:
                            case CFileState::TextNoSelection:
                                expect(copy.contains(QStringLiteral("selected text")), QStringLiteral("Copy: ") + copy);
                                expect(paste.contains(QStringLiteral("clipboard")), QStringLiteral("Paste: ") + paste);
                                break;
                            case CFileState::TextSelected:
                                expect(mdi->mnuEditCopy->isEnabled() && copy.isEmpty(), QStringLiteral("Copy: ") + copy);
                                break;
                            case CFileState::Locked:
                                expect(mdi->mnuEditCopy->isEnabled(), QStringLiteral("Copy greyed"));
                                expect(cut.contains(QStringLiteral("Edit Mode")), QStringLiteral("Cut: ") + cut);
                                break;
                            }
                        }
                    }
                }
            }
            enterState(mdi, CFileState::Empty);
            Device = 0;
            updAllSta();
        }));
        QVERIFY2(noReason.isEmpty(), qPrintable(QStringLiteral("Items off without a reason:\n") + noReason.join(u'\n')));
        QVERIFY2(wrongReason.isEmpty(), qPrintable(QStringLiteral("Reasons that do not fit the state:\n")
                                                   + wrongReason.join(u'\n')));
    }
    // An assistive tool that lists the items of the user level and of
    // Interface > More reads each one's reason as its description, and what it
    // reads later is the reason of that moment: an item that comes on loses
    // a passing reason.
    void assistiveToolsReadTheReasonOfTheMoment()
    {
        static const QString level1 = QStringLiteral("The terminal window (zEzede); shown from user level 1.");
        static const QString terminal4 = QStringLiteral("The terminal window (zEzede); shown at user level 4.");
        static const QString keypad4 = QStringLiteral("The keypad panel (zOvu Keypad); shown at user level 4.");
        static const QString progress4 = QStringLiteral("The progress window; shown at user level 4.");
        static const QString more = QStringLiteral("Available while Interface > More is checked.");
        enum class Needs { Level1, Level4, More };
        struct Named {
            QMenu *frmMDI::*menu;
            QAction *frmMDI::*item;
            const char *caption;
            Needs needs;
            const QString &reason;
        };
        const Named named[] = {
            {&frmMDI::mnuInterface, &frmMDI::mnuLocalPort, "iLoger", Needs::Level4, terminal4},
            {&frmMDI::mnuInterface, &frmMDI::mnuIRemote, "iRemote", Needs::Level4, keypad4},
            {&frmMDI::mnuInterface, &frmMDI::mnuRemCtr, "iPad", Needs::More, more},
            {&frmMDI::mnuView, &frmMDI::mnuViewBuffer, "iLoger", Needs::Level1, level1},
            {&frmMDI::mnuView, &frmMDI::mnuKeyPad, "iRemote", Needs::Level4, keypad4},
            {&frmMDI::mnuView, &frmMDI::mnuIProgress, "iProgress", Needs::Level4, progress4},
            {&frmMDI::mnuExcel, &frmMDI::mnuExpExcCFi, "CFile", Needs::More, more},
        };
        QStringList wrong;
        QVERIFY(vttest::runProgramWith([&] {
            frmMDI *mdi = frmMDI::get();
            enterState(mdi, CFileState::None);
            updAllSta();
            // Taken once, as a tool keeps the objects it found, and read again
            // in every state.
            QList<QAccessibleInterface *> seen;
            for (const Named &n : named) {
                seen << accessibleItem(mdi->*n.menu, mdi->*n.item);
                if (!seen.back() || seen.back()->role() != QAccessible::MenuItem
                    || seen.back()->text(QAccessible::Name) != QLatin1String(n.caption))
                    wrong << QStringLiteral("no menu item ") + QLatin1String(n.caption);
            }
            for (int level : {0, 1, 4}) {
                for (bool withMore : {false, true}) {
                    chooseUserLevel(mdi, level);
                    if (mdi->mnuSelect->isChecked() != withMore)
                        mdi->mnuSelect->trigger();
                    QCoreApplication::processEvents();
                    for (qsizetype i = 0; i < seen.size(); ++i) {
                        const Named &n = named[i];
                        if (!seen[i])
                            continue;
                        const bool available = n.needs == Needs::Level1   ? level >= 1
                                               : n.needs == Needs::Level4 ? level == 4
                                                                          : withMore;
                        const QString description = seen[i]->text(QAccessible::Description);
                        const QAccessible::State state = seen[i]->state();
                        // On, it keeps the description its row gives it: the
                        // status bar's text for the item either way.
                        if (state.disabled == available || description != n.reason)
                            wrong << QStringLiteral("%1 at level %2, More %3: %4, \"%5\"")
                                         .arg(QLatin1String(n.caption))
                                         .arg(level)
                                         .arg(withMore)
                                         .arg(state.disabled ? QStringLiteral("greyed") : QStringLiteral("on"))
                                         .arg(description);
                    }
                }
            }
            // A reason that comes and goes with the CFile: Edit > Copy. A tool
            // that listens hears each new reason as it comes, and nothing
            // when the reason stays.
            // Qt hands out these events only while a tool is there, as the
            // platform says: here one is, and it listens.
            QAccessibleInterface *copy = accessibleItem(mdi->mnuEdit, mdi->mnuEditCopy);
            QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
            if (!platform) {
                wrong << QStringLiteral("the platform has no accessibility to switch on");
                return;
            }
            const bool wasActive = platform->isActive();
            const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(hearChange);
            platform->setActive(true);
            const auto restore = qScopeGuard([platform, wasActive, before] {
                platform->setActive(wasActive);
                QAccessible::installUpdateHandler(before);
            });
            const struct {
                CFileState state;
                QString reason;
            } steps[] = {
                {CFileState::TextNoSelection, QStringLiteral("Needs selected text in the CFile.")},
                {CFileState::TextSelected, QString()},
                {CFileState::None, QStringLiteral("Needs an open CFile: File > New or File > Open.")},
                {CFileState::None, QStringLiteral("Needs an open CFile: File > New or File > Open.")},
            };
            for (const auto &step : steps) {
                const QString was = copy ? copy->text(QAccessible::Description) : QString();
                heardChanges().clear();
                enterState(mdi, step.state);
                refreshFor(step.state);
                QCoreApplication::processEvents();
                const QString heard = copy ? copy->text(QAccessible::Description) : QStringLiteral("(no item)");
                if (heard != step.reason || (copy && copy->state().disabled != !step.reason.isEmpty()))
                    wrong << QStringLiteral("Edit > Copy in CFile state %1: \"%2\"").arg(int(step.state)).arg(heard);
                QStringList told;
                for (const HeardChange &change : std::as_const(heardChanges()))
                    if (change.item == mdi->mnuEditCopy)
                        told << u'"' + change.description + u'"';
                const bool changed = was != step.reason;
                if (changed ? told.value(told.size() - 1) != u'"' + step.reason + u'"' : !told.isEmpty())
                    wrong << QStringLiteral("Edit > Copy in CFile state %1, from \"%2\": a listening tool heard [%3]")
                                 .arg(int(step.state))
                                 .arg(was, told.join(QStringLiteral(", ")));
            }
            enterState(mdi, CFileState::Empty);
        }));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("What assistive tools read:\n") + wrong.join(u'\n')));
    }

    void everyItemActsOrSaysWhy()
    {
        Walk walk;
        QVERIFY(vttest::runProgramWith([&walk] { walk.run(); }));
        // The walk reaches the items shown only at the highest user level and with Interface > More.
        for (const char *name : {"mnuIProgress", "mnuIRemote", "mnuRemCtr", "mnuExpExcCFi", "popRemCtr"})
            QVERIFY2(walk.acted.contains(QLatin1String(name)), name);
        QVERIFY2(walk.silent.isEmpty(), qPrintable(QStringLiteral("Items that did nothing:\n") + walk.silent.join(u'\n')));
        QVERIFY2(walk.noReason.isEmpty(),
                 qPrintable(QStringLiteral("Disabled items without a reason in the status bar:\n") + walk.noReason.join(u'\n')));
    }
};

QTEST_MAIN(TestActionWalk)
#include "tst_actionWalk.moc"
