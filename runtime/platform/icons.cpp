// The runtime's window icons, drawn rather than loaded.
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "runtime/platform/qt_glue.h"

namespace rv::plat {

namespace {
QIcon letter_icon(QColor back, QColor fore) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(back);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 5, 5);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(fore);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("R"));
    return QIcon(pm);
}
}  // namespace

QIcon frame_icon() { return letter_icon(QColor(0, 0, 128), Qt::white); }

// Drawn once and shared by every child window: the toolkit caches the scaled
// images of an icon by the icon's identity, so a fresh icon per window would
// add to that cache with every window opened.
QIcon child_icon() {
    static auto* icon = new QIcon(letter_icon(QColor(0, 128, 128), Qt::white));  // kept until the process ends
    return *icon;
}

}  // namespace rv::plat
