#pragma once

#include "zevo_runtime_encoder.h"

#include "FileStamp.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QDir>
#include <QMultiMap>
#include <QObject>
#include <QSemaphore>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <memory>

class ManagedObjectFileMapper;

class Asset;
class Bank;
class BankPreEncoder;
class EncodingSetting;
class Event;
class ManagedObject;
class Platform;
class SourceControlProvider;
class Workspace;

// Builds the project's banks: for each platform and each bank the bank's twin writes its files
// into the platform's output folder, asking the builder (its encoder) for encoding settings and
// sample data. Runs on a thread of its own, which a front end starts; after every error it waits
// until the front end continues or cancels.
class BankBuilder : public QObject, public Zevo::RuntimeAPI::EncoderInterface
{
    Q_OBJECT
public:
    // Empty lists mean every bank and every platform; the master bank is always built, first.
    BankBuilder(Workspace* workspace, const QList<Bank*>& banks, const QList<Platform*>& platforms,
        QObject* parent = nullptr);
    // Waits for the build thread.
    ~BankBuilder() override;

    QThread* buildThread() { return &mThread; }
    const QList<Bank*>& banks() const { return mBanks; }
    const QList<Platform*>& platforms() const { return mPlatforms; }
    // Moves the builder to its thread and starts it.
    void start();
    // Stops the build at its next test and wakes a waiting builder.
    void cancel();

    // Known problems that would make the built banks ambiguous, as lines; empty when none. Loads
    // every bank's events first.
    QStringList prebuildChecks() const;
    // Problems that forbid a build whatever the options say (file names, lengths, asset paths,
    // output folders); each a whole "Build Error: ..." line. Nothing is changed by them.
    QStringList refusals() const;
    // Where each bank file of the build goes, bank by bank and platform by platform.
    QStringList builtBankFilePaths() const;

    // The output folder of a platform, or empty with the reason when its sub-folder would lie
    // outside the built-banks folder.
    QString platformOutputFolder(const Platform* platform, QString* error = nullptr) const;
    // The bank files this build wrote, by the folder they are in, in the order they were written.
    QList<QPair<QString, QStringList>> writtenFiles() const { return mWrittenFiles; }

    // Why the runtime writer refuses the texts of an event in a bank (its path, its user properties' keys
    // and values of 1,024 bytes or more), each "the file F: "text…" (N bytes) is 1,024 bytes or longer": the
    // build and the validation name the same ones, and a huge text is shown by its start only.
    static QStringList eventTextRefusals(const Event* event);
    // The same for the texts of a bank: its path, and for the master bank the paths of its buses and VCAs.
    static QStringList bankTextRefusals(const Bank* bank);
    // What the build refuses of a bank's name (one that is not a plain file name) and of an audio file's
    // asset path (one that leads out of the assets folder), as one sentence without its full stop; empty
    // when it takes it. The validation names the same.
    static QString bankNameRefusal(const QString& name);
    static QString assetPathRefusal(const QString& assetPath);
    // The reason for one text, or empty when the writer takes it.
    static QString tooLongTextReason(const QString& text);
    // The plug-ins the bank references but cannot use, as the plug-in warnings list them (`ignored`: the bank
    // was built without them); empty when none.
    static QString pluginListing(Bank* bank, bool ignored = true);
    // The audio files an event's own sounds play (not those of the events it nests), each once.
    static QList<Asset*> audioFilesPlayedBy(const ManagedObject* event);
    static QStringList checkDuplicateBankNames(const QList<Bank*>& banks);
    static QStringList checkDuplicatePaths(const QList<Bank*>& banks);
    // The lines that name the paths several events or several mixer strips share (path to ids, each pair once).
    static QStringList duplicatePathLines(const QMultiMap<QString, QUuid>& events, const QMultiMap<QString, QUuid>& strips);
    static QMultiMap<QString, QUuid> keysWithSeveralValues(const QMultiMap<QString, QUuid>& map);
    static QStringList formatDuplicatePaths(const QString& header, const QMultiMap<QString, QUuid>& map);

    // The encoder interface, called by the bank writer on the build thread.
    ZEVO_RESULT getWaveformEncoding(const ZEVO_GUID& audioFileId, int32_t* format, int32_t* quality,
        float* sampleRate, int32_t* flags) override;
    ZEVO_RESULT getAudioTableEncoding(const ZEVO_GUID& bankId, int32_t* format, int32_t* quality, float* sampleRate,
        int32_t* flags) override;
    ZEVO_RESULT encodeSoundBank(const Zevo::RuntimeAPI::SubSoundRecord* records, int count, int32_t format,
        unsigned int buildFlags, int soundBankIndex, int soundBankCount,
        Zevo::RuntimeAPI::OutputStream* stream) override;

    // The bank and platform the encoder answers for; the build sets them as it goes.
    void setCurrentTarget(Bank* bank, Platform* platform)
    {
        mCurrentBank = bank;
        mCurrentPlatform = platform;
    }

    // The address users are asked to contact when a build fails for reasons of the tool.
    static QString supportTail();

signals:
    void statusChanged(const QString& status);
    void error(const QString& msg, const QString& additionalInfo);
    // Something built as it is that the user should know of (a sound file cut short).
    void warning(const QString& message);
    void progressRangeChanged(int minRange, int maxRange);
    void progressValueChanged(int value);
    void finished();

public:
    // The paths of the audio files that a sound of the project's loaded objects loops (a looping single sound,
    // or one inside a looping multi sound): those are stretched to the encoder's blocks, every other padded.
    static QSet<QString> loopedSourcePaths(Workspace* workspace);

public slots:
    // Resumes a builder waiting after an error; runs on the front end's thread.
    void continueBuilding();
    void buildImpl();
    void finalize();

private:
    // Signals the error unless cancelled or repeated; then the waiting rule. False when the
    // build stops.
    bool reportErrorAndWait(const QString& message, const QString& additionalInfo = QString());
    // After an error: false (the build stopped) when it was the last step or the user cancelled, else true
    // once the user chose to go on.
    bool goOnAfterError();
    void reportError(const QString& message, const QString& additionalInfo);
    void stopBuild();
    void removeOldBankFiles();
    // The provider that built banks go through; null when the project keeps them out of source control.
    SourceControlProvider* builtBankSourceControl() const;
    // Checks out the bank files the build will overwrite and removes the stale ones; false when
    // the build stops.
    bool checkOutBankFiles(SourceControlProvider* provider, const QStringList& stale);
    void addBuiltBanksToSourceControl(SourceControlProvider* provider);
    void collectPluginWarnings(Bank* bank);
    void setProgress(int steps, float fraction);
    // Loads the events of the banks to build; meanwhile, with `encodeAhead`, the sample data their
    // loaded events already use is encoded into the first platform's cache, where the build finds it.
    void loadEventsToBuild(bool encodeAhead) const;
    // The paths of the audio files that a loaded sound loops; every other is padded, not stretched, to the
    // encoder's blocks. Found again only once sounds were loaded or released or the platform changed since the
    // last look in this build: each bank's encoding asks, and a walk of the project's sounds for each bank
    // would cost the banks times the sounds.
    QSet<QString> loopedSourcePaths() const;
    void forgetLoopedSourcePaths() const;
    // The encoding of an audio file for a platform, by id; null when the id names no audio file.
    const EncodingSetting* waveformEncoding(const QUuid& audioFileId, const Platform* platform) const;

    Workspace* mWorkspace;
    QDir mOutputDirectory;
    QList<QPair<QString, QStringList>> mWrittenFiles;
    QList<Bank*> mBanks;
    QList<Platform*> mPlatforms;
    bool mAllBanks;
    bool mAllPlatforms;
    int mStepsDone = 0;
    int mStepsTotal = 0;
    Bank* mCurrentBank = nullptr;
    Platform* mCurrentPlatform = nullptr;
    QThread mThread;
    QAtomicInt mCancelled = 0;
    QSemaphore mContinueSemaphore;
    QString mLastError;
    QString mPluginWarnings;
    // Values outside their ranges, built as the ranges' ends: said as the build begins, as validation says them.
    QStringList mValueWarnings;
    QStringList mUnconvertedValues;
    // Banks whose plug-ins were listed with their failed build: the warnings list them no more.
    QSet<Bank*> mPluginsListed;
    bool mStopped = false;
    // The encoder named a missing source file of the bank being written.
    // A failure of the bank being built was told already (its cause, by the encoder; or the same
    // failure on an earlier platform): the build step adds no message of its own.
    bool mStepFailureReported = false;
    // The source files already checked for being cut short in this build.
    QSet<QString> mCheckedSourceFiles;
    // What the build reads, as it was when read: the object files (each with whether it holds edits not
    // saved, which the build takes from memory) and the audio files. A build whose files changed meanwhile
    // may mix two states of the project: it fails naming them.
    struct ReadFile
    {
        const ManagedObjectFileMapper* mapper = nullptr;
        QString path;
        FileStamp stamp;
        bool edited = false;
    };
    QList<ReadFile> mReadObjectFiles;
    // The object files the open listed: one on disk at the build's end that is neither among them nor in the
    // project came while the project opened (a checkout writing it after its folder was listed).
    QSet<QString> mListedObjectFiles;
    mutable QMutex mSourceStampsLock;
    // What `loopedSourcePaths()` found last, the sounds' table changes and the platform it found it with.
    mutable QMutex mLoopedSourcesLock;
    mutable QSet<QString> mLoopedSources;
    mutable quint64 mLoopedSourcesChanges = 0;
    mutable const Platform* mLoopedSourcesPlatform = nullptr;
    mutable bool mLoopedSourcesFound = false;
    mutable QHash<QString, FileStamp> mSourceStamps;
    // Notes an audio file as the build is about to read it, the first time.
    void noteSourceRead(const QString& path) const;
    // The files read that changed since, each once, sorted.
    QStringList filesChangedSinceRead() const;
    // Encodes ahead while the events load; finished before the build's own library runs.
    mutable std::unique_ptr<BankPreEncoder> mPreEncoder;
};
