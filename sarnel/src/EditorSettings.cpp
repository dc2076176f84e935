#include "EditorSettings.h"

#include "Analytics.h"
#include "GlobalSingleton.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/TimelineRuler.h"
#include "ModelManager.h"
#include "PropertyDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int MaximumRecentFiles = 10;

QString firstDocumentsLocation()
{
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

void saveSettings()
{
    ModelManager::instance()->writeSettings();
}

} // namespace

EditorSettings* EditorSettings::instance()
{
    return singletonInstance<EditorSettings>();
}

void EditorSettings::setAndSave(const QByteArray& name, const QVariant& value)
{
    setPropertyValue(name, value);
    saveSettings();
}

void EditorSettings::setAnalyticsEnabled(bool enabled)
{
    setAndSave("analyticsEnabled", enabled);
}

void EditorSettings::setEmailAddress(const QString& address)
{
    setAndSave("emailAddress", address);
}

void EditorSettings::setRecentIpAddress(const QString& address)
{
    setAndSave("recentIpAddress", address);
}

void EditorSettings::setRecentFiles(const QStringList& files)
{
    setAndSave("recentFiles", files);
}

void EditorSettings::addRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaximumRecentFiles)
        files.removeLast();
    setRecentFiles(files);
}

int EditorSettings::mixerStripWidth() const
{
    const QVariant value = propertyValue<QVariant>("mixerStripWidth");
    return value.isValid() ? value.toInt() : NormalMixerStripWidth;
}

QString EditorSettings::examplesProjectPath()
{
    return QStringLiteral("%1/Zevo Sarnel/examples/Examples.kavro").arg(firstDocumentsLocation());
}

QString EditorSettings::openProjectFolder() const
{
    const QStringList candidates = recentFiles() << examplesProjectPath();
    for (const QString& file : candidates) {
        const QFileInfo info(file);
        if (info.exists())
            return info.absolutePath();
    }
    return firstDocumentsLocation();
}

QString EditorSettings::defaultProjectLocation() const
{
    for (const QString& file : recentFiles()) {
        const QFileInfo info(file);
        if (info.exists())
            return QFileInfo(info.absolutePath()).absolutePath();
    }
    const QString documents = firstDocumentsLocation();
    if (documents.isEmpty())
        return documents;
    const QString own = documents + QStringLiteral("/Zevo Sarnel");
    return QFileInfo(own).isDir() ? own : documents;
}

QString EditorSettings::recentImportFolder() const
{
    const QString folder = stringPropertyValue("recentImportFolder");
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return firstDocumentsLocation();
}

void EditorSettings::updateAnalyticsClient() const
{
    Analytics::instance()->clientId = analyticsEnabled() ? id() : QUuid();
    Analytics::updateSession();
}

void EditorSettings::toggle(const QByteArray& name)
{
    setPropertyValue(name, !boolPropertyValue(name));
}

void EditorSettings::toggleFollowCursor()
{
    toggle("followCursor");
}

void EditorSettings::toggleLoopPlayback()
{
    toggle("loopPlayback");
}

void EditorSettings::toggleLoopAudioFilePlayback()
{
    toggle("loopAudioFilePlayback");
}

void EditorSettings::toggleCompressedAudioFilePlayback()
{
    toggle("compressedAudioFilePlayback");
}

void EditorSettings::toggleSnapToItems()
{
    toggle("snapToItems");
}

void EditorSettings::toggleSnapToRuler()
{
    toggle("snapToRuler");
}

void EditorSettings::toggleBulkEditEnabled()
{
    toggle("bulkEditEnabled");
}

void EditorSettings::toggleApiPlaybackEnabled()
{
    toggle("apiPlaybackEnabled");
}

void EditorSettings::toggleCompactMixerStrips()
{
    setPropertyValue("mixerStripWidth",
        isUsingCompactMixerStrips() ? NormalMixerStripWidth : CompactMixerStripWidth);
}

void EditorSettings::cycleDefaultProfilerGraphType(int amount)
{
    static const QList<int> order { CpuGraph, MemoryGraph, FileIOGraph, LevelsGraph, VoicesSelfGraph,
        VoicesTotalGraph, LifespansGraph, InstancesSelfGraph, InstancesTotalGraph };
    const int current = order.indexOf(defaultProfilerGraphType());
    int next = 0;
    if (current >= 0) {
        next = (current + amount) % order.size();
        if (next < 0)
            next += order.size();
    }
    setDefaultProfilerGraphType(order.at(next));
}

void EditorSettings::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Each bool setting with a signal, in the order of the signals.
    static const QList<QPair<QByteArray, void (EditorSettings::*)(bool)>> toggles {
        { "followCursor", &EditorSettings::followCursorChanged },
        { "loopPlayback", &EditorSettings::loopPlaybackChanged },
        { "loopAudioFilePlayback", &EditorSettings::loopAudioFilePlaybackChanged },
        { "compressedAudioFilePlayback", &EditorSettings::compressedAudioFilePlaybackChanged },
        { "snapToItems", &EditorSettings::snapToItemsChanged },
        { "snapToRuler", &EditorSettings::snapToRulerChanged },
        { "showMarkerLines", &EditorSettings::showMarkerLinesChanged },
        { "showAutomationPointValues", &EditorSettings::showAutomationPointValuesChanged },
        { "bulkEditEnabled", &EditorSettings::bulkEditEnabledChanged },
        { "apiPlaybackEnabled", &EditorSettings::apiPlaybackEnabledChanged },
    };
    const QByteArray& name = event->property()->description()->name;
    const QVariant& value = event->value();
    if (name == "loopPlayback")
        LoopPlaybackSetting::instance()->setOn(value.toBool());
    for (const auto& entry : toggles) {
        if (entry.first == name) {
            emit (this->*entry.second)(value.toBool());
            ManagedObject::propertyChanged(event);
            return;
        }
    }
    if (name == "defaultProfilerGraphType") {
        emit defaultProfilerGraphTypeChanged(value.toInt());
    } else if (name == "timeDisplayMode") {
        // Timeline rulers read the mode when they label and snap.
        TimelineRuler::setTimeDisplayMode(value.toInt());
        emit timeDisplayModeChanged(value.toInt());
    } else if (name == "recentFiles") {
        emit recentFilesChanged();
    } else if (name == "mixerStripWidth") {
        emit isUsingCompactMixerStripsChanged(isUsingCompactMixerStrips());
        emit mixerStripWidthChanged(value.toInt());
    } else if (name == "analyticsEnabled") {
        updateAnalyticsClient();
    }
    ManagedObject::propertyChanged(event);
}
