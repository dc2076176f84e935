// The asset modification check: results applied ten per pass, samples compared with the
// project's facts, retried reads, a stop in the middle of a batch that loses nothing, and no
// asset touched while a save writes the project.
#include "AssetTestSupport.h"

#include "AudioBin/AssetModificationCheckThread.h"
#include "UnitOfWork.h"
#include "WorkState.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

namespace {

// The project's own check thread is stopped, so that only the checks of a test apply results.
class AssetCheckTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        master->checkThread()->stop();
    }
};

// A reader that answers as a file of the given facts would.
AssetModificationCheckThread::FileInfoReader answering(unsigned int samples, int channels)
{
    return [samples, channels](const QString&, unsigned int* s, int* c, float* f) {
        *s = samples;
        *c = channels;
        *f = 48000.0f;
        return 0;
    };
}

// What the application's thread saw of a file during a run.
struct SeenDuringRun
{
    int references = -1;
    AssetFileStatus status = AssetPresent;
};

// A step of a run that, from the run's own thread as a save's writing step, has the application's
// thread do `work` while the run goes on there (the application's event loop turns meanwhile), and
// then note what that thread sees of the file. The run deletes its steps.
class ApplicationWorkState : public WorkState
{
public:
    ApplicationWorkState(
        UnitOfWork* owner, QObject* context, std::function<void()> work, AudioFile* file, SeenDuringRun* seen)
        : WorkState(owner)
        , mContext(context)
        , mWork(std::move(work))
        , mFile(file)
        , mSeen(seen)
    {
    }
    void doWork(QString& error) override
    {
        if (QThread::currentThread() == mContext->thread()) {
            error = QStringLiteral("the run is not on a thread of its own");
            return;
        }
        QMetaObject::invokeMethod(
            mContext,
            [this] {
                mWork();
                mSeen->references = mFile->referenceCount();
                mSeen->status = mFile->fileStatus();
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QObject* mContext;
    std::function<void()> mWork;
    AudioFile* mFile;
    SeenDuringRun* mSeen;
};

} // namespace

TEST_F(AssetCheckTest, ResultsAreAppliedTenAtATime)
{
    QList<AudioFile*> files;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("f%1.wav").arg(i);
        ASSERT_TRUE(writeFile(path, 800));
        files << audioFile(path);
    }
    AssetModificationCheckThread check(master);
    check.setFileInfoReader(answering(800, 1));
    for (AudioFile* file : files)
        check.queueCheck(file);
    check.queueCheck(folder(QStringLiteral("Folder/"))); // folders are never checked
    EXPECT_EQ(check.queuedAssetCount(), 25);
    EXPECT_EQ(check.pendingCount(), 25);

    QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &AssetModificationCheckThread::resultsApplied, [&] { times << clock.elapsed(); });
    check.begin();
    while (passes.count() < 3)
        ASSERT_TRUE(passes.wait(5000));
    check.stop();
    ASSERT_EQ(passes.count(), 3);
    EXPECT_EQ(passes.at(0).at(0).toInt(), 10);
    EXPECT_EQ(passes.at(1).at(0).toInt(), 10);
    EXPECT_EQ(passes.at(2).at(0).toInt(), 5);
    EXPECT_GE(times.at(1) - times.at(0), 9);
    EXPECT_GE(times.at(2) - times.at(1), 9);
    EXPECT_EQ(check.queuedAssetCount(), 0);
}

TEST_F(AssetCheckTest, SamplesAndChannelsAreComparedWithTheProjectsFacts)
{
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
    AudioFile* file = audioFile(QStringLiteral("a.wav"));
    file->setFileInfo(48.0f, 1.5, 2); // 72,000 samples
    struct Case {
        unsigned int samples;
        int channels;
        AssetFileStatus status;
    } cases[] = {
        { 72000, 2, AssetPresent }, { 72001, 2, AssetModified }, { 72000, 1, AssetModified }, { 72000, 2, AssetPresent },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        AssetModificationCheckThread check(master);
        check.setFileInfoReader(answering(c.samples, c.channels));
        QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
        check.queueCheck(file);
        check.begin();
        ASSERT_TRUE(passes.wait(5000));
        check.stop();
        EXPECT_EQ(file->fileStatus(), c.status);
    }
    // A file that is gone is missing, whatever was read.
    ASSERT_TRUE(QFile::remove(onDisk(QStringLiteral("a.wav"))));
    AssetModificationCheckThread check(master);
    check.setFileInfoReader(answering(72000, 2));
    QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
    check.queueCheck(file);
    check.begin();
    ASSERT_TRUE(passes.wait(5000));
    check.stop();
    EXPECT_EQ(file->fileStatus(), AssetMissing);

    // Back again (moved out of the assets folder and back in): judged by what is read again.
    for (const Case& c : { Case { 72000, 2, AssetPresent }, Case { 72001, 2, AssetModified } }) {
        SCOPED_TRACE(c.samples);
        file->setFileStatus(AssetMissing);
        ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
        AssetModificationCheckThread again(master);
        again.setFileInfoReader(answering(c.samples, c.channels));
        QSignalSpy applied(&again, &AssetModificationCheckThread::resultsApplied);
        again.queueCheck(file);
        again.begin();
        ASSERT_TRUE(applied.wait(5000));
        again.stop();
        EXPECT_EQ(file->fileStatus(), c.status);
        ASSERT_TRUE(QFile::remove(onDisk(QStringLiteral("a.wav"))));
    }
}

// Ten minutes of a file read as the tool reads it (its length the samples over the rate, the rate
// kept as float kilohertz) match the same file read again, whatever the rate: none is modified.
TEST_F(AssetCheckTest, LongFilesOfEveryRateMatchTheirOwnFacts)
{
    ASSERT_TRUE(writeFile(QStringLiteral("long.wav")));
    AudioFile* file = audioFile(QStringLiteral("long.wav"));
    for (const unsigned int rate : { 44100u, 88200u, 22050u, 48000u, 11025u }) {
        SCOPED_TRACE(rate);
        const unsigned int samples = rate * 600u + 7u;
        file->setFileInfo(float(rate) / 1000.0f, double(samples) / double(rate), 2);
        AssetModificationCheckThread check(master);
        check.setFileInfoReader([&](const QString&, unsigned int* s, int* c, float* f) {
            *s = samples;
            *c = 2;
            *f = float(rate);
            return 0;
        });
        QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
        check.queueCheck(file);
        check.begin();
        ASSERT_TRUE(passes.wait(5000));
        check.stop();
        EXPECT_EQ(file->fileStatus(), AssetPresent);
    }
}

TEST_F(AssetCheckTest, AFailedReadIsRetriedUpToTenTimes)
{
    ASSERT_TRUE(writeFile(QStringLiteral("slow.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("never.wav")));
    AudioFile* slow = audioFile(QStringLiteral("slow.wav"));
    AudioFile* never = audioFile(QStringLiteral("never.wav"));
    slow->setFileInfo(48.0f, 1.0, 1);
    never->setFileInfo(48.0f, 1.0, 1);
    never->setFileStatus(AssetModified);
    QHash<QString, int> calls;
    QMutex mutex;
    AssetModificationCheckThread check(master);
    check.setFileInfoReader([&](const QString& path, unsigned int* s, int* c, float* f) {
        QMutexLocker locker(&mutex);
        const int call = ++calls[QFileInfo(path).fileName()];
        if (path.endsWith(QLatin1String("never.wav")) || call < 5)
            return 18;
        *s = 48000;
        *c = 1;
        *f = 48000.0f;
        return 0;
    });
    QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
    check.queueCheck(slow);
    check.queueCheck(never);
    QElapsedTimer clock;
    clock.start();
    check.begin();
    ASSERT_TRUE(passes.wait(10000));
    check.stop();
    EXPECT_GE(clock.elapsed(), 400 + 900 - 50); // four pauses, then nine for the file never read
    EXPECT_EQ(calls.value(QStringLiteral("slow.wav")), 5);
    EXPECT_EQ(calls.value(QStringLiteral("never.wav")), 10);
    EXPECT_EQ(slow->fileStatus(), AssetPresent);
    EXPECT_EQ(never->fileStatus(), AssetModified); // unread: left as it was
}

TEST_F(AssetCheckTest, APathLeadingOutThroughALinkIsNeverReadAndIsMissing)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    WavFixture wav;
    ASSERT_TRUE(wav.writeSine(elsewhere.filePath(QStringLiteral("x.wav")), 800, 440.0));
    ASSERT_TRUE(QFile::link(elsewhere.path(), onDisk(QStringLiteral("link"))));
    ASSERT_TRUE(writeFile(QStringLiteral("inside.wav"), 800));
    AudioFile* linked = audioFile(QStringLiteral("link/x.wav"));
    AudioFile* inside = audioFile(QStringLiteral("inside.wav"));
    linked->setFileStatus(AssetPresent);

    AssetModificationCheckThread check(master);
    QStringList read;
    check.setFileInfoReader([&read](const QString& path, unsigned int* s, int* c, float* f) {
        read << path;
        *s = 800;
        *c = 1;
        *f = 8000.0f;
        return 0;
    });
    check.queueCheck(linked);
    check.queueCheck(inside);
    QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
    check.begin();
    ASSERT_TRUE(passes.wait(5000));
    check.stop();
    EXPECT_EQ(read, QStringList { onDisk(QStringLiteral("inside.wav")) });
    EXPECT_EQ(linked->fileStatus(), AssetMissing);
    EXPECT_EQ(inside->fileStatus(), AssetPresent);
}

TEST_F(AssetCheckTest, AStopInTheMiddleOfABatchKeepsTheRestForLater)
{
    QList<AudioFile*> files;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("s%1.wav").arg(i);
        ASSERT_TRUE(writeFile(path, 800));
        files << audioFile(path);
        files.last()->setFileInfo(8.0f, 0.1, 1);
        files.last()->setFileStatus(AssetModified);
    }
    AssetModificationCheckThread check(master);
    std::atomic<int> calls { 0 };
    check.setFileInfoReader([&](const QString&, unsigned int* s, int* c, float* f) {
        if (++calls == 1)
            check.requestStop(); // the project closes while the first file is read
        *s = 800;
        *c = 1;
        *f = 8000.0f;
        return 0;
    });
    for (AudioFile* file : files)
        check.queueCheck(file);
    check.begin();
    check.wait();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(check.resultCount(), 1);
    EXPECT_EQ(check.pendingCount(), 4);

    // An unreadable file does not hold the stop up with its retries.
    AssetModificationCheckThread closing(master);
    std::atomic<int> failures { 0 };
    closing.setFileInfoReader([&](const QString&, unsigned int*, int*, float*) {
        if (++failures == 1)
            closing.requestStop();
        return 18;
    });
    closing.queueCheck(files.first());
    closing.queueCheck(files.last());
    closing.begin();
    closing.wait();
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(closing.resultCount(), 0);
    EXPECT_EQ(closing.pendingCount(), 2);

    // Started again, the rest is checked and every result meets its own asset.
    QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
    check.begin();
    int applied = 0;
    while (applied < 5) {
        ASSERT_TRUE(passes.wait(5000));
        applied += passes.takeLast().at(0).toInt();
    }
    check.stop();
    for (AudioFile* file : files)
        EXPECT_EQ(file->fileStatus(), AssetPresent) << file->assetPath().toStdString();
}

// Peak generations, the check thread and the application's own reads open files through the
// one file-reading sound system at once (the thread sanitizer run watches this case).
TEST_F(AssetCheckTest, PeakThreadsTheCheckAndTheApplicationReadFilesAtOnce)
{
    QList<AudioFile*> files;
    for (int i = 0; i < 4; ++i) {
        const QString path = QStringLiteral("together%1.wav").arg(i);
        ASSERT_TRUE(writeFile(path, 16000, 2));
        files << audioFile(path);
        ASSERT_EQ(files.last()->channelCount(), 2);
    }
    for (AudioFile* file : files)
        file->setFileStatus(AssetModified); // the check puts it right

    AssetModificationCheckThread check(master);
    QSignalSpy passes(&check, &AssetModificationCheckThread::resultsApplied);
    for (AudioFile* file : files)
        check.queueCheck(file);
    for (AudioFile* file : files) {
        EXPECT_TRUE(file->ensurePeakData());
        EXPECT_NE(file->pendingGeneration(), nullptr); // no peak file yet: a generation runs
    }
    check.begin();
    for (int round = 0; round < 5; ++round) {
        for (AudioFile* file : files) {
            unsigned int samples = 0;
            int channels = 0;
            float frequency = 0.0f;
            ASSERT_EQ(AudioFile::audioFileInfo(file->absoluteFilePath(), &samples, &channels, &frequency), 0);
            EXPECT_EQ(samples, 16000u);
            EXPECT_EQ(channels, 2);
        }
    }

    QElapsedTimer clock;
    clock.start();
    auto busy = [&] {
        int applied = 0;
        for (const QList<QVariant>& pass : qAsConst(passes))
            applied += pass.at(0).toInt();
        if (applied < files.size())
            return true;
        for (AudioFile* file : files) {
            if (file->pendingGeneration())
                return true;
        }
        return false;
    };
    while (busy() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    check.stop();
    for (AudioFile* file : files) {
        SCOPED_TRACE(file->assetPath().toStdString());
        EXPECT_EQ(file->fileStatus(), AssetPresent);
        EXPECT_EQ(file->pendingGeneration(), nullptr);
        PeakData* peaks = file->currentPeakData();
        ASSERT_NE(peaks, nullptr);
        EXPECT_EQ(peaks->framesWritten(), 16000u);
        EXPECT_EQ(peaks->channels(), 2);
    }
}

// A save writes the project's objects on its own thread, taking and giving back references to them,
// while the application's thread turns its event loop. The check's work that arrives meanwhile (a
// verdict read before, a file the folder's scan reports changed or gone) takes no reference to an
// asset and gives none back, which would race with the save's on the same count and leave a
// reference that is never given back (or one too few); nor does it change the asset. It is done
// after the save, and keeps no reference then.
TEST_F(AssetCheckTest, NoAssetIsTouchedWhileASaveWritesTheProjectAndTheChecksFollowIt)
{
    AssetModificationCheckThread* check = master->checkThread();
    ASSERT_NE(check, nullptr);
    check->begin();
    struct Case
    {
        const char* name;
        bool removed; // else rewritten shorter
        // The check read the file before the save; else the folder's scan reports it during the save.
        bool readBefore;
        AssetFileStatus after;
    };
    const Case cases[] = {
        { "a verdict read before the save", false, true, AssetModified },
        { "a file reported changed during the save", false, false, AssetModified },
        { "a file reported gone during the save", true, false, AssetMissing },
        { "a verdict on a gone file read before the save", true, true, AssetMissing },
    };
    int index = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = QStringLiteral("during%1.wav").arg(index++);
        ASSERT_TRUE(writeFile(path, 8000));
        AudioFile* file = audioFile(path);
        ASSERT_NE(file, nullptr);
        ASSERT_DOUBLE_EQ(file->length(), 1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->queuedAssetCount() == 0; }, 10000));
        ASSERT_EQ(file->fileStatus(), AssetPresent);
        const int idle = file->referenceCount();

        if (row.removed)
            ASSERT_TRUE(QFile::remove(onDisk(path)));
        else
            ASSERT_TRUE(writeFile(path, 4000));
        std::function<void()> during;
        if (row.readBefore) {
            check->queueCheck(file);
            // Read on the check's thread; the verdict waits for the application's event loop.
            QElapsedTimer clock;
            clock.start();
            while (check->resultCount() == 0 && clock.elapsed() < 10000)
                QThread::msleep(5);
            ASSERT_EQ(check->resultCount(), 1);
            during = [check] { check->processResults(); };
        } else if (row.removed) {
            during = [this, path] { master->removeAssetFromFileOnDisk(path); };
        } else {
            during = [this, path] { master->addAssetFromFileOnDisk(path); };
        }
        const int before = file->referenceCount();
        SeenDuringRun seen;
        UnitOfWork* unit = project->unitOfWork();
        ASSERT_TRUE(unit->run({ new ApplicationWorkState(unit, master, during, file, &seen) }));
        EXPECT_EQ(seen.references, before);
        EXPECT_EQ(seen.status, AssetPresent);

        EXPECT_TRUE(QTest::qWaitFor([&] { return file->fileStatus() == row.after; }, 10000))
            << file->fileStatus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return check->queuedAssetCount() == 0; }, 10000));
        EXPECT_EQ(file->referenceCount(), idle);
    }
}
