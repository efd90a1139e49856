// Internal helpers shared by the toolkit-facing sources of this folder.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string>

#include "runtime/platform/platform.h"

namespace rv::plat {

inline QString qs(const std::string& cp1252) { return QString::fromStdString(to_utf8(cp1252)); }
inline std::string ls(const QString& s) { return from_utf8(s.toStdString()); }

// The pixels of an image as a Snapshot (0xFFRRGGBB, row after row).
inline Snapshot snapshot_of(const QImage& image) {
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    Snapshot shot;
    shot.width = img.width();
    shot.height = img.height();
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        std::copy(line, line + shot.width, shot.pixels.begin() + static_cast<ptrdiff_t>(y) * shot.width);
    }
    return shot;
}

// Registers the classic faces shipped with the system's font packages, once,
// on the first call (from any thread).
void register_fonts();

// The runtime's window icons: the frame's and the child windows'.
QIcon frame_icon();
QIcon child_icon();

}  // namespace rv::plat
