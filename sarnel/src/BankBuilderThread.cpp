/*
 * Puts sample-bank library work on threads of its own, in two forms. One object runs a single
 * requested build and raises a semaphore when it ends; its caller initialises the library first
 * and the destructor releases it. The other takes sub-sounds into a queue, and its thread
 * initialises the library, encodes them batch by batch into the cache and releases the library
 * when it stops. One mutex guards that queue and its closed, cancelled and building flags.
 */
#include "BankBuilderThread.h"

#include "FileSystem.h"
#include "UserDataPath.h"
#include "ManagedObjectDataSet.h"
#include "Model/Platform.h"

#include "vqzbank.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <map>
#include <utility>
#include <vector>

BankBuilderThread::~BankBuilderThread()
{
    // run() is still inside the library and reading mRequest until the thread ends, so the release
    // has to come after this wait.
    wait();
    logVQZBankResult(VQZBank_Release(), "VQZBank_Release()", __FILE__, __LINE__);
}

int BankBuilderThread::initLibrary(const Platform* platform, int jobCount)
{
    return initLibrary(encodingCacheFolder(platform), jobCount);
}

QString BankBuilderThread::encodingCacheFolder(const Platform* platform)
{
    const ManagedObjectDataSet* set = platform->dataSet();
    // Without a data set or file system the current directory stands in for the project folder, so
    // the write test below still has a path to look at.
    const QString project = set && set->fileSystem() ? set->fileSystem()->sourceDirectory().absolutePath() : QDir::currentPath();
    if (::access(QFile::encodeName(project).constData(), W_OK) == 0)
        return platform->bankCacheDirectory().absolutePath();
    // Twelve hex digits of the path's SHA-1 keep projects with the same folder name apart: /a/Game
    // and /b/Game both start with "Game-" but end in different digests.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(project), QCryptographicHash::Sha1).toHex().left(12));
    const QString folder = QDir(userDataPath(QStringLiteral("EncodingCache")))
                               .absoluteFilePath(QStringLiteral("%1-%2/%3").arg(QFileInfo(project).fileName(), digest, platform->name()));
    QDir().mkpath(folder);
    return folder;
}

int BankBuilderThread::initLibrary(const QString& cacheFolder, int jobCount)
{
    return VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_PROGRESS, unsigned(jobCount),
        cacheFolder.toUtf8().constData());
}

void BankBuilderThread::startBuild(const BankBuildRequest& request)
{
    // The copy takes the subSounds pointer, not the array behind it, so the caller must keep its
    // descriptions alive until the build has ended. The result is reset before start(), as the new
    // thread writes it.
    mRequest = request;
    mResult = VQZBANK_RESULT_NOT_INITIALIZED;
    start(QThread::InheritPriority);
}

QString BankBuilderThread::resultText() const
{
    return vqzBankResultText(int(mResult));
}

void BankBuilderThread::run()
{
    mResult = uint32_t(VQZBank_Build(mRequest.subSounds, mRequest.count, int(mRequest.format), mRequest.buildFlags,
        mRequest.quality, mRequest.keyText.toUtf8().constData(), mRequest.outputPath.toUtf8().constData()));
    // Released only after mResult is written, so whoever acquires the finished mark reads the
    // final result.
    mFinishedSemaphore.release();
}

BankPreEncoder::BankPreEncoder(const QString& cacheFolder, int jobCount)
    : mCacheFolder(cacheFolder)
    , mJobCount(jobCount)
{
}

BankPreEncoder::~BankPreEncoder()
{
    // Cancelling first stops a library run in progress; finish() alone would let it run to its end
    // before the join returns.
    cancel();
    finish();
}

void BankPreEncoder::add(const QList<SubSound>& subSounds)
{
    if (subSounds.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mClosed || mCancelled)
        return;
    mQueue += subSounds;
    // The thread stays joinable after run() has returned, so only one is ever started. It cannot
    // take the queue before this lock is released.
    if (!mThread.joinable())
        mThread = std::thread([this] { run(); });
    mWake.notify_one();
}

bool BankPreEncoder::takesMore()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !mClosed && !mCancelled;
}

void BankPreEncoder::cancel()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCancelled = true;
    mQueue.clear();
    // mBuilding is set under the same mutex when a batch is taken and only if the library was
    // initialised, so no cancel reaches a library this object has not set up.
    if (mBuilding)
        VQZBank_BuildCancel();
    mWake.notify_one();
}

void BankPreEncoder::finish()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosed = true;
        // What has not started is left to the build's own run, which has every worker.
        mQueue.clear();
        mWake.notify_one();
    }
    // The lock above has to be gone by now: run() needs the mutex to wake and leave, and a join
    // that held it would never return.
    if (mThread.joinable())
        mThread.join();
}

void BankPreEncoder::run()
{
    // Results and messages stay unread: a failing sub-sound is encoded and reported by the build.
    // The progress records only tell whether anything was encoded.
    const bool initialised = VQZBank_Init(VQZBANK_VQZVERSION_VQZ5,
                                 VQZBANK_INIT_CONTINUEONERROR | VQZBANK_INIT_PROGRESS, unsigned(mJobCount),
                                 mCacheFolder.toUtf8().constData())
        == VQZBANK_RESULT_OK;
    for (;;) {
        QList<SubSound> batch;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return !mQueue.isEmpty() || mClosed || mCancelled; });
            if (mCancelled || mQueue.isEmpty())
                break;
            batch.swap(mQueue);
            // When the initialisation failed, no group below runs and "encoded" stays false, so
            // the first batch closes the queue.
            mBuilding = initialised;
        }
        // One library run for each format and set of build flags, as the build's sound banks have.
        bool encoded = false;
        // The groups point into the batch, which stays unchanged until this pass of the loop ends.
        std::map<std::pair<uint32_t, uint32_t>, std::vector<const SubSound*>> groups;
        for (const SubSound& subSound : qAsConst(batch))
            groups[{ subSound.format, subSound.buildFlags }].push_back(&subSound);
        for (auto it = groups.cbegin(); initialised && it != groups.cend(); ++it) {
            std::vector<const char*> paths;
            std::vector<VQZBANK_SUBSOUND_DESC> descriptions(it->second.size());
            paths.reserve(it->second.size());
            for (size_t i = 0; i < it->second.size(); ++i)
                paths.push_back(it->second[i]->path.constData());
            // Each description keeps the address of an element of "paths", so that vector is
            // filled completely before any address is taken.
            for (size_t i = 0; i < it->second.size(); ++i) {
                descriptions[i] = VQZBANK_SUBSOUND_DESC {};
                descriptions[i].sourcePaths = &paths[i];
                descriptions[i].sourceCount = 1;
                descriptions[i].qualityOverride = it->second[i]->quality;
                descriptions[i].targetRate = it->second[i]->sampleRate;
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mCancelled)
                    break;
            }
            // Only the cache is wanted: the container goes nowhere, so none is held in memory either.
            VQZBank_Build(descriptions.data(), unsigned(descriptions.size()), int(it->first.first), it->first.second,
                100, "", "/dev/null");
            const VQZBANK_PROGRESSITEM* item = nullptr;
            // Every record is fetched and released, even after one has already shown a decoding
            // stage.
            while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
                encoded = encoded || item->stage == VQZBANK_STAGE_DECODING;
                VQZBank_ReleaseProgressItem(item);
            }
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mBuilding = false;
        // A group found whole in the cache (or all failing): the cache is current, and looking
        // up the rest ahead would only repeat the build's own look-ups.
        if (!encoded) {
            mClosed = true;
            mQueue.clear();
            break;
        }
    }
    if (initialised)
        VQZBank_Release();
}

QString vqzBankResultText(int result)
{
    return QString::fromUtf8(VQZBank_ResultText(result));
}

void logVQZBankResult(int result, const char* callText, const char* file, int line)
{
    if (result == VQZBANK_RESULT_OK)
        return;
    qWarning().noquote() << QStringLiteral("ZEVO_VQZBANK_ERROR (%1)").arg(result);
    qWarning().noquote() << QStringLiteral("ZEVO_VQZBANK_ERROR %1(%2): %3")
                                .arg(QString::fromUtf8(file))
                                .arg(line)
                                .arg(QString::fromUtf8(callText));
}

void cancelVQZBankBuild()
{
    logVQZBankResult(VQZBank_BuildCancel(), "VQZBank_BuildCancel()", __FILE__, __LINE__);
}
