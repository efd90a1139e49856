// Window style bits and their effect on the frame and the child windows.
#include <QMainWindow>
#include <QWindow>

#include "runtime/platform/windows_qt.h"

namespace rv::plat {

namespace {

constexpr uint32_t kFrameStart = kStyleCaption | kStyleSysMenu | kStyleThickFrame | kStyleMinimizeBox |
                                 kStyleMaximizeBox | kStyleClipChildren | kStyleVisible;
constexpr uint32_t kChildStart = kStyleChild | kStyleClipSiblings | kStyleClipChildren | kStyleCaption | kStyleSysMenu |
                                 kStyleThickFrame | kStyleMinimizeBox | kStyleMaximizeBox | kStyleVScroll |
                                 kStyleHScroll | kStyleVisible;

uint32_t current(WindowHandle w) {
    if (!w->style) w->style = w->kind == WindowObject::Kind::Frame ? kFrameStart : kChildStart;
    return w->style;
}

void apply_frame(FrameWindow* fw, uint32_t style) {
    bool visible = fw->isVisible();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (style & kStyleSysMenu) flags |= Qt::WindowSystemMenuHint;
    if (style & kStyleMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (style & kStyleMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    if (fw->windowFlags() != flags) {
        QWindow* native = fw->windowHandle();
        if (visible && native) {
            // The shown frame's native window takes the new hints as it
            // stands: setting the widget's flags would hide it and show it
            // again (a flash, and the window manager placing it anew).
            fw->overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            fw->setWindowFlags(flags);
            if (visible) fw->show();
        }
    }
    fw->fixed_size = !(style & kStyleThickFrame);
    fw->keep_size();
}

void apply_child(ChildFrame* sub, uint32_t style) {
    bool visible = sub->isVisible();
    Qt::WindowFlags flags = Qt::SubWindow;
    if (style & kStyleDlgFrame) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & kStyleSysMenu) flags |= Qt::WindowSystemMenuHint;
        if (style & kStyleMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
        if (style & kStyleMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    } else {
        // No caption: no title bar, no system menu, no sizing border.
        flags |= Qt::FramelessWindowHint;
    }
    if (sub->windowFlags() != flags) {
        sub->setWindowFlags(flags);
        if (visible) sub->show();
    }
    // A plain border stays: one line around the client area.
    bool thin = !(style & kStyleDlgFrame) && (style & kStyleBorder);
    sub->setStyleSheet(thin ? QStringLiteral("QMdiSubWindow { border: 1px solid black; }") : QString());
}

}  // namespace

uint32_t window_style(WindowHandle w) {
    if (!w || !w->widget) return 0;
    if (w->kind != WindowObject::Kind::Frame && w->kind != WindowObject::Kind::Child) return 0;
    return current(w);
}

uint32_t window_set_style(WindowHandle w, uint32_t style) {
    uint32_t previous = window_style(w);
    if (!previous) return 0;
    w->style = style;
    if (w->kind == WindowObject::Kind::Frame)
        apply_frame(w->frame, style);
    else if (w->sub)
        apply_child(w->sub, style);
    return previous;
}

}  // namespace rv::plat
