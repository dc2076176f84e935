#pragma once

#include <QSemaphore>
#include <QString>
#include <QThread>

#include <cstdint>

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
    // Initialises the library with this cache folder (the platform's, or a test's).
    int initLibrary(const QString& cacheFolder, int jobCount);
    void startBuild(const BankBuildRequest& request);
    // True once the build has ended (takes the finished mark without blocking).
    bool tryAcquireFinished() { return mFinishedSemaphore.tryAcquire(); }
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

// The library's text of a result; "Unknown error." outside its table.
QString vqzBankResultText(int result);
// Logs a failed library call as two warnings; nothing for success.
void logVQZBankResult(int result, const char* callText, const char* file, int line);
// Stops a running library build.
void cancelVQZBankBuild();
