#include "platform/menutable.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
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

} // namespace

void showGreyedReasons(QMenu *menu)
{
    if (menu && QCoreApplication::instance())
        menu->installEventFilter(greyedTips());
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

} // namespace vt::menutable
