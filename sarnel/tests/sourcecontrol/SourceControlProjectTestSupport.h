/*
 * Gives tests a project with a scripted source control provider in it, along with whole-file reads
 * and writes, canned message box answers and menu lookups. Both project setups create the provider
 * with new, put it in a ManagedObjectPtr, initialize it from the PerforceProvider entity of the
 * data set's model and then set it on the data set. At the end they release that pointer first and
 * the data set second. One setup works on a project that was never saved; the other saves a
 * project, closes it and opens the file again.
 */
#pragma once

#include "../app/ProjectTestSupport.h"
#include "FakeSourceControlProvider.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "MessageBoxInterceptor.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace sc_test {

// A file that can't be opened gives the same empty array as an empty file, so a test that must
// tell them apart has to check for existence as well.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because opening a file for writing does not. Existing content
// is replaced, and a short write counts as a failure.
inline bool writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Answers message boxes with a fixed button (Ok where the box has only that) and keeps their titles, texts, informative texts
// and default buttons.
class BoxAnswers : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        titles.append(box->windowTitle());
        texts.append(box->text());
        informativeTexts.append(box->informativeText());
        // 0 stands for a box without a default button, and also for a default button that isn't a
        // standard one.
        defaultButtons.append(box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0);
        // A box that only informs is acknowledged.
        if (!box->button(answer) && box->button(QMessageBox::Ok))
            return int(QMessageBox::Ok);
        return int(answer);
    }
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList titles;
    QStringList texts;
    QStringList informativeTexts;
    QList<int> defaultButtons;
};

// The texts of a menu's actions, separators left out.
inline QStringList actionTexts(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            result.append(action->text());
    }
    return result;
}

// The comparison is exact, so an ampersand that marks a shortcut key belongs to the text. The
// first match wins.
inline QAction* actionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A new, unsaved project with a scripted provider installed, in a user-data folder of its own.
class UnsavedProjectWithProvider
{
public:
    explicit UnsavedProjectWithProvider(bool initialized)
    {
        EXPECT_TRUE(userData.isValid());
        // Set before the data set is made, so that code reading the variable during its creation
        // finds the temporary folder.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        dataSet = std::make_unique<WorkspaceDataSet>();
        EXPECT_NE(dataSet->workspace(), nullptr);
        fake = new FakeSourceControlProvider;
        held = ManagedObjectPtr(fake);
        fake->initialize(dataSet->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(), Entity::Generic);
        fake->initializedFlag = initialized;
        dataSet->setSourceControlProvider(fake);
    }
    ~UnsavedProjectWithProvider()
    {
        // Released while the data set, whose model gave the provider its entity, still exists.
        held = ManagedObjectPtr();
        dataSet.reset();
    }

    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    FakeSourceControlProvider* fake = nullptr;
    ManagedObjectPtr held;
};

// A saved project (Game.kavro) opened again, with a scripted provider installed that is not
// initialised yet.
class SavedProjectTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        {
            // This data set lives only inside the block, so the project is closed before the
            // second one opens its file.
            WorkspaceDataSet created;
            ASSERT_NE(created.workspace(), nullptr);
            ASSERT_TRUE(created.saveAs(projectFile()));
        }
        dataSet = std::make_unique<WorkspaceDataSet>(projectFile(), nullptr);
        ASSERT_NE(dataSet->workspace(), nullptr);
        fake = new FakeSourceControlProvider;
        held = ManagedObjectPtr(fake);
        fake->initialize(dataSet->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
            Entity::Generic);
        // Read here, so a fixture that wants to install the provider later must clear the flag
        // before this SetUp runs, for example in its constructor.
        if (installInSetUp)
            install();
    }

    void install(bool initialized = false)
    {
        fake->initializedFlag = initialized;
        dataSet->setSourceControlProvider(fake);
    }

    void TearDown() override
    {
        held = ManagedObjectPtr();
        dataSet.reset();
    }

    QString fileOf(ManagedObject* object) const
    {
        return dataSet->registry()->fileMapperForObject(object)->absoluteFilePath();
    }
    Mixer* mixer() const { return qobject_cast<Mixer*>(dataSet->workspace()->mixer()); }
    QString projectFolder() const { return QDir(folder.path()).absolutePath(); }

    std::unique_ptr<WorkspaceDataSet> dataSet;
    FakeSourceControlProvider* fake = nullptr;
    ManagedObjectPtr held;
    // Off: the test installs the provider itself.
    bool installInSetUp = true;
};

} // namespace sc_test
