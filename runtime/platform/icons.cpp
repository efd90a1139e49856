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
QIcon child_icon() { return letter_icon(QColor(0, 128, 128), Qt::white); }

}  // namespace rv::plat
