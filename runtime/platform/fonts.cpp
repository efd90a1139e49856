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
            // The suffixes compared by hand: name filters would bring in the
            // toolkit's regular expressions for four patterns.
            for (const QString& f : dir.entryList(QDir::Files)) {
                const bool font_file = f.endsWith(QLatin1String(".ttf")) || f.endsWith(QLatin1String(".TTF")) ||
                                       f.endsWith(QLatin1String(".fon")) || f.endsWith(QLatin1String(".FON"));
                if (font_file) QFontDatabase::addApplicationFont(dir.filePath(f));
            }
        }
    });
}

}  // namespace rv::plat
