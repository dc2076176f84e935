#include "EditorSettings.h"

#include "Analytics.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

QHash<QString, QVariant> defaultValues()
{
    return {
        {QStringLiteral("analyticsEnabled"), true},
        {QStringLiteral("recentVersionOpened"), 0},
        {QStringLiteral("emailAddress"), QString()},
        {QStringLiteral("recentIpAddress"), QString()},
        {QStringLiteral("absoluteMouseModeEnabled"), false},
        {QStringLiteral("preferredOpenItemMethod"), 0},
        {QStringLiteral("profilerAutomaticScopeInMode"), 0},
        {QStringLiteral("recentFiles"), QStringList()},
    };
}

} // namespace

EditorSettings::EditorSettings()
    : mValues(defaultValues())
{
    // Replay every setting once, as loading the settings object does.
    const QList<QString> names = mValues.keys();
    for (const QString& name : names)
        propertyChanged(name);
}

EditorSettings* EditorSettings::instance()
{
    static EditorSettings* settings = new EditorSettings;
    return settings;
}

QVariant EditorSettings::propertyValue(const QString& name) const
{
    return mValues.value(name);
}

void EditorSettings::setPropertyValue(const QString& name, const QVariant& value)
{
    auto it = mValues.find(name);
    if (it != mValues.end() && *it == value)
        return;
    mValues.insert(name, value);
    propertyChanged(name);
    emit propertyValueChanged(name);
}

bool EditorSettings::analyticsEnabled() const
{
    return propertyValue(QStringLiteral("analyticsEnabled")).toBool();
}

void EditorSettings::setAnalyticsEnabled(bool enabled)
{
    setPropertyValue(QStringLiteral("analyticsEnabled"), enabled);
}

QString EditorSettings::emailAddress() const
{
    return propertyValue(QStringLiteral("emailAddress")).toString();
}

void EditorSettings::setEmailAddress(const QString& address)
{
    setPropertyValue(QStringLiteral("emailAddress"), address);
}

QString EditorSettings::recentIpAddress() const
{
    return propertyValue(QStringLiteral("recentIpAddress")).toString();
}

void EditorSettings::setRecentIpAddress(const QString& address)
{
    setPropertyValue(QStringLiteral("recentIpAddress"), address);
}

bool EditorSettings::absoluteMouseModeEnabled() const
{
    return propertyValue(QStringLiteral("absoluteMouseModeEnabled")).toBool();
}

void EditorSettings::setAbsoluteMouseModeEnabled(bool enabled)
{
    setPropertyValue(QStringLiteral("absoluteMouseModeEnabled"), enabled);
}

void EditorSettings::addRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > 10)
        files.removeLast();
    setPropertyValue(QStringLiteral("recentFiles"), files);
}

QStringList EditorSettings::recentFiles() const
{
    return propertyValue(QStringLiteral("recentFiles")).toStringList();
}

QString EditorSettings::defaultOpenFolder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // After the recent files, the examples project installed below the documents folder.
    QStringList candidates = recentFiles();
    candidates << documents + QStringLiteral("/Zevo Sarnel/examples/Examples.kavro");
    for (const QString& file : candidates) {
        const QFileInfo info(file);
        if (info.isFile())
            return info.absolutePath();
    }
    return documents;
}

void EditorSettings::propertyChanged(const QString& name)
{
    if (name == QLatin1String("analyticsEnabled")) {
        Analytics::instance()->clientId = analyticsEnabled() ? objectId() : QUuid();
        Analytics::updateSession();
    }
}
