#pragma once

#include "ManagedObject.h"

#include <QStringList>

// The user's editing, playback and profiler preferences, recent files and folders: the global
// object of the current schema model, kept in the per-user settings file.
class EditorSettings : public ManagedObject
{
    Q_OBJECT
public:
    // Mixer strip widths; the normal one is also read when none was ever set.
    static constexpr int NormalMixerStripWidth = 104;
    static constexpr int CompactMixerStripWidth = 57;
    // The graph types of the profiler, as "defaultProfilerGraphType" stores them.
    enum ProfilerGraphType {
        NoGraph = -1,
        CpuGraph = 0,
        MemoryGraph = 1,
        LevelsGraph = 2,
        VoicesTotalGraph = 3,
        InstancesTotalGraph = 4,
        LifespansGraph = 5,
        VoicesSelfGraph = 6,
        InstancesSelfGraph = 7,
        FileIOGraph = 8,
        ParameterValueGraph = 100,
    };

    Q_INVOKABLE EditorSettings() = default;

    // The object among the global settings; null when the schema has none.
    static EditorSettings* instance();

    bool followCursor() const { return boolPropertyValue("followCursor"); }
    void setFollowCursor(bool on) { setPropertyValue("followCursor", on); }
    bool loopPlayback() const { return boolPropertyValue("loopPlayback"); }
    void setLoopPlayback(bool on) { setPropertyValue("loopPlayback", on); }
    bool snapToItems() const { return boolPropertyValue("snapToItems"); }
    void setSnapToItems(bool on) { setPropertyValue("snapToItems", on); }
    bool snapToRuler() const { return boolPropertyValue("snapToRuler"); }
    void setSnapToRuler(bool on) { setPropertyValue("snapToRuler", on); }
    bool bulkEditEnabled() const { return boolPropertyValue("bulkEditEnabled"); }
    void setBulkEditEnabled(bool on) { setPropertyValue("bulkEditEnabled", on); }
    bool apiPlaybackEnabled() const { return boolPropertyValue("apiPlaybackEnabled"); }
    void setApiPlaybackEnabled(bool on) { setPropertyValue("apiPlaybackEnabled", on); }
    bool absoluteMouseModeEnabled() const { return boolPropertyValue("absoluteMouseModeEnabled"); }
    void setAbsoluteMouseModeEnabled(bool on) { setPropertyValue("absoluteMouseModeEnabled", on); }
    int defaultProfilerGraphType() const { return intPropertyValue("defaultProfilerGraphType"); }
    void setDefaultProfilerGraphType(int type) { setPropertyValue("defaultProfilerGraphType", type); }
    int timeDisplayMode() const { return intPropertyValue("timeDisplayMode"); }
    void setTimeDisplayMode(int mode) { setPropertyValue("timeDisplayMode", mode); }
    QString sampleEditor() const { return stringPropertyValue("sampleEditor"); }
    void setSampleEditor(const QString& path) { setPropertyValue("sampleEditor", path); }
    void setRecentImportFolder(const QString& folder) { setPropertyValue("recentImportFolder", folder); }

    // These setters also write the settings file.
    bool analyticsEnabled() const { return boolPropertyValue("analyticsEnabled"); }
    void setAnalyticsEnabled(bool enabled);
    QString emailAddress() const { return stringPropertyValue("emailAddress"); }
    void setEmailAddress(const QString& address);
    QString recentIpAddress() const { return stringPropertyValue("recentIpAddress"); }
    void setRecentIpAddress(const QString& address);
    QStringList recentFiles() const { return stringListPropertyValue("recentFiles"); }
    void setRecentFiles(const QStringList& files);
    // Moves the path to the front of the recent files, keeping at most 10, and saves.
    void addRecentFile(const QString& path);

    int mixerStripWidth() const;
    bool isUsingCompactMixerStrips() const { return mixerStripWidth() == CompactMixerStripWidth; }

    // "Zevo Sarnel/examples/Examples.kavro" in the first documents location.
    static QString examplesProjectPath();
    // The folder of the newest recent file (or the examples project) that exists, else the
    // documents location.
    QString openProjectFolder() const;
    // The folder holding the project folder of the newest recent file that exists, else
    // "Zevo Sarnel" in the documents location when it exists, else the documents location.
    QString defaultProjectLocation() const;
    // The stored import folder when it still is a folder, else the documents location.
    QString recentImportFolder() const;

    // Hands the usage-statistics client this object's id as its client id when statistics are
    // allowed, the null id otherwise, and opens or closes its session to match.
    void updateAnalyticsClient() const;

public slots:
    void toggleFollowCursor();
    void toggleLoopPlayback();
    void toggleLoopAudioFilePlayback();
    void toggleCompressedAudioFilePlayback();
    void toggleSnapToItems();
    void toggleSnapToRuler();
    void toggleBulkEditEnabled();
    void toggleApiPlaybackEnabled();
    void toggleCompactMixerStrips();
    // Steps through the graph types in the profiler's order; wraps both ways.
    void cycleDefaultProfilerGraphType(int amount);

signals:
    void followCursorChanged(bool on);
    void loopPlaybackChanged(bool on);
    void loopAudioFilePlaybackChanged(bool on);
    void compressedAudioFilePlaybackChanged(bool on);
    void snapToItemsChanged(bool on);
    void snapToRulerChanged(bool on);
    void showMarkerLinesChanged(bool on);
    void showAutomationPointValuesChanged(bool on);
    void bulkEditEnabledChanged(bool on);
    void apiPlaybackEnabledChanged(bool on);
    void isUsingCompactMixerStripsChanged(bool compact);
    void mixerStripWidthChanged(int width);
    void defaultProfilerGraphTypeChanged(int type);
    void recentFilesChanged();
    void timeDisplayModeChanged(int mode);

public:
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    void toggle(const QByteArray& name);
    void setAndSave(const QByteArray& name, const QVariant& value);
};
