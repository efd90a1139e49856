// Internal: the widgets behind window handles.
#pragma once

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <vector>

#include "runtime/platform/paint_hold.h"
#include "runtime/platform/platform.h"

class QAction;
class QMenu;
class QMouseEvent;
class QPainter;

namespace rv::plat {

class FrameWindow;
class ChildFrame;
class ChildView;

struct WindowObject {
    enum class Kind { Frame, MdiClient, StatusBar, Child } kind;
    QPointer<QWidget> widget;
    FrameWindow* frame = nullptr;  // for every kind: the frame it belongs to
    ChildFrame* sub = nullptr;     // children: the MDI sub-window
    ChildView* view = nullptr;     // children: the client view
    ChildEvents* child_events = nullptr;
    std::atomic<bool> repaint_pending{false};
    bool closable = false;
    bool placed = false;  // children: given their first size
    uint32_t style = 0;   // style bits as the runtime sees them
};

struct PaintContext {
    QPainter* painter;
};

class StatusBarWidget : public QWidget {
public:
    explicit StatusBarWidget(QWidget* parent);
    void set_texts(const QString& left, const QString& right);
    QString left() const { return left_; }
    QString right() const { return right_; }
    int bar_height() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString left_, right_;
};

class FrameWindow : public QMainWindow {
public:
    FrameWindow(FrameEvents* events);
    ~FrameWindow() override;

    WindowObject* handle = nullptr;
    WindowObject* mdi_handle = nullptr;
    WindowObject* status_handle = nullptr;
    QMdiArea* mdi = nullptr;
    StatusBarWidget* status = nullptr;
    FrameEvents* events;
    MenuHandle bar = nullptr;
    bool status_visible = true;
    bool destroyed_sent = false;
    bool fixed_size = false;  // no sizing border: the user cannot resize
    int paints_made = 0;      // requests to update that were carried out

    // Holds the frame at its present size while it has no sizing border.
    void keep_size();
    // Sizes the frame as the program asks, with or without sizing border. A
    // frame held at its size moves straight to the new fixed size: the window
    // manager never sees it resizable in between (a manager may then keep the
    // sizing handle on a frame the user cannot resize).
    void size_to(int w, int h);

    void layout_client();
    QWidget* client() const { return client_; }
    void draw_menu_bar();
    void sync_system_button();
    ShowState show_state() const;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fill_menu(QMenu* qmenu, MenuHandle model);
    void connect_command(QAction* action, int id);
    QMenu* make_menu(const QString& title, MenuHandle model, QWidget* parent);
    std::vector<QPointer<QMenu>> menus_;
    QWidget* client_ = nullptr;
    FramePaintHold paint_hold_{this};
};

class ChildView : public QAbstractScrollArea {
public:
    ChildView(WindowObject* h);
    WindowObject* handle;
    int content_w = 0, content_h = 0;
    bool repaint_later_pending = false;  // a delayed repaint waits
    void update_scroll_ranges();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // Tab is a key of the window, not a move to another widget.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Hands a mouse message to the window's events; false when nobody took it.
    bool deliver_mouse(QMouseEvent* e, int event);
};

class ChildFrame : public QMdiSubWindow {
public:
    ChildFrame(WindowObject* h);
    WindowObject* handle;
    bool destroying = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
};

}  // namespace rv::plat
