/*
 * Registers Wine's Tahoma files with Qt when that family is not found, once per run; Qt's
 * application object must exist before the first call.
 */
#include "gui/design_font.h"

#include <QFontDatabase>

namespace zephrane {

void makeDesignFontAvailable() {
    static const bool done = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return true;
        for (const char* file :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return true;
    }();
    Q_UNUSED(done);
}

}  // namespace zephrane
