/*
 * Offers a submenu of colours for the selected objects and applies the one picked. createAction
 * works out the colour the objects share and makes one ColorAction for each palette name;
 * triggering an entry leads to executeForSender, which reads the colour from that entry and sets
 * it on every object. An empty colour name stands for the default throughout.
 */
#include "ColourCommands.h"

#include "Model/AudioTrack.h"
#include "Model/MixerStrip.h"
#include "Model/Module.h"
#include "UndoMacroScope.h"

#include <QIcon>
#include <QMap>
#include <QMenu>

#include <algorithm>

// The resource of a static library is registered by a call outside any namespace.
static void registerMenuIconsResource()
{
    Q_INIT_RESOURCE(MenuIcons);
}

namespace {

const QString defaultEntry = QStringLiteral("Default");

// Colour name to menu icon, in menu order; made on first use.
const QMap<QString, QIcon>& palette()
{
    static const QMap<QString, QIcon> icons = [] {
        // Inside the initialiser, so the resource is registered once and before the first icon
        // path that needs it.
        registerMenuIconsResource();
        // QMap sorts by key, so the menu is alphabetical whatever the order of the names below.
        QMap<QString, QIcon> made;
        for (const char* name : { "Blue", "Cyan", "Green", "Magenta", "Red", "Yellow" }) {
            made.insert(QString::fromLatin1(name),
                QIcon(QStringLiteral(":/Menu/%1ModuleColorIcon.png").arg(QString::fromLatin1(name))));
        }
        return made;
    }();
    return icons;
}

template <typename T> bool allOf(const QList<ManagedObject*>& objects)
{
    // std::all_of is true for an empty list; the first test keeps the command from being offered
    // with nothing selected.
    return !objects.isEmpty() && std::all_of(objects.cbegin(), objects.cend(), [](ManagedObject* object) {
        return qobject_cast<T*>(object) != nullptr;
    });
}

// Tracks answer for the strip they stand for, a snapshot's own track for itself.
QString colorOf(const ManagedObject* object)
{
    if (auto* track = qobject_cast<const AudioTrack*>(object))
        return track->color();
    if (auto* strip = qobject_cast<const MixerStrip*>(object))
        return strip->color();
    if (auto* module = qobject_cast<const Module*>(object))
        return module->color();
    return QString();
}

void setColorOf(ManagedObject* object, const QString& color)
{
    if (auto* track = qobject_cast<AudioTrack*>(object))
        track->setColor(color);
    else if (auto* strip = qobject_cast<MixerStrip*>(object))
        strip->setColor(color);
    else if (auto* module = qobject_cast<Module*>(object))
        module->setColor(color);
}

} // namespace

ColorAction::ColorAction(const QString& name, const QString& commonColor, QObject* parent)
    : QAction(name, parent)
{
    setData(name == defaultEntry ? QString() : name);
    const bool checked = name == commonColor || (name == defaultEntry && commonColor.isEmpty());
    // Called for its side effect: the first use registers the icon resource, and the checked
    // branch does not touch the palette otherwise.
    palette();
    if (checked)
        setIcon(QIcon(QStringLiteral(":/Menu/CheckboxChecked.png")));
    else
        setIcon(palette().value(name));
}

// "Default" is not in the palette, so its unchecked entry gets a null icon.
QString ColorAction::colorName() const
{
    return data().toString();
}

QString SetColorCommand::text() const
{
    return QStringLiteral("Set Color");
}

QStringList SetColorCommand::paletteNames()
{
    return palette().keys();
}

bool SetColorCommand::canExecute() const
{
    // The selection must be of one kind; modules mixed with strips are refused.
    return allOf<Module>(objects()) || allOf<MixerStrip>(objects()) || allOf<AudioTrack>(objects());
}

QString SetColorCommand::commonColor() const
{
    if (objects().isEmpty())
        return QString();
    const QString first = colorOf(objects().first());
    for (const ManagedObject* object : objects()) {
        // Differs on purpose from the empty string, which would tick "Default". "Unknown" matches
        // no entry, so a mixed selection shows no tick.
        if (colorOf(object) != first)
            return QStringLiteral("Unknown");
    }
    return first;
}

QAction* SetColorCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    const QString common = commonColor();
    QStringList names = paletteNames();
    // Modules get no "Default" entry, so the menu cannot clear a module's colour.
    if (allOf<MixerStrip>(objects()) || allOf<AudioTrack>(objects()))
        names.prepend(defaultEntry);
    for (const QString& name : names) {
        auto* entry = new ColorAction(name, common, menu);
        menu->addAction(entry);
        connect(entry, &QAction::triggered, this, &SetColorCommand::executeForSender);
    }
    return menu->menuAction();
}

void SetColorCommand::executeForSender()
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing.
    auto* entry = qobject_cast<ColorAction*>(sender());
    if (!entry)
        return;
    // Opened after the check, so a call without an entry starts no macro, and held until the loop
    // has changed the last object.
    UndoMacroScope macro(text());
    for (ManagedObject* object : objects())
        setColorOf(object, entry->colorName());
}
