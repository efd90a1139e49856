// Writing the system clipboard: text and images that other programs can
// paste, and what it holds for tests.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

bool clipboard_set_text(const std::string& cp1252) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return false;
    cb->setText(qs(cp1252), QClipboard::Clipboard);
    return true;
}

bool clipboard_set_image(const uint32_t* pixels, int width, int height, int stride,
                         const std::vector<uint32_t>& palette_rgbx) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb || !pixels || width <= 0 || height <= 0) return false;
    // copy() gives the image its own pixels, so the caller's buffer may be freed once this
    // returns.
    QImage image =
        QImage(reinterpret_cast<const uchar*>(pixels), width, height, stride * 4, QImage::Format_RGB32).copy();
    if (image.isNull()) return false;
    auto* data = new QMimeData;
    data->setImageData(image);
    // The palette is stored under its own MIME type as four bytes per entry, lowest byte first.
    // For example, 0x00112233 is stored as 33 22 11 00.
    QByteArray entries;
    entries.reserve(static_cast<qsizetype>(palette_rgbx.size() * 4));
    for (uint32_t e : palette_rgbx)
        for (int i = 0; i < 4; ++i) entries.append(static_cast<char>(e >> (8 * i) & 0xFF));
    data->setData(QString::fromLatin1(kPaletteMimeType), entries);
    // The clipboard takes ownership of the mime data, replacing what it held.
    cb->setMimeData(data, QClipboard::Clipboard);
    return true;
}

std::string clipboard_text_utf8() {
    QClipboard* cb = QGuiApplication::clipboard();
    // Reads the clipboard back as UTF-8, unlike clipboard_get_text; it is empty when there is no
    // clipboard.
    return cb ? cb->text(QClipboard::Clipboard).toStdString() : std::string();
}

Snapshot clipboard_image() {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return {};
    return snapshot_of(cb->image(QClipboard::Clipboard));
}

std::string clipboard_palette_bytes() {
    QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* data = cb ? cb->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data) return {};
    QByteArray bytes = data->data(QString::fromLatin1(kPaletteMimeType));
    // The palette bytes are returned exactly as stored, and are empty when the clipboard holds no
    // palette data.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace rv::plat
