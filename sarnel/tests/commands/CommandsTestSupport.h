#pragma once

#include "AnsweringInterceptor.h"
#include "AssetBrowserTestSupport.h"
#include "AssetTestSupport.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectBrowserController.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/GroupTrack.h"
#include "Model/Bank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MasterEventFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/NewObject.h"
#include "Model/Snapshot.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"
#include "ToolSettingsTestSupport.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <functional>
#include <memory>

// A tree model over project objects that asks the objects for its rows each time, so that it
// shows what commands create without change signals; `reset` tells the view.
class LiveObjectTreeModel : public QAbstractItemModel
{
public:
    using Children = std::function<QList<ManagedObject*>(const ManagedObject*)>;
    using Parent = std::function<ManagedObject*(const ManagedObject*)>;

    LiveObjectTreeModel(ManagedObject* root, Children children, Parent parentOf, QObject* parent = nullptr)
        : QAbstractItemModel(parent)
        , mRoot(root)
        , mChildren(std::move(children))
        , mParentOf(std::move(parentOf))
    {
    }

    ManagedObject* root() const { return mRoot; }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        const QList<ManagedObject*> rows = mChildren(objectAt(parent));
        if (row < 0 || row >= rows.size() || column != 0)
            return QModelIndex();
        return createIndex(row, column, rows.at(row));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        ManagedObject* above = child.isValid() ? mParentOf(objectAt(child)) : nullptr;
        if (!above || above == mRoot)
            return QModelIndex();
        const int row = mChildren(mParentOf(above)).indexOf(above);
        return row < 0 ? QModelIndex() : createIndex(row, 0, above);
    }
    int rowCount(const QModelIndex& parent) const override { return mChildren(objectAt(parent)).size(); }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        ManagedObject* object = objectAt(index);
        if (role == ObjectRole)
            return QVariant::fromValue<QObject*>(object);
        if (role == Qt::DisplayRole)
            return object->stringPropertyValue("name");
        return QVariant();
    }

private:
    ManagedObject* objectAt(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<ManagedObject*>(index.internalPointer()) : mRoot;
    }

    ManagedObject* mRoot;
    Children mChildren;
    Parent mParentOf;
};

// A browser pane over a live tree of the root's objects.
class TestBrowserController : public ManagedObjectBrowserController
{
public:
    TestBrowserController(BrowserWidget* browser, LiveObjectTreeModel* model, ManagedObjectDataSet* dataSet)
        : ManagedObjectBrowserController(browser, model, dataSet, browser)
        , mModel(model)
    {
    }
    ManagedObject* rootObject() const override { return mModel->root(); }
    LiveObjectTreeModel* liveModel() const { return mModel; }

private:
    LiveObjectTreeModel* mModel;
};

// A new project whose events, folders and browser panes the tests make.
class CommandsTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        loadAppStyle();
    }

    Workspace* workspace() const { return project->workspace(); }
    MasterEventFolder* masterEvents() const
    {
        return qobject_cast<MasterEventFolder*>(workspace()->masterEventFolder());
    }
    UndoStack* undoStack() const { return project->undoStack(); }
    Mixer* mixer() const { return qobject_cast<Mixer*>(workspace()->mixer()); }

    // Runs the edit as one undo step.
    void edit(const std::function<void()>& work)
    {
        UndoMacroScope macro(QStringLiteral("Test Edit"));
        work();
    }

    // A new 2D event with one group track, named and moved into the folder (the master event
    // folder when none).
    Event* newEvent(const QString& name, Folder* folder = nullptr)
    {
        Event* event = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(masterEvents(), QStringLiteral("Event"));
            held.append(made);
            event = qobject_cast<Event*>(made.data());
            ASSERT_NE(event, nullptr);
            event->setUpNewEvent(workspace(), true);
            event->addGroupTrack(QString());
            event->setName(name);
            if (folder)
                folder->addItem(event);
        });
        return event;
    }

    MasterBankFolder* masterBanks() const
    {
        return qobject_cast<MasterBankFolder*>(workspace()->masterBankFolder());
    }

    // A new bank, named, at the end of the bank tree.
    Bank* newBank(const QString& name)
    {
        Bank* bank = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(masterBanks(), QStringLiteral("Bank"));
            held.append(made);
            bank = qobject_cast<Bank*>(made.data());
            ASSERT_NE(bank, nullptr);
            bank->setName(name);
            masterBanks()->addItem(bank);
        });
        return bank;
    }

    // Saves the project into the folder; every file written, by relative path (empty on failure).
    static QMap<QString, QByteArray> savedFiles(WorkspaceDataSet* project, const QString& folder)
    {
        QMap<QString, QByteArray> files;
        // A box the save raises (a refusal, with its reason) is answered and named, not waited on.
        AnsweringInterceptor boxes;
        const bool saved = project->saveAs(QDir(folder).filePath(QStringLiteral("Project.kavro")));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        if (!saved)
            return files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(folder).relativeFilePath(path), file.readAll());
        }
        return files;
    }

    // The project's files after a save, always into the same folder: a save after the first writes only what
    // changed, and removes the files of what went.
    QMap<QString, QByteArray> savedNow()
    {
        if (!savedFolder)
            savedFolder = std::make_unique<QTemporaryDir>();
        return savedFiles(project.get(), savedFolder->path());
    }

    // Expects a save to write the very files it wrote when `before` was taken: an undo gives the project back
    // whole, not only the objects a test looks at.
    void expectSavedAs(const QMap<QString, QByteArray>& before)
    {
        ASSERT_FALSE(before.isEmpty());
        const QMap<QString, QByteArray> now = savedNow();
        EXPECT_EQ(now.keys(), before.keys());
        for (auto file = before.cbegin(); file != before.cend(); ++file)
            EXPECT_TRUE(now.value(file.key()) == file.value()) << file.key().toStdString() << " differs";
    }
    std::unique_ptr<QTemporaryDir> savedFolder;

    // A new folder of the entity, named and appended to `parent`.
    Folder* newFolder(const QString& name, Folder* parent, const char* entity = "EventFolder")
    {
        Folder* folder = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(parent, QString::fromLatin1(entity));
            held.append(made);
            folder = qobject_cast<Folder*>(made.data());
            ASSERT_NE(folder, nullptr);
            folder->setName(name);
            parent->addItem(folder);
        });
        return folder;
    }

    // A nested-event instrument on the event's first group track that plays `nested`.
    EventSound* player(Event* event, Event* nested)
    {
        EventSound* sound = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("EventSound"));
            held.append(made);
            sound = qobject_cast<EventSound*>(made.data());
            ASSERT_NE(sound, nullptr);
            sound->setAudioTrack(event->groupTracks().first());
            sound->setParameter(event->timeline());
            sound->setStart(0.0);
            sound->setLength(1.0);
            sound->setEvent(nested);
        });
        return sound;
    }

    // A new bus named and routed into the group.
    template <typename T> T* newBus(const char* entity, const QString& name, MixerGroup* into)
    {
        T* bus = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(into, QString::fromLatin1(entity));
            held.append(made);
            bus = qobject_cast<T*>(made.data());
            ASSERT_NE(bus, nullptr);
            bus->setName(name);
            into->insertInput(into->insertLimit(bus), bus);
        });
        return bus;
    }

    // An effect of the entity added to the bus's chain, before its fader.
    ManagedObject* addEffect(MixerBus* bus, const char* entity)
    {
        ManagedObject* effect = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(bus, QString::fromLatin1(entity));
            held.append(made);
            effect = made.data();
            bus->effectChain()->addRelationshipDestination("effects", effect);
        });
        return effect;
    }

    // A new profiler session filed in the project's session folder, completed in the same step.
    ProfilerSession* newProfilerSession(const std::function<void(ProfilerSession*)>& complete)
    {
        ProfilerSession* made = nullptr;
        edit([&] {
            Entity* entity = project->model()->entity(QStringLiteral("ProfilerSession"));
            ASSERT_NE(entity, nullptr);
            ManagedObjectPtr object(ManagedObjectFactory(project->model()).create(*entity, QUuid::createUuid()));
            held.append(object);
            made = qobject_cast<ProfilerSession*>(object.data());
            ASSERT_NE(made, nullptr);
            ManagedObject* folder = workspace()->relationshipDestinations("profilerSessionFolder").value(0);
            ASSERT_NE(folder, nullptr);
            folder->addRelationshipDestination("items", made);
            complete(made);
        });
        return made;
    }

    // A new snapshot of the project mixer at the end of the snapshot list.
    Snapshot* newSnapshot(const QString& name)
    {
        Snapshot* snapshot = nullptr;
        edit([&] {
            ManagedObjectPtr made(
                ManagedObjectFactory(project->model())
                    .create(*project->model()->entity(QStringLiteral("Snapshot")), QUuid::createUuid()));
            held.append(made);
            snapshot = qobject_cast<Snapshot*>(made.data());
            ASSERT_NE(snapshot, nullptr);
            snapshot->initializeNewSnapshot(mixer());
            snapshot->setName(name);
            auto* list = qobject_cast<Folder*>(mixer()->relationshipDestinations("snapshotList").value(0));
            ASSERT_NE(list, nullptr);
            list->addItem(snapshot);
        });
        return snapshot;
    }

    // A single sound of the file on the event's first group track.
    SingleSound* soundOf(Event* event, AudioFile* file)
    {
        SingleSound* sound = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(made);
            sound = qobject_cast<SingleSound*>(made.data());
            ASSERT_NE(sound, nullptr);
            sound->setAudioTrack(event->groupTracks().first());
            sound->setParameter(event->timeline());
            sound->setAudioFile(file);
        });
        return sound;
    }

    // A pane over the workspace items below the root.
    TestBrowserController* workspaceBrowser(ManagedObject* root)
    {
        return browserOver(
            root,
            [](const ManagedObject* object) {
                QList<ManagedObject*> rows;
                if (auto* item = qobject_cast<const WorkspaceItem*>(object)) {
                    for (WorkspaceItem* child : item->childItems())
                        rows << child;
                }
                return rows;
            },
            [](const ManagedObject* object) -> ManagedObject* {
                auto* item = qobject_cast<const WorkspaceItem*>(object);
                return item ? item->folder() : nullptr;
            });
    }

    TestBrowserController* browserOver(
        ManagedObject* root, LiveObjectTreeModel::Children children, LiveObjectTreeModel::Parent parentOf)
    {
        auto browser = std::make_unique<BrowserWidget>();
        auto* model = new LiveObjectTreeModel(root, std::move(children), std::move(parentOf), browser.get());
        auto* controller = new TestBrowserController(browser.get(), model, project.get());
        auto* selection = new ManagedObjectSelectionModel(browser.get());
        controller->setSelectionModel(selection);
        browsers.push_back(std::move(browser));
        return controller;
    }

    // Makes the object's row the only selected one and current; null clears both.
    static void select(TestBrowserController* controller, ManagedObject* object)
    {
        controller->liveModel()->reset();
        QItemSelectionModel* rows = controller->view()->selectionModel();
        rows->clear();
        if (!object)
            return;
        const QModelIndex index = controller->findIndex(object);
        ASSERT_TRUE(index.isValid());
        rows->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    static QStringList names(const QList<WorkspaceItem*>& items)
    {
        QStringList result;
        for (const WorkspaceItem* item : items)
            result << item->name();
        return result;
    }

    void TearDown() override
    {
        browsers.clear();
        AssetProjectTest::TearDown();
    }

    std::vector<std::unique_ptr<BrowserWidget>> browsers;
};
