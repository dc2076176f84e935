#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVariant>

// The user's editor preferences, read and written by name.
//
// Stand-in until the settings data set exists: values live in memory for the run, start at their
// defaults, are not written to a settings file and the object has no persistent id. Without that
// id no consent to usage statistics can be recorded, so the statistics client id stays null.
class EditorSettings : public QObject
{
    Q_OBJECT

public:
    static EditorSettings* instance();

    QVariant propertyValue(const QString& name) const;
    void setPropertyValue(const QString& name, const QVariant& value);

    // The settings object's id; null in this build (see above).
    QUuid objectId() const { return QUuid(); }

    bool analyticsEnabled() const;
    void setAnalyticsEnabled(bool enabled);
    QString emailAddress() const;
    void setEmailAddress(const QString& address);
    QString recentIpAddress() const;
    void setRecentIpAddress(const QString& address);
    bool absoluteMouseModeEnabled() const;
    void setAbsoluteMouseModeEnabled(bool enabled);

    // Moves the path to the front of "recentFiles", keeping at most 10 entries.
    void addRecentFile(const QString& path);
    QStringList recentFiles() const;
    // The folder of the most recent project file that still exists, else the documents folder.
    QString defaultOpenFolder() const;

signals:
    void propertyValueChanged(const QString& name);

private:
    EditorSettings();
    void propertyChanged(const QString& name);

    QHash<QString, QVariant> mValues;
};
