#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"
#include "zevo_runtime_encoder.h"

#include <QMutex>
#include <QString>

// The runtime twin of an audio file: a loose waveform resource that the runtime opens from the
// file on disk when an instrument needs it. The twin says how the file is loaded (compressed or
// decompressed in memory, or streamed), answers the runtime's request for the path, and keeps the
// file facts the tool reads back. It has no links: it is valid while its file is in the object
// graph and the sound system has a runtime.
class RuntimeAudioFile : public RuntimeObject, public Zevo::RuntimeAPI::WaveformCallbackInterface
{
    Q_OBJECT
public:
    // The application property whose value, when present, replaces the path of every file.
    static constexpr const char* PathOverrideProperty = "Debugging.AudioFilePathOverride";

    RuntimeAudioFile(const QUuid& id, QObject* parent);
    ~RuntimeAudioFile() override;

    // The setters the audio file asset calls are virtual: the asset lives below the model
    // library and reaches them without linking it.
    // Rebuilds the resource around the new path.
    virtual void setFilePath(const QString& path);
    // 0 keeps the compressed data in memory, 1 decompresses it, 2 streams it from disk.
    static constexpr int Streaming = 2;
    virtual void setLoadingMode(int mode);
    void setLength(double seconds) { mLength = seconds; }
    void setFrequency(float kHz) { mFrequency = kHz; }
    virtual void setChannelCount(int count);

    QString filePath() const { return mFilePath; }
    double length() const { return mLength; }
    int channelCount() const { return mChannelCount; }
    float frequency() const { return mFrequency; }
    int loadingMode() const { return mLoadingMode; }
    const Zevo::LooseWaveformResourceHandle& resourceHandle() const { return mWaveformResourceHandle; }

    // Called by the runtime, also on its sample loading thread: the path to open, as UTF-8. The
    // text stays valid until the next call on the same thread.
    ZEVO_RESULT getFilePath(const char** path) override;
    // The runtime may always load the file.
    bool embedInBank() override { return true; }

signals:
    void channelCountChanged();
    // The loading mode changed: events whose sounds play the file re-evaluate their scheduling.
    void loadingModeChanged();

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    void updateLoadingMode();

    QString mFilePath;
    double mLength = 0.0;
    int mChannelCount = 0;
    float mFrequency = 0.0f;
    Zevo::LooseWaveformResourceHandle mWaveformResourceHandle;
    int mLoadingMode = 0;
    // The path the callback answers, published before the resource exists: a load still running
    // for a resource destroyed by a path change may read it while the next one is published.
    mutable QMutex mPublishedPathMutex;
    QString mPublishedPath;
};
