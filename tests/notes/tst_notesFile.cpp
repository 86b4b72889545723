// The notes store and the notes file: keys, the lines of the file, reading
// with its format checks and limits, writing back with numbered backups.
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "notes/frmTip.h"
#include "notes/modNotes.h"
#include "notes/notesfixture.h"
#include "platform/answers.h"
#include "platform/msgbox.h"
#include "platform/progfolder.h"

using namespace vt;
using vttest::loadTip;

namespace {
QByteArray crlf(const QString &text) { return text.toUtf8().replace("\n", "\r\n"); }

QString keyOf(const frmTip *tip, int n) { return tip->Notes.item(n).left(8); }

// The key parts a.b.c.d of the current key.
QString parts()
{
    const int16_t *p = NotesState.KeyPart;
    return QStringLiteral("%1.%2.%3.%4").arg(p[3]).arg(p[2]).arg(p[1]).arg(p[0]);
}

QStringList boxTexts()
{
    QStringList out;
    for (const answers::Record &r : answers::asked())
        out << r.question.text;
    return out;
}

// Does in the notes window what a user does, step by step: "add a.b.c.d
// text" (Add on that note, the new note's text typed), "edit a.b.c.d text",
// "delete a.b.c.d"; a text's "|" is a line break.
void doSteps(frmTip *tip, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        const QStringList k = words.value(1).split(u'.');
        tip->seeXNots(k.value(0).toInt(), k.value(1).toInt(), k.value(2).toInt(), k.value(3).toInt(), 0, 0);
        const QString text = words.mid(2).join(u' ').replace(u'|', u'\n');
        if (words[0] == QStringLiteral("delete")) {
            tip->cmdEdit_Click(2);
            continue;
        }
        if (words[0] == QStringLiteral("add"))
            tip->cmdEdit_Click(0);
        else if (!NotesState.EditOn)
            tip->cmdEdit_Click(1);
        tip->txtNotex->setPlainText(text);
        tip->cmdRecMods_Click();
    }
}

// The notes file that other writers start from in the merge cases.
const QByteArray kBase = "# my notes\n"
                         "<_5.0.0.0_>\n<:five:>\nfive\n"
                         "<_5.0.0.1_>\n<:u1:>\nfirst\n"
                         "<_6.0.0.0_>\n<:six:>\nsix\n"
                         "<_6.0.0.1_>\n<:u2:>\nsecond\n";

// kBase with `from` replaced by `to`.
QByteArray based(const QByteArray &from, const QByteArray &to)
{
    QByteArray b = kBase;
    return b.replace(from, to);
}
} // namespace

class TestNotesFile : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { vttest::unloadTip(); }

    void keyRoundTrip()
    {
        QCOMPARE(noteKey8(60, 0, 1, 0), QStringLiteral("60000100"));
        QCOMPARE(noteKeyText(60, 0, 1, 0), QStringLiteral("60.0.1.0"));
        frmTip *tip = loadTip(crlf(QStringLiteral("<_60.0.1.0_>\n<:Remote panel:>\nline\n")));
        QCOMPARE(tip->Notes.count(), 1);
        QCOMPARE(keyOf(tip, 1), QStringLiteral("60000100"));
        QVERIFY(tip->notesText().startsWith(QStringLiteral("<_60.0.1.0_>\r\n")));
        tip->txt2Key(QStringLiteral("60.0.1.0"));
        QCOMPARE(NotesState.NoteKey8, QStringLiteral("60000100"));
    }

    void txt2Key_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("key"); // parts afterwards, a first
        // Before each row the key is 9.9.9.9: a text that is not well formed keeps it.
        QTest::newRow("four parts") << "60.0.1.0" << 0 << "60.0.1.0";
        QTest::newRow("empty middle and last parts") << "5..." << 0 << "5.0.0.0";
        QTest::newRow("blanks and trailing letters") << " 7 .8x. 9.10" << 0 << "7.8.9.10";
        QTest::newRow("nothing before the first dot") << ".5.5.5" << 1 << "9.9.9.9";
        QTest::newRow("two dots") << "5.5.5" << 1 << "9.9.9.9";
        QTest::newRow("empty") << "" << 1 << "9.9.9.9";
        QTest::newRow("part above 99") << "100.0.0.0" << 1 << "9.9.9.9";
        QTest::newRow("negative part") << "1.2.3.-1" << 1 << "9.9.9.9";
    }
    void txt2Key()
    {
        QFETCH(QString, text);
        QFETCH(int, err);
        QFETCH(QString, key);
        frmTip *tip = frmTip::get();
        tip->setNotKey(9, 9, 9, 9);
        tip->makNotKey();
        tip->txt2Key(text);
        QCOMPARE(int(NotesState.KeyParseErr), err);
        QCOMPARE(parts(), key);
        QCOMPARE(NotesState.PrevKey8, QStringLiteral("09090909"));
        // The shown key text is not the parser's.
        QCOMPARE(NotesState.NoteKeyText, QStringLiteral("9.9.9.9"));
    }

    void lineRecognition_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<bool>("ref");
        QTest::addColumn<bool>("mark");
        QTest::newRow("title") << "<_60.0.1.0_>" << true << "60.0.1.0" << false << true;
        QTest::newRow("title with text around") << "xx<_1.2.3.0_>yy" << true << "1.2.3.0" << false << true;
        QTest::newRow("<_>") << "<_>" << false << "" << false << true;
        QTest::newRow("<__>") << "<__>" << false << "" << false << true;
        QTest::newRow("reference") << "<:Remote panel:>" << false << "" << true << false;
        QTest::newRow("empty reference") << "<::>" << false << "" << true << false;
        QTest::newRow("reference without its end") << "<:open" << false << "" << false << false;
        QTest::newRow("end mark at the second character") << "a_>" << false << "" << false << false;
        QTest::newRow("end mark further on") << "ab_>" << false << "" << false << true;
        QTest::newRow("plain text") << "812 fps" << false << "" << false << false;
    }
    void lineRecognition()
    {
        QFETCH(QString, line);
        QFETCH(bool, title);
        QFETCH(QString, keyText);
        QFETCH(bool, ref);
        QFETCH(bool, mark);
        QString got;
        QCOMPARE(isTitleLine(line, &got), title);
        QCOMPARE(got, keyText);
        QCOMPARE(isRefLine(line), ref);
        QCOMPARE(hasTitleMark(line), mark);
    }

    // Each fixture is read with every format question answered Yes.
    void loadFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("errors"); // fragments of the boxes, in order
        QTest::newRow("title after title: reported as a bad reference, its section lost")
            << "<_1.0.0.0_>\n<:a:>\ntext\n<_2.0.0.0_>\n<_3.0.0.0_>\n<:c:>\nthree\n"
            << QStringList{"01000000"}
            << QStringList{"Format Error on Line Number (5)  \r\nInvalid Reference Line - format example: <:your refence text:>\r\n"
                           "Input Was: ''<_3.0.0.0_>''\r\nNumber of valid sections added: (1)\r\n"
                           "Number of lines that could not be read: (1)\r\nContinue Anyway..?"};
        QTest::newRow("text before the first title is ignored")
            << "notes of the program\n<_1.0.0.0_>\n<:a:>\n" << QStringList{"01000000"} << QStringList{};
        QTest::newRow("broken title mark in a text line abandons the section")
            << "<_1.0.0.0_>\n<:a:>\nok\n<_>\n<_2.0.0.0_>\n<:b:>\n" << QStringList{"02000000"}
            << QStringList{"Invalid Section ID Numbers - format example: <_nn.nn.nn.nn_>"};
        QTest::newRow("key part above 99: the section is skipped")
            << "<_1.0.0.0_>\n<:a:>\nx\n<_100.0.0.0_>\n<:b:>\ny\n<_2.0.0.0_>\n<:c:>\n"
            << QStringList{"01000000", "02000000"} << QStringList{"Input Was: ''<_100.0.0.0_>''"};
        QTest::newRow("key text not well formed, first section: not kept under 0.0.0.0")
            << "<_5.5.5_>\n<:a:>\nx\n" << QStringList{} << QStringList{"Section ID Numbers"};
        // One question for the whole file: it names the first bad line and
        // counts them all.
        QTest::newRow("three bad lines: one question")
            << "<_1.0.0.0_>\n<:a:>\nx\n<_2.0.0.0_>\nno reference\n<_>\n<_3.0.0.0_>\n<:c:>\nab_>\n<_4.0.0.0_>\n<::>\n"
            << QStringList{"01000000", "04000000"}
            << QStringList{"Format Error on Line Number (5)  \r\nInvalid Reference Line - format example: <:your refence text:>\r\n"
                           "Input Was: ''no reference''\r\nNumber of valid sections added: (2)\r\n"
                           "Number of lines that could not be read: (3)\r\nContinue Anyway..?"};
        // Too long and with a title mark: two faults, one line that could not be read.
        QTest::newRow("a line with two faults counts once")
            << "<_1.0.0.0_>\n<:a:>\n" + QString(600, u'x') + "_>\n<_2.0.0.0_>\n<:b:>\n" << QStringList{"02000000"}
            << QStringList{"Format Error on Line Number (3)  \r\nInvalid Input Line Size"
                           " - maximum allowed (500) characters.\r\n"
                           "Input Was: ''" + QString(500, u'x') + "''\r\nNumber of valid sections added: (1)\r\n"
                           "Number of lines that could not be read: (1)\r\nContinue Anyway..?"};
    }
    void loadFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, errors);
        vttest::unloadTip();
        for (int i = 0; i < 5; ++i)
            answers::queueKeyed(QStringLiteral("Format Error"), QStringLiteral("Yes"));
        frmTip *tip = loadTip(crlf(file));
        QStringList got;
        for (int n = 1; n <= tip->Notes.count(); ++n)
            got << keyOf(tip, n);
        QCOMPARE(got, keys);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i)
            QVERIFY2(boxes[i].contains(errors[i]), qPrintable(boxes[i]));
        for (const answers::Record &r : answers::asked())
            QCOMPARE(r.question.buttons, QStringList({"Yes", "No"}));
        QCOMPARE(int(NotesState.NoteIndex), tip->Notes.count());
    }

    // Two sections under one key (a file edited by hand, or two merged): a
    // user note moves to the next free number of its section, a system note
    // keeps the later text; one box says what became of them. Saving writes
    // every kept section under its own key and keeps the earlier system
    // section's lines in the file, where the later one now stands: read
    // again, the file gives the same notes.
    void duplicateKeys()
    {
        frmTip *tip = loadTip(crlf(QStringLiteral("<_1.0.0.0_>\n<:sys:>\nolder\n<_1.0.0.1_>\n<:u1:>\nmine\n"
                                                  "<_1.0.0.0_>\n<:sys2:>\nnewer\n<_1.0.0.1_>\n<:u2:>\nalso mine\n")));
        QStringList keys;
        for (int n = 1; n <= tip->Notes.count(); ++n)
            keys << keyOf(tip, n);
        QCOMPARE(keys, QStringList({"01000000", "01000001", "01000002"}));
        QCOMPARE(tip->Notes.item(1), QStringLiteral("01000000<:sys2:>\r\nnewer\r\n"));
        QCOMPARE(tip->Notes.item(2), QStringLiteral("01000001<:u1:>\r\nmine\r\n"));
        QCOMPARE(tip->Notes.item(3), QStringLiteral("01000002<:u2:>\r\nalso mine\r\n"));
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("The rUvuzu file holds 2 sections under a number that an earlier "
                                                     "section already has:\r\n1.0.0.0: the later section was kept\r\n"
                                                     "1.0.0.1 was kept as 1.0.0.2\r\n")),
                 qPrintable(boxes[0]));
        QCOMPARE(answers::asked().first().question.buttons, QStringList({"OK"}));

        tip->seeXNots(1, 0, 0, 0, 0, 0);
        tip->savNots();
        QCOMPARE(vttest::readNotes(), QByteArray("<_1.0.0.0_>\r\n<:sys:>\r\nolder\r\n<_1.0.0.0_>\r\n<:sys2:>\r\nnewer\r\n"
                                                 "<_1.0.0.1_>\r\n<:u1:>\r\nmine\r\n<_1.0.0.2_>\r\n<:u2:>\r\nalso mine\r\n"));
        const QStringList before = {tip->Notes.item(1), tip->Notes.item(2), tip->Notes.item(3)};
        tip = loadTip(vttest::readNotes());
        QCOMPARE(QStringList({tip->Notes.item(1), tip->Notes.item(2), tip->Notes.item(3)}), before);
        QCOMPARE(tip->Notes.count(), 3);
    }

    void emptyLastSectionIsStored()
    {
        frmTip *tip = loadTip(crlf(QStringLiteral("<_1.0.0.0_>\n<:a:>\ntext\n<_2.0.0.0_>\n<::>\n")));
        QCOMPARE(tip->Notes.count(), 2);
        QCOMPARE(tip->Notes.item(2), QStringLiteral("02000000<::>\r\n"));
    }

    void sectionTextLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("cut");
        QTest::newRow("10000 characters whole") << 10000 << false;
        QTest::newRow("10001 characters cut") << 10001 << true;
    }
    void sectionTextLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, cut);
        // Lines of 98 characters and their line breaks, then one line that
        // brings the text to the size; all followed by another section.
        QString text;
        while (size - text.size() > 102)
            text += QString(98, u'x') + QStringLiteral("\r\n");
        text += QString(size - int(text.size()) - 2, u'y') + QStringLiteral("\r\n");
        QCOMPARE(text.size(), size);
        const QString head = QStringLiteral("<_1.0.0.0_>\r\n<:big:>\r\n");
        frmTip *tip = loadTip((head + text + QStringLiteral("<_2.0.0.0_>\r\n<:b:>\r\n")).toLatin1());
        QVERIFY(answers::asked().isEmpty());
        QCOMPARE(tip->Notes.count(), 2);
        const QString stored = tip->Notes.item(1).mid(8 + 7 + 2);
        if (!cut) {
            QCOMPARE(stored, text);
            return;
        }
        QVERIFY(stored.startsWith(text.left(10000)));
        QVERIFY(stored.mid(10000).startsWith(QStringLiteral("\r\nErrot at line number (")));
        QVERIFY(stored.endsWith(QStringLiteral("To reduce memory usage - text was truncated to 10000 characters per section.")));
        QVERIFY(tip->noteMax >= tip->Notes.item(1).size() + 10);
    }

    void lineLimit()
    {
        for (int len : {500, 501}) {
            answers::reset();
            answers::queue(QStringLiteral("Yes"));
            frmTip *tip = loadTip(crlf(QStringLiteral("<_1.0.0.0_>\n<:a:>\n") + QString(len, u'z') + u'\n'));
            if (len == 500) {
                QVERIFY(answers::asked().isEmpty());
                QCOMPARE(tip->Notes.count(), 1);
            } else {
                QCOMPARE(answers::asked().size(), 1);
                QVERIFY(answers::last().question.text.contains(
                    QStringLiteral("Invalid Input Line Size - maximum allowed (500) characters.")));
                // The long line was its section's last: the part before it is kept.
                QCOMPARE(tip->Notes.item(1), QStringLiteral("01000000<:a:>\r\n"));
            }
        }
    }

    void missingFileGivesTheExplanatoryNote()
    {
        frmTip *tip = loadTip(QByteArray());
        QCOMPARE(tip->Notes.count(), 1);
        QVERIFY(tip->Notes.item(1).startsWith(QStringLiteral("00000000<:Error - rUvuzu file missing:>\r\nHelp rUvuzu file is mising...")));
        QVERIFY(tip->Notes.item(1).contains(programFolder()));
        QVERIFY(!NotesState.StoreDirty);
    }

    // Read as code page 1252 or as UTF-8, shown, stored and saved: the same bytes.
    void savedBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("code page 1252") << QByteArray("<_1.0.0.0_>\r\n<:Caf\xe9:>\r\nd\xe9j\xe0 vu\xa0!\r\n\r\n<_1.0.0.2_>\r\n<::>\r\n\x80 five\r\n");
        QTest::newRow("UTF-8") << QByteArray("<_1.0.0.0_>\r\n<:Caf\xc3\xa9:>\r\n\xe2\x82\xac \xce\xa9\r\n");
    }
    void savedBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        frmTip *tip = loadTip(bytes);
        tip->seeXNots(1, 0, 0, 0, 0, 0);
        tip->savNots();
        QVERIFY(answers::asked().isEmpty());
        QCOMPARE(vttest::readNotes(), bytes);
        QVERIFY(!NotesState.StoreDirty);
    }

    void newNoteGetsItsFinalLineBreak()
    {
        frmTip *tip = loadTip("<_1.0.0.0_>\r\n<:a:>\r\nsystem\r\n");
        tip->seeXNots(1, 0, 0, 0, 0, 0);
        tip->cmdEdit_Click(0); // Add: 1.0.0.1, editing on
        QCOMPARE(NotesState.NoteKeyText, QStringLiteral("1.0.0.1"));
        tip->txtNotex->setPlainText(QStringLiteral("mine"));
        tip->cmdEdit_Click(4); // Save
        QCOMPARE(vttest::readNotes(), QByteArray("<_1.0.0.0_>\r\n<:a:>\r\nsystem\r\n<_1.0.0.1_>\r\n"
                                                 "<:New User Reference Added {1.0.0.1}:>\r\nmine\r\n"));
    }

    // A notes file edited by hand keeps its own form when a note is added
    // and saved: the lines before the first section, lines the reader could
    // not take, its line ends (the new section gets those of the first
    // line), a byte order mark, a last line without a line end, and a
    // section too long to show whole. The new note is added after the last
    // section, so the file is the original bytes with the new section after.
    void handEditedFileKeepsItsForm_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("lineEnd");
        QString big;
        for (int i = 0; i < 120; ++i)
            big += QString(98, u'x') + u'\n';
        QTest::newRow("comment before the first section, LF")
            << QByteArray("# my notes, edited by hand\n\n<_5.0.0.0_>\n<:five:>\nsystem five\n") << QByteArray("\n");
        QTest::newRow("comment before the first section, CR LF")
            << QByteArray("; kept\r\n<_4.0.0.0_>\r\n<:four:>\r\nfour\r\n<_5.0.0.0_>\r\n<:five:>\r\nfive\r\n")
            << QByteArray("\r\n");
        QTest::newRow("mixed line ends, LF first")
            << QByteArray("# c\n<_4.0.0.0_>\r\n<:four:>\r\nfour\n<_5.0.0.0_>\n<:five:>\r\nfive\r\n") << QByteArray("\n");
        QTest::newRow("mixed line ends, CR LF first")
            << QByteArray("<_4.0.0.0_>\r\n<:four:>\nfour\n\n<_5.0.0.0_>\n<:five:>\nfive\n") << QByteArray("\r\n");
        QTest::newRow("lines the reader skips between sections")
            << QByteArray("<_4.0.0.0_>\n<:four:>\nfour\n<_4.5_>\nnot a note\n<_4.0.0.9_>\nno reference line\n"
                          "<_5.0.0.0_>\n<:five:>\nfive\n")
            << QByteArray("\n");
        QTest::newRow("no line end after the last line")
            << QByteArray("# c\n<_5.0.0.0_>\n<:five:>\nlast line") << QByteArray("\n");
        QTest::newRow("byte order mark, UTF-8")
            << QByteArray("\xEF\xBB\xBF# caf\xC3\xA9\n<_5.0.0.0_>\n<:five:>\n\xE2\x82\xAC\n") << QByteArray("\n");
        QTest::newRow("a section too long to show whole")
            << QByteArray("<_4.0.0.0_>\n<:big:>\n" + big.toLatin1() + "<_5.0.0.0_>\n<:five:>\nfive\n")
            << QByteArray("\n");
    }
    void handEditedFileKeepsItsForm()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, lineEnd);
        frmTip *tip = loadTip(file);
        QStringList before;
        for (int n = 1; n <= tip->Notes.count(); ++n)
            before << tip->Notes.item(n);
        tip->seeXNots(5, 0, 0, 0, 0, 0);
        tip->cmdEdit_Click(0); // Add: 5.0.0.1, after the last section
        QCOMPARE(NotesState.NoteKeyText, QStringLiteral("5.0.0.1"));
        tip->txtNotex->setPlainText(QStringLiteral("mine"));
        tip->cmdEdit_Click(4); // Save
        QVERIFY(!NotesState.StoreDirty);
        const QByteArray section = "<_5.0.0.1_>" + lineEnd + "<:New User Reference Added {5.0.0.1}:>" + lineEnd
            + "mine" + lineEnd;
        QCOMPARE(vttest::readNotes(), file + (file.endsWith('\n') ? QByteArray() : lineEnd) + section);

        // Read again, it gives the same notes and the new one.
        tip = loadTip(vttest::readNotes());
        QStringList after;
        for (int n = 1; n <= tip->Notes.count(); ++n)
            after << tip->Notes.item(n);
        QCOMPARE(after, before << QStringLiteral("05000001<:New User Reference Added {5.0.0.1}:>\r\nmine\r\n"));
    }

    // The file as the program ships it saves exactly as it always did: the
    // store written whole in CR LF, which is the file and the new section.
    void shippedFileSavesAsBefore()
    {
        QFile shipped(resourcesFolder() + QStringLiteral("/vantnots.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray bytes = shipped.readAll();
        frmTip *tip = loadTip(bytes);
        QVERIFY(answers::asked().isEmpty());
        tip->seeXNots(90, 1, 0, 0, 0, 0);
        tip->cmdEdit_Click(0);
        QCOMPARE(NotesState.NoteKeyText, QStringLiteral("90.1.0.1"));
        tip->txtNotex->setPlainText(QStringLiteral("mine"));
        tip->cmdEdit_Click(4);
        const QByteArray saved = vttest::readNotes();
        QCOMPARE(saved, bytes + "<_90.1.0.1_>\r\n<:New User Reference Added {90.1.0.1}:>\r\nmine\r\n");
        QCOMPARE(saved, encodeNotes(tip->notesText(), false));
    }

    // Changed and deleted notes of a file edited by hand: a changed note is
    // written in the file's line ends, the lines the reader skipped after a
    // deleted note stay where they stood.
    void changedNotesKeepTheFilesForm()
    {
        frmTip *tip = loadTip("# mine\n<_5.0.0.0_>\n<:five:>\nfive\n<_5.0.0.1_>\n<:u1:>\nfirst\n"
                              "<_5.0.0.9_>\nno reference here\n<_5.0.0.2_>\n<:u2:>\nsecond\n");
        tip->seeXNots(5, 0, 0, 1, 0, 0);
        tip->cmdEdit_Click(2); // Delete
        tip->seeXNots(5, 0, 0, 2, 0, 0);
        tip->cmdEdit_Click(1); // Edit
        tip->txtNotex->setPlainText(QStringLiteral("changed\nover two lines"));
        tip->cmdEdit_Click(4);
        QCOMPARE(vttest::readNotes(), QByteArray("# mine\n<_5.0.0.0_>\n<:five:>\nfive\n<_5.0.0.9_>\nno reference here\n"
                                                 "<_5.0.0.2_>\n<:u2:>\nchanged\nover two lines\n"));
    }

    // Another writer (another copy of the program, or a hand edit) changes
    // the notes file after this copy read it; this copy then saves its own
    // changes. The file on disk now gets exactly those changes: every other
    // note and line stays as the other writer left it. A note both changed
    // is asked about, and the default keeps the file's.
    void otherWritersChangesStay_data()
    {
        QTest::addColumn<QStringList>("steps"); // this copy's, before the file changes
        QTest::addColumn<QByteArray>("disk");   // the file as the other writer left it
        QTest::addColumn<QString>("answer");    // to the question about a note both changed
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("asked");     // the question's start; empty: none

        const QByteArray theirs = "<_5.0.0.2_>\n<:New User Reference Added {5.0.0.2}:>\ntheirs\n";
        const QByteArray six = "<_6.0.0.0_>";
        QTest::newRow("both added a note after one note: this copy's takes the next free number")
            << QStringList{"add 5.0.0.1 mine"} << based(six, theirs + six) << QString()
            << based(six, theirs + "<_5.0.0.3_>\n<:New User Reference Added {5.0.0.2}:>\nmine\n" + six) << QString();
        const QByteArray seven = "; added by hand\n<_7.0.0.0_>\n<:seven:>\nby hand\n";
        QTest::newRow("a section added by hand stays; this copy's new note goes in")
            << QStringList{"add 6.0.0.1 mine"} << kBase + seven << QString()
            << kBase + "; added by hand\n<_6.0.0.2_>\n<:New User Reference Added {6.0.0.2}:>\nmine\n"
                       "<_7.0.0.0_>\n<:seven:>\nby hand\n"
            << QString();
        QTest::newRow("a changed note, a deleted note and a new one, each where the other writer left the rest")
            << QStringList{"edit 5.0.0.1 changed|here", "delete 6.0.0.1", "add 5.0.0.1 new"}
            << based("five\n", "five, edited by hand\n") + "<_8.0.0.0_>\n<:eight:>\neight\n" << QString()
            << QByteArray("# my notes\n<_5.0.0.0_>\n<:five:>\nfive, edited by hand\n<_5.0.0.1_>\n<:u1:>\nchanged\nhere\n"
                          "<_5.0.0.2_>\n<:New User Reference Added {5.0.0.2}:>\nnew\n<_6.0.0.0_>\n<:six:>\nsix\n"
                          "<_8.0.0.0_>\n<:eight:>\neight\n")
            << QString();
        QTest::newRow("a note deleted there and left alone here stays deleted")
            << QStringList{"edit 6.0.0.1 second, changed"} << based("<_5.0.0.1_>\n<:u1:>\nfirst\n", "") << QString()
            << based("<_5.0.0.1_>\n<:u1:>\nfirst\n", "").replace("second", "second, changed") << QString();
        QTest::newRow("the same change on both sides: no question")
            << QStringList{"edit 5.0.0.1 same"} << based("first", "same") << QString() << based("first", "same")
            << QString();
        const QString changedBoth = "rUvuzu {5.0.0.1} has been changed in the rUvuzu file since this copy of Vantrell "
                                    "last read or saved it (another copy has, or someone by hand), and you have "
                                    "changed it here too.\r\n\r\n"
                                    "In the file: u1\r\nYours: u1\r\n\r\n"
                                    "Replace the file's with yours? No keeps the file's.";
        QTest::newRow("both changed one note, unanswered: the file's stays")
            << QStringList{"edit 5.0.0.1 mine"} << based("first", "theirs") << QString() << based("first", "theirs")
            << changedBoth;
        QTest::newRow("both changed one note, answered No: the file's stays")
            << QStringList{"edit 5.0.0.1 mine"} << based("first", "theirs") << QString("No") << based("first", "theirs")
            << changedBoth;
        QTest::newRow("both changed one note, answered Yes: this copy's replaces it")
            << QStringList{"edit 5.0.0.1 mine"} << based("first", "theirs") << QString("Yes") << based("first", "mine")
            << changedBoth;
        QTest::newRow("deleted there, changed here: left out unless asked back")
            << QStringList{"edit 5.0.0.1 mine"} << based("<_5.0.0.1_>\n<:u1:>\nfirst\n", "") << QString()
            << based("<_5.0.0.1_>\n<:u1:>\nfirst\n", "")
            << "rUvuzu {5.0.0.1} has been deleted from the rUvuzu file";
        QTest::newRow("deleted there, changed here, answered Yes: back in its place")
            << QStringList{"edit 5.0.0.1 mine"} << based("<_5.0.0.1_>\n<:u1:>\nfirst\n", "") << QString("Yes")
            << based("first", "mine") << "rUvuzu {5.0.0.1} has been deleted from the rUvuzu file";
        QTest::newRow("changed there, deleted here: the file's stays")
            << QStringList{"delete 5.0.0.1"} << based("first", "theirs") << QString() << based("first", "theirs")
            << "rUvuzu {5.0.0.1} has been changed in the rUvuzu file";
        QTest::newRow("changed there, deleted here, answered Yes: deleted")
            << QStringList{"delete 5.0.0.1"} << based("first", "theirs") << QString("Yes")
            << based("<_5.0.0.1_>\n<:u1:>\nfirst\n", "") << "rUvuzu {5.0.0.1} has been changed in the rUvuzu file";
        // The file's form now is the form kept: its line ends, its byte
        // order mark, a last line without a line end.
        QTest::newRow("the file now in CR LF with a byte order mark: the new note in CR LF")
            << QStringList{"add 6.0.0.1 mine"}
            << QByteArray("\xEF\xBB\xBF" + kBase + "<_7.0.0.0_>\n<:seven:>\nseven").replace("\n", "\r\n")
            << QString()
            << QByteArray("\xEF\xBB\xBF" + kBase + "<_6.0.0.2_>\n<:New User Reference Added {6.0.0.2}:>\nmine\n"
                          "<_7.0.0.0_>\n<:seven:>\nseven").replace("\n", "\r\n")
            << QString();
        // Gone: nothing to merge into; this copy's notes are written whole.
        QTest::newRow("the file removed meanwhile: this copy's notes whole")
            << QStringList{"edit 5.0.0.1 mine"} << QByteArray() << QString() << based("first", "mine") << QString();
    }
    void otherWritersChangesStay()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, disk);
        QFETCH(QString, answer);
        QFETCH(QByteArray, saved);
        QFETCH(QString, asked);
        frmTip *tip = loadTip(kBase);
        doSteps(tip, steps);
        if (disk.isNull())
            QFile::remove(vttest::notesFile());
        else
            vttest::writeNotes(disk);
        if (!answer.isEmpty())
            answers::queueKeyed(QStringLiteral("has been"), answer);
        tip->cmdEdit_Click(4); // Save
        QCOMPARE(vttest::readNotes(), saved);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) {
            QVERIFY2(boxes[0].startsWith(asked), qPrintable(boxes[0]));
            QCOMPARE(answers::last().question.buttons, QStringList({"Yes", "No"}));
            QCOMPARE(answers::last().question.defaultAnswer, QStringLiteral("No"));
        }
        QVERIFY(!NotesState.StoreDirty);
        // The window now holds the file as written: read again, it gives the
        // same notes.
        QStringList held;
        for (int n = 1; n <= tip->Notes.count(); ++n)
            held << tip->Notes.item(n);
        tip = loadTip(saved);
        QStringList read;
        for (int n = 1; n <= tip->Notes.count(); ++n)
            read << tip->Notes.item(n);
        QCOMPARE(held, read);
    }

    // No notes file at start (the window explains that it is missing); the
    // user adds a note, and the file turns up before the save (restored by
    // hand, or written by another copy): it gets the user's note, not the
    // explanation.
    void missingFileBackBeforeTheSave()
    {
        frmTip *tip = loadTip(QByteArray());
        doSteps(tip, {"add 0.0.0.0 mine"});
        vttest::writeNotes(kBase);
        tip->cmdEdit_Click(4); // Save
        QCOMPARE(vttest::readNotes(), QByteArray(kBase).replace("<_5.0.0.0_>", "<_0.0.0.1_>\n<:New User Reference Added "
                                                                             "{0.0.0.1}:>\nmine\n<_5.0.0.0_>"));
        QVERIFY(answers::asked().isEmpty());
    }

    // Another copy holds the notes file while it writes: this copy's save
    // waits, writing nothing meanwhile, and then puts its note into what the
    // other copy wrote.
    void saveWaitsForAnotherCopysSave()
    {
        frmTip *tip = loadTip(kBase);
        doSteps(tip, {"add 5.0.0.1 mine"});
        NotesFileLock other(vttest::notesFile());
        QVERIFY(other.take(0));
        const QByteArray six = "<_6.0.0.0_>";
        const QByteArray theirs = based(six, "<_5.0.0.2_>\n<:New User Reference Added {5.0.0.2}:>\ntheirs\n" + six);
        QByteArray whileHeld;
        QTimer::singleShot(0, [&] {
            whileHeld = vttest::readNotes();
            vttest::writeNotes(theirs);
            other.release();
        });
        tip->cmdEdit_Click(4); // Save
        QCOMPARE(whileHeld, kBase);
        QCOMPARE(vttest::readNotes(),
                 QByteArray(theirs).replace(six, "<_5.0.0.3_>\n<:New User Reference Added {5.0.0.2}:>\nmine\n" + six));
        QVERIFY(answers::asked().isEmpty());
        // The note shown is this copy's, under the number it went to; the
        // other copy's is there too.
        QCOMPARE(NotesState.NoteKeyText, QStringLiteral("5.0.0.3"));
        QCOMPARE(tip->txtNotex->toPlainText(), QStringLiteral("mine\n"));
        tip->seeXNots(5, 0, 0, 2, 0, 0);
        QCOMPARE(tip->txtNotex->toPlainText(), QStringLiteral("theirs\n"));
    }

    // A copy that holds the notes file longer than a save waits: the save
    // asks whether to wait on (by default it gives up, the change kept
    // unsaved); Retry waits again and saves once the other lets go.
    void saveHeldTooLongAsks()
    {
        frmTip *tip = loadTip(kBase);
        doSteps(tip, {"edit 5.0.0.1 mine"});
        NotesFileLock other(vttest::notesFile());
        QVERIFY(other.take(0));
        answers::queueKeyed(QStringLiteral("is writing the rUvuzu file"), QStringLiteral("Retry"));
        QTimer letGo;
        QObject::connect(&letGo, &QTimer::timeout, [&] {
            if (!answers::asked().isEmpty())
                other.release();
        });
        letGo.start(20);
        tip->cmdEdit_Click(4); // Save
        QCOMPARE(answers::asked().size(), 1);
        const answers::Question asked = answers::asked().first().question;
        QCOMPARE(asked.text, QStringLiteral("Another copy of Vantrell is writing the rUvuzu file:\r\n")
                     + vttest::notesFile()
                     + QStringLiteral("\r\n\r\nRetry waits for it again; Cancel leaves your rUvuzu changes unsaved."));
        QCOMPARE(asked.buttons, QStringList({"Retry", "Cancel"}));
        QCOMPARE(asked.defaultAnswer, QStringLiteral("Cancel"));
        QCOMPARE(vttest::readNotes(), based("first", "mine"));
        QVERIFY(!NotesState.StoreDirty);
    }

    void backupNumbering()
    {
        frmTip *tip = loadTip("<_1.0.0.0_>\r\n<::>\r\n");
        tip->chkBackup->setChecked(true);
        QFile::copy(vttest::notesFile(), programFolder() + QStringLiteral("/vantnots001.ini"));
        tip->seeXNots(1, 0, 0, 0, 0, 0);
        tip->savNots();
        tip->savNots();
        QDir dir(programFolder());
        QCOMPARE(dir.entryList({QStringLiteral("vantnots*")}, QDir::Files, QDir::Name),
                 QStringList({"vantnots.ini", "vantnots001.ini", "vantnots002.ini", "vantnots003.ini"}));
        QVERIFY(answers::asked().isEmpty());
    }

    void backupWithoutANotesFileStillSaves()
    {
        frmTip *tip = loadTip(QByteArray());
        tip->chkBackup->setChecked(true);
        tip->seeXNots(0, 0, 0, 0, 0, 0);
        tip->savNots();
        QVERIFY(answers::asked().isEmpty());
        QVERIFY(vttest::readNotes().startsWith("<_0.0.0.0_>\r\n<:Error - rUvuzu file missing:>\r\n"));
        QCOMPARE(QDir(programFolder()).entryList({QStringLiteral("vantnots0*")}, QDir::Files), QStringList());
    }

    void failedSaveReportsWhyAndKeepsTheChange()
    {
        frmTip *tip = loadTip(QByteArray());
        // A folder where the file should be: nothing can be written there.
        QVERIFY(QDir().mkpath(vttest::notesFile()));
        answers::queue(QStringLiteral("OK"));
        tip->savNots();
        QDir(vttest::notesFile()).removeRecursively();
        // With the system's reason, as the CFile boxes give it.
        const QString text = answers::last().question.text;
        QVERIFY2(text.startsWith(QStringLiteral("Error in saving rUvuzu file...!\r\n") + vttest::notesFile() + QStringLiteral("\r\n\r\n"))
                     && text.endsWith(QStringLiteral("(Is a directory)")),
                 qPrintable(text));
        QVERIFY(NotesState.StoreDirty);
    }
};

QTEST_MAIN(TestNotesFile)
#include "tst_notesFile.moc"
