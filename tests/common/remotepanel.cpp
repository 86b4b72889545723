/*
 * Helpers for the panel tests: the box texts with the notes' own left out, and Shoot mode switched
 * on from the panel's key.
 */
#include "common/remotepanel.h"

#include "common/cfilefixture.h"
#include "remote/frmRemCtr.h"
#include "shell/modNeighbours.h"

#include <QPushButton>
#include <QTest>

namespace vttest {

QStringList boxTextsButNotes()
{
    QStringList out;
    for (const QString &t : boxTexts())
        if (!t.contains(QLatin1String("rUvuzu")))
            out << t;
    return out;
}

bool shootModeFromPanel(vt::frmRemCtr *panel)
{
    panel->RefreshCFile();
    panel->show();
    panel->activateWindow();
    // Without an active window the key is never clicked and the answer is false.
    if (!QTest::qWaitForWindowActive(panel))
        return false;
    panel->cmdCapMode[1]->click();
    return vt::RxRoute[1];
}

} // namespace vttest
