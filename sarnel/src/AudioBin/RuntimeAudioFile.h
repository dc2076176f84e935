#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

// The runtime twin of an audio file: the values the runtime's copy of the file must have.
// Stand-in until audio files reach the runtime: it keeps the values and reports changes, but
// pushes nothing into a runtime.
class RuntimeAudioFile : public QObject
{
    Q_OBJECT
public:
    explicit RuntimeAudioFile(const QUuid& id, QObject* owner = nullptr)
        : QObject(owner)
        , mId(id)
    {
    }

    QUuid id() const { return mId; }
    double length() const { return mLength; }
    void setLength(double length) { mLength = length; }
    int channelCount() const { return mChannelCount; }
    void setChannelCount(int count)
    {
        if (count == mChannelCount)
            return;
        mChannelCount = count;
        emit channelCountChanged(count);
    }
    float frequencyInKHz() const { return mFrequency; }
    void setFrequencyInKHz(float frequency) { mFrequency = frequency; }
    int loadingMode() const { return mLoadingMode; }
    void setLoadingMode(int mode) { mLoadingMode = mode; }
    QString filePath() const { return mFilePath; }
    void setFilePath(const QString& path) { mFilePath = path; }

signals:
    void channelCountChanged(int count);

private:
    QUuid mId;
    double mLength = 0.0;
    int mChannelCount = 0;
    float mFrequency = 0.0f;
    int mLoadingMode = 0;
    QString mFilePath;
};
