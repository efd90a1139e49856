// Internal helpers shared by the toolkit-facing sources of this folder.
#pragma once

#include <QIcon>
#include <QString>
#include <string>

#include "runtime/platform/platform.h"

namespace rv::plat {

inline QString qs(const std::string& cp1252) { return QString::fromStdString(to_utf8(cp1252)); }
inline std::string ls(const QString& s) { return from_utf8(s.toStdString()); }

// Registers the classic faces shipped with the system's font packages.
void register_fonts();

// The runtime's window icons: the frame's and the child windows'.
QIcon frame_icon();
QIcon child_icon();

}  // namespace rv::plat
