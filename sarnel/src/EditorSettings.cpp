#include "EditorSettings.h"

#include "Analytics.h"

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

void EditorSettings::propertyChanged(const QString& name)
{
    if (name == QLatin1String("analyticsEnabled")) {
        Analytics::instance()->clientId = analyticsEnabled() ? objectId() : QUuid();
        Analytics::updateSession();
    }
}
