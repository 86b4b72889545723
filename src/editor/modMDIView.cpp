/*
 * Applies the main window's stored view choices at start-up and keeps the status bar's line
 * counter current. getMDISettings sets each View menu check mark from its stored value, shows or
 * hides the matching bar by that mark, then reads the view mode. A stage number records how far it
 * got, so a failure is reported with that stage. Both counter functions use one grouped number
 * pattern.
 */
#include "editor/modMDIView.h"

#include "platform/conversions.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "shell/frmMDI.h"
#include "shell/modApi.h"
#include "shell/modErrMsgs.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <cmath>

namespace vt {

void getMDISettings()
{
    frmMDI *mdi = frmMDI::instance();
    if (!mdi)
        return;
    int stage = 0;
    // Sets the item's mark from the stored text, falling back to the default's text, and returns
    // the mark so the bar's visibility follows it.
    auto checked = [&](QAction *item, const char *key, bool def) {
        const QString stored = GetSetting(AppTitle, QStringLiteral("frmMDI"), QString::fromLatin1(key), BoolText(def));
        item->setChecked(CBool(stored));
        return item->isChecked();
    };
    Err.Clear();
    if (trapErrors([&] {
            stage = 1;
            mdi->setBandVisible(1, checked(mdi->mnuViewToolbarStandard, "StandardToolbar", true));
            stage = 2;
            mdi->setBandVisible(2, checked(mdi->mnuViewToolbarFormat, "FormatToolbar", true));
            stage = 3;
            mdi->cbrRuler->setVisible(checked(mdi->mnuViewRuler, "Ruler", false));
            stage = 4;
            mdi->SXB->setVisible(checked(mdi->mnuViewStatusBar, "StatusBar", true));
            stage = 11;
            // The leading number, rounded half to even; out of 0..2 is 0.
            const double v = std::nearbyint(Val(GetSetting(AppTitle, QStringLiteral("frmMDI"),
                                                            QStringLiteral("ViewMode"), QStringLiteral("0"))));
            // Example: a stored 2.5 rounds to 2 and is kept, while 3 or -1 become 0.
            const int16_t mode = (v >= 0 && v <= 2) ? int16_t(v) : int16_t(0);
            ViewMode = mode;
            setWrapMode(mode);
            stage = 12;
        }))
        return;
    // Reached only when the block failed; the stage names the setting last begun, for example 3
    // for the ruler.
    errLoc(QStringLiteral("moxMain-soxSettings-") + QString::number(stage));
    Err.Clear();
}

namespace {
// Line numbers grouped in thousands, without leading zeros.
const QString kLinePattern = QStringLiteral("###,###,###,###");
} // namespace

void seeLineCnt(RichTextBox *box)
{
    frmMDI *mdi = frmMDI::instance();
    if (!box || !mdi || !mdi->sxbLines)
        return;
    mdi->sxbLines->setText(QStringLiteral("Line:") + caretLineText(box) + QStringLiteral(" tot:")
                           + Format(box->GetLineCount(), kLinePattern));
}

// LineFromChar(-1) counts lines from 0, so the first line shows as 1.
QString caretLineText(RichTextBox *box) { return Format(box->LineFromChar(-1) + 1, kLinePattern); }

} // namespace vt
