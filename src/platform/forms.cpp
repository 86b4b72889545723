#include "platform/forms.h"

#include "platform/errors.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace vt {

namespace {
QList<Form *> &loadedList()
{
    static QList<Form *> l;
    return l;
}
} // namespace

Form::~Form() { forms::forget(this); }

void Form::registerLoaded()
{
    if (!loadedList().contains(this))
        loadedList().append(this);
}

bool Form::unload(int mode)
{
    if (unloaded_ || unloading_)
        return unloaded_;
    unloading_ = true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (!cancel)
        Form_Unload(cancel);
    unloading_ = false;
    if (cancel)
        return false;
    unloaded_ = true;
    forms::forget(this);
    releaseInstance();
    if (QWidget *w = widget()) {
        w->hide();
        w->deleteLater();
    }
    return true;
}

void Form::handleClose(QCloseEvent *event)
{
    if (unloaded_ || unloading_) {
        event->accept();
        return;
    }
    bool gone = false;
    guarded(QStringLiteral("Form/Close"), [&] { gone = unload(vbFormControlMenu); });
    if (gone)
        event->accept();
    else
        event->ignore();
}

namespace forms {

QList<Form *> loaded() { return loadedList(); }

Form *find(const QString &objectName)
{
    for (Form *f : loadedList())
        if (f->widget() && f->widget()->objectName() == objectName)
            return f;
    return nullptr;
}

void forget(Form *f) { loadedList().removeAll(f); }

} // namespace forms

QAction *menuItem(QWidget *root, const QString &name)
{
    return root ? root->findChild<QAction *>(name) : nullptr;
}

QAction *toolButton(QWidget *root, const QString &key)
{
    if (!root)
        return nullptr;
    for (QAction *a : root->findChildren<QAction *>())
        if (a->property("key").toString() == key)
            return a;
    return nullptr;
}

} // namespace vt

// --- windows that fit their screen -------------------------------------------

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vt::screenfit {

namespace {

// The decoration a window manager adds around a window not yet mapped, for
// which Qt knows no frame yet: a title bar and thin borders.
constexpr int kGuessSide = 4;
constexpr int kGuessTitle = 28;

QScreen *screenOf(QWidget *w)
{
    if (QWidget *parent = w->parentWidget(); parent && parent->window()->isVisible())
        if (QScreen *s = parent->window()->screen())
            return s;
    if (QScreen *s = QGuiApplication::screenAt(w->geometry().center()))
        return s;
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

bool fitted(QWidget *w)
{
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
        || w->windowType() == Qt::Desktop || w->isFullScreen() || w->isMaximized())
        return false;
    return !w->testAttribute(Qt::WA_DontShowOnScreen);
}

// The window's frame; before the window manager has framed the window, a
// guess.
QRect frameOf(const QWidget *w)
{
    const QRect client = w->geometry();
    const QRect frame = w->frameGeometry();
    const bool decorated = !w->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (frame == client && decorated && QGuiApplication::platformName() == u"xcb")
        return client.marginsAdded(QMargins(kGuessSide, kGuessTitle, kGuessSide, kGuessSide));
    return frame;
}

// The window a new window belongs to, to open over: its parent's window,
// else the window the user is working in, else the program's largest window
// on the screen.
QWidget *ownerOf(QWidget *w)
{
    auto usable = [w](QWidget *o) {
        return o && o != w && o->isVisible() && !o->isMinimized() && o->windowType() != Qt::Popup
            && o->windowType() != Qt::ToolTip && o->windowType() != Qt::SplashScreen
            && !o->testAttribute(Qt::WA_DontShowOnScreen);
    };
    if (QWidget *parent = w->parentWidget(); parent && usable(parent->window()))
        return parent->window();
    if (QWidget *active = QApplication::activeWindow(); usable(active) && active->windowType() != Qt::Tool)
        return active;
    QWidget *largest = nullptr;
    for (QWidget *o : QApplication::topLevelWidgets())
        if (usable(o) && o->windowType() != Qt::Tool
            && (!largest || o->width() * o->height() > largest->width() * largest->height()))
            largest = o;
    return largest;
}

// Centres a window over the window it belongs to, else on its screen.
void centreOnOwner(QWidget *w)
{
    if (!w || !w->isWindow())
        return;
    const QWidget *owner = ownerOf(w);
    QRect over;
    if (owner) {
        over = owner->frameGeometry();
    } else if (QScreen *screen = screenOf(w)) {
        over = screen->availableGeometry();
    } else {
        return;
    }
    const QRect frame = frameOf(w);
    QRect centred = frame;
    centred.moveCenter(over.center());
    w->move(w->pos() + (centred.topLeft() - frame.topLeft()));
}

class Fitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move) || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (type != QEvent::Show) {
            settle(window, type);
            return false;
        }
        const Placing placing(moving_);
        // A window the program has not placed opens over the window it
        // belongs to, not in the screen's corner where it was created.
        if (!window->testAttribute(Qt::WA_Moved) && fitted(window) && window->windowType() != Qt::SplashScreen) {
            centreOnOwner(window);
            centring_ << window;
        }
        // Once now, before the window is mapped, and once more when the
        // window system has placed it (it may report the place the window
        // was created at after the move made here).
        fitWindow(window);
        QTimer::singleShot(0, window, [this, guard = QPointer<QWidget>(window)] {
            centring_.removeAll(guard);
            if (QWidget *w = guard.data(); w && w->isVisible())
                fitWindow(w);
        });
        return false;
    }

private:
    // Marks the moves the fitter makes itself.
    struct Placing {
        bool &flag;
        explicit Placing(bool &f) : flag(f) { flag = true; }
        ~Placing() { flag = false; }
    };

    // A window may take its size only as it shows, after it was centred
    // (a message box wraps a long text to its width then): until the events
    // of its showing are done, a new size centres it again, unless something
    // else has placed it meanwhile.
    void settle(QWidget *window, QEvent::Type type)
    {
        centring_.removeAll(QPointer<QWidget>());
        if (moving_ || !centring_.contains(window))
            return;
        if (type == QEvent::Move) {
            centring_.removeAll(window);
            return;
        }
        const Placing placing(moving_);
        centreOnOwner(window);
        fitWindow(window);
    }

    QList<QPointer<QWidget>> centring_;
    bool moving_ = false;
};

// A scroll area that asks for its body's whole size, not a share of the font,
// and asks again whenever the body's layout changes (the body is laid out
// after it is put in, and its panes open and fold).
class BodyScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            fitWidth();
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    // The body scrolls only up and down: its whole width is always shown.
    void fitWidth()
    {
        if (widget())
            setMinimumWidth(widget()->sizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
    }
};

} // namespace

QRect placeWithin(const QRect &frame, const QRect &available)
{
    QRect r = frame;
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

void fitWindow(QWidget *w)
{
    if (!w || !fitted(w))
        return;
    QScreen *screen = screenOf(w);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect client = w->geometry();
    QRect frame = frameOf(w);
    const QMargins deco(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    // Too large: shrink to the room there is, as far as the window allows.
    const QSize room(available.width() - deco.left() - deco.right(), available.height() - deco.top() - deco.bottom());
    if (w->width() > room.width() || w->height() > room.height()) {
        const QSize want = w->size().boundedTo(room).expandedTo(w->minimumSize());
        if (want != w->size()) {
            w->resize(want);
            frame.setSize(want.grownBy(deco));
        }
    }
    // Moved by the distance its frame lies outside, whatever point of the
    // window the platform takes a move to mean.
    const QRect placed = placeWithin(frame, available);
    if (placed.topLeft() != frame.topLeft())
        w->move(w->pos() + (placed.topLeft() - frame.topLeft()));
}

void fitEveryWindow()
{
    static Fitter *fitter = nullptr;
    if (fitter || !qApp)
        return;
    fitter = new Fitter(qApp);
    qApp->installEventFilter(fitter);
}

QWidget *scrollingBody(QWidget *window)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new BodyScroller(window);
    scroll->setObjectName(QStringLiteral("scrBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    scroll->setWidget(body);
    body->installEventFilter(scroll);
    outer->addWidget(scroll);
    return body;
}

} // namespace vt::screenfit

// --- a minimising carried out after the window was brought back -------------

#include <QWindow>
#include <QWindowStateChangeEvent>

namespace vt::windowstate {

namespace {

class LateMinimise : public QObject {
public:
    explicit LateMinimise(QWidget *window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowStateChange)
            return false;
        if (watched == window_ && !event->spontaneous()) {
            // The program's own request.
            const Qt::WindowStates was = static_cast<QWindowStateChangeEvent *>(event)->oldState();
            if (window_->windowState() & Qt::WindowMinimized) {
                asked_ = true;
                broughtBack_ = false;
                watchHandle();
            } else if (asked_ && (was & Qt::WindowMinimized)) {
                broughtBack_ = true;
            }
        } else if (watched == handle_ && event->spontaneous()) {
            // What the window manager has done: the first report after the
            // request is the request carried out (or refused).
            const bool late = asked_ && broughtBack_ && (handle_->windowStates() & Qt::WindowMinimized);
            asked_ = broughtBack_ = false;
            if (late)
                // After the widget has taken the new state in.
                QTimer::singleShot(0, window_, [w = window_] {
                    if (w->windowState() & Qt::WindowMinimized)
                        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                });
        }
        return false;
    }

private:
    void watchHandle()
    {
        QWindow *h = window_->windowHandle();
        if (!h || h == handle_)
            return;
        if (handle_)
            handle_->removeEventFilter(this);
        handle_ = h;
        handle_->installEventFilter(this);
    }

    QWidget *window_;
    QPointer<QWindow> handle_;
    bool asked_ = false;       // minimising asked for, not yet reported done
    bool broughtBack_ = false; // and brought back since
};

} // namespace

void bringBackFromLateMinimise(QWidget *window)
{
    static const char *const watched = "vtLateMinimiseWatched";
    if (!window || window->property(watched).toBool())
        return;
    window->setProperty(watched, true);
    new LateMinimise(window);
}

} // namespace vt::windowstate
