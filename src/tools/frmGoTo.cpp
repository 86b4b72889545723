/*
 * Builds a modeless dialog that moves the caret in the active document's rich-text box to a typed
 * line, the start or the end of its text. Three radio buttons pick the target. The line box is
 * enabled only for the line choice, and GO is enabled once the chosen target is complete. Each
 * click and edit runs its handler inside guarded under its own tag. A successful GO moves the
 * caret, gives focus back to the document and unloads the dialog.
 */
#include "tools/frmGoTo.h"

#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "platform/conversions.h"
#include "platform/errors.h"
#include "platform/richtext.h"
#include "shell/frmMDI.h"
#include "shell/modErrMsgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

namespace {
const QString kTitle = QStringLiteral("Vantrell - Go To . . .");
}

// Parenting to the MDI main window keeps the dialog with it, and setModal(false) lets the user
// keep editing while it stays open.
frmGoTo::frmGoTo() : QDialog(frmMDI::instance())
{
    setObjectName(QStringLiteral("frmGoTo"));
    setWindowTitle(QStringLiteral("Go To . . ."));
    setModal(false);

    Frame1 = new QGroupBox(QStringLiteral("Select"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    GotoLine = new QRadioButton(QStringLiteral("&Line"), Frame1);
    GotoLine->setObjectName(QStringLiteral("GotoLine"));
    GotoStart = new QRadioButton(QStringLiteral("&Start"), Frame1);
    GotoStart->setObjectName(QStringLiteral("GotoStart"));
    GoToEnd = new QRadioButton(QStringLiteral("End"), Frame1);
    GoToEnd->setObjectName(QStringLiteral("GoToEnd"));
    auto *options = new QVBoxLayout(Frame1);
    options->addWidget(GotoLine);
    options->addWidget(GotoStart);
    options->addWidget(GoToEnd);

    Label1 = new QLabel(QStringLiteral("Line:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtGo = new QLineEdit(this);
    txtGo->setObjectName(QStringLiteral("txtGo"));
    txtGo->setAccessibleName(QStringLiteral("Line:"));
    Label1->setBuddy(txtGo);
    cmdGo = new QPushButton(QStringLiteral("&GO"), this);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0, 3, 1);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(txtGo, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdGo);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 2, 1);

    // on connects a button's clicked signal to a member handler, so each handler runs inside
    // guarded under the tag given here.
    const auto on = [this](QAbstractButton *b, const char *where, void (frmGoTo::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, where, handler] { guarded(QString::fromLatin1(where), [this, handler] { (this->*handler)(); }); });
    };
    on(GotoLine, "frmGoTo/GotoLine_Click", &frmGoTo::GotoLine_Click);
    on(GotoStart, "frmGoTo/GotoStart_Click", &frmGoTo::GotoStart_Click);
    on(GoToEnd, "frmGoTo/GoToEnd_Click", &frmGoTo::GoToEnd_Click);
    on(cmdGo, "frmGoTo/cmdGo_Click", &frmGoTo::cmdGo_Click);
    on(cmdClose, "frmGoTo/cmdClose_Click", &frmGoTo::cmdClose_Click);
    connect(txtGo, &QLineEdit::textChanged, this,
            [this] { guarded(QStringLiteral("frmGoTo/txtGo_Change"), [this] { txtGo_Change(); }); });
}

// Child widgets are deleted later by the base destructor, so txtGo's connections are dropped first
// to keep a late textChanged from calling txtGo_Change on a half-destroyed dialog.
frmGoTo::~frmGoTo() { disconnect(txtGo, nullptr, this, nullptr); }

void frmGoTo::Form_Load()
{
    // setChecked does not emit clicked, so the handler is called directly to run the same enable
    // and focus steps.
    GotoLine->setChecked(true);
    GotoLine_Click();
}

void frmGoTo::GotoLine_Click()
{
    txtGo->setEnabled(true);
    txtGo_Change();
    // The line number is what the user types next (the window takes the
    // focus on its line box as it opens, too).
    txtGo->setFocus();
}

void frmGoTo::GotoStart_Click()
{
    // Start and End need no number, so the box is greyed out and txtGo_Change then enables GO
    // whatever its text.
    txtGo->setEnabled(false);
    txtGo_Change();
}

void frmGoTo::GoToEnd_Click()
{
    txtGo->setEnabled(false);
    txtGo_Change();
}

// Line mode with an empty box disables GO, while line mode with "7", or Start or End with any
// text, enables it.
void frmGoTo::txtGo_Change() { cmdGo->setEnabled(!txtGo->isEnabled() || !txtGo->text().isEmpty()); }

void frmGoTo::cmdGo_Click()
{
    frmDocument *doc = ActiveForm();
    if (!doc) {
        // The CFile went away while the dialog stayed open.
        shoMsgBox(QStringLiteral("No Open CFile !"), QStringLiteral("Jotrix"), true);
        return;
    }
    RichTextBox *box = doc->rtfText;
    if (GotoLine->isChecked()) {
        int32_t n = 0;
        try {
            // The user's locale first (a decimal comma where that is the
            // custom), then the plain notation.
            const QString text = txtGo->text().trimmed();
            bool ok = false;
            double value = QLocale().toDouble(text, &ok);
            if (!ok)
                value = CDbl(text);
            // For example, "12" gives n = 11, the zero-based line passed to LineIndex, and "0"
            // gives -1. "-4" gives -5, which is rejected below.
            n = CLng(value - 1);
        } catch (const RtError &e) {
            if (e.number == 13)
                shoMsgBox(QStringLiteral("Not a line number !"), kTitle, true);
            // Any other failure (a number out of range) ends the click quietly.
            return;
        }
        // -1 asks for the line holding the caret; any lower number names no line.
        const int pos = n < -1 ? -1 : box->LineIndex(n);
        if (pos < 0) {
            shoMsgBox(QStringLiteral("Invalid line!"), kTitle, true);
            return;
        }
        box->SetSelStart(pos);
    } else if (GotoStart->isChecked()) {
        box->SetSelStart(0);
    } else {
        // A selection start of TextLength places the caret after the last character.
        box->SetSelStart(box->TextLength());
    }
    // Focus goes back to the document before unload, so typing continues at the new caret.
    box->setFocus();
    unload();
}

void frmGoTo::cmdClose_Click() { unload(); }

void frmGoTo::closeEvent(QCloseEvent *e) { handleClose(e); }

// Escape takes the same unload path as the Close button instead of QDialog's default hide.
void frmGoTo::reject() { cmdClose_Click(); }

} // namespace vt
