// Dialog windows built from decoded templates: creation, the modal run,
// ending and destruction, showing and titles.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <algorithm>

#include "runtime/platform/dialog_parts.h"

namespace rv::plat {

namespace dlgwin {

std::set<DialogObject*>& registry() {
    static auto* s = new std::set<DialogObject*>;
    return *s;
}

DialogObject* valid(DialogHandle d) { return d && registry().count(d) && !d->destroyed ? d : nullptr; }

Control* ctl(DialogHandle d, int id) {
    DialogObject* o = valid(d);
    return o ? o->find(id) : nullptr;
}

void destroy_now(DialogObject* o) {
    if (o->destroyed) return;
    // Pages placed in this dialog's tab controls go first.
    for (DialogHandle p : std::vector<DialogHandle>(o->pages))
        if (valid(p)) dialog_end(p, 0);
    if (o->events) o->events->destroyed(o);
    o->destroyed = true;
    if (o->host && valid(o->host)) {
        auto& v = o->host->pages;
        v.erase(std::remove(v.begin(), v.end(), o), v.end());
    }
    registry().erase(o);
    // Every connection and event filter that reaches this object has the
    // guard as its context: deleting it cuts them all at once, so controls
    // being taken down later tell nobody.
    delete o->guard.data();
    if (o->win) {
        o->win->obj = nullptr;
        o->win->hide();
        o->win->deleteLater();
    }
    delete o;
}

}  // namespace dlgwin

using namespace dlgwin;

// The face a template names. Two faces are called "MS Sans Serif": the
// strikes packed as a scalable file by the "Wine" foundry, whose metrics give
// the dialog units templates were laid out with, and a raster file with
// wider advances; the first is taken when it is there.
static QString dialog_face(const QString& face) {
    register_fonts();
    QString wine = face + QStringLiteral(" [Wine]");
    static const QStringList families = QFontDatabase::families();
    return families.contains(wine) ? wine : face;
}

DialogHandle dialog_create(const DlgSpec& spec, const DialogOwner& owner, DialogEvents* events, bool modal) {
    QWidget* parent = nullptr;
    DialogObject* host = nullptr;
    TabControl* tab_parent = nullptr;
    if (owner.dialog && valid(owner.dialog)) {
        host = owner.dialog;
        if (owner.tab_control_id) {
            Control* c = host->find(owner.tab_control_id);
            if (c && c->cls == Cls::Tab) tab_parent = static_cast<TabControl*>(c->w.data());
        }
        parent = tab_parent ? static_cast<QWidget*>(tab_parent) : host->win.data();
    } else if (owner.window && owner.window->widget) {
        parent = owner.window->widget->window();
    }
    auto* o = new DialogObject;
    o->guard = new QObject;
    o->events = events;
    o->modal = modal;
    bool child = tab_parent || (spec.style & kWsChild);
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (!child && (spec.style & kWsSysMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    auto* win = new DialogWindow(o, parent, flags);
    // A dialog widget is a window of its own unless told otherwise.
    if (child) win->setWindowFlags(Qt::Widget);
    o->win = win;
    win->setObjectName(QStringLiteral("rvDialog"));
    win->setWindowTitle(qs(spec.title));
    QFont font = QApplication::font();
    if (spec.has_font) {
        font = QFont(dialog_face(qs(spec.face)));
        font.setPointSize(std::max(spec.point_size, 1));
        if (spec.weight >= 600) font.setBold(true);
        font.setItalic(spec.italic);
    }
    win->setFont(font);
    QFontMetrics fm(font);
    int bx =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    int by = fm.height();
    if (bx <= 0) bx = 6;
    if (by <= 0) by = 13;
    std::vector<QButtonGroup*> groups;
    QButtonGroup* group = nullptr;
    for (const DlgItemSpec& it : spec.items) build_control(o, win, it, bx, by, groups, group);
    name_controls_by_labels(*o);
    QSize client(spec.w * bx / 4, spec.h * by / 8);
    if (spec.style & kWsThickFrame)
        win->resize(client);
    else
        win->setFixedSize(client);
    registry().insert(o);
    if (tab_parent) {
        o->host = host;
        o->host_tab = owner.tab_control_id;
        host->pages.push_back(o);
        win->hide();
    } else if (!child) {
        QRect area;
        QWidget* over = parent && parent->isVisible() ? parent->window() : nullptr;
        if (over)
            area = over->frameGeometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        if ((spec.style & kDsCenter) || !over)
            win->move(area.center() - QPoint(client.width() / 2, client.height() / 2));
        else
            win->move(over->geometry().topLeft() + QPoint(spec.x * bx / 4, spec.y * by / 8));
    } else {
        win->move(spec.x * bx / 4, spec.y * by / 8);
    }
    // The first tab stop that can take the focus starts with it.
    for (auto& c : o->controls)
        if (c.w && (c.style & kWsTabStop) && c.w->focusPolicy() != Qt::NoFocus && c.w->isEnabled() &&
            !c.w->isHidden()) {
            c.w->setFocus();
            break;
        }
    // The initialisation may end a modeless dialog, which frees it: its
    // guard tells.
    QPointer<QObject> alive = o->guard.data();
    if (events) events->initialised(o);
    if (!alive) return nullptr;
    return o;
}

void dialog_show_modal(DialogHandle d) {
    DialogObject* o = valid(d);
    if (!o || o->ended || !o->win) return;
    o->win->setWindowModality(Qt::ApplicationModal);
    o->win->show();
    o->win->raise();
    o->win->activateWindow();
}

int dialog_destroy(DialogHandle d) {
    DialogObject* o = valid(d);
    if (!o) return -1;
    int result = o->result;
    bool modal = o->modal;
    destroy_now(o);
    // A modal dialog is gone from the screen before its caller goes on, even
    // when that is a routine that holds the message thread.
    if (modal) screen_catch_up();
    return result;
}

int dialog_run_modal(DialogHandle d) {
    DialogObject* o = valid(d);
    if (!o) return -1;
    if (!o->ended) {
        dialog_show_modal(o);
        QEventLoop loop;
        o->loop = &loop;
        if (!o->ended) loop.exec();
        o->loop = nullptr;
    }
    int result = o->result;
    destroy_now(o);
    // Gone from the screen before the caller goes on, even when that is a
    // routine that holds the message thread.
    screen_catch_up();
    return result;
}

void dialog_end(DialogHandle d, int result) {
    DialogObject* o = valid(d);
    if (!o) return;
    if (o->modal) {
        bool first = !o->ended;
        o->ended = true;
        o->result = result;
        if (o->win) o->win->hide();
        if (o->loop) o->loop->quit();
        if (first && o->events) o->events->ended(o, result);
        return;
    }
    destroy_now(o);
}

void dialog_show(DialogHandle d, int cmd) {
    DialogObject* o = valid(d);
    if (!o || !o->win) return;
    switch (cmd) {
        case 0: o->win->hide(); break;
        case 2:
        case 6:
        case 7: o->win->showMinimized(); break;
        case 3: o->win->showMaximized(); break;
        default: o->win->show(); break;
    }
}

bool dialog_is_valid(DialogHandle d) { return valid(d) != nullptr; }
bool dialog_is_modal(DialogHandle d) { return valid(d) && d->modal; }
void dialog_set_title(DialogHandle d, const std::string& title) {
    if (valid(d) && d->win) d->win->setWindowTitle(qs(title));
}
std::string dialog_title(DialogHandle d) { return valid(d) && d->win ? ls(d->win->windowTitle()) : std::string(); }
bool dialog_visible(DialogHandle d) { return valid(d) && d->win && d->win->isVisible(); }
bool dialog_accepts_input(DialogHandle d) { return dialog_visible(d) && d->win->isEnabled(); }
DialogHandle dialog_host(DialogHandle d) { return valid(d) ? d->host : nullptr; }
int dialog_host_tab(DialogHandle d) { return valid(d) ? d->host_tab : 0; }
Rect dialog_client_size(DialogHandle d) {
    if (!valid(d) || !d->win) return {};
    return {0, 0, d->win->width(), d->win->height()};
}

}  // namespace rv::plat
