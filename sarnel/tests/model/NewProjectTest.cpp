// A new project is made whole: platform, mixer, master folders, master bank and the rest,
// and it is saved with its project file and read back object by object.
#include "../app/ProjectTestSupport.h"
#include "ProjectModelTestSupport.h"

#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Bank.h"
#include "Model/EncodingSetting.h"
#include "Model/MasterBankFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"
#include "Workspace.h"

#include <QDirIterator>

using namespace persistence_test;

namespace {

// Fixture for projects built from nothing but a new workspace. The tests add none of the default
// content themselves: what they find comes out of makeProject().
class NewProjectTest : public ProjectModelTest
{
protected:
    Workspace* makeProject(Project& into)
    {
        // Fails with EXPECT and a null return, since ASSERT can only be used in functions
        // returning void. Callers therefore assert the result themselves.
        auto* workspace = qobject_cast<Workspace*>(into.create(QStringLiteral("Workspace")));
        EXPECT_NE(workspace, nullptr);
        if (!workspace)
            return nullptr;
        // The workspace is initialized first, then told that it was created, and only then made
        // the root of the data set.
        initializeNewObject(workspace);
        workspace->objectCreated();
        into.dataSet->setRootObject(workspace);
        return workspace;
    }
};

} // namespace

TEST_F(NewProjectTest, ANewProjectHasItsDefaultContent)
{
    Workspace* workspace = makeProject(*project);
    ASSERT_NE(workspace, nullptr);

    const QList<ManagedObject*> platforms = workspace->platforms();
    ASSERT_EQ(platforms.size(), 1);
    auto* desktop = qobject_cast<Platform*>(platforms.first());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->name(), QStringLiteral("Desktop"));
    EXPECT_EQ(desktop->subDirectory(), QStringLiteral("Desktop"));
    EXPECT_EQ(desktop->hardwareType(), 0);
    EXPECT_EQ(desktop->speakerFormat(), int(SpeakerFormat::Surround5_1));
    ASSERT_NE(desktop->defaultEncodingSetting(), nullptr);
    EXPECT_EQ(desktop->defaultEncodingSetting()->encodingFormat(), int(EncodingSetting::Vorbis));
    EXPECT_EQ(desktop->defaultEncodingSetting()->quality(), 37);
    Entity* settingsEntity = project->entity(QStringLiteral("ProjectSettings"));
    // The settings are reached through their entity's single instance, not through the workspace.
    auto* settings = qobject_cast<ProjectSettings*>(settingsEntity->singletonInstance());
    ASSERT_NE(settings, nullptr);
    // The one platform a new project has must also be the active one, as the same object.
    EXPECT_EQ(settings->activePlatform(), desktop);

    auto* mixer = qobject_cast<Mixer*>(workspace->mixer());
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(mixer->masterBus(), nullptr);
    EXPECT_EQ(mixer->masterBus()->name(), QStringLiteral("Master Bus"));
    const QList<MixerReturn*> returns = mixer->returnBuses();
    ASSERT_EQ(returns.size(), 1);
    MixerReturn* reverb = returns.first();
    EXPECT_EQ(reverb->name(), QStringLiteral("Reverb"));
    // The return must feed the master bus itself, so the pointers are compared and not the names.
    EXPECT_EQ(reverb->output(), mixer->masterBus());
    EXPECT_EQ(reverb->intPropertyValue("overridingInputFormat"), 2);
    EXPECT_TRUE(reverb->boolPropertyValue("inputFormatOverridden"));
    ASSERT_NE(reverb->effectChain(), nullptr);
    const QList<ManagedObject*> effects = reverb->effectChain()->relationshipDestinations("effects");
    // The order in the chain counts: the reverb effect comes first and the fader after it.
    ASSERT_EQ(effects.size(), 2);
    EXPECT_EQ(effects.at(0)->entity()->name(), QStringLiteral("SFXReverbEffect"));
    EXPECT_EQ(effects.at(0)->floatPropertyValue("wetLevel"), 0.0f);
    EXPECT_EQ(effects.at(0)->floatPropertyValue("dryLevel"), -80.0f);
    EXPECT_EQ(effects.at(1)->entity()->name(), QStringLiteral("MixerBusFader"));

    // Three different folders share the name "Master", so the description is printed to tell which
    // of them failed.
    for (ManagedObject* folder :
        { workspace->masterEventFolder(), workspace->masterTagFolder(), workspace->masterBankFolder() }) {
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->stringPropertyValue("name"), QStringLiteral("Master"))
            << folder->description().toStdString();
    }
    auto* banks = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
    ASSERT_NE(banks, nullptr);
    ASSERT_EQ(banks->banks().size(), 1);
    EXPECT_EQ(banks->banks().first()->entity()->name(), QStringLiteral("MasterBank"));
    // The entity is called "MasterBank" but the bank is found by its name, "Master Bank" with a
    // space.
    EXPECT_EQ(banks->findBank(QStringLiteral("Master Bank")), banks->banks().first());
    const QList<ManagedObject*> sessions = workspace->relationshipDestinations("profilerSessionFolder");
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.first()->stringPropertyValue("name"), QStringLiteral("Profiler Sessions"));
    EXPECT_NE(workspace->masterAssetFolder(), nullptr);

    // The built-banks folder of the platform lies in "Build" of the project folder.
    const QDir output = desktop->builtBanksDirectory().value();
    // The path is made of the project folder, "Build" and the platform's subdirectory. The folder
    // must already exist, although this test has neither saved nor built anything.
    EXPECT_EQ(output.absolutePath(), QDir(projectFolder()).absoluteFilePath(QStringLiteral("Build/Desktop")));
    EXPECT_TRUE(output.exists());
    // Each lookup gives one criterion and leaves the others empty or invalid. The second argument
    // matches "Desktop" without regard to case. The third is a QVariant because 0 is a real
    // hardware type and could not also mean "not given".
    EXPECT_EQ(workspace->findPlatform(QString(), QStringLiteral("desktop"), QVariant()), desktop);
    EXPECT_EQ(workspace->findPlatform(QString(), QString(), 0), desktop);
    // A criterion that fits no platform gives null. There is no fallback to the only platform
    // there is.
    EXPECT_EQ(workspace->findPlatform(QStringLiteral("Mobile"), QString(), QVariant()), nullptr);
}

TEST_F(NewProjectTest, ANewProjectIsSavedWithItsProjectFileAndReadsBackIdentical)
{
    Workspace* workspace = makeProject(*project);
    ASSERT_NE(workspace, nullptr);
    const QString projectFile = QDir(projectFolder()).filePath(QStringLiteral("Game.kavro"));
    // The path must be known before save(), which writes the project file there along with the
    // metadata files.
    workspace->setProjectPath(projectFile);
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    EXPECT_TRUE(QFileInfo::exists(projectFile));
    EXPECT_TRUE(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral("Metadata/Workspace.xml"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral("Metadata/Mixer.xml"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral("Metadata/Master.xml"))));
    // The snapshot is plain text by key and holds no pointers into the project, so it can outlive
    // the reset below.
    const QMap<QString, QString> saved = storedObjects(*project->model);
    ASSERT_FALSE(saved.isEmpty());
    // The first project is closed before the folder is opened again, so the second one has to get
    // its content from the files. The workspace pointer must not be used after this.
    project.reset();

    Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    ASSERT_NE(reopened.root(), nullptr);
    // All objects are loaded before the second snapshot, so that the comparison covers their
    // contents and not just their presence.
    ManagedObject::ensureAllLoaded(
        reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    // The project settings are never saved: they are made again on demand.
    const QMap<QString, QString> read = storedObjects(*reopened.model);
    const QMap<QString, QString>& expected = saved;
    // The loop below walks the expected keys only and would not notice an extra object, so the key
    // sets are compared as well. QMap returns its keys sorted, which makes the lists comparable.
    EXPECT_EQ(read.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(read.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // The first word of each stored text is its entity name. The comparison above would also pass
    // if an object were absent both before and after, so the kinds a project needs are looked for
    // by name.
    QStringList entities;
    for (const QString& text : read)
        entities.append(text.section(QLatin1Char(' '), 0, 0));
    for (const char* name : { "Workspace", "Mixer", "MixerMaster", "MixerReturn", "SFXReverbEffect",
             "Platform", "EncodingSetting", "MasterEventFolder", "MasterTagFolder", "MasterBankFolder",
             "MasterBank", "MasterAssetFolder", "ProfilerSessionFolder" })
        EXPECT_TRUE(entities.contains(QString::fromLatin1(name))) << name;
}

TEST_F(NewProjectTest, TheProjectFileIsListedAndRestoredWithTheWorkspaceFile)
{
    Workspace* workspace = makeProject(*project);
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(workspace->dataFilePaths().isEmpty()) << "an unsaved project has no project file";
    const QString projectFile = QDir(projectFolder()).filePath(QStringLiteral("Game.kavro"));
    workspace->setProjectPath(projectFile);
    // Same sequence as in the round trip test: path, singletons, save. The file lists are read
    // only after the save has put the project file on disk.
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    const ManagedObjectFileMapper* mapper = project->registry()->fileMapperForId(workspace->id());
    ASSERT_NE(mapper, nullptr);
    EXPECT_TRUE(mapper->allFilePaths().contains(projectFile));
    EXPECT_TRUE(mapper->dataFilePaths().contains(projectFile));
    // The workspace lists the project file and nothing else, while the mapper's lists are only
    // required to contain it.
    EXPECT_EQ(workspace->dataFilePaths(), QStringList { projectFile });
}

TEST_F(NewProjectTest, EachControlSurfaceHasOneBindingsObject)
{
    Workspace* workspace = makeProject(*project);
    ASSERT_NE(workspace, nullptr);
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    Entity* mackie = project->entity(QStringLiteral("MackieControlSurface"));
    Entity* osc = project->entity(QStringLiteral("TouchOscControlSurface"));
    Entity* bindingsEntity = project->entity(QStringLiteral("ControlSurfaceCustomBindings"));
    ASSERT_TRUE(mackie && osc && bindingsEntity);
    // The test attaches neither surface to the workspace, so updateCustomBindings() has to find
    // them itself.
    ManagedObjectPtr first(mackie->createInstance(QUuid::createUuid()));
    ManagedObjectPtr second(osc->createInstance(QUuid::createUuid()));
    ASSERT_TRUE(first && second);
    // Returns the whole list, so that a size of 1 rules out a second bindings object as well as a
    // missing one.
    auto bindingsOf = [&](ManagedObject* surface) { return surface->relationshipDestinations("customBindings"); };

    workspace->updateCustomBindings();
    ASSERT_EQ(bindingsOf(first.data()).size(), 1);
    ASSERT_EQ(bindingsOf(second.data()).size(), 1);
    // Each bindings object is linked twice, from its surface and from the workspace.
    QList<ManagedObject*> all = workspace->relationshipDestinations("customBindings");
    EXPECT_EQ(all.size(), 2);
    EXPECT_TRUE(all.contains(bindingsOf(first.data()).first()));
    EXPECT_TRUE(all.contains(bindingsOf(second.data()).first()));

    // Running again keeps what is there; bindings that lost their surface go.
    ManagedObjectPtr kept(bindingsOf(first.data()).first());
    ManagedObjectPtr orphan(bindingsEntity->createInstance(QUuid::createUuid()));
    // Linked to the workspace but to no surface, which raises the count from 2 to 3. The next run
    // must remove exactly this one.
    workspace->addRelationshipDestination("customBindings", orphan.data());
    ASSERT_EQ(workspace->relationshipDestinations("customBindings").size(), 3);
    workspace->updateCustomBindings();
    all = workspace->relationshipDestinations("customBindings");
    EXPECT_EQ(all.size(), 2);
    EXPECT_FALSE(all.contains(orphan.data()));
    EXPECT_EQ(bindingsOf(first.data()), QList<ManagedObject*> { kept.data() });
    EXPECT_EQ(bindingsOf(second.data()).size(), 1);
}
