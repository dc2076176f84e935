#pragma once

#include <QHash>
#include <QObject>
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

signals:
    void propertyValueChanged(const QString& name);

private:
    EditorSettings();
    void propertyChanged(const QString& name);

    QHash<QString, QVariant> mValues;
};
