// The chronograph setup window against the
// simulated chronograph on the terminal window's link port.

#include <QTest>

#include "chrono/modCroLnk.h"
#include "chrono/modCroStatus.h"
#include "chrono/modCroTmr.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/msgbox.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "remote/frmCroSetup.h"
#include "serial/frmTerminal.h"
#include "serial/modSerialNbr.h"
#include "shell/modBusy.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "sim/kt4sim.h"
#include "common/simline.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace vt;

class TestCroSetup : public QObject {
    Q_OBJECT
    sim::Kt4Sim sim_;
    // The terminal window that startSimLine hands back; closeSimLine gets it again in
    // cleanupTestCase.
    frmTerminal *term_ = nullptr;

    // Reads the status into CroSta first, so that seeCroStat shows what the unit holds now; most
    // tests start here.
    frmCroSetup *form()
    {
        getCroStatus();
        frmCroSetup *f = frmCroSetup::get();
        f->seeCroStat();
        f->setChkOpts();
        return f;
    }
    // Reads the status again after a change, so the test checks what the unit holds and not just
    // what the window shows.
    bool readStatus()
    {
        getCroStatus();
        return CroSta.croStaOk;
    }
    // The text of the last box the program showed.
    static QString lastBox() { return answers::last().question.text; }

private slots:
    void initTestCase()
    {
        QString why;
        // The simulated line is started once for all tests; if it fails, why holds the reason
        // shown.
        QVERIFY2(vttest::startSimLine(sim_, term_, &why), qPrintable(why));
    }
    void cleanupTestCase()
    {
        // The window is unloaded before the line it talks over is closed.
        if (frmCroSetup::isLoaded())
            frmCroSetup::instance()->unload(vbFormCode);
        vttest::closeSimLine(term_);
    }
    void init()
    {
        vttest::freshLinkCase(sim_);
        answers::reset();
        // Unloading here makes each test's form() build the window from that test's status.
        if (frmCroSetup::isLoaded())
            frmCroSetup::instance()->unload(vbFormCode);
    }

    void statusDisplay()
    {
        // Set before form(), so the status read picks up 9.12.
        sim_.unit().battery = 9.12;
        frmCroSetup *f = form();
        QVERIFY(CroSta.croStaOk);
        // The remaining checks are the simulator's default settings as they come out of one status
        // read.
        QCOMPARE(f->txtSnsLevel->text(), QStringLiteral("50"));
        QVERIFY(f->optUnitsUM[0]->isChecked() && !f->optUnitsUM[1]->isChecked());
        QVERIFY(!f->chkUnitsTC->isChecked());
        QCOMPARE(f->labBatVal->text(), QStringLiteral("9.12"));
        QCOMPARE(f->txtCurPos[0]->text(), QString::number(CroSta.croCurPos));
        QCOMPARE(f->txtCurPos[1]->text(), QStringLiteral("2"));
        QCOMPARE(f->txtCurPos[2]->text(), QStringLiteral("1"));
        QCOMPARE(f->txtStrSize[1]->text(), QStringLiteral("10"));
        QCOMPARE(f->txtStrSize[0]->text(), QStringLiteral("16"));
        QCOMPARE(f->txtPwrDwn[1]->text(), QStringLiteral("1"));
        QCOMPARE(f->txtPwrDwn[0]->text(), QStringLiteral("30"));
        QVERIFY(f->pbxWait->isHidden());
        // Once the status read is over, the link's croMenVal is back at 0.
        QCOMPARE(CroLnk.croMenVal, int16_t(0));
    }

    // Each switch and ON/OFF cell, changed by its control and read back by
    // the next status.
    void switchesAndCells()
    {
        // Each control's second choice is clicked, which differs from the default read above.
        frmCroSetup *f = form();
        f->optSnsOnOff[1]->click();
        f->optArcOnOff[1]->click();
        f->optRFirOnOff[1]->click();
        f->optUnitsUM[1]->click();
        f->chkUnitsTC->click();
        f->chkPwrDwnOn->click();
        f->chkMemAlarm->click();
        f->chkExprtMod->click();
        QCOMPARE(answers::asked().size(), 0);
        // getFrmStat is false because each click already sent its change; closeQuestion shows that
        // a box changed without its handler leaves it true.
        QVERIFY(!f->getFrmStat());
        QVERIFY(readStatus());
        // The power-down box started checked, so its click turns power-down off.
        QVERIFY(CroSta.croSnsOn && CroSta.croArcOn && CroSta.croRFirOn && !CroSta.croPwrDwnOn);
        QCOMPARE(CroSta.croVelUnits, QStringLiteral("m/s"));
        QCOMPARE(CroSta.croTmpUnits, QStringLiteral("cel"));
        QVERIFY(sim_.unit().memAlarm && sim_.unit().expert);
        // And back.
        f->seeCroStat();
        f->optSnsOnOff[0]->click();
        f->optUnitsUM[0]->click();
        QVERIFY(readStatus());
        QVERIFY(!CroSta.croSnsOn);
        QCOMPARE(CroSta.croVelUnits, QStringLiteral("f/s"));
    }

    void boxEqualToRecordSendsNothing()
    {
        frmCroSetup *f = form();
        // Everything received before this point is dropped, so only what the handlers below send
        // is checked.
        sim_.clearReceived();
        f->chkMemAlarm->setChecked(CroSta.croMemAlarm);
        f->chkMemAlarm_Click();
        f->optSnsOnOff_Click(CroSta.croSnsOn ? 1 : 0);
        f->chkSndLogs[0]->setChecked(CroSta.croCapLog);
        f->chkSndLogs_Click(0);
        // Gives any bytes sent to the simulator time to arrive before the check that nothing came.
        QTest::qWait(50);
        QVERIFY(sim_.received().isEmpty());
    }

    void sendLogs()
    {
        frmCroSetup *f = form();
        QVERIFY(!CroSta.croStaLog);
        f->chkSndLogs[2]->click();
        QVERIFY(sim_.unit().staLog && CroSta.croStaLog && f->chkSndLogs[2]->isChecked());
    }

    void sensorLevelStaysWithinRange()
    {
        frmCroSetup *f = form();
        // One step down goes from 50 to 45, so each step is 5.
        f->cmdSnsUpDwn[1]->click();
        QCOMPARE(f->txtSnsLevel->text(), QStringLiteral("45"));
        // Twelve steps up from 45 would give 105; the level stops at 100 without showing a box.
        for (int i = 0; i < 12; ++i)
            f->cmdSnsUpDwn[0]->click();
        QCOMPARE(CroSta.croSnsLev, int16_t(100));
        QCOMPARE(answers::asked().size(), 0);
        f->cmdReset->click();
        QVERIFY(readStatus());
        QCOMPARE(CroSta.croSnsLev, int16_t(50));
    }

    void powerDownTarget_data()
    {
        QTest::addColumn<int>("hrs");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("target");
        // Targets are hours*100+minutes: dir 0 raises by one hour, 1:30 becoming 230.
        QTest::newRow("up") << 1 << 30 << 0 << 230;
        QTest::newRow("up to three keeps 51") << 2 << 51 << 0 << 351;
        // Raising is capped at 3:51, so 2:59 becomes 351 with its minutes cut, and 2:51 or 3:51
        // give 351 too.
        QTest::newRow("up to three cuts 59") << 2 << 59 << 0 << 351;
        QTest::newRow("at three") << 3 << 51 << 0 << 351;
        // dir 1 lowers by one hour, 1:59 giving 59; at zero hours 0:10 stays 10.
        QTest::newRow("down") << 1 << 59 << 1 << 59;
        QTest::newRow("down at zero") << 0 << 10 << 1 << 10;
    }
    void powerDownTarget()
    {
        QFETCH(int, hrs);
        QFETCH(int, min);
        QFETCH(int, dir);
        QFETCH(int, target);
        QCOMPARE(int(fixPwrDwn(int16_t(hrs), int16_t(min), int16_t(dir))), target);
    }

    // Raised from 2:58: the unit ends at 3:51, not beyond what it holds.
    void powerDownRaisedAtThreeHours()
    {
        sim_.unit().pwrDownHrs = 2;
        sim_.unit().pwrDownMin = 58;
        frmCroSetup *f = form();
        // A raise from 2:58 must go no further than 3:51, with no box.
        f->cmdPwrDwn[0]->click();
        QCOMPARE(answers::asked().size(), 0);
        QVERIFY(readStatus());
        QCOMPARE(CroSta.croPwrDwnHrs, int16_t(3));
        QCOMPARE(CroSta.croPwrDwnMin, int16_t(51));
        // One more hour up is already there: nothing is stepped.
        f->seeCroStat();
        f->cmdPwrDwn[0]->click();
        QVERIFY(readStatus());
        QCOMPARE(CroSta.croPwrDwnHrs * 100 + CroSta.croPwrDwnMin, 351);
        // One minute down.
        f->cmdPwrDwn[3]->click();
        QCOMPARE(f->txtPwrDwn[0]->text(), QStringLiteral("50"));
    }

    void stringSizeSteps()
    {
        frmCroSetup *f = form();
        QList<int> seen;
        // Button [1] steps the folder's string count down, from the 10 read to 8 on the first
        // click, and each new pair must pass fixStrSize.
        for (int i = 0; i < 9; ++i) {
            f->cmdStrSizUpDwn[1]->click();
            QVERIFY(fixStrSize(CroSta.croStrsFol, CroSta.croShtsStr, CroSta.croCurStr));
            seen << CroSta.croStrsFol;
        }
        // Nine steps back up end at 40; seen must hold both the low end 4 and the high end 40.
        for (int i = 0; i < 9; ++i) {
            f->cmdStrSizUpDwn[0]->click();
            seen << CroSta.croStrsFol;
        }
        QCOMPARE(answers::asked().size(), 0);
        QCOMPARE(seen.first(), 8);
        QVERIFY(seen.contains(4) && seen.contains(40));
        QVERIFY(readStatus());
        QCOMPARE(CroSta.croStrsFol, int16_t(40));
        QCOMPARE(f->txtStrSize[1]->text(), QStringLiteral("40"));
        QCOMPARE(f->labMaxDatVal[1]->text(), QStringLiteral("40"));
        // Pairs that fixStrSize turns down, one with too many strings for 3 shots and one with 4
        // strings for 40 shots.
        QVERIFY(!fixStrSize(12, 3, 1));
        QVERIFY(!fixStrSize(4, 40, 5));
    }

    // A setting changed on the unit itself after the window read it: a step
    // key finds the unit's value differs from the window's and says it failed
    // rather than stepping on from a value the user never saw; the unit keeps
    // its value and the record the one read.
    void stepOnAValueChangedAtTheUnit_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("atUnit");
        QTest::addColumn<QString>("item");
        // button is the key's object name; cell picks the value compared, as set out in the two
        // lambdas below; atUnit is the new value put at the unit, in the same hundreds form, e.g.
        // 145 for 1 hour 45 minutes.
        QTest::newRow("sensor level up") << "cmdSnsUpDwn_0" << 102 << 70 << "Sensor Level";
        QTest::newRow("sensor level down") << "cmdSnsUpDwn_1" << 102 << 30 << "Sensor Level";
        QTest::newRow("power-down minute") << "cmdPwrDwn_2" << 253 << 145 << "Power Down Time";
        QTest::newRow("power-down hour") << "cmdPwrDwn_1" << 253 << 200 << "Power Down Time";
        QTest::newRow("string size") << "cmdStrSizUpDwn_0" << 220 << 2008 << "String Size";
    }
    void stepOnAValueChangedAtTheUnit()
    {
        QFETCH(QString, button);
        QFETCH(int, cell);
        QFETCH(int, atUnit);
        QFETCH(QString, item);
        sim::Unit &u = sim_.unit();
        // Cell 102 gives the sensor level, 253 the power-down time as hours*100+minutes, and any
        // other cell the string size as strings*100+shots.
        const auto unitValue = [&u](int c) {
            return c == 102 ? u.sensLevel : c == 253 ? u.pwrDownHrs * 100 + u.pwrDownMin : u.maxStr * 100 + u.maxSho;
        };
        const auto recordValue = [](int c) {
            return c == 102 ? int(CroSta.croSnsLev)
                : c == 253  ? CroSta.croPwrDwnHrs * 100 + CroSta.croPwrDwnMin
                            : CroSta.croStrsFol * 100 + CroSta.croShtsStr;
        };
        frmCroSetup *f = form();
        const int read = recordValue(cell);
        // The value read must match the unit and differ from atUnit, otherwise the test would
        // prove nothing.
        QVERIFY(read != atUnit && unitValue(cell) == read);
        // Changed with the unit's own keys.
        if (cell == 102) {
            u.sensLevel = atUnit;
        } else if (cell == 253) {
            u.pwrDownHrs = atUnit / 100;
            u.pwrDownMin = atUnit % 100;
        } else {
            u.maxStr = atUnit / 100;
            u.maxSho = atUnit % 100;
        }
        sim_.clearReceived();
        // The key is found by its object name, e.g. "cmdPwrDwn_2".
        auto *key = f->findChild<QPushButton *>(button);
        QVERIFY(key);
        key->click();

        QCOMPARE(answers::asked().size(), 1);
        QVERIFY2(lastBox().startsWith(QStringLiteral("Failed to change ") + item + QStringLiteral(" ..!")),
                 qPrintable(lastBox()));
        // Neither value step (Ctrl-K, Ctrl-O) went to the unit.
        QVERIFY2(!sim_.received().contains('\x0b') && !sim_.received().contains('\x0f'),
                 sim_.received().toHex(' ').constData());
        // The unit keeps the value set there, and the record the one read before.
        QCOMPARE(unitValue(cell), atUnit);
        QCOMPARE(recordValue(cell), read);
        QCOMPARE(CroLnk.croMenVal, int16_t(0));
        // The setup frame is enabled again and the wait box hidden, so the window can still be
        // used.
        QVERIFY(f->fraRE3Setup->isEnabled() && f->pbxWait->isHidden());
    }

    void silentUnitKeepsFormUsable()
    {
        frmCroSetup *f = form();
        // mute makes the simulator answer nothing at all.
        sim_.options().mute = true;
        f->optModDSM[1]->click();
        QVERIFY(lastBox().startsWith(QStringLiteral("Failed to change Data/Stats Mode ..!")));
        // A failed mode change leaves croPrmKind at 0.
        QCOMPARE(CroLnk.croPrmKind, int16_t(0));
        QVERIFY(f->fraRE3Setup->isEnabled() && f->pbxWait->isHidden());
        f->optSnsOnOff[1]->click();
        QVERIFY(lastBox().startsWith(QStringLiteral("Failed to set Sensors On ..!")));
        // The failed set puts the option back on the choice the unit holds.
        QVERIFY(!f->optSnsOnOff[1]->isChecked() && f->optSnsOnOff[0]->isChecked());
        f->cmdGetStatus->click();
        QVERIFY(lastBox().startsWith(QStringLiteral("Failed to retrieve KT4 Status..!")));
        QVERIFY(f->fraRE3Setup->isEnabled());
    }

    void positionFailureNamesStep_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("silent");
        QTest::addColumn<QString>("item");
        // silentKeys is the key the simulator ignores, so the step it belongs to fails; the box
        // must name that step.
        QTest::newRow("folder down") << 4 << QByteArray("\x0f") << QStringLiteral("(3)Folder Position");
        QTest::newRow("folder up") << 5 << QByteArray("\x0b") << QStringLiteral("(3)Folder Position");
        QTest::newRow("shot, D silent") << 0 << QByteArray("D") << QStringLiteral("(2)Shot Position");
    }
    void positionFailureNamesStep()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, silent);
        QFETCH(QString, item);
        frmCroSetup *f = form();
        sim_.options().silentKeys = silent;
        f->cmdCurPosUpDwn[index]->click();
        QCOMPARE(lastBox(), QStringLiteral("Failed to change ") + item
                     + QStringLiteral(" ..!\r\nThere was no response from KT4 Chronograph.  \r\n"
                                      "Check your setup or connections."));
        // After the failure the key and the frame are enabled again.
        QVERIFY(f->cmdCurPosUpDwn[index]->isEnabled() && f->fraRE3Setup->isEnabled());
    }

    void positionKeyMoves()
    {
        frmCroSetup *f = form();
        f->cmdCurPosUpDwn[2]->click();
        QCOMPARE(answers::asked().size(), 0);
        // cmdCurPosUpDwn[2] moves the shot position shown in txtCurPos[1] from 2 to 3.
        QCOMPARE(f->txtCurPos[1]->text(), QStringLiteral("3"));
    }

    // The close question: Cancel keeps the window, Yes sends what differs.
    void closeQuestion()
    {
        frmCroSetup *f = form();
        QVERIFY(!f->getFrmStat());
        QVERIFY(f->unload(vbFormControlMenu)); // unchanged: no question
        QCOMPARE(answers::asked().size(), 0);
        f = form();
        // Set without calling its handler, so the change is not sent and getFrmStat reports it
        // pending.
        f->chkMemAlarm->setChecked(true);
        QVERIFY(f->getFrmStat());
        answers::queue(QStringLiteral("Cancel"));
        // unload returns false when Cancel keeps the window loaded, and the unit still lacks the
        // change.
        QVERIFY(!f->unload(vbFormControlMenu));
        QCOMPARE(answers::last().question.text,
                 QStringLiteral("Setup has changed!\r\nSend Changes to KT4 Before Closing..?"));
        QCOMPARE(answers::last().question.defaultAnswer, QStringLiteral("Cancel"));
        QVERIFY(!sim_.unit().memAlarm);
        answers::queue(QStringLiteral("Yes"));
        // Yes sends the pending change and then unloads.
        QVERIFY(f->unload(vbFormControlMenu));
        QVERIFY(sim_.unit().memAlarm);
    }
};

QTEST_MAIN(TestCroSetup)
#include "tst_crosetup.moc"
