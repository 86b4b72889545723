/*
 * Puts the program's own accessibility interfaces in front of Qt's, so that a tool acting through
 * accessibility can change a control only when the user could. install registers two factories.
 * One gives buttons without a menu a ButtonAccess, which names them, reports their state and
 * clicks them from the event loop. The other wraps Qt's own interface for text boxes, combo boxes,
 * spin boxes, sliders and item views in a ReachAccess, which passes every read through and drops
 * changes while the control is out of reach. Both decide reach with blocked, which follows a
 * pop-up to its window and checks that window against the active modal widget.
 */
#include "platform/accessreach.h"

#include "platform/menutable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <utility>

namespace vt::accessreach {

namespace {

// The window whose input a widget shares: a pop-up (a menu) takes input only
// while the window it belongs to does.
const QWidget *owningWindow(const QWidget *w)
{
    // Follows each pop-up up to the window of its parent, and stops at a window without a parent,
    // even one that is a pop-up; a menu opened from a dialog's button gives the dialog.
    const QWidget *win = w->window();
    while (win->windowType() == Qt::Popup && win->parentWidget())
        win = win->parentWidget()->window();
    return win;
}

// True when ancestor is win itself or any widget on its parent chain, so a window that belongs to
// the modal one counts as inside it.
bool within(const QWidget *win, const QWidget *ancestor)
{
    for (const QWidget *p = win; p; p = p->parentWidget())
        if (p == ancestor)
            return true;
    return false;
}

// A button with a menu of its own opens it where Qt's interface does; the
// program's view is for buttons that run a command.
bool hasMenu(const QAbstractButton *b)
{
    if (const auto *pb = qobject_cast<const QPushButton *>(b))
        return pb->menu() != nullptr;
    // A tool button counts as having a menu also when only its default action carries one.
    if (const auto *tb = qobject_cast<const QToolButton *>(b))
        return tb->menu() || (tb->defaultAction() && tb->defaultAction()->menu());
    return false;
}

// Checkable and auto-exclusive reports as a radio button, checkable alone as a check box, anything
// else as a plain button; role() asks again on each call, so a button made checkable later changes
// role.
QAccessible::Role roleOf(const QAbstractButton *b)
{
    if (b->isCheckable())
        return b->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

// Qt's widget interface for a button, with name, shortcut, state and actions taken from the button
// itself, and every action refused while blocked reports it out of reach.
class ButtonAccess : public QAccessibleWidget {
public:
    explicit ButtonAccess(QAbstractButton *b) : QAccessibleWidget(b, roleOf(b)) {}

    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(object()); }

    QAccessible::Role role() const override { return roleOf(button()); }

    QString text(QAccessible::Text t) const override
    {
        QAbstractButton *b = button();
        switch (t) {
        // The name falls back in order: the accessible name, then the visible text with its
        // mnemonic marks taken out, then the tool tip; it is empty when all three are.
        case QAccessible::Name: {
            QString name = b->accessibleName();
            if (name.isEmpty())
                name = menutable::withoutMnemonics(b->text());
            if (name.isEmpty())
                name = b->toolTip();
            return name;
        }
        case QAccessible::Accelerator:
            // The shortcut comes from the ampersand mark in the text, so "&Save" gives Alt plus S,
            // shown in the platform's own form.
            return QKeySequence::mnemonic(b->text()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton *b = button();
        // Each flag is set from the button, overwriting what the base gave, so checked is also
        // cleared for an unchecked button.
        s.pressed = b->isDown();
        s.checkable = b->isCheckable();
        s.checked = b->isChecked();
        // A tristate check box in its middle state also reports mixed; checked stays as isChecked
        // gives it.
        if (const auto *box = qobject_cast<const QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
            s.checkStateMixed = true;
        if (const auto *pb = qobject_cast<const QPushButton *>(b))
            s.defaultButton = pb->isDefault();
        // Out of reach the button reads as disabled even when it is enabled, matching the actions
        // it then refuses.
        if (blocked(b))
            s.disabled = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        QAbstractButton *b = button();
        // An enabled button in reach offers toggle when checkable and press unless it is a radio
        // button, then the base class's actions; otherwise it offers only the base's.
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
        // Every action, the base class's included, is ignored while the button is disabled or
        // blocked.
        if (!b->isEnabled() || blocked(b))
            return;
        // Clicked from the event loop, as the mouse clicks it, and only if it
        // is still in reach then: a button that asks a question would
        // otherwise hold the tool's call until the question is answered.
        if (name == pressAction() || name == toggleAction())
            QMetaObject::invokeMethod(
                b,
                [b] {
                    // The button is also the context of the queued call, so the click is dropped
                    // if the button is deleted before the event loop gets to it.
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
    // Non-buttons, calls made for a base class's name and buttons with a menu all get null, which
    // leaves them to the other factories.
    auto *b = qobject_cast<QAbstractButton *>(object);
    // Asked once for each class from the object's own up to QObject: answered
    // at the first, so that the whole button is ours or none of it.
    if (!b || className != QLatin1String(object->metaObject()->className()) || hasMenu(b))
        return nullptr;
    return new ButtonAccess(b);
}

// A control whose content or value a tool can change (a text box, a combo
// box, a spin box, a slider, a list) as Qt's own interface shows it, with
// every change refused while the control is out of the user's reach: its
// text, value, selection and actions stay as they are, as the mouse and the
// keys leave them. Reading them stays open.
class ReachAccess : public QAccessibleInterface,
                    public QAccessibleTextInterface,
                    public QAccessibleEditableTextInterface,
                    public QAccessibleValueInterface,
                    public QAccessibleActionInterface,
                    public QAccessibleTableInterface {
public:
    // `qt` is Qt's interface for the same object; the accessibility cache
    // owns and deletes it with this one when the object goes.
    explicit ReachAccess(QAccessibleInterface *qt) : qt_(qt) {}

    // A wrapped object that is not a widget is never in reach, so every change to it is refused.
    bool inReach() const
    {
        const auto *w = qobject_cast<const QWidget *>(qt_->object());
        return w && !blocked(w);
    }

    // The base interface's reads go straight to Qt's interface; only setText and state look at
    // reach.
    bool isValid() const override { return qt_->isValid(); }
    QObject *object() const override { return qt_->object(); }
    QWindow *window() const override { return qt_->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return qt_->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return qt_->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return qt_->childAt(x, y); }
    QAccessibleInterface *parent() const override { return qt_->parent(); }
    QAccessibleInterface *child(int index) const override { return qt_->child(index); }
    int childCount() const override { return qt_->childCount(); }
    int indexOfChild(const QAccessibleInterface *c) const override { return qt_->indexOfChild(c); }
    QString text(QAccessible::Text t) const override { return qt_->text(t); }
    // A text set while out of reach is dropped, not kept for later.
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (inReach())
            qt_->setText(t, text);
    }
    QRect rect() const override { return qt_->rect(); }
    QAccessible::Role role() const override { return qt_->role(); }
    QAccessible::State state() const override
    {
        // Out of reach the control reads as disabled, which tells a tool why its changes have no
        // effect.
        QAccessible::State s = qt_->state();
        if (!inReach())
            s.disabled = true;
        return s;
    }
    QColor foregroundColor() const override { return qt_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void virtual_hook(int id, void *data) override { qt_->virtual_hook(id, data); }

    // Each of Qt's interfaces the object has, as this one's; others (an
    // image's, a link's) only read, and are Qt's own.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Qt is asked first whether the object has the interface at all, so a line edit gets no
        // table view and a slider no text view. Only then is this object's own view handed out,
        // and its methods can call Qt's matching accessor without finding it null.
        if (!qt_->interface_cast(t))
            return nullptr;
        switch (t) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface *>(this);
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface *>(this);
        case QAccessible::TableInterface:
            return static_cast<QAccessibleTableInterface *>(this);
        default:
            return qt_->interface_cast(t);
        }
    }

    // Text: the caret and the selection move only where the user could move
    // them.
    void selection(int index, int *start, int *end) const override { qt_->textInterface()->selection(index, start, end); }
    int selectionCount() const override { return qt_->textInterface()->selectionCount(); }
    // Selection, caret and scrolling count as changes and wait for reach; the methods that only
    // read pass straight through.
    void addSelection(int start, int end) override
    {
        if (inReach())
            qt_->textInterface()->addSelection(start, end);
    }
    void removeSelection(int index) override
    {
        if (inReach())
            qt_->textInterface()->removeSelection(index);
    }
    void setSelection(int index, int start, int end) override
    {
        if (inReach())
            qt_->textInterface()->setSelection(index, start, end);
    }
    int cursorPosition() const override { return qt_->textInterface()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        if (inReach())
            qt_->textInterface()->setCursorPosition(position);
    }
    QString text(int start, int end) const override { return qt_->textInterface()->text(start, end); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return qt_->textInterface()->textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return qt_->textInterface()->textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return qt_->textInterface()->textAtOffset(offset, type, start, end);
    }
    int characterCount() const override { return qt_->textInterface()->characterCount(); }
    QRect characterRect(int offset) const override { return qt_->textInterface()->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return qt_->textInterface()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override
    {
        if (inReach())
            qt_->textInterface()->scrollToSubstring(start, end);
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        return qt_->textInterface()->attributes(offset, start, end);
    }

    // Editing is refused out of reach with no sign to the caller, since these calls return
    // nothing.
    void deleteText(int start, int end) override
    {
        if (inReach())
            qt_->editableTextInterface()->deleteText(start, end);
    }
    void insertText(int offset, const QString &text) override
    {
        if (inReach())
            qt_->editableTextInterface()->insertText(offset, text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        if (inReach())
            qt_->editableTextInterface()->replaceText(start, end, text);
    }

    QVariant currentValue() const override { return qt_->valueInterface()->currentValue(); }
    // A tool setting a spin box to 5 while another window's application-modal dialog is open
    // leaves the old value in place.
    void setCurrentValue(const QVariant &value) override
    {
        if (inReach())
            qt_->valueInterface()->setCurrentValue(value);
    }
    QVariant maximumValue() const override { return qt_->valueInterface()->maximumValue(); }
    QVariant minimumValue() const override { return qt_->valueInterface()->minimumValue(); }
    QVariant minimumStepSize() const override { return qt_->valueInterface()->minimumStepSize(); }

    // Out of reach a control offers no action, as a button there offers none.
    QStringList actionNames() const override { return inReach() ? qt_->actionInterface()->actionNames() : QStringList(); }
    // Names and descriptions still read out of reach, although actionNames lists no action then.
    QString localizedActionName(const QString &name) const override
    {
        return qt_->actionInterface()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return qt_->actionInterface()->localizedActionDescription(name);
    }
    void doAction(const QString &name) override
    {
        if (inReach())
            qt_->actionInterface()->doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return qt_->actionInterface()->keyBindingsForAction(name);
    }

    QAccessibleInterface *caption() const override { return qt_->tableInterface()->caption(); }
    QAccessibleInterface *summary() const override { return qt_->tableInterface()->summary(); }
    QAccessibleInterface *cellAt(int row, int column) const override { return qt_->tableInterface()->cellAt(row, column); }
    int selectedCellCount() const override { return qt_->tableInterface()->selectedCellCount(); }
    QList<QAccessibleInterface *> selectedCells() const override { return qt_->tableInterface()->selectedCells(); }
    QString columnDescription(int column) const override { return qt_->tableInterface()->columnDescription(column); }
    QString rowDescription(int row) const override { return qt_->tableInterface()->rowDescription(row); }
    int selectedColumnCount() const override { return qt_->tableInterface()->selectedColumnCount(); }
    int selectedRowCount() const override { return qt_->tableInterface()->selectedRowCount(); }
    int columnCount() const override { return qt_->tableInterface()->columnCount(); }
    int rowCount() const override { return qt_->tableInterface()->rowCount(); }
    QList<int> selectedColumns() const override { return qt_->tableInterface()->selectedColumns(); }
    QList<int> selectedRows() const override { return qt_->tableInterface()->selectedRows(); }
    bool isColumnSelected(int column) const override { return qt_->tableInterface()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return qt_->tableInterface()->isRowSelected(row); }
    // Out of reach these return false without calling Qt, because the && stops before Qt's call.
    bool selectRow(int row) override { return inReach() && qt_->tableInterface()->selectRow(row); }
    bool selectColumn(int column) override { return inReach() && qt_->tableInterface()->selectColumn(column); }
    bool unselectRow(int row) override { return inReach() && qt_->tableInterface()->unselectRow(row); }
    bool unselectColumn(int column) override { return inReach() && qt_->tableInterface()->unselectColumn(column); }
    // Passed on whatever the reach, so that Qt's table view stays in step with its model.
    void modelChange(QAccessibleTableModelChangeEvent *event) override { qt_->tableInterface()->modelChange(event); }

private:
    QAccessibleInterface *qt_;
};

// The controls that get a ReachAccess; qobject_cast also matches subclasses, so a QTableView or a
// QSpinBox counts.
bool changeable(QObject *object)
{
    return qobject_cast<QLineEdit *>(object) || qobject_cast<QTextEdit *>(object) || qobject_cast<QPlainTextEdit *>(object)
        || qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object)
        || qobject_cast<QAbstractSlider *>(object) || qobject_cast<QAbstractItemView *>(object);
}

// The object for which the factory below stands aside, so that Qt's own
// factories give their interface for it.
QObject *askingQtFor = nullptr;

// Like buttonAccess, it answers only for the object's most-derived class name.
QAccessibleInterface *reachAccess(const QString &className, QObject *object)
{
    if (object == askingQtFor || className != QLatin1String(object->metaObject()->className()) || !changeable(object))
        return nullptr;
    // Marks this object before asking Qt again, so that the nested query skips this factory and
    // reaches Qt's own; std::exchange keeps the earlier mark, which is put back afterwards for any
    // outer query.
    QObject *const outer = std::exchange(askingQtFor, object);
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(object);
    askingQtFor = outer;
    // When Qt gives no interface either, null leaves the object to the other factories.
    return qt ? new ReachAccess(qt) : nullptr;
}

} // namespace

// A null widget counts as blocked. With a window-modal dialog open on window A, a widget in A is
// blocked, one in window B is not, and one in the dialog or in a window under it is not. With an
// application-modal dialog, both A and B are blocked.
bool blocked(const QWidget *w)
{
    if (!w)
        return true;
    const QWidget *win = owningWindow(w);
    if (!win->isEnabled())
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    // No modal widget, or the widget's window is the modal one or lies under it: in reach.
    if (!modal || within(win, modal))
        return false;
    // A window-modal window holds only the windows it belongs to.
    if (modal->windowModality() == Qt::WindowModal) {
        // Only the windows on the modal window's parent chain are held; any other window stays in
        // reach.
        for (const QWidget *p = modal->parentWidget(); p; p = p->parentWidget())
            if (p->window() == win)
                return true;
        return false;
    }
    return true;
}

// Does nothing before an application object exists, and a later call can still install then; the
// static flag keeps each factory to one installation.
void install()
{
    static bool installed = false;
    if (installed || !QApplication::instance())
        return;
    installed = true;
    QAccessible::installFactory(buttonAccess);
    QAccessible::installFactory(reachAccess);
}

} // namespace vt::accessreach
