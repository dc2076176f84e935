#pragma once

#include <QMimeData>
#include <QStringList>

// The mime data of a drag of audio-table entries: the dragged keys; its text is the keys, one a
// line.
class AudioTableMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit AudioTableMimeData(const QStringList& keys);

    QStringList keys() const { return mKeys; }

private:
    QStringList mKeys;
};
