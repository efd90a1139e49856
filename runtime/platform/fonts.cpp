// Makes the classic user-interface faces available to the toolkit.
#include <QDir>
#include <QFontDatabase>
#include <mutex>

#include "runtime/platform/qt_glue.h"

namespace rv::plat {

void register_fonts() {
    // Registering parses every file; it is done when fonts are first wanted
    // (graphic text, text windows, dialog faces), not at start.
    static std::once_flag once;
    std::call_once(once, [] {
        // fontconfig already lists them when the package is installed; adding
        // the files directly covers setups where its cache is stale.
        // Outline faces (.ttf) and the raster faces (.fon) both come from here.
        const char* dirs[] = {"/usr/share/fonts/truetype/wine", "/usr/share/wine/fonts"};
        for (const char* d : dirs) {
            QDir dir(QString::fromLatin1(d));
            if (!dir.exists()) continue;
            const QStringList files = dir.entryList(
                {QStringLiteral("*.ttf"), QStringLiteral("*.TTF"), QStringLiteral("*.fon"), QStringLiteral("*.FON")},
                QDir::Files);
            for (const QString& f : files) QFontDatabase::addApplicationFont(dir.filePath(f));
        }
    });
}

}  // namespace rv::plat
