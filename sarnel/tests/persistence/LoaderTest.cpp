// Opening projects: the reader thread's queue, progress, global objects, lazily loaded
// files and reloading files that changed on disk.
#include "ProjectGraph.h"

#include "LoadObjectsOperation.h"
#include "Log.h"
#include "ManagedObjectDecoder.h"
#include "ManagedObjectMapperLoader.h"
#include "ObjectGraphBatch.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace persistence_test;

class LoaderTest : public PersistenceTest
{
protected:
    QList<QUuid> makeProject(int folders)
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        QList<QUuid> ids;
        for (ManagedObject* folder : addEventFolders(project, folders))
            ids.append(folder->id());
        EXPECT_TRUE(project.unit->save());
        return ids;
    }

    // As makeProject, with every file written on this thread rather than by the save sequence's own: for tests
    // of what the load alone does with threads.
    void writeProjectHere(int folders)
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        addEventFolders(project, folders);
        for (ManagedObjectFileMapper* mapper : project.registry()->fileMappers()) {
            QString error;
            EXPECT_TRUE(mapper->writeFile(error)) << error.toStdString();
        }
        // The files are written to the staging folder; putting them in place is the save's last step.
        const QDir folder(projectFolder());
        const QDir staging(folder.filePath(QStringLiteral(".unsaved")));
        QDirIterator staged(staging.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (staged.hasNext()) {
            const QString target = folder.filePath(staging.relativeFilePath(staged.next()));
            EXPECT_TRUE(QDir().mkpath(QFileInfo(target).path()));
            EXPECT_TRUE(QFile::rename(staged.filePath(), target)) << target.toStdString();
        }
    }

    // A saved project whose master folder holds the events "Footsteps 0", "Footsteps 1", ...; their ids.
    QList<QUuid> makeProjectOfEvents(int count)
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
        QList<QUuid> ids;
        for (int i = 0; i < count; ++i) {
            ManagedObject* event = project.create(QStringLiteral("Event"));
            EXPECT_NE(event, nullptr);
            if (!event)
                return ids;
            event->property("name")->applyValue(QStringLiteral("Footsteps %1").arg(i));
            master->relationship("items")->addDestinationWithoutUndo(event);
            ObjectGraphBatch batch(event);
            EXPECT_TRUE(batch.complete());
            ids.append(event->id());
        }
        EXPECT_TRUE(project.unit->save());
        // Saved an hour ago, as a project opened later is: a file read moments after its change is
        // compared by its content later, which the tests' same-stamp changes are not meant to meet.
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
        QDirIterator files(projectFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            EXPECT_TRUE(file.open(QIODevice::ReadWrite)) << file.fileName().toStdString();
            EXPECT_TRUE(file.setFileTime(earlier, QFileDevice::FileModificationTime)) << file.fileName().toStdString();
        }
        return ids;
    }
};

TEST_F(LoaderTest, ReaderStaysAtMostEightFilesAheadAndReportsEveryFile)
{
    makeProject(30);
    Project project(projectFolder());
    const QList<ContentFile> files = project.dataSet->fileSystem()->contentFiles(0);
    const QList<ManagedObjectFileMapper*> mappers = project.registry()->createMappers(files);
    ASSERT_GE(mappers.size(), 30);
    for (ManagedObjectFileMapper* mapper : mappers)
        project.registry()->addFileMapper(mapper, {});
    ManagedObjectMapperLoader loader(
        &project.registry()->placeholderProvider(), project.model.get(), mappers, FileLoadingMode::LazyLoad);
    QSignalSpy progress(&loader, &ManagedObjectMapperLoader::progressMade);
    loader.decodeObjects();
    EXPECT_LE(loader.largestQueue(), ManagedObjectMapperLoader::kQueueLimit);
    ASSERT_EQ(progress.size(), mappers.size());
    for (const QList<QVariant>& arguments : qAsConst(progress)) {
        EXPECT_EQ(arguments.at(0).toInt(), 1);
        EXPECT_EQ(arguments.at(1).toInt(), mappers.size());
    }
    EXPECT_TRUE(loader.failedMappers().isEmpty());
    EXPECT_GE(loader.loadedObjects().size(), 30);
}

TEST_F(LoaderTest, GivenDocumentsAreDecodedInPlaceOfTheirFilesAndInTheOrderOfTheFiles)
{
    makeProject(12);
    struct Case
    {
        const char* name;
        std::function<bool(int index, int count)> given;
    };
    const Case cases[] = {
        { "every third file given, the rest read by the reader thread", [](int i, int) { return i % 3 == 0; } },
        { "one file left to read, read in place", [](int i, int) { return i != 4; } },
        { "every file given, none read", [](int, int) { return true; } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Project project(projectFolder());
        const QList<ContentFile> files = project.dataSet->fileSystem()->contentFiles(0);
        const QList<ManagedObjectFileMapper*> mappers = project.registry()->createMappers(files);
        ASSERT_GE(mappers.size(), 12);
        for (ManagedObjectFileMapper* mapper : mappers)
            project.registry()->addFileMapper(mapper, {});
        // A given document is parsed from bytes that name the folder otherwise than its file.
        ManagedObjectReadDocuments given;
        for (int i = 0; i < mappers.size(); ++i) {
            if (!test.given(i, mappers.size()))
                continue;
            const QString location = mappers.at(i)->currentLocation();
            QByteArray bytes = readAll(location);
            bytes.replace("Folder ", "Given ");
            given.insert(mappers.at(i),
                { std::make_shared<ManagedObjectDecoder>(bytes, location, project.model.get()), location });
        }
        ManagedObjectMapperLoader loader(&project.registry()->placeholderProvider(), project.model.get(), mappers,
            FileLoadingMode::LazyLoad);
        loader.decodeFrom(given);
        QSignalSpy progress(&loader, &ManagedObjectMapperLoader::progressMade);
        loader.decodeObjects();
        EXPECT_EQ(progress.size(), mappers.size());
        EXPECT_TRUE(loader.failedMappers().isEmpty());
        QList<ManagedObjectFileMapper*> order;
        for (const ManagedObjectPtr& object : loader.loadedObjects()) {
            ManagedObjectFileMapper* mapper = project.registry()->fileMapperForId(object->id());
            if (order.isEmpty() || order.last() != mapper)
                order.append(mapper);
        }
        EXPECT_EQ(order, mappers);
        int givenFolders = 0;
        for (ManagedObjectFileMapper* mapper : mappers) {
            ASSERT_NE(mapper->rootObject(), nullptr);
            const QString name = mapper->rootObject()->stringPropertyValue("name");
            if (!name.contains(QStringLiteral("Folder ")) && !name.contains(QStringLiteral("Given ")))
                continue;
            EXPECT_EQ(name.startsWith(QStringLiteral("Given ")), given.contains(mapper)) << qPrintable(name);
            givenFolders += given.contains(mapper) ? 1 : 0;
        }
        EXPECT_GE(givenFolders, 1);
    }
}

TEST_F(LoaderTest, HandingBackRebuildsTheFilesUnchangedSinceTheirFullReadFromTheDocumentsKept)
{
    const QList<QUuid> ids = makeProjectOfEvents(3);
    ASSERT_EQ(ids.size(), 3);
    Project project(projectFolder());
    project.registry()->load();
    QList<ManagedObject*> events;
    QStringList paths;
    for (const QUuid& id : qAsConst(ids)) {
        ManagedObject* event = project.find(id);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->fileMapper(), nullptr);
        events.append(event);
        paths.append(event->fileMapper()->filePath());
    }
    const auto readInFull = [&] {
        ManagedObject::ensureAllLoaded(events);
        for (ManagedObject* event : qAsConst(events))
            ASSERT_EQ(event->state(), ManagedObject::Inserted);
    };
    const auto rename = [&](int index, const QByteArray& name) {
        QByteArray bytes = readAll(paths.at(index));
        ASSERT_TRUE(bytes.contains("Footsteps " + QByteArray::number(index)));
        bytes.replace("Footsteps " + QByteArray::number(index), name);
        writeAll(paths.at(index), bytes);
    };

    project.registry()->keepReadDocuments(true);
    readInFull();
    // Changed after its full read: a longer name, so another size.
    rename(1, "Footsteps on gravel 1");
    // Changed with the same size, and its modification time put back: to the hand-back it is the
    // file read, so its skeleton comes from the document kept, not from these bytes.
    const QDateTime readTime = QFileInfo(paths.at(2)).lastModified();
    rename(2, "Hoofbeats 2");
    {
        QFile file(paths.at(2));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(readTime, QFileDevice::FileModificationTime));
    }
    project.registry()->handBackFiles(QSet<QString>(paths.begin(), paths.end()));
    const QStringList names{ QStringLiteral("Footsteps 0"), QStringLiteral("Footsteps on gravel 1"),
        QStringLiteral("Footsteps 2") };
    for (int i = 0; i < events.size(); ++i) {
        EXPECT_EQ(project.find(ids.at(i)), events.at(i)) << i;
        EXPECT_EQ(events.at(i)->state(), ManagedObject::NotLoaded) << i;
        EXPECT_TRUE(events.at(i)->isConnectedToGraph()) << i;
        EXPECT_EQ(events.at(i)->stringPropertyValue("name").toStdString(), names.at(i).toStdString()) << i;
    }

    // The hand-back dropped the documents, and none is kept once nobody asks: the file is read.
    project.registry()->keepReadDocuments(false);
    readInFull();
    project.registry()->handBackFiles({ paths.at(2) });
    EXPECT_EQ(events.at(2)->state(), ManagedObject::NotLoaded);
    EXPECT_EQ(events.at(2)->stringPropertyValue("name").toStdString(), "Hoofbeats 2");
}

// A project opened to be built keeps the documents of the files it read as skeletons; the first
// full read of each decodes the kept document when the file is unchanged on disk (same size and
// modification time), else reads the file. Ending the keeping drops the documents left.
TEST_F(LoaderTest, SkeletonDocumentsKeptAtOpeningServeTheFirstFullReadOfUnchangedFiles)
{
    const QList<QUuid> ids = makeProjectOfEvents(4);
    ASSERT_EQ(ids.size(), 4);
    // Rewrites an event's name on disk; `sameStamp` keeps the file's size and modification time.
    const auto rename = [&](const QString& path, int index, const QByteArray& name, bool sameStamp) {
        const QDateTime readTime = QFileInfo(path).lastModified();
        QByteArray bytes = readAll(path);
        ASSERT_TRUE(bytes.contains("Footsteps " + QByteArray::number(index)));
        bytes.replace("Footsteps " + QByteArray::number(index), name);
        writeAll(path, bytes);
        if (sameStamp) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(readTime, QFileDevice::FileModificationTime));
        }
    };
    struct Case
    {
        const char* name;
        bool keep;
        bool stopKeeping;
        QStringList names;
    };
    const QList<Case> cases{
        // The same-stamp change stays unseen: its full read decoded the document kept.
        { "kept", true, false,
            { "Footsteps 0", "Footsteps on gravel 1", "Footsteps 2", "Footsteps 3" } },
        { "not kept", false, false, { "Footsteps 0", "Footsteps on gravel 1", "Hoofbeats 2", "Footsteps 3" } },
        { "dropped", true, true, { "Footsteps 0", "Footsteps on gravel 1", "Hoofbeats 2", "Footsteps 3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project(projectFolder());
        project.registry()->keepSkeletonDocuments(c.keep);
        project.registry()->load();
        QList<ManagedObject*> events;
        QStringList paths;
        for (const QUuid& id : qAsConst(ids)) {
            ManagedObject* event = project.find(id);
            ASSERT_NE(event, nullptr);
            ASSERT_EQ(event->state(), ManagedObject::NotLoaded);
            ASSERT_NE(event->fileMapper(), nullptr);
            events.append(event);
            paths.append(event->fileMapper()->currentLocation());
        }
        const QList<QByteArray> before{ readAll(paths.at(1)), readAll(paths.at(2)) };
        // Changed after opening: a longer name, so another size.
        rename(paths.at(1), 1, "Footsteps on gravel 1", false);
        rename(paths.at(2), 2, "Hoofbeats 2", true);
        if (c.stopKeeping)
            project.registry()->keepSkeletonDocuments(false);
        // Two full reads, so that a read of one file and of several (on the reader thread) both run.
        ManagedObject::ensureAllLoaded({ events.at(0) });
        ManagedObject::ensureAllLoaded(events.mid(1));
        for (int i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events.at(i)->state(), ManagedObject::Inserted) << i;
            EXPECT_TRUE(events.at(i)->isConnectedToGraph()) << i;
            EXPECT_FALSE(events.at(i)->relationshipDestinations("masterTrack").isEmpty()) << i;
            EXPECT_EQ(events.at(i)->stringPropertyValue("name").toStdString(), c.names.at(i).toStdString()) << i;
        }
        // Once the keeping ends, a file read as a skeleton again is read in full from disk.
        project.registry()->keepSkeletonDocuments(false);
        project.registry()->reloadFiles({ events.at(2)->fileMapper()->filePath() });
        ASSERT_EQ(events.at(2)->state(), ManagedObject::NotLoaded);
        ManagedObject::ensureAllLoaded({ events.at(2) });
        EXPECT_EQ(events.at(2)->stringPropertyValue("name"), QStringLiteral("Hoofbeats 2"));
        writeAll(paths.at(1), before.at(0));
        writeAll(paths.at(2), before.at(1));
    }
}

TEST_F(LoaderTest, OpeningLinksEveryObjectAndReportsThreeStages)
{
    const QList<QUuid> ids = makeProject(5);
    Project project(projectFolder());
    QSignalSpy progress(project.registry(), &ManagedObjectDataSetRegistry::progressMade);
    project.registry()->load();
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    ASSERT_NE(master, nullptr);
    const QList<ManagedObject*> items = master->relationshipDestinations("items");
    QSet<QUuid> found;
    for (ManagedObject* item : items) {
        found.insert(item->id());
        EXPECT_TRUE(item->isConnectedToGraph());
        EXPECT_EQ(item->state(), ManagedObject::Inserted);
        EXPECT_EQ(item->relationshipDestinations("folder").value(0), master);
    }
    EXPECT_EQ(found, QSet<QUuid>(ids.begin(), ids.end()));
    // Each stage adds up to its own total.
    QMap<int, int> sums;
    for (const QList<QVariant>& arguments : qAsConst(progress))
        sums[arguments.at(1).toInt()] += arguments.at(0).toInt();
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        EXPECT_EQ(it.value() % it.key(), 0) << "total " << it.key();
    EXPECT_TRUE(project.registry()->isLazyLoadingEnabled());
    EXPECT_FALSE(project.unit->isIgnoringChanges());
    EXPECT_TRUE(project.unit->uncommittedFiles().isEmpty());
}

TEST_F(LoaderTest, EventsOpenAsSkeletonsAndCompleteOnFirstNeed)
{
    QUuid eventId;
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
        ManagedObject* event = project.create(QStringLiteral("Event"));
        ASSERT_NE(event, nullptr);
        event->property("name")->applyValue(QStringLiteral("Footsteps"));
        master->relationship("items")->addDestinationWithoutUndo(event);
        ObjectGraphBatch batch(event);
        ASSERT_TRUE(batch.complete());
        eventId = event->id();
        ASSERT_TRUE(project.unit->save());
    }
    Project project(projectFolder());
    project.registry()->load();
    ManagedObject* event = project.find(eventId);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->state(), ManagedObject::NotLoaded);
    // The folder link is read for skeletons, so the event is in its folder already.
    EXPECT_TRUE(event->isConnectedToGraph());
    EXPECT_EQ(event->stringPropertyValue("name"), QStringLiteral("Footsteps"));

    QSignalSpy lazy(project.registry(), &ManagedObjectDataSetRegistry::lazyLoadInProgress);
    const QList<ManagedObject*> tracks = event->relationshipDestinations("masterTrack");
    EXPECT_EQ(event->state(), ManagedObject::Inserted);
    EXPECT_FALSE(tracks.isEmpty());
    ASSERT_EQ(lazy.size(), 2);
    EXPECT_TRUE(lazy.at(0).at(0).toBool());
    EXPECT_FALSE(lazy.at(1).at(0).toBool());

    // A loaded object needs nothing more.
    LoadObjectsOperation again(event);
    again.execute();
    EXPECT_EQ(lazy.size(), 2);
    EXPECT_EQ(project.registry()->loadObjectWithId(QUuid::createUuid()), nullptr);
    EXPECT_EQ(project.registry()->loadObjectWithId(eventId), event);

    // Reading the file again turns the event back into a skeleton of the same object.
    ManagedObjectFileMapper* mapper = event->fileMapper();
    ASSERT_NE(mapper, nullptr);
    project.registry()->reloadFiles({ mapper->filePath() });
    EXPECT_EQ(project.find(eventId), event);
    EXPECT_EQ(event->state(), ManagedObject::NotLoaded);
    EXPECT_EQ(event->stringPropertyValue("name"), QStringLiteral("Footsteps"));
}

namespace {

// The warnings logged while it lives, kept from the handlers before it.
class CapturedWarnings
{
public:
    CapturedWarnings()
    {
        sLines = &lines;
        mPrevious = qInstallMessageHandler(&capture);
    }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(mPrevious);
        sLines = nullptr;
    }
    QStringList lines;

private:
    static void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (sLines && type == QtWarningMsg)
            sLines->append(text);
    }
    static inline QStringList* sLines = nullptr;
    QtMessageHandler mPrevious;
};

} // namespace

// A load reports progress that repaints windows: asked for inside a paint, it loads nothing and
// says so; the same need after the paint loads.
TEST_F(LoaderTest, ALoadAskedForInsideAPaintLoadsNothingAndSaysSo)
{
    const QUuid eventId = makeProjectOfEvents(1).value(0);
    Project project(projectFolder());
    project.registry()->load();
    ManagedObject* event = project.find(eventId);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->state(), ManagedObject::NotLoaded);
    QSignalSpy lazy(project.registry(), &ManagedObjectDataSetRegistry::lazyLoadInProgress);
    {
        CapturedWarnings warnings;
        const ManagedObjectDataSetRegistry::PaintScope painting;
        EXPECT_TRUE(ManagedObjectDataSetRegistry::isPainting());
        EXPECT_TRUE(project.registry()->loadObjects({ event }).isEmpty());
        ASSERT_EQ(warnings.lines.size(), 1);
        EXPECT_TRUE(warnings.lines.first().startsWith(QStringLiteral("A paint asked to load 1 project objects")))
            << warnings.lines.first().toStdString();
    }
    EXPECT_FALSE(ManagedObjectDataSetRegistry::isPainting());
    EXPECT_EQ(lazy.size(), 0);
    EXPECT_EQ(event->state(), ManagedObject::NotLoaded);

    EXPECT_EQ(project.registry()->loadObjects({ event }).size(), 1);
    EXPECT_EQ(event->state(), ManagedObject::Inserted);
    EXPECT_EQ(lazy.size(), 2);
}

namespace {

// A widget whose next paint loads the objects with its painter open, as a row drawn for an object not
// loaded yet does; it asks its sibling for a repaint first, as the rest of a busy window does.
class LoadingWidget : public QWidget
{
public:
    LoadingWidget(ManagedObjectDataSetRegistry* registry, QList<ManagedObject*> objects, QWidget* sibling, QWidget* parent)
        : QWidget(parent)
        , mRegistry(registry)
        , mObjects(std::move(objects))
        , mSibling(sibling)
    {
    }
    int loaded = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkGray);
        if (loaded < 0) {
            mSibling->update();
            loaded = int(mRegistry->loadObjects(mObjects).size());
        }
        painter.fillRect(rect().adjusted(4, 4, -4, -4), Qt::gray);
    }

private:
    ManagedObjectDataSetRegistry* mRegistry;
    QList<ManagedObject*> mObjects;
    QWidget* mSibling;
};

class CountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

} // namespace

// A load started from a widget's paint, on a machine so loaded that the load takes long enough to
// report progress to the window, delivers no event while the window's painter is open: a repaint
// delivered then paints the window inside its open paint (Qt: "QBackingStore::endPaint() called with
// active painter"). The objects load, and the sibling's repaint comes after the paint.
TEST_F(LoaderTest, ALoadFromAWidgetsPaintRunsNoEventsWhileTheWindowsPainterIsOpen)
{
    const QList<QUuid> ids = makeProjectOfEvents(40);
    Project project(projectFolder());
    project.registry()->load();
    QList<ManagedObject*> events;
    for (const QUuid& id : ids) {
        ManagedObject* event = project.find(id);
        ASSERT_NE(event, nullptr);
        ASSERT_EQ(event->state(), ManagedObject::NotLoaded);
        events.append(event);
    }
    // The first report of progress comes after as long as a loaded machine's disk takes.
    bool slowed = false;
    QObject::connect(project.registry(), &ManagedObjectDataSetRegistry::progressMade, project.registry(), [&slowed] {
        if (slowed)
            return;
        slowed = true;
        QElapsedTimer disk;
        disk.start();
        while (disk.elapsed() < 150) {
        }
    });
    QWidget window;
    window.resize(240, 120);
    auto* sibling = new CountingWidget(&window);
    sibling->setGeometry(0, 60, 240, 60);
    auto* loading = new LoadingWidget(project.registry(), events, sibling, &window);
    loading->setGeometry(0, 0, 240, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CapturedWarnings warnings;
    ASSERT_TRUE(QTest::qWaitFor([&] { return loading->loaded >= 0; }, 10000)) << "never painted";
    EXPECT_TRUE(slowed) << "the load reported no progress";
    EXPECT_EQ(loading->loaded, events.size());
    for (ManagedObject* event : events)
        EXPECT_EQ(event->state(), ManagedObject::Inserted);
    const int paintsAfterLoad = sibling->paints;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sibling->paints > paintsAfterLoad; }, 5000))
        << "the sibling's repaint never came";
    EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoaderTest, ReloadingFilesFollowsChangesOnDisk)
{
    const QList<QUuid> ids = makeProject(3);
    Project project(projectFolder());
    project.registry()->load();
    const QString changed = QStringLiteral("Metadata/EventFolder/%1.xml").arg(ids.at(0).toString());
    const QString removed = QStringLiteral("Metadata/EventFolder/%1.xml").arg(ids.at(1).toString());
    QByteArray bytes = readAll(QDir(projectFolder()).filePath(changed));
    bytes.replace("Folder 00000", "Renamed on disk");
    writeAll(QDir(projectFolder()).filePath(changed), bytes);
    QFile::remove(QDir(projectFolder()).filePath(removed));

    ManagedObject* kept = project.find(ids.at(0));
    project.registry()->reloadFiles({ changed, removed });
    EXPECT_EQ(project.find(ids.at(0)), kept) << "a reloaded file binds the same object again";
    EXPECT_EQ(kept->stringPropertyValue("name"), QStringLiteral("Renamed on disk"));
    ManagedObject* gone = project.find(ids.at(1));
    EXPECT_TRUE(gone == nullptr || !gone->isConnectedToGraph());
    EXPECT_EQ(project.registry()->fileMapperForId(ids.at(1)), nullptr);
}

TEST_F(LoaderTest, StubFileOfAnObsoleteObjectOpensAndKeepsItsPath)
{
    makeProject(1);
    const QUuid stubId = QUuid::createUuid();
    const QString relative = QStringLiteral("Metadata/EventFolder/%1.xml").arg(stubId.toString());
    writeAll(QDir(projectFolder()).filePath(relative),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects serializationModel=\"Sarnel.01.09.00\">\n"
        "    <object class=\"ObsoleteObject\" id=\""
            + stubId.toString().toLatin1() + "\"/>\n</objects>\n");
    Project project(projectFolder());
    ASSERT_NO_THROW(project.registry()->load());
    ManagedObjectFileMapper* stub = project.registry()->fileMapperForId(stubId);
    ASSERT_NE(stub, nullptr);
    ASSERT_NE(stub->rootObject(), nullptr);
    EXPECT_STREQ(stub->rootObject()->metaObject()->className(), "ObsoleteObject");
    // Reading leaves the load state of a new object: neither skeleton nor decoded.
    EXPECT_NE(stub->rootObject()->state(), ManagedObject::NotLoaded);
    EXPECT_NE(stub->rootObject()->state(), ManagedObject::Loaded);
    EXPECT_EQ(stub->patternPath(), relative);
}

namespace {
QStringList* sDebugLines = nullptr;
// The reader threads of the loader print their timings too.
std::mutex sDebugLinesLock;
void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::lock_guard<std::mutex> guard(sDebugLinesLock);
    if (sDebugLines && type == QtDebugMsg)
        sDebugLines->append(message);
}

// The load timings, which the tests' main turns off, on for a test that reads them.
struct LoadTimingsOn
{
    LoadTimingsOn() { QLoggingCategory::setFilterRules(QStringLiteral("zevo.loadtiming.debug=true")); }
    ~LoadTimingsOn() { QLoggingCategory::setFilterRules(QStringLiteral("zevo.loadtiming.debug=false")); }
};
} // namespace

TEST_F(LoaderTest, OpeningLogsEveryTimedPhase)
{
    makeProject(2);
    const LoadTimingsOn timings;
    QStringList lines;
    sDebugLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(&collectDebug);
    {
        Project project(projectFolder());
        project.registry()->load();
    }
    qInstallMessageHandler(previous);
    {
        std::lock_guard<std::mutex> guard(sDebugLinesLock);
        sDebugLines = nullptr;
    }
    const QRegularExpression taken(QStringLiteral("^\\[(.+)\\]: Time taken is \\d+\\.\\d\\dms$"));
    QStringList phases;
    for (const QString& line : qAsConst(lines)) {
        const QRegularExpressionMatch match = taken.match(line);
        if (match.hasMatch())
            phases.append(match.captured(1));
    }
    for (const char* phase : { "Create mappers", "Reading .xml", "Preload mappers", "Hookup relationships",
             "Sort relationships", "Finalize loading", "Total preload" })
        EXPECT_TRUE(phases.contains(QLatin1String(phase)))
            << phase << " in " << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("[Total preload]: Time started")));
    // Files of the project: workspace, folders, mixer and the others the schema requires.
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^Objects loaded: \\d+$"))).isEmpty());
    EXPECT_FALSE(lines
                     .filter(QRegularExpression(
                         QStringLiteral("^\\[Object Decoder\\]: Total time is \\d+\\.\\d\\dms$")))
                     .isEmpty());
    EXPECT_FALSE(
        lines.filter(QRegularExpression(QStringLiteral("^\\[I/O Bound\\]: Total time is \\d+\\.\\d\\dms$")))
            .isEmpty());
}

// With the log open, the reader thread logs its timings while the opening thread logs its phases (and,
// in the tool, other threads log too): each line gets into the file whole. Under the thread sanitizer the
// log's last line, whose text another thread's next line releases, must be let go of under the log's lock.
TEST_F(LoaderTest, OpeningLogsFromEveryThreadIntoTheLogFile)
{
    struct Case
    {
        const char* name;
        bool otherWriter;
    };
    const Case cases[] = {
        { "the reader and the opening thread", false },
        { "a third thread logging all through the opening", true },
    };
    // More files than the reader may hold ahead, so that it waits for the opening thread too.
    writeProjectHere(30);
    const LoadTimingsOn timings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir logFolder;
        ASSERT_TRUE(logFolder.isValid());
        // Opening the log installs its message handler; the tests' own one comes back afterwards.
        const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(previous);
        openLogFile(QDir(logFolder.path()), false);
        const QString path = logFilePath();
        ASSERT_FALSE(path.isEmpty());
        std::atomic<bool> opened{ false };
        std::atomic<int> written{ 0 };
        std::thread writer;
        if (c.otherWriter) {
            writer = std::thread([&] {
                // At least one line, however soon the opening is done.
                do
                    writeLog(LogCategoryGeneral, LogLevelInformation,
                        QStringLiteral("other thread %1").arg(written.fetch_add(1)));
                while (!opened.load());
            });
        }
        {
            Project project(projectFolder());
            project.registry()->load();
        }
        opened.store(true);
        if (writer.joinable())
            writer.join();
        closeLogFile();
        qInstallMessageHandler(previous);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        const QRegularExpression whole(QStringLiteral("^[-!* ] \\d\\d:\\d\\d:\\d\\d \\S.*$"));
        int reader = 0;
        int opening = 0;
        int other = 0;
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
            reader += line.contains(QLatin1String("[Reading .xml]: Time taken is")) ? 1 : 0;
            opening += line.contains(QLatin1String("[Preload mappers]: Time taken is")) ? 1 : 0;
            other += line.contains(QLatin1String(" other thread ")) ? 1 : 0;
        }
        EXPECT_TRUE(lines.last().isEmpty());
        EXPECT_GE(reader, 1);
        EXPECT_EQ(opening, 1);
        EXPECT_EQ(other > 0, c.otherWriter);
    }
}

// An object file's per-user file lies in the ".user" folder of the project folder, under the
// file's own relative path, and follows the project folder when that moves.
TEST_F(LoaderTest, AnEventsPerUserFileFollowsItsProjectFolder)
{
    const QList<QUuid> ids = makeProjectOfEvents(1);
    ASSERT_EQ(ids.size(), 1);
    Project project(projectFolder());
    project.registry()->load();
    ManagedObject* event = project.find(ids.first());
    ASSERT_NE(event, nullptr);
    ManagedObjectFileMapper* mapper = event->fileMapper();
    ASSERT_NE(mapper, nullptr);
    const QString relative = QStringLiteral("Metadata/Event/%1.user.xml").arg(ids.first().toString());
    const QString user = QDir(projectFolder()).filePath(QStringLiteral(".user/") + relative);
    EXPECT_EQ(mapper->userFilePath().toStdString(), user.toStdString());
    EXPECT_EQ(mapper->userFileLocation().toStdString(), user.toStdString());

    QTemporaryDir moved;
    ASSERT_TRUE(moved.isValid());
    project.dataSet->fileSystem()->setSourceDirectory(QDir(moved.path()));
    EXPECT_EQ(mapper->userFilePath().toStdString(),
        QDir(moved.path()).filePath(QStringLiteral(".user/") + relative).toStdString());
    project.dataSet->fileSystem()->setSourceDirectory(QDir(projectFolder()));
    EXPECT_EQ(mapper->userFilePath().toStdString(), user.toStdString());
}
