/*
 * Builds a live asset browser over a test project: a browser widget, its controller and a
 * selection model, with helpers that put files on disk, select rows, read menus and place sounds
 * on events. SetUp adds the browser to the project the base fixture made, and TearDown takes it
 * down first. Rows are looked up by asset path in the tree model of `master`, so a path must be in
 * that model before it can be selected. Commands and helpers share the project's undo stack, so a
 * test that counts steps reads the count first.
 */
#pragma once

#include "AssetBrowser/AssetBrowserController.h"
#include "AppStyleProperties.h"
#include "AssetTestSupport.h"
#include "AudioBin/AssetTreeModel.h"
#include "Browser/BrowserWidget.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include <memory>

// The tool's style, which lists the suffixes of audio files.
inline void loadAppStyle()
{
    initAppStyleResource();
    QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    setAppStyleProperties(loadAppStyleProperties(style));
}

// A project with its assets folder, shown in an asset browser pane whose rows a test selects.
class AssetBrowserTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        // A fatal assertion returns only from the function it is in, so a failed base SetUp still
        // comes back here, perhaps without a usable project.
        if (HasFatalFailure())
            return;
        loadAppStyle();
        browser = std::make_unique<BrowserWidget>();
        // The controller and the selection model are both handed the browser and never deleted
        // here; use them only while `browser` is set.
        controller = new AssetBrowserController(browser.get(), master, project.get(), browser.get());
        selection = new ManagedObjectSelectionModel(browser.get());
        controller->setSelectionModel(selection);
    }

    void TearDown() override
    {
        // The browser goes while the project its controller was built on still exists.
        browser.reset();
        AssetProjectTest::TearDown();
    }

    AssetTreeModel* tree() const { return master->treeModel(); }
    UndoStack* undoStack() const { return project->undoStack(); }

    // A file on disk that the browser shows as not imported.
    void unimportedFile(const QString& path)
    {
        ASSERT_TRUE(writeFile(path));
        master->addAssetFromFileOnDisk(path);
        ASSERT_TRUE(tree()->indexForPath(path).isValid()) << path.toStdString();
    }

    // Makes exactly the rows of the paths selected, the first one current.
    void select(const QStringList& paths)
    {
        QItemSelectionModel* rows = controller->view()->selectionModel();
        rows->clear();
        for (const QString& path : paths) {
            const QModelIndex index = tree()->indexForPath(path);
            ASSERT_TRUE(index.isValid()) << path.toStdString();
            // Select adds to the selection, so rows of earlier paths in the list stay selected.
            rows->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // NoUpdate moves the current row without changing the selection just built.
        if (!paths.isEmpty())
            rows->setCurrentIndex(tree()->indexForPath(paths.first()), QItemSelectionModel::NoUpdate);
    }

    // The texts of a menu's entries; entries of submenus are "submenu/entry".
    static QStringList entries(const QMenu* menu, const QString& prefix = QString())
    {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // A submenu's title is listed itself, before its entries: "Sort" holding "Name" gives
            // "Sort", "Sort/Name".
            texts << prefix + action->text();
            if (action->menu())
                texts << entries(action->menu(), prefix + action->text() + QLatin1Char('/'));
        }
        return texts;
    }

    // Searches depth first and returns the first match, or null. It compares the bare text, not
    // the "submenu/entry" form that entries() gives.
    static QAction* entry(const QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu()) {
                if (QAction* inner = entry(action->menu(), text))
                    return inner;
            }
        }
        return nullptr;
    }

    // A sound of the file on the timeline of a new event (given back through `madeEvent`).
    SingleSound* soundOnANewEvent(AudioFile* file, Event** madeEvent = nullptr)
    {
        // Groups what follows into one undo macro until the function returns.
        UndoMacroScope edit(QStringLiteral("Add Sound"));
        ManagedObjectPtr event(project->model()->entity(QStringLiteral("Event"))->createInstance(QUuid::createUuid()));
        held.append(event);
        auto* owner = qobject_cast<Event*>(event.data());
        EXPECT_NE(owner, nullptr);
        if (!owner)
            return nullptr;
        owner->objectCreated();
        owner->setUpNewEvent(project->workspace(), false);
        if (madeEvent)
            *madeEvent = owner;
        ManagedObjectPtr made(project->model()->entity(QStringLiteral("SingleSound"))->createInstance(QUuid::createUuid()));
        held.append(made);
        auto* sound = qobject_cast<SingleSound*>(made.data());
        EXPECT_NE(sound, nullptr);
        if (!sound)
            return nullptr;
        // The first group track is there only after setUpNewEvent() has run.
        sound->addRelationshipDestination("audioTrack", owner->groupTracks().first());
        sound->addRelationshipDestination("parameter", owner->timeline());
        sound->setAudioFile(file);
        return sound;
    }

    std::unique_ptr<QMenu> contextMenu() { return std::unique_ptr<QMenu>(controller->buildContextMenu(nullptr)); }

    // A file that cannot be opened gives the same empty array as an empty file, so check existence
    // separately where that matters.
    QByteArray contentOf(const QString& assetPath) const
    {
        QFile file(onDisk(assetPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<BrowserWidget> browser;
    AssetBrowserController* controller = nullptr;
    ManagedObjectSelectionModel* selection = nullptr;
};
