// Reading text from the desktop's clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "runtime/platform/platform.h"

namespace rv::plat {

bool clipboard_has_text() {
    // Without an application object the clipboard is not queried, and the answer is false.
    if (QGuiApplication::instance() == nullptr) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

bool clipboard_get_text(std::string& cp1252_out) {
    cp1252_out.clear();
    if (!clipboard_has_text()) return false;
    const QString text = QGuiApplication::clipboard()->text();
    // The clipboard's text leaves as UTF-8, and from_utf8 converts it for the caller. When there
    // is no text, the result is false with an empty string.
    cp1252_out = from_utf8(text.toStdString());
    return true;
}

}  // namespace rv::plat
