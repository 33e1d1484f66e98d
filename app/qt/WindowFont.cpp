/*
 * Builds the window's font from a list of families that Qt tries in order, once the font files
 * found on disk have been added to the application's font database.
 */
#include "WindowFont.h"

#include "MainFormLayout.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {

// Free faces with the classic dialog metrics, where a system keeps them outside the
// font configuration.
const char* const kFontFiles[] = {
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
    "/usr/share/wine/fonts/tahoma.ttf",
};

void RegisterFontFiles()
{
    // The initialiser of a local static runs on the first call only. That call must come after the
    // QApplication is made, as Qt's font database needs it.
    static const bool registered = [] {
        for (const char* file : kFontFiles)
            if (QFile::exists(QString::fromLatin1(file))) QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return true;
    }();
    (void)registered;
}

} // namespace

QFont WindowFont()
{
    RegisterFontFiles();
    QFont font;
    font.setFamilies({QString::fromLatin1(layout::kFontFace.data(), static_cast<qsizetype>(layout::kFontFace.size())),
                      QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not follow the screen's DPI as a point size would.
    font.setPixelSize(layout::kFontPixelHeight);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}
