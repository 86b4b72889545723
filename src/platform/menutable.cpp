#include "platform/menutable.h"

#include "platform/accessreach.h"

#include <QAccessibleActionInterface>
#include <QAccessibleEvent>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

namespace vt::menutable {

namespace {

// The widget whose window shows a menu's status tips: the first one up the
// chain that is not itself a menu (the menu bar, or the window of a pop-up).
QWidget *tipTarget(QMenu *menu)
{
    for (QWidget *w = menu->parentWidget(); w; w = w->parentWidget())
        if (!qobject_cast<QMenu *>(w))
            return w;
    return nullptr;
}

// Qt shows no status tip for a greyed item and keeps no item under the mouse
// current when it is greyed, so the reason a greyed item gives would never be
// seen. The menu shows it itself: in the status bar while the mouse is over
// the item (after the menu has cleared the bar for the greyed item), and as
// a tool tip when the mouse rests there.
class GreyedTips : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu)
            return false;
        if (event->type() == QEvent::MouseMove) {
            const QAction *a = menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            const QString tip = a && !a->isEnabled() && !a->isSeparator() ? a->statusTip() : QString();
            if (tip.isEmpty() && shown_.isEmpty())
                return false;
            if (tip == shown_)
                return false;
            shown_ = tip;
            // After the menu has handled the move: it clears the bar when the
            // mouse leaves an enabled item for a greyed one.
            QTimer::singleShot(0, menu, [menu, tip] {
                if (QWidget *target = tipTarget(menu)) {
                    QStatusTipEvent shown(tip);
                    QCoreApplication::sendEvent(target, &shown);
                }
            });
        } else if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QAction *a = menu->actionAt(help->pos());
            if (a && !a->isEnabled() && !a->statusTip().isEmpty()) {
                QToolTip::showText(help->globalPos(), a->statusTip(), menu, menu->actionGeometry(const_cast<QAction *>(a)));
                return true;
            }
        } else if (event->type() == QEvent::Hide) {
            shown_.clear();
        }
        return false;
    }

private:
    QString shown_;
};

GreyedTips *greyedTips()
{
    static QPointer<GreyedTips> filter;
    if (!filter)
        filter = new GreyedTips(QCoreApplication::instance());
    return filter;
}

// The menu (or menu bar) an item sits in: the first that lists it.
QWidget *menuOf(const QAction *item)
{
    for (QObject *o : item->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if ((qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o)) && w->actions().contains(item))
            return w;
    }
    return nullptr;
}

// A menu item as assistive tools see it. Qt's own leaves an item's
// description empty, so a tool that lists a greyed or hidden item could not
// say why it is off; this one gives the item's status tip, the text the
// status bar shows for it, read afresh at every question and announced when
// it changes. Everything else is what Qt's own item gives.
class MenuItemAccess : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit MenuItemAccess(QAction *item) : QAccessibleObject(item), told_(item->statusTip())
    {
        watch_ = QObject::connect(item, &QAction::changed, item, [this] { tellNewDescription(); });
    }
    ~MenuItemAccess() override { QObject::disconnect(watch_); }

    QAction *item() const { return qobject_cast<QAction *>(object()); }
    QWidget *owner() const { return item() ? menuOf(item()) : nullptr; }

    bool isValid() const override { return owner() != nullptr; }
    QWindow *window() const override
    {
        QWidget *w = owner();
        return w ? w->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    int childCount() const override { return item()->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && item()->menu() ? QAccessible::queryAccessibleInterface(item()->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *c) const override
    {
        return c && item()->menu() && c->object() == item()->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *sub = child(0);
        return sub && sub->rect().contains(x, y) ? sub : nullptr;
    }
    QRect rect() const override
    {
        QWidget *w = owner();
        QRect r;
        if (auto *bar = qobject_cast<QMenuBar *>(w))
            r = bar->actionGeometry(item());
        else if (auto *menu = qobject_cast<QMenu *>(w))
            r = menu->actionGeometry(item());
        return w ? r.translated(w->mapToGlobal(QPoint(0, 0))) : r;
    }
    QAccessible::Role role() const override
    {
        return item()->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QString text(QAccessible::Text t) const override
    {
        QAction *a = item();
        switch (t) {
        case QAccessible::Name:
            return withoutMnemonics(a->text());
        case QAccessible::Description:
            return a->statusTip();
        case QAccessible::Accelerator:
            return !a->shortcut().isEmpty() ? a->shortcut().toString(QKeySequence::NativeText)
                                            : QKeySequence::mnemonic(a->text()).toString(QKeySequence::NativeText);
        default:
            return QString();
        }
    }
    QAccessible::State state() const override
    {
        QAction *a = item();
        QWidget *w = owner();
        QAccessible::State s;
        s.invisible = !a->isVisible() || (w && !w->isVisible());
        if (auto *menu = qobject_cast<QMenu *>(w))
            s.focused = menu->activeAction() == a;
        else if (auto *bar = qobject_cast<QMenuBar *>(w))
            s.focused = bar->activeAction() == a;
        s.hotTracked = w && w->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, w);
        // Behind a modal window (or in a window that takes no input) the
        // item is out of the user's reach, and out of the tool's.
        s.disabled = a->isSeparator() || !a->isEnabled() || accessreach::blocked(w);
        s.checkable = a->isCheckable();
        s.checked = a->isChecked();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (item()->isSeparator())
            return {};
        return {item()->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        QAction *a = item();
        if (!a->isEnabled() || accessreach::blocked(owner()))
            return;
        if (name == pressAction()) {
            // From the event loop, as a click runs it, and only if the item is
            // still in reach then: a command that asks a question would
            // otherwise hold the tool's call until the question is answered.
            QMetaObject::invokeMethod(
                a,
                [a] {
                    if (a->isEnabled() && !accessreach::blocked(menuOf(a)))
                        a->trigger();
                },
                Qt::QueuedConnection);
        } else if (name == showMenuAction()) {
            if (a->menu() && a->menu()->isVisible())
                a->menu()->hide();
            else if (auto *bar = qobject_cast<QMenuBar *>(owner()))
                bar->setActiveAction(a);
            else if (auto *menu = qobject_cast<QMenu *>(owner()))
                menu->setActiveAction(a);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // A tool that keeps what it read hears of a new reason as it comes.
    void tellNewDescription()
    {
        const QString now = item()->statusTip();
        if (now == told_)
            return;
        told_ = now;
        QAccessibleEvent changed(item(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }

    QString told_;
    QMetaObject::Connection watch_;
};

QAccessibleInterface *menuItemAccess(const QString &, QObject *object)
{
    auto *item = qobject_cast<QAction *>(object);
    return item && menuOf(item) ? new MenuItemAccess(item) : nullptr;
}

} // namespace

void showGreyedReasons(QMenu *menu)
{
    if (!menu || !QCoreApplication::instance())
        return;
    menu->installEventFilter(greyedTips());
    // Installing it again is a no-op.
    QAccessible::installFactory(menuItemAccess);
}

QMenu *addMenu(QWidget *parent, const char *name, const char *caption, unsigned flags)
{
    const QString text = QString::fromUtf8(caption);
    QMenu *m = nullptr;
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        m = bar->addMenu(text);
    else
        m = qobject_cast<QMenu *>(parent)->addMenu(text);
    m->setObjectName(QString::fromLatin1(name));
    showGreyedReasons(m);
    if (!(flags & BareEntry))
        m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction *addItem(QMenu *menu, const char *name, const char *caption, unsigned flags, const char *statusTip)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (flags & (Checkable | Checked))
        a->setCheckable(true);
    if (flags & Checked)
        a->setChecked(true);
    if (statusTip)
        a->setStatusTip(QString::fromUtf8(statusTip));
    return a;
}

QAction *addSeparator(QMenu *menu, const char *name)
{
    QAction *s = menu->addSeparator();
    if (name)
        s->setObjectName(QString::fromLatin1(name));
    return s;
}

namespace {
constexpr const char *kStandardKey = "standardKey";
}

void setStandardKey(QAction *item, QKeySequence::StandardKey key) { item->setProperty(kStandardKey, int(key)); }

QKeySequence::StandardKey standardKey(const QAction *item)
{
    const QVariant v = item->property(kStandardKey);
    return v.isValid() ? QKeySequence::StandardKey(v.toInt()) : QKeySequence::UnknownKey;
}

QString withoutMnemonics(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&')
            out += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == u'&')
            out += caption[++i];
    }
    return out;
}

} // namespace vt::menutable
