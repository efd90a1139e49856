// The runtime's window icons, drawn rather than loaded.
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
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
    // The letter R in strokes: no font is loaded for it (the frame's icon
    // is made before anything else needs one).
    QPainterPath letter;
    letter.moveTo(11, 26);
    letter.lineTo(11, 8);
    letter.lineTo(17, 8);
    letter.arcTo(QRectF(13, 8, 8, 8), 90, -180);  // the bowl, round its right side
    letter.lineTo(11, 16);
    letter.moveTo(16, 16);
    letter.lineTo(22, 26);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fore, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(letter);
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
