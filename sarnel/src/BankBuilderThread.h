#pragma once

#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class Platform;
struct VQZBANK_SUBSOUND_DESC;

// One sample-bank library build.
struct BankBuildRequest
{
    const VQZBANK_SUBSOUND_DESC* subSounds = nullptr;
    uint32_t count = 0;
    uint32_t format = 0;
    uint32_t buildFlags = 0;
    uint32_t quality = 100;
    QString keyText;
    QString outputPath;
};

// Runs one sample-bank library build on a thread of its own, so that its caller can drain the
// library's progress records meanwhile. The library is initialised by initLibrary and released
// when the object goes.
class BankBuilderThread : public QThread
{
    Q_OBJECT
public:
    BankBuilderThread() = default;
    // Waits for the build, then releases the library.
    ~BankBuilderThread() override;

    // Initialises the library for the platform's cache folder with progress records.
    int initLibrary(const Platform* platform, int jobCount);
    // The platform's encoding cache: in the project's ".cache" folder, or, where the project folder cannot be
    // written (a read-only mount or share), in the per-user folder under the project's name and a digest of its
    // path, so that such a project can still be built into another folder.
    static QString encodingCacheFolder(const Platform* platform);
    // Initialises the library with this cache folder (the platform's, or a test's).
    int initLibrary(const QString& cacheFolder, int jobCount);
    void startBuild(const BankBuildRequest& request);
    // True once the build has ended (takes the finished mark), waiting at most the given time
    // for that end.
    bool tryAcquireFinished(int milliseconds = 0) { return mFinishedSemaphore.tryAcquire(1, milliseconds); }
    // The build's library result; 14 (not initialised) until the build has ended.
    uint32_t result() const { return mResult; }
    QString resultText() const;

protected:
    void run() override;

private:
    QSemaphore mFinishedSemaphore;
    BankBuildRequest mRequest;
    uint32_t mResult = 14;
};

// Encodes sub-sounds into a platform's encoded-data cache on a thread of its own while a build
// still reads its banks' events, so that the build's own library runs find them there. It is
// handed only sub-sounds the build will ask the library for, with the same settings; what fails
// here is left for the build to encode and report. The library is initialised by its thread and
// released before finish() returns, so a build's own library run may follow.
class BankPreEncoder
{
public:
    struct SubSound
    {
        QByteArray path;
        uint32_t format = 0;
        uint32_t buildFlags = 0;
        uint32_t quality = 0;
        float sampleRate = 0.0f;
    };

    BankPreEncoder(const QString& cacheFolder, int jobCount);
    // Cancels and waits.
    ~BankPreEncoder();
    BankPreEncoder(const BankPreEncoder&) = delete;
    BankPreEncoder& operator=(const BankPreEncoder&) = delete;

    // Queues sub-sounds; the first call starts the thread. Ignored once finishing or cancelled.
    void add(const QList<SubSound>& subSounds);
    // False once finishing, cancelled, or done because the cache held a whole group already.
    bool takesMore();
    // Drops what waits and stops the library run in progress.
    void cancel();
    // Lets the library run in progress end, drops what waits (the build encodes it), then
    // releases the library and ends the thread.
    void finish();

private:
    void run();

    const QString mCacheFolder;
    const int mJobCount;
    std::mutex mMutex;
    std::condition_variable mWake;
    QList<SubSound> mQueue;
    bool mClosed = false;
    bool mCancelled = false;
    bool mBuilding = false;
    std::thread mThread;
};

// The library's text of a result; "Unknown error." outside its table.
QString vqzBankResultText(int result);
// Logs a failed library call as two warnings; nothing for success.
void logVQZBankResult(int result, const char* callText, const char* file, int line);
// Stops a running library build.
void cancelVQZBankBuild();
