// The frame window: menu bar, MDI client and status bar.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "runtime/platform/menu_model.h"
#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

// ---------------------------------------------------------------------------
// Status bar: two sunken fields on a light-gray bar.

// What a screen reader sees of the bar: a status bar named by the state
// field ("Running", "Paused", "Finished") and described by the message
// field; each change is announced as a name or description change.
namespace {

QAccessibleInterface* status_bar_accessible(const QString&, QObject* object) {
    auto* bar = dynamic_cast<StatusBarWidget*>(object);
    return bar ? new QAccessibleWidget(bar, QAccessible::StatusBar) : nullptr;
}

}  // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent) : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(status_bar_accessible), true);
    (void)installed;
}

void StatusBarWidget::set_texts(const QString& left, const QString& right) {
    if (left == left_ && right == right_) return;
    left_ = left;
    right_ = right;
    if (accessibleName() != left) setAccessibleName(left);
    if (accessibleDescription() != right) setAccessibleDescription(right);
    update();
}

int StatusBarWidget::bar_height() const {
    QFontMetrics fm(font());
    return std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight), fm.height() + 6);
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    p.setPen(QColor(175, 175, 175));
    p.drawLine(0, 0, width() - 1, 0);
    QFontMetrics fm(font());
    int cw = fm.averageCharWidth();
    auto field = [&](QRect r, const QString& text) {
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    int top = 3, h = height() - 6;
    field(QRect(cw, top, 9 * cw, h), left_);
    int right_start = 11 * cw, right_end = width() - cw;
    if (right_end > right_start) field(QRect(right_start, top, right_end - right_start, h), right_);
}

// ---------------------------------------------------------------------------
// Frame

FrameWindow::FrameWindow(FrameEvents* ev) : events(ev) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    client_ = new QWidget(this);
    mdi = new QMdiArea(client_);
    mdi->setObjectName(QStringLiteral("mdiClient"));
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setBackground(palette().brush(QPalette::Dark));
    status = new StatusBarWidget(client_);
    status->setObjectName(QStringLiteral("statusBar"));
    setCentralWidget(client_);
    // The client area changes size with the menu bar too, not only with the frame.
    client_->installEventFilter(this);
    menuBar()->setNativeMenuBar(false);
    QObject::connect(mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // The toolkit deactivates the child when the whole program loses the
        // focus or the frame is minimised; the child stays the frame's active
        // window then, and only no child at all means none is active.
        if (!w) w = mdi->currentSubWindow();
        sync_system_button();
        auto* cf = dynamic_cast<ChildFrame*>(w);
        // A child not shown yet does not count as active.
        if (cf && !cf->isVisible()) cf = nullptr;
        if (events) events->child_activated(cf ? cf->handle : nullptr);
    });
}

FrameWindow::~FrameWindow() = default;

void FrameWindow::keep_size() {
    if (fixed_size) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void FrameWindow::size_to(int w, int h) {
    if (fixed_size)
        setFixedSize(w, h);
    else
        resize(w, h);
}

ShowState FrameWindow::show_state() const {
    if (isMinimized()) return ShowState::Minimised;
    if (isMaximized()) return ShowState::Maximised;
    return ShowState::Normal;
}

void FrameWindow::layout_client() {
    int w = client_->width(), h = client_->height();
    int sh = status_visible ? status->bar_height() : 0;
    status->setVisible(status_visible);
    if (status_visible) status->setGeometry(0, h - sh, w, sh);
    mdi->setGeometry(0, 0, w, std::max(0, h - sh));
}

bool FrameWindow::event(QEvent* e) {
    if (e->type() == QEvent::UpdateRequest) {
        if (paint_hold_.hold()) return true;
        ++paints_made;
    }
    return QMainWindow::event(e);
}

void FrameWindow::resizeEvent(QResizeEvent* e) { QMainWindow::resizeEvent(e); }

void FrameWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && events) events->resized(show_state(), mdi->width(), mdi->height());
}

void FrameWindow::closeEvent(QCloseEvent* e) {
    if (destroyed_sent) {
        e->accept();
        return;
    }
    if (events && !events->close_requested()) {
        e->ignore();
        return;
    }
    e->accept();
    destroyed_sent = true;
    hide();
    if (events) events->destroyed();
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) {
        layout_client();
        if (events) events->resized(show_state(), mdi->width(), mdi->height());
        return false;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        if (auto* m = qobject_cast<QMenu*>(watched)) {
            if (events) events->help_key();
            if (QAction* a = m->activeAction()) {
                if (!a->menu()) {
                    m->close();
                    a->trigger();
                }
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// The bar's first entry stands for the maximised child's system menu while
// the active child window is maximised.
void FrameWindow::sync_system_button() {
    if (!menu_is_valid(bar)) return;
    QMdiSubWindow* active = mdi->currentSubWindow();
    bool want = active && active->isMaximized();
    bool has = !bar->items.empty() && bar->items.front().system_button;
    if (want && !has) {
        MenuItem sys;
        sys.system_button = true;
        menu_insert(bar, 0, sys);
    } else if (!want && has) {
        menu_remove(bar, 0, false);
    }
}

void FrameWindow::connect_command(QAction* action, int id) {
    QObject::connect(action, &QAction::triggered, this, [this, id] {
        // Commands are delivered after the menu has closed, as a posted
        // message would be, through the message thread's task queue: a
        // routine that sleeps holds them, so none is entered inside another.
        QPointer<FrameWindow> self(this);
        post_to_message_thread([self, id] {
            if (self && self->events) self->events->command(id);
        });
    });
}

void FrameWindow::fill_menu(QMenu* qmenu, MenuHandle model) {
    qmenu->clear();
    if (!menu_is_valid(model)) return;
    for (const MenuItem& item : model->items) {
        if (item.system_button) continue;
        if (item.separator) {
            qmenu->addSeparator();
            continue;
        }
        if (item.popup) {
            QMenu* sub = make_menu(qs(item.text), item.popup, qmenu);
            sub->setEnabled(!item.grayed && !item.disabled);
            qmenu->addMenu(sub);
            continue;
        }
        QAction* a = qmenu->addAction(qs(item.text));
        a->setEnabled(!item.grayed && !item.disabled);
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        connect_command(a, item.id);
    }
}

QMenu* FrameWindow::make_menu(const QString& title, MenuHandle model, QWidget* parent) {
    auto* qmenu = new QMenu(title, parent);
    qmenu->installEventFilter(this);
    menus_.emplace_back(qmenu);
    QObject::connect(qmenu, &QMenu::aboutToShow, this, [this, qmenu, model] {
        if (events && menu_is_valid(model)) events->menu_opening(model);
        fill_menu(qmenu, model);
    });
    return qmenu;
}

void FrameWindow::draw_menu_bar() {
    QMenuBar* mb = menuBar();
    mb->clear();
    for (auto& m : menus_)
        if (m) m->deleteLater();
    menus_.clear();
    if (!menu_is_valid(bar)) return;
    for (const MenuItem& item : bar->items) {
        if (item.system_button) continue;
        if (item.separator) {
            mb->addSeparator();
            continue;
        }
        if (item.popup) {
            QMenu* sub = make_menu(qs(item.text), item.popup, mb);
            QAction* a = mb->addMenu(sub);
            a->setEnabled(!item.grayed && !item.disabled);
            continue;
        }
        QAction* a = mb->addAction(qs(item.text));
        a->setEnabled(!item.grayed && !item.disabled);
        connect_command(a, item.id);
    }
}

// ---------------------------------------------------------------------------
// Frame operations

namespace {
FrameWindow* frame_of(WindowHandle h) {
    if (!h || !h->frame || !h->widget) return nullptr;
    return h->frame;
}
}  // namespace

FrameLayout frame_create(const std::string& caption, FrameEvents* events) {
    FrameLayout out;
    auto* fw = new FrameWindow(events);
    fw->setWindowTitle(qs(caption));
    fw->setWindowIcon(frame_icon());
    auto* h = new WindowObject{WindowObject::Kind::Frame, fw, fw};
    auto* mh = new WindowObject{WindowObject::Kind::MdiClient, fw->mdi, fw};
    auto* sh = new WindowObject{WindowObject::Kind::StatusBar, fw->status, fw};
    fw->handle = h;
    fw->mdi_handle = mh;
    fw->status_handle = sh;
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    fw->resize(avail.width() * 3 / 4, avail.height() * 3 / 4);
    fw->move(avail.x() + avail.width() / 8, avail.y() + avail.height() / 8);
    out.frame = h;
    out.mdi_client = mh;
    out.status_bar = sh;
    return out;
}

void frame_destroy(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    fw->events = nullptr;
    fw->deleteLater();
}

void frame_set_menu(WindowHandle frame, MenuHandle bar) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    if (fw->bar != bar && menu_is_valid(fw->bar) && !fw->bar->items.empty() && fw->bar->items.front().system_button)
        menu_remove(fw->bar, 0, false);
    fw->bar = bar;
    fw->sync_system_button();
    fw->draw_menu_bar();
}

MenuHandle frame_menu(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    return fw ? fw->bar : nullptr;
}

bool frame_draw_menu_bar(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return false;
    fw->draw_menu_bar();
    // Shown at once when a routine on the message thread changed it: the
    // routine may hold the thread for a long time. A call from another
    // thread is over soon, and the bar is painted with the next paints.
    if (serving_a_call())
        fw->menuBar()->update();
    else
        frame_menu_bar_paint_now(frame);
    return true;
}

void frame_show(WindowHandle frame, ShowState s) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    switch (s) {
        case ShowState::Minimised: fw->showMinimized(); break;
        case ShowState::Maximised: fw->showMaximized(); break;
        case ShowState::Normal: fw->showNormal(); break;
    }
}

namespace {

// Cascading staggers the shown children; a single child fills the client
// area, as the frame's own cascade leaves it.
void cascade_children(FrameWindow* fw) {
    QMdiSubWindow* only = nullptr;
    for (QMdiSubWindow* w : fw->mdi->subWindowList()) {
        if (!w->isVisible() || w->isMinimized()) continue;
        if (only) {
            fw->mdi->cascadeSubWindows();
            return;
        }
        only = w;
    }
    if (!only) return;
    // The whole client area: scroll bars that the old sizes called for go
    // once the child fits.
    const QSize area = fw->mdi->contentsRect().size();
    if (area.isEmpty()) return;
    if (only->isMaximized()) only->showNormal();
    if (auto* cf = dynamic_cast<ChildFrame*>(only)) cf->handle->placed = true;
    only->setGeometry(0, 0, area.width(), area.height());
}

}  // namespace

void frame_set_placement(WindowHandle frame, const Rect& r) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    // The rectangle is the outer one: take off the decorations known so far.
    int dw = fw->frameGeometry().width() - fw->width();
    int dh = fw->frameGeometry().height() - fw->height();
    fw->move(r.x, r.y);
    fw->size_to(std::max(1, r.w - dw), std::max(1, r.h - dh));
}

void frame_set_client_space(WindowHandle frame, int x, int y, int w, int h) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    if (fw->isMinimized() || fw->isMaximized()) fw->showNormal();
    int menu_h = fw->menuBar()->isVisible() || !fw->isVisible() ? fw->menuBar()->heightForWidth(w) : 0;
    if (menu_h < 0) menu_h = fw->menuBar()->sizeHint().height();
    int status_h = fw->status_visible ? fw->status->bar_height() : 0;
    // A frame without sizing border is still sized by the program.
    fw->move(x, y);
    fw->size_to(w, h + menu_h + status_h);
    // The menu bar may wrap differently at the new width; lay the frame out
    // now (without handling queued events) and correct once.
    if (QLayout* l = fw->layout()) l->activate();
    int dh = h - fw->mdi->height();
    int dw = w - fw->mdi->width();
    if ((dh != 0 || dw != 0) && fw->mdi->height() > 0) fw->size_to(fw->width() + dw, fw->height() + dh);
    cascade_children(fw);
}

ShowState frame_state(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    return fw ? fw->show_state() : ShowState::Normal;
}

Rect frame_outer_rect(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return {};
    QRect g = fw->frameGeometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

Rect mdi_client_rect(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return {};
    return {0, 0, fw->mdi->width(), fw->mdi->height()};
}

Rect frame_client_rect(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return {};
    QRect g = fw->client()->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void frame_close(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    QPointer<FrameWindow> p(fw);
    // Queued as a task: a routine that sleeps holds it until it returns.
    post_to_message_thread([p] {
        if (p) p->close();
    });
}

void frame_set_status_bar_visible(WindowHandle frame, bool visible) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    fw->status_visible = visible;
    fw->layout_client();
    if (fw->events) fw->events->resized(fw->show_state(), fw->mdi->width(), fw->mdi->height());
}

bool frame_status_bar_visible(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    return fw && fw->status_visible;
}

int frame_paint_count(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    return fw ? fw->paints_made : 0;
}

int status_bar_height(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    return fw ? fw->status->bar_height() : 0;
}

void status_bar_set_texts(WindowHandle frame, const std::string& left, const std::string& right) {
    FrameWindow* fw = frame_of(frame);
    if (fw) fw->status->set_texts(qs(left), qs(right));
}

StatusTexts status_bar_texts(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return {};
    return {ls(fw->status->left()), ls(fw->status->right())};
}

void mdi_arrange(WindowHandle frame, MdiArrange how) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return;
    switch (how) {
        case MdiArrange::Cascade: cascade_children(fw); break;
        case MdiArrange::Tile: fw->mdi->tileSubWindows(); break;
        case MdiArrange::ArrangeIcons: {
            // Minimised children line up along the bottom edge.
            int x = 0;
            for (QMdiSubWindow* w : fw->mdi->subWindowList()) {
                if (!w->isMinimized()) continue;
                w->move(x, fw->mdi->height() - w->height());
                x += w->width();
            }
            break;
        }
    }
}

WindowHandle mdi_active_child(WindowHandle frame) {
    FrameWindow* fw = frame_of(frame);
    if (!fw) return nullptr;
    auto* cf = dynamic_cast<ChildFrame*>(fw->mdi->currentSubWindow());
    return cf && cf->isVisible() ? cf->handle : nullptr;
}

}  // namespace rv::plat
