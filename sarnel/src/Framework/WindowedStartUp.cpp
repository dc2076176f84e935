#include "WindowedStartUp.h"

#include "AppStyleProperties.h"
#include "ApplicationStyle.h"
#include "KeyboardContextMenu.h"
#include "MousePressCounter.h"
#include "WidgetUtilities.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGestureRecognizer>
#include <QGraphicsLayout>
#include <QPalette>
#include <QSettings>
#include <QStringList>

namespace {

const char* const kApplicationFonts[] = {
    ":/Fonts/DroidSans-Bold.ttf",   ":/Fonts/DroidSans.ttf",           ":/Fonts/DroidSansMono.ttf",
    ":/Fonts/DroidSerif-Italic.ttf", ":/Fonts/DroidSerif-BoldItalic.ttf",
};

// The dark look for what the style sheet does not paint itself (menus, popups, item views and
// the parts of dialogs that draw from the palette): light text on the window colour, in every
// state, so that no text falls back to the platform's dark-on-light colours.
QPalette darkPalette()
{
    const QColor window(appStyleStringOr(QStringLiteral("App.Background"), QStringLiteral("#414545")));
    const QColor base(0x33, 0x33, 0x33);
    const QColor text(0xff, 0xff, 0xff);
    const QColor disabledText(0xa8, 0xa8, 0xa8);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Button, QColor(0x5c, 0x60, 0x60));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0xc4));
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(125));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                                     QPalette::HighlightedText, QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Link, QColor(0x8c, 0xc4, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xc8, 0xa8, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x5c, 0x60, 0x60));
    return palette;
}

// The tool's families where their files are not built in: the condensed faces of the system's
// DejaVu families come closest to their widths, so that texts sized for them still fit.
void substituteMissingFamilies()
{
    const struct {
        const char* family;
        const char* substitute;
    } substitutes[] = {
        {"Droid Sans", "DejaVu Sans Condensed"},
        {"Droid Sans Mono", "DejaVu Sans Mono"},
        {"Droid Serif", "DejaVu Serif Condensed"},
    };
    const QStringList families = QFontDatabase().families();
    for (const auto& entry : substitutes) {
        const QString family = QString::fromLatin1(entry.family);
        if (!families.contains(family))
            QFont::insertSubstitution(family, QString::fromLatin1(entry.substitute));
    }
}

} // namespace

void loadAppStyleTable()
{
    initAppStyleResource();
    QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    setAppStyleProperties(loadAppStyleProperties(style));
}

void initializeWindowing(QApplication& application)
{
    QGraphicsLayout::setInstantInvalidatePropagation(true);
    MousePressCounter::instance();
    loadAppStyleTable();
    application.setStyle(new ApplicationProxyStyle);
    for (const char* font : kApplicationFonts)
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    substituteMissingFamilies();
    QFont font(QStringLiteral("Droid Sans"));
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    application.setFont(font);
    application.setPalette(darkPalette());
    QGestureRecognizer::unregisterRecognizer(Qt::PanGesture);
    application.setStyleSheet(appStyleString(QStringLiteral("App.StyleSheet")));
    application.installEventFilter(new KeyboardContextMenu(&application));
    application.installEventFilter(new DialogsOnScreen(&application));
}
