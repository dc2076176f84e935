#include "ObjectModelTestSupport.h"

#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectRegistryLoadState.h"
#include "ThreadOperation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace {
class SumOperation : public ThreadOperation
{
public:
    SumOperation(int a, int b)
        : mA(a)
        , mB(b)
    {
    }
    int result = 0;
    QThread* ranOn = nullptr;

protected:
    bool isNeeded() const override { return true; }
    void run() override
    {
        ranOn = QThread::currentThread();
        result = mA + mB;
    }

private:
    int mA;
    int mB;
};

class EmptyOperation : public ThreadOperation
{
public:
    bool ran = false;

protected:
    void run() override { ran = true; }
};

// Runs `work` on a new thread while this thread keeps its event loop going.
void runOnWorker(const std::function<void()>& work)
{
    QThread* thread = QThread::create(work);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
}

// A registry whose files are read by the test.
class FakeRegistry : public ManagedObjectDataSetRegistry
{
public:
    using ManagedObjectDataSetRegistry::ManagedObjectDataSetRegistry;
    QList<QSet<QString>> reloads;
    QList<QThread*> loadThreads;

    void reloadFiles(const QSet<QString>& paths) override { reloads.append(paths); }

protected:
    void readObjectFiles(const QList<ManagedObject*>& objects) override
    {
        loadThreads.append(QThread::currentThread());
        for (ManagedObject* object : objects)
            object->setState(ManagedObject::Inserted);
    }
};
} // namespace

TEST(ThreadOperationTest, OperationNotNeededReturnsAtOnceAndStays)
{
    EmptyOperation operation;
    QThread* before = operation.thread();
    operation.execute();
    EXPECT_FALSE(operation.ran);
    EXPECT_EQ(operation.thread(), before);
}

TEST(ThreadOperationTest, OnTheGuiThreadTheWorkRunsInline)
{
    SumOperation operation(2, 3);
    operation.execute();
    EXPECT_EQ(operation.result, 5);
    EXPECT_EQ(operation.ranOn, QCoreApplication::instance()->thread());
}

TEST(ThreadOperationTest, FromAWorkerTheWorkRunsOnTheGuiThread)
{
    int result = 0;
    QThread* ranOn = nullptr;
    QThread* worker = nullptr;
    runOnWorker([&] {
        worker = QThread::currentThread();
        for (int i = 0; i < 20; ++i) {
            SumOperation operation(i, 1);
            operation.execute();
            result += operation.result;
            ranOn = operation.ranOn;
        }
    });
    EXPECT_EQ(result, 210);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_NE(ranOn, worker);
}

TEST_F(ObjectModelTest, LazyLoadFromAWorkerReadsOnTheGuiThread)
{
    auto* registry = new FakeRegistry(dataSet);
    dataSet->setRegistry(registry);
    ManagedObjectPtr folder = createFolder();
    folder->setState(ManagedObject::NotLoaded);
    runOnWorker([&] { folder->ensureLoaded(); });
    EXPECT_EQ(folder->state(), ManagedObject::Inserted);
    ASSERT_EQ(registry->loadThreads.size(), 1);
    EXPECT_EQ(registry->loadThreads.first(), QCoreApplication::instance()->thread());
    // Loaded objects need no operation; with lazy loading off nothing is read.
    folder->setState(ManagedObject::NotLoaded);
    registry->setLazyLoading(0);
    folder->ensureLoaded();
    EXPECT_EQ(folder->state(), ManagedObject::NotLoaded);
    EXPECT_EQ(registry->loadThreads.size(), 1);
    registry->setLazyLoading(1);
    folder->setState(ManagedObject::Inserted);
}

// A save's writer thread and a load on the interface thread suspend lazy loading in
// overlapping, not nested, order; the switch must come back on once both end.
TEST_F(ObjectModelTest, OverlappingLazyLoadingSuspensionsRestoreTheSwitch)
{
    auto* registry = new FakeRegistry(dataSet);
    dataSet->setRegistry(registry);
    ASSERT_TRUE(registry->isLazyLoadingEnabled());

    auto writer = std::make_unique<ManagedObjectDataSetRegistry::LazyLoadingSuspension>(registry);
    auto load = std::make_unique<ManagedObjectDataSetRegistry::LazyLoadingSuspension>(registry);
    writer.reset();
    EXPECT_FALSE(registry->isLazyLoadingEnabled());
    load.reset();
    EXPECT_TRUE(registry->isLazyLoadingEnabled());

    // A suspension held on a worker is seen here; the switch turned off stays off after it.
    runOnWorker([&] {
        const ManagedObjectDataSetRegistry::LazyLoadingSuspension held(registry);
        EXPECT_EQ(registry->lazyLoading(), 0);
    });
    EXPECT_EQ(registry->lazyLoading(), 1);
    registry->setLazyLoading(0);
    {
        const ManagedObjectDataSetRegistry::LazyLoadingSuspension held(registry);
    }
    EXPECT_EQ(registry->lazyLoading(), 0);
    registry->setLazyLoading(1);
}

TEST_F(ObjectModelTest, RegistryLoadStateReloadsFilesLoadedSince)
{
    auto* registry = new FakeRegistry(dataSet);
    dataSet->setRegistry(registry);
    ManagedObjectPtr loaded = createFolder();
    ManagedObjectPtr later = createFolder();
    ManagedObjectPtr never = createFolder();
    later->setState(ManagedObject::NotLoaded);
    never->setState(ManagedObject::Loaded);
    registry->addFileMapper(
        new ManagedObjectFileMapper(registry, loaded.data(), QStringLiteral("a.xml")), { loaded->id() });
    auto* laterFile = new ManagedObjectFileMapper(registry, later.data(), QStringLiteral("b.xml"));
    registry->addFileMapper(laterFile, { later->id() });
    registry->addFileMapper(
        new ManagedObjectFileMapper(registry, never.data(), QStringLiteral("c.xml")), { never->id() });

    ManagedObjectRegistryLoadState state(registry);
    EXPECT_EQ(state.unloadedFiles().size(), 2);
    EXPECT_TRUE(state.hasSemaphore());
    // Read in full since, as a file's decode notes it.
    later->setState(ManagedObject::Inserted);
    registry->noteReadInFull(laterFile);

    runOnWorker([&] { state.restore(); });
    ASSERT_EQ(registry->reloads.size(), 1);
    EXPECT_EQ(registry->reloads.first(), QSet<QString>({ QStringLiteral("b.xml") }));
    EXPECT_EQ(registry->lazyLoading(), 1);

    // On the GUI thread it runs inline; a worker afterwards still waits for its own run. This
    // registry's reload leaves the file loaded: each restore hands it back again.
    state.restore();
    EXPECT_EQ(registry->reloads.size(), 2);
    runOnWorker([&] { state.restore(); });
    EXPECT_EQ(registry->reloads.size(), 3);
    EXPECT_EQ(registry->reloads.last(), QSet<QString>({ QStringLiteral("b.xml") }));
    never->setState(ManagedObject::Inserted);
}

// As validation does: a worker has the state restored on the GUI thread, again and again, and drops it as soon as
// the last restore returns. Under the thread sanitizer it shows that the GUI thread's run is done with the state,
// which the worker then destroys, before the worker goes on.
TEST_F(ObjectModelTest, RegistryLoadStateRestoredAndDroppedOnAWorker)
{
    auto* registry = new FakeRegistry(dataSet);
    dataSet->setRegistry(registry);
    constexpr int Files = 6;
    QList<ManagedObjectPtr> folders;
    QList<ManagedObjectFileMapper*> files;
    for (int i = 0; i < Files; ++i) {
        folders.append(createFolder());
        files.append(new ManagedObjectFileMapper(registry, folders.last().data(), QStringLiteral("%1.xml").arg(i)));
        registry->addFileMapper(files.last(), { folders.last()->id() });
    }
    for (const int restores : { 1, 2, 8 }) {
        SCOPED_TRACE(restores);
        registry->reloads.clear();
        for (const ManagedObjectPtr& folder : qAsConst(folders))
            folder->setState(ManagedObject::NotLoaded);
        auto state = std::make_unique<ManagedObjectRegistryLoadState>(registry);
        // Loaded since, on this thread (objects belong to one thread at a time): every restore hands them back.
        QSet<QString> loaded;
        for (int i = 0; i < Files; i += 2) {
            folders.at(i)->setState(ManagedObject::Inserted);
            registry->noteReadInFull(files.at(i));
            loaded.insert(QStringLiteral("%1.xml").arg(i));
        }
        runOnWorker([&] {
            for (int i = 0; i < restores; ++i)
                state->restore();
            state.reset();
        });
        EXPECT_EQ(state, nullptr);
        ASSERT_EQ(registry->reloads.size(), restores);
        for (const QSet<QString>& reload : qAsConst(registry->reloads))
            EXPECT_EQ(reload, loaded);
    }
    for (const ManagedObjectPtr& folder : qAsConst(folders))
        folder->setState(ManagedObject::Inserted);
}

TEST_F(ObjectModelTest, RegistryLoadStateWithEverythingLoadedDoesNothing)
{
    auto* registry = new FakeRegistry(dataSet);
    dataSet->setRegistry(registry);
    ManagedObjectPtr loaded = createFolder();
    registry->addFileMapper(
        new ManagedObjectFileMapper(registry, loaded.data(), QStringLiteral("a.xml")), { loaded->id() });
    ManagedObjectRegistryLoadState state(registry);
    EXPECT_FALSE(state.hasSemaphore());
    // Without an event loop on this thread: a posted restore would never run.
    QThread* thread = QThread::create([&] { state.restore(); });
    thread->start();
    EXPECT_TRUE(thread->wait(5000));
    delete thread;
    EXPECT_TRUE(registry->reloads.isEmpty());
}
