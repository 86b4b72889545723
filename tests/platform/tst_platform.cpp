/*
 * Tests the platform layer: number formatting and conversion, colours and twips, settings whose
 * section and key names match in any case, message boxes answered from a script or on the screen,
 * paint turns during long work, indexed control arrays, and accessibility changes held back under
 * a modal window. Errors land in the shared Err object, and answers come from a shared queue and
 * log. init empties both before every test, so each test sees only its own error number and
 * answers. Some tests change process-wide state (scripting, paint gap, environment variables) and
 * set it back before they end.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/accessreach.h"
#include "platform/answers.h"
#include "platform/controls.h"
#include "platform/conversions.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/timers.h"

using namespace vt;

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, so Err.Number checks in numbers, booleans and
    // corruptSettingFallsBack see only errors raised in that test, and no answer queued by
    // msgBoxThroughSeam reaches a later box.
    void init() { Err.Clear(); answers::reset(); }

    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("00 pads") << 7.0 << "00" << "07";
        QTest::newRow("000 pads") << 42.0 << "000" << "042";
        QTest::newRow("00 wider") << 123.0 << "00" << "123";
        // These rows expect halves to round away from zero (0.25 gives 0.3, 2.005 gives 2.01,
        // though the double nearest 2.005 lies just below it), unlike CInt's half-to-even below.
        QTest::newRow("##0.0 small") << 0.25 << "##0.0" << "0.3";
        QTest::newRow("##0.0 pct") << 99.94 << "##0.0" << "99.9";
        QTest::newRow("##0.0 hundred") << 100.0 << "##0.0" << "100.0";
        QTest::newRow("##0.0 negative") << -3.14 << "##0.0" << "-3.1";
        QTest::newRow("groups") << 1234567.0 << "###,###,###,###" << "1,234,567";
        // With only '#' placeholders a zero prints no digit at all, so the expected text is empty,
        // whereas "00" always pads to two digits.
        QTest::newRow("groups zero") << 0.0 << "###,###,###,###" << "";
        QTest::newRow("groups small") << 999.0 << "###,###,###,###" << "999";
        QTest::newRow("0.00") << 2.005 << "0.00" << "2.01";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Format(value, pattern), expected);
    }

    void numbers()
    {
        // Half to even.
        QCOMPARE(CInt(2.5), int16_t(2));
        QCOMPARE(CInt(3.5), int16_t(4));
        QCOMPARE(CInt(-2.5), int16_t(-2));
        QCOMPARE(CLng(1e6 + 0.5), int32_t(1000000));
        // 40000 is beyond int16_t's largest value, 32767, so CInt raises error 6. trapErrors
        // returns false when its body raised, and it leaves that error in Err for the next check.
        QVERIFY(!trapErrors([] { CInt(40000.0); }));
        QCOMPARE(Err.Number, 6);
        // Str puts a blank where a non-negative number's sign would go and drops the zero before
        // the point: 5 gives " 5" and 0.5 gives " .5".
        QCOMPARE(Str(5), QStringLiteral(" 5"));
        QCOMPARE(Str(-5), QStringLiteral("-5"));
        QCOMPARE(Str(0.5), QStringLiteral(" .5"));
        // Val skips leading blanks and reads until the first character that cannot continue a
        // number. "abc" gives 0, "&HFF" reads as hex 255, blanks inside are skipped ("-1 2" is
        // -12), and the exponent in "3e2x" is read (300).
        QCOMPARE(Val(QStringLiteral("  12.5ft/s")), 12.5);
        QCOMPARE(Val(QStringLiteral("abc")), 0.0);
        QCOMPARE(Val(QStringLiteral("&HFF")), 255.0);
        QCOMPARE(Val(QStringLiteral("-1 2")), -12.0);
        QCOMPARE(Val(QStringLiteral("3e2x")), 300.0);
    }

    void booleans()
    {
        // Text in any case and numeric strings convert ("-1" is true, "0" false). Any other word,
        // such as "yes", raises error 13, "Type mismatch".
        QVERIFY(CBool(QStringLiteral("True")));
        QVERIFY(!CBool(QStringLiteral("false")));
        QVERIFY(CBool(QStringLiteral("-1")));
        QVERIFY(!CBool(QStringLiteral("0")));
        QVERIFY(!trapErrors([] { CBool(QStringLiteral("yes")); }));
        QCOMPARE(Err.Number, 13);
        QCOMPARE(Err.Description, QStringLiteral("Type mismatch"));
    }

    void colours()
    {
        // RGB packs red into the low byte and blue into the high one. colorFromNumber and
        // numberFromColor use the same order: QColor(1, 2, 3) becomes 0x030201.
        QCOMPARE(RGB(255, 0, 0), 0x0000FFu);
        QCOMPARE(RGB(0, 0, 255), 0xFF0000u);
        QCOMPARE(colorFromNumber(0xFF0000u), QColor(0, 0, 255));
        QCOMPARE(numberFromColor(QColor(1, 2, 3)), 0x030201u);
        // 1440 twips make one inch, which these checks expect to be 96 pixels in both directions.
        QCOMPARE(TwipsToPixels(1440), 96);
        QCOMPARE(PixelsToTwips(96), 1440);
    }

    void settingsRoundTripAndCase()
    {
        // The value saved under "Vantrell3/Pemdora/AppRun" is read back through lower- and
        // upper-case spellings of the same names.
        SaveSetting(QStringLiteral("Vantrell3"), QStringLiteral("Pemdora"), QStringLiteral("AppRun"), QStringLiteral("Vantrell3"));
        QCOMPARE(GetSetting(QStringLiteral("vantrell3"), QStringLiteral("PEMDORA"), QStringLiteral("apprun")),
                 QStringLiteral("Vantrell3"));
        // Saving under another spelling reuses the stored key.
        SaveSetting(QStringLiteral("Vantrell3"), QStringLiteral("pemdora"), QStringLiteral("APPRUN"), QStringLiteral(""));
        // The second save went to the stored "AppRun" key rather than making a new one. So there
        // is still one entry, with the first spelling and now an empty value.
        const auto all = GetAllSettings(QStringLiteral("Vantrell3"), QStringLiteral("Pemdora"));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].first, QStringLiteral("AppRun"));
        QCOMPARE(all[0].second, QString());
        // Keys with separators stay one level.
        SaveSetting(QStringLiteral("Vantrell3"), QStringLiteral("modMRU"), QStringLiteral("a/b\\c"), QStringLiteral("x"));
        // A key holding '/' and '\' is kept as one name, not split into subsections, and reads
        // back whole.
        QCOMPARE(GetSetting(QStringLiteral("Vantrell3"), QStringLiteral("modMRU"), QStringLiteral("a/b\\c")), QStringLiteral("x"));
        // Deleting what is missing is silent; deleting a section or the app works.
        DeleteSetting(QStringLiteral("Vantrell3"), QStringLiteral("Nope"), QStringLiteral("k"));
        // Neither of these deletes is wrapped in trapErrors, so a missing key, section or
        // application must raise nothing.
        DeleteSetting(QStringLiteral("Vantrell9"), QStringLiteral("Nope"));
        DeleteSetting(QStringLiteral("Vantrell3"), QStringLiteral("modMRU"));
        QVERIFY(!SectionExists(QStringLiteral("Vantrell3"), QStringLiteral("modMRU")));
        QVERIFY(SectionExists(QStringLiteral("Vantrell3"), QStringLiteral("Pemdora")));
        // Deleting the whole application removes every section, so GetSetting falls back to the
        // default "d" it is given.
        DeleteSetting(QStringLiteral("Vantrell3"));
        QCOMPARE(GetSetting(QStringLiteral("Vantrell3"), QStringLiteral("Pemdora"), QStringLiteral("AppRun"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void corruptSettingFallsBack()
    {
        // "yes" cannot be read as a boolean nor "x" as an integer. The typed readers return their
        // defaults, and Err.Number stays at the 0 that init left.
        SaveSetting(QStringLiteral("V"), QStringLiteral("frmVipNotes"), QStringLiteral("ShowWarn"), QStringLiteral("yes"));
        SaveSetting(QStringLiteral("V"), QStringLiteral("frmVipNotes"), QStringLiteral("UserLevel"), QStringLiteral("x"));
        QCOMPARE(GetSettingBool(QStringLiteral("V"), QStringLiteral("frmVipNotes"), QStringLiteral("ShowWarn"), true), true);
        QCOMPARE(GetSettingInt(QStringLiteral("V"), QStringLiteral("frmVipNotes"), QStringLiteral("UserLevel"), 4), 4);
        QCOMPARE(Err.Number, 0);
    }

    void msgBoxThroughSeam()
    {
        // The queued "No" answers the next box. vbYesNoCancel gives the three buttons, and
        // vbDefaultButton2 makes the second, "No", the default that answers::last records.
        answers::queue(QStringLiteral("No"));
        QCOMPARE(MsgBox(QStringLiteral("Sure?"), vbYesNoCancel | vbQuestion | vbDefaultButton2, QStringLiteral("T")), int(vbNo));
        auto r = answers::last();
        QCOMPARE(r.question.kind, QStringLiteral("box"));
        QCOMPARE(r.question.title, QStringLiteral("T"));
        QCOMPARE(r.question.buttons, (QStringList{"Yes", "No", "Cancel"}));
        QCOMPARE(r.question.defaultAnswer, QStringLiteral("No"));
        QCOMPARE(r.question.icon, QStringLiteral("Question"));
        // Nothing queued: the default, logged as unanswered; title defaults to the app title.
        AppTitle = QStringLiteral("Vantrell5");
        // Nothing is queued, so the box returns its default button (No), is logged as unanswered,
        // and takes AppTitle as its title.
        QCOMPARE(MsgBox(QStringLiteral("Go?"), vbYesNo | vbDefaultButton2), int(vbNo));
        QVERIFY(!answers::last().answered);
        QCOMPARE(answers::last().question.title, QStringLiteral("Vantrell5"));
        // Keyed answers pick their question, plain ones go in order.
        answers::queue(QStringLiteral("Cancel"));
        answers::queueKeyed(QStringLiteral("second"), QStringLiteral("Retry"));
        // This box takes the keyed "Retry" even though the plain "Cancel" was queued first. The
        // plain answer is left for the next box.
        QCOMPARE(MsgBox(QStringLiteral("the second one"), vbRetryCancel), int(vbRetry));
        QCOMPARE(MsgBox(QStringLiteral("first"), vbRetryCancel), int(vbCancel));
    }

    // A box on the screen, answered as a person does: a button, Escape, the
    // close box. The wait for it is the program's one waiting primitive.
    void realBoxAnswers_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("No clicked") << int(vbYesNo) << "click No" << int(vbNo);
        QTest::newRow("Escape") << int(vbYesNoCancel) << "Escape" << int(vbCancel);
        QTest::newRow("close box, OK only") << int(vbOKOnly) << "close" << int(vbOK);
        QTest::newRow("close box, Retry and Cancel") << int(vbRetryCancel) << "close" << int(vbCancel);
    }
    void realBoxAnswers()
    {
        QFETCH(int, style);
        QFETCH(QString, how);
        QFETCH(int, result);
        bool answered = false;
        int looks = 0;
        // MsgBox waits on this thread, so the timer's handler runs inside that wait and looks
        // every 10 ms for the box to answer.
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                // A box that never shows ends the wait all the same.
                if (++looks > 3000 && QApplication::activeModalWidget()) {
                    look.stop();
                    QApplication::activeModalWidget()->close();
                }
                return;
            }
            look.stop();
            answered = true;
            // The rows expect the close box to give OK when OK is the only button, and Cancel for
            // Retry and Cancel.
            if (how == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                box->close();
            else
                box->button(QMessageBox::No)->click();
        });
        look.start();
        // With scripting off MsgBox shows a real box. It is turned back on before the checks, so a
        // failed check cannot leave later tests unscripted.
        answers::setScripted(false);
        const int got = MsgBox(QStringLiteral("Go on?"), style);
        answers::setScripted(true);
        QVERIFY(answered);
        QCOMPARE(got, result);
    }

    void answersFileAndAskLog()
    {
        QTemporaryDir dir;
        // The line "Quit<tab>No" answers the box whose text holds "Quit" with No, even though
        // "Yes" comes first. The plain "Yes" is then left for the second box.
        const QString ans = dir.filePath(QStringLiteral("answers")), log = dir.filePath(QStringLiteral("asklog"));
        QFile f(ans);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Yes\nQuit\tNo\n");
        f.close();
        // These variables point the answer seam at the file to read and the log to append. They
        // are removed before the log is read.
        qputenv("VANTRELL_ANSWERS", ans.toUtf8());
        qputenv("VANTRELL_ASKLOG", log.toUtf8());
        answers::setScripted(false);
        QCOMPARE(MsgBox(QStringLiteral("Do you really want to Quit?"), vbYesNo), int(vbNo));
        QCOMPARE(MsgBox(QStringLiteral("Other\r\nline two"), vbYesNo), int(vbYes));
        // Appended while running: read afresh.
        QVERIFY(f.open(QIODevice::Append));
        f.write("Cancel\n");
        f.close();
        QCOMPARE(MsgBox(QStringLiteral("Third"), vbYesNoCancel), int(vbCancel));
        QCOMPARE(MsgBox(QStringLiteral("Fourth"), vbOKOnly), int(vbOK));
        qunsetenv("VANTRELL_ANSWERS");
        qunsetenv("VANTRELL_ASKLOG");
        QFile l(log);
        QVERIFY(l.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(l.readAll());
        QVERIFY(text.contains(QStringLiteral("text: Other\r\nline two")));
        QVERIFY(text.contains(QStringLiteral("answer: No\n")));
        QVERIFY(text.contains(QStringLiteral("answer: OK (unanswered)")));
        // One "=== box" record per MsgBox call, four in all. Each holds the box's text, CR LF
        // kept, and its answer.
        QCOMPARE(text.count(QStringLiteral("=== box")), 4);
    }

    // Long work's turns: at most one per gap; they repaint the windows
    // without running a handler of the program.
    void paintTurns()
    {
        QWidget w;
        w.resize(80, 40);
        w.show();
        // Paint events reach the widget only once its window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The filter counts Paint events and still passes each one on, so painting itself is
        // unchanged.
        struct PaintCount : QObject {
            int n = 0;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                n += e->type() == QEvent::Paint;
                return QObject::eventFilter(o, e);
            }
        } paints;
        w.installEventFilter(&paints);

        // With a gap of an hour, the turn letPaint runs now leaves none due, so keepPainted does
        // nothing and returns false.
        setPaintGapMs(3600 * 1000);
        letPaint();
        QVERIFY(!paintDue());
        QVERIFY(!keepPainted()); // a turn just ran: none is due for an hour

        setPaintGapMs(0);
        // The queued call is posted before update(). In PaintMode::Only the turn must deliver the
        // paint but leave this call unrun.
        bool handlerRan = false;
        QMetaObject::invokeMethod(&w, [&] { handlerRan = true; }, Qt::QueuedConnection);
        w.update();
        QVERIFY(keepPainted(PaintMode::Only));
        QVERIFY(paints.n > 0);
        QVERIFY(!handlerRan);
        setPaintGapMs(-1);
    }

    // A control array of one name: each element tells its place by "Index"
    // (from the first given), takes the tip at its place or else the last,
    // reads its caption as shown ("&&" one "&", a lone "&" the key mark) and
    // reports its own index when clicked.
    void indexedControlArray()
    {
        QWidget parent;
        // Elements are stored at their Index, and the first index given is 1, so into[0] stays
        // null and into[1] to into[3] hold the three buttons.
        QPushButton *into[4] = {};
        QList<int> clicked;
        // There are three captions but two tips: the first button gets "first" and the rest take
        // the last tip. The click handler is given the index of the button clicked.
        const auto made = controls::makeIndexed<QPushButton>(
            into, &parent, QStringLiteral("cmdKey"),
            {QStringLiteral("&Save"), QStringLiteral("Power && Energy"), QStringLiteral("E&xit")},
            {QStringLiteral("first"), QStringLiteral("rest")}, 1, [&](int i) { clicked.append(i); },
            QStringLiteral("test/cmdKey_Click"));
        QCOMPARE(made.size(), size_t(3));
        QVERIFY(!into[0]);
        QCOMPARE(parent.findChildren<QPushButton *>(QStringLiteral("cmdKey")).size(), 3);
        QStringList names, tips;
        QList<int> indexes;
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(made[size_t(i - 1)], into[i]);
            names << into[i]->accessibleName();
            tips << into[i]->toolTip();
            indexes << into[i]->property("Index").toInt();
        }
        // The accessible name shows the caption as displayed: a lone '&' (the key mark) is
        // dropped, and "&&" becomes one '&'.
        QCOMPARE(names, QStringList({"Save", "Power & Energy", "Exit"}));
        QCOMPARE(tips, QStringList({"first", "rest", "rest"}));
        QCOMPARE(indexes, QList<int>({1, 2, 3}));
        into[3]->click();
        into[1]->click();
        QCOMPARE(clicked, QList<int>({3, 1}));
    }

    // What an assistive tool changes in a value, a list's selection, a text
    // or a combo box's list: refused while a modal window is up, with the
    // control shown as disabled, and made once the window is gone.
    void changesOutOfReach()
    {
        // install must run before any control's accessible interface is queried, so that changes
        // can be checked against open modal windows.
        accessreach::install();
        QWidget main;
        auto *spin = new QSpinBox(&main);
        spin->setRange(0, 10);
        auto *slider = new QSlider(&main);
        slider->setRange(0, 10);
        auto *list = new QListWidget(&main);
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        auto *edit = new QLineEdit(QStringLiteral("12"), &main);
        auto *combo = new QComboBox(&main);
        combo->addItems({QStringLiteral("x"), QStringLiteral("y")});
        main.show();

        // Each case pairs a change made through a control's accessible interface with a reader of
        // the state that change should alter. Comparing the reader's text before and after shows
        // whether the change took.
        struct Case {
            const char *what;
            QWidget *control;
            std::function<void(QAccessibleInterface *)> change;
            std::function<QString()> now;
        };
        const QList<Case> cases = {
            {"spin box value", spin, [](QAccessibleInterface *i) {
                 if (auto *v = i->valueInterface())
                     v->setCurrentValue(7);
             },
             [&] { return QString::number(spin->value()); }},
            {"slider value", slider, [](QAccessibleInterface *i) {
                 if (auto *v = i->valueInterface())
                     v->setCurrentValue(4);
             },
             [&] { return QString::number(slider->value()); }},
            {"list row selected", list, [](QAccessibleInterface *i) {
                 if (auto *t = i->tableInterface())
                     t->selectRow(1);
             },
             [&] { return QString::number(list->selectionModel()->selectedRows().size()); }},
            {"text inserted", edit, [](QAccessibleInterface *i) {
                 if (auto *t = i->editableTextInterface())
                     t->insertText(0, QStringLiteral("8"));
             },
             [&] { return edit->text(); }},
            {"text set as value", edit, [](QAccessibleInterface *i) { i->setText(QAccessible::Value, QStringLiteral("v")); },
             [&] { return edit->text(); }},
            {"text selected", edit, [](QAccessibleInterface *i) {
                 if (auto *t = i->textInterface())
                     t->setSelection(0, 0, 1);
             },
             [&] { return edit->selectedText(); }},
            {"combo box's list opened", combo,
             [](QAccessibleInterface *i) {
                 if (auto *a = i->actionInterface())
                     a->doAction(QAccessibleActionInterface::showMenuAction());
             },
             [&] { return QString::number(combo->view()->isVisible()); }},
        };

        QWidget modal;
        // An application-modal window leaves every control of main out of reach until it is
        // hidden.
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QVERIFY(accessreach::blocked(spin));
        QStringList before;
        // While the modal is up, each change must leave the read state as it was, and the control
        // must report itself as disabled.
        for (const Case &c : cases) {
            QAccessibleInterface *i = QAccessible::queryAccessibleInterface(c.control);
            before << c.now();
            c.change(i);
            QVERIFY2(c.now() == before.constLast(), c.what);
            QVERIFY2(i->state().disabled, c.what);
        }
        modal.hide();
        // The two edit cases change the same line edit one after the other. Each compares against
        // the text just before its own change, so the earlier insert does not hide a failure.
        for (qsizetype n = 0; n < cases.size(); ++n) {
            const Case &c = cases[n];
            QAccessibleInterface *i = QAccessible::queryAccessibleInterface(c.control);
            QVERIFY2(!i->state().disabled, c.what);
            const QString was = c.now();
            c.change(i);
            QVERIFY2(c.now() != was, qPrintable(QLatin1String(c.what) + QStringLiteral(": still ") + was));
        }
        // The last case opened the combo box's list, and it is closed here.
        combo->hidePopup();
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
