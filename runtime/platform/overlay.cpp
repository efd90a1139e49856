// Marks painted over a child window's surface with the not-XOR raster
// operation, and delayed calls that go with a child window.
#include <QPainter>
#include <QTimer>

#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

void paint_not_xor(PaintContext& pc, const std::vector<Rect>& filled, const std::vector<Rect>& outlines, uint32_t rgb) {
    QPainter& p = *pc.painter;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    const QColor colour = QColor::fromRgb(rgb & 0xFFFFFF);
    for (const Rect& r : filled)
        if (r.w > 0 && r.h > 0) p.fillRect(QRect(r.x, r.y, r.w, r.h), colour);
    // Each edge pixel once, so that a second drawing restores every one.
    for (const Rect& r : outlines) {
        if (r.w <= 0 || r.h <= 0) continue;
        p.fillRect(QRect(r.x, r.y, r.w, 1), colour);
        if (r.h > 1) p.fillRect(QRect(r.x, r.y + r.h - 1, r.w, 1), colour);
        if (r.h > 2) {
            p.fillRect(QRect(r.x, r.y + 1, 1, r.h - 2), colour);
            if (r.w > 1) p.fillRect(QRect(r.x + r.w - 1, r.y + 1, 1, r.h - 2), colour);
        }
    }
    p.restore();
}

void child_call_later(WindowHandle child, int ms, std::function<void()> fn) {
    if (!child || child->kind != WindowObject::Kind::Child || !child->view) return;
    // The timer belongs to the view: it goes with the window.
    QTimer::singleShot(ms, child->view, [fn = std::move(fn)] { fn(); });
}

}  // namespace rv::plat
