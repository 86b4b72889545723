#include "platform/accessreach.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace vt::accessreach {

namespace {

// The window whose input a widget shares: a pop-up (a menu) takes input only
// while the window it belongs to does.
const QWidget *owningWindow(const QWidget *w)
{
    const QWidget *win = w->window();
    while (win->windowType() == Qt::Popup && win->parentWidget())
        win = win->parentWidget()->window();
    return win;
}

bool within(const QWidget *win, const QWidget *ancestor)
{
    for (const QWidget *p = win; p; p = p->parentWidget())
        if (p == ancestor)
            return true;
    return false;
}

QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == u'&')
            out += text[++i];
    }
    return out;
}

// A button with a menu of its own opens it where Qt's interface does; the
// program's view is for buttons that run a command.
bool hasMenu(const QAbstractButton *b)
{
    if (const auto *pb = qobject_cast<const QPushButton *>(b))
        return pb->menu() != nullptr;
    if (const auto *tb = qobject_cast<const QToolButton *>(b))
        return tb->menu() || (tb->defaultAction() && tb->defaultAction()->menu());
    return false;
}

QAccessible::Role roleOf(const QAbstractButton *b)
{
    if (b->isCheckable())
        return b->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

class ButtonAccess : public QAccessibleWidget {
public:
    explicit ButtonAccess(QAbstractButton *b) : QAccessibleWidget(b, roleOf(b)) {}

    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(object()); }

    QAccessible::Role role() const override { return roleOf(button()); }

    QString text(QAccessible::Text t) const override
    {
        QAbstractButton *b = button();
        switch (t) {
        case QAccessible::Name: {
            QString name = b->accessibleName();
            if (name.isEmpty())
                name = withoutMnemonic(b->text());
            if (name.isEmpty())
                name = b->toolTip();
            return name;
        }
        case QAccessible::Accelerator:
            return QKeySequence::mnemonic(b->text()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton *b = button();
        s.pressed = b->isDown();
        s.checkable = b->isCheckable();
        s.checked = b->isChecked();
        if (const auto *box = qobject_cast<const QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
            s.checkStateMixed = true;
        if (const auto *pb = qobject_cast<const QPushButton *>(b))
            s.defaultButton = pb->isDefault();
        if (blocked(b))
            s.disabled = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        QAbstractButton *b = button();
        if (b->isEnabled() && !blocked(b)) {
            if (b->isCheckable())
                names << toggleAction();
            if (role() != QAccessible::RadioButton)
                names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        QAbstractButton *b = button();
        if (!b->isEnabled() || blocked(b))
            return;
        // Clicked from the event loop, as the mouse clicks it, and only if it
        // is still in reach then: a button that asks a question would
        // otherwise hold the tool's call until the question is answered.
        if (name == pressAction() || name == toggleAction())
            QMetaObject::invokeMethod(
                b,
                [b] {
                    if (b->isEnabled() && !blocked(b))
                        b->click();
                },
                Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *buttonAccess(const QString &className, QObject *object)
{
    auto *b = qobject_cast<QAbstractButton *>(object);
    // Asked once for each class from the object's own up to QObject: answered
    // at the first, so that the whole button is ours or none of it.
    if (!b || className != QLatin1String(object->metaObject()->className()) || hasMenu(b))
        return nullptr;
    return new ButtonAccess(b);
}

} // namespace

bool blocked(const QWidget *w)
{
    if (!w)
        return true;
    const QWidget *win = owningWindow(w);
    if (!win->isEnabled())
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || within(win, modal))
        return false;
    // A window-modal window holds only the windows it belongs to.
    if (modal->windowModality() == Qt::WindowModal) {
        for (const QWidget *p = modal->parentWidget(); p; p = p->parentWidget())
            if (p->window() == win)
                return true;
        return false;
    }
    return true;
}

void install()
{
    static bool installed = false;
    if (installed || !QApplication::instance())
        return;
    installed = true;
    QAccessible::installFactory(buttonAccess);
}

} // namespace vt::accessreach
