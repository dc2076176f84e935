#pragma once

#include "AudioBin/Asset.h"
#include "AudioBin/PeakDataSource.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"

#include <functional>

class RuntimeAudioFile;

// The asset of one audio file: its length, channels and default frequency read through the
// engine and stored as properties, whether it streams, and its runtime twin, which always holds
// the current path, facts and loading mode.
// What an import finds of a file: whether it can be taken and, when not, why (its kind, and the reason after
// its path); a file cut short is taken, with its reason.
struct AudioImportCheck
{
    enum Kind { Importable, NoAudioFile, NotReadingAsAudio, Refused };
    Kind kind = Importable;
    QString reason;
    QString cutShort;
};

class AudioFile : public EncodableAsset, public PeakDataSource, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(bool isStreaming READ isStreaming WRITE setIsStreaming NOTIFY isStreamingChanged)
public:
    Q_INVOKABLE AudioFile();
    ~AudioFile() override;

    // What the project model does when a file's facts change; installed by the model classes.
    struct ModelHooks
    {
        // The events playing the file update their output formats.
        std::function<void(AudioFile*)> channelCountChanged;
        // Synchronous sounds rescale to the new length.
        std::function<void(AudioFile*, double newLength, double oldLength)> lengthChanged;
        // The loading mode of the file's own setting for the platform (the active one for null);
        // -1 without one.
        std::function<int(const AudioFile*, ManagedObject* platform)> settingLoadingMode;
        // Adds the descriptors every audio file shares ("isStreaming") to its set.
        std::function<void(AudioFile*)> addDescriptors;
        // Makes the file's runtime twin (a child of the file); none without the model library.
        std::function<RuntimeAudioFile*(AudioFile*)> createRuntimeTwin;
    };
    static void setModelHooks(const ModelHooks& hooks);

    double length() const;
    int channelCount() const;
    float frequencyInKHz() const;
    bool isStreaming() const { return boolPropertyValue("isStreaming"); }
    void setIsStreaming(bool streaming) { setPropertyValue("isStreaming", streaming); }
    // The loading mode in force (an encoding-setting loading mode).
    int activeLoadingMode() const;
    RuntimeAudioFile* runtimeAudioFile() const { return mRuntime; }

    // PropertyAccessorInterface.
    PropertyDescriptor* descriptor(const QByteArray& name) const override { return mDescriptorSet.descriptor(name); }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;
    PropertyDescriptorSet& descriptorSet() { return mDescriptorSet; }

    void reloadFileInfo();
    void setFileInfo(float frequencyInKHz, double length, int channelCount);
    void applyStreamingThreshold();
    void initializeAssetPath(const QString& path, bool detached);
    bool hasReferences() const;
    void deleteEncodingSettings();
    // ".cache/{id}.pdc" in the project folder while the file is in the project; empty otherwise.
    QString peakFilePath() const override;
    QString audioFilePath() const override { return absoluteFilePath(); }
    void notifyPeakDataAdded() override { emit newPeakDataAvailable(); }

    // The file where it lies now, and where the saved object file puts it.
    QString absoluteAssetPath() const { return absoluteFilePath(); }
    QString savedAbsoluteAssetPath() const;
    // Backs up the object file and records the move of the audio file since the last save.
    bool addFilesToRestorePoint(RestorePoint* restorePoint) override;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void releaseFile() override;

public slots:
    void updateActiveLoadingMode(ManagedObject* specificPlatform = nullptr);
    bool needsResolving() const { return assetPath().isEmpty(); }
    void markedAsCommitted();
    // Samples, channels and default frequency (Hz) of a file, read through the file-reading
    // sound system; 0 on success, else the engine's result (18 for no file).
    static int audioFileInfo(const QString& path, unsigned int* samples, int* channels, float* frequency);
    // The same; `systemReason` receives the system's reason when a call on the file failed as the engine read it
    // (a disk error on one read, where the next would work), else is emptied.
    static int inspectAudioFile(
        const QString& path, unsigned int* samples, int* channels, float* frequency, QString* systemReason);
    // True for a result of audioFileInfo that says the file's bytes are no audio (a damaged header,
    // another kind of file); false for one that may pass (no such file, a file system or engine error).
    static bool isNoAudioResult(int result);
    // Why the engine would not open the file as a sound, for a result of audioFileInfo that is neither
    // success, a missing file nor bytes that are no audio (too many channels); `channels` is what the
    // header claims. Empty when it would.
    static QString unopenableReason(int result, int channels);
    // Why a build cannot make a sound of the file at the path, known before encoding: a folder stands there,
    // or its header claims more channels than a sound has. Empty otherwise (no file, bytes that are no audio,
    // an engine's refusal of another kind: the encoder names those with the file).
    static QString unbuildableReason(const QString& path);
    // For a WAV file whose header reads but whose samples are of an encoding the engine does not
    // decode (64-bit floats, A-law, µ-law, ...): that encoding, named; empty for any other file.
    static QString undecodedWaveEncoding(const QString& path);
    // For a RIFF WAVE file whose data chunk claims more bytes than follow it (a file cut short by a failed
    // copy or a full disk): "its data chunk claims N bytes, the file holds M of them"; empty for any other
    // file. It plays and builds from what it holds; the build, the validation and the import name it so.
    static QString cutShortReason(const QString& path);
    // The system's reason the file cannot be read (its open or its first read fails: "Permission denied", "Too
    // many open files", "Input/output error"); empty when it reads. Such a file is not damaged.
    static QString unreadableReason(const QString& path);
    // False for folders, empty paths and files of the kinds the tool does not take as assets
    // (banks, MIDI, trackers, playlists); a relative path is not opened.
    static bool isSupportedAudioFile(const QString& path);
    // What an import finds of a file, read once where every import passes.
    static AudioImportCheck checkImport(const QString& path);
    static QString audioBinAssetFilePathFromAudioFileXml(const QString& objectFilePath);

signals:
    void newPeakDataAvailable();
    void audioFileChanged();
    void isStreamingChanged(bool streaming);

private slots:
    void updateRuntimeFilePath();

private:
    // The twin's file path, given the asset's absolute file path worked out just before.
    void setRuntimeFilePath(const QString& path);
    // Unstored files read their facts on first use.
    void reloadIfUnread() const;
    int computeLoadingMode(ManagedObject* platform) const;

    RuntimeAudioFile* mRuntime = nullptr;
    PropertyDescriptorSet mDescriptorSet { this };
};
