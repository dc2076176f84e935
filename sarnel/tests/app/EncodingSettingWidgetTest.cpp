// The encoding settings strip: what it shows for assets, folders and other objects, the
// controls following the setting's format, and adding and removing settings as undo steps, for
// every asset of a bulk edit.
#include "EncodingSettingWidget.h"

#include "AssetBrowser/AssetBrowserController.h"
#include "AssetBrowser/AudioFilesView.h"
#include "AssetBrowserTestSupport.h"
#include "AudioSettings.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

class EncodingSettingWidgetTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        loadAppStyle();
        settings = qobject_cast<ProjectSettings*>(
            project->model()->entity(QStringLiteral("ProjectSettings"))->singletonInstance());
        ASSERT_NE(settings, nullptr);
        platform = settings->activePlatform();
        ASSERT_NE(platform, nullptr);
        for (const char* path : { "Music/a.wav", "Music/b.wav", "Music/c.wav" }) {
            ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
            files << audioFile(QString::fromLatin1(path));
        }
        music = folder(QStringLiteral("Music/"));
        ASSERT_NE(music, nullptr);
        strip = std::make_unique<EncodingSettingWidget>();
    }

    void TearDown() override
    {
        strip.reset();
        AssetProjectTest::TearDown();
    }

    EncodingSetting* addSetting(ManagedObject* owner, int format)
    {
        ManagedObjectPtr made(
            project->model()->entity(QStringLiteral("EncodingSetting"))->createInstance(QUuid::createUuid()));
        held.append(made);
        auto* setting = qobject_cast<EncodingSetting*>(made.data());
        setting->attach(owner, platform);
        setting->setEncodingFormat(format);
        return setting;
    }

    // Which panels show: placeholder, settings, streaming.
    QString panels() const
    {
        QString shown;
        shown += strip->placeholderPanel()->isHidden() ? '-' : 'P';
        shown += strip->settingsPanel()->isHidden() ? '-' : 'S';
        shown += strip->streamingPanel()->isHidden() ? '-' : 'T';
        return shown;
    }

    UndoStack* undoStack() const { return project->undoStack(); }

    ProjectSettings* settings = nullptr;
    Platform* platform = nullptr;
    QList<AudioFile*> files;
    EncodableAsset* music = nullptr;
    std::unique_ptr<EncodingSettingWidget> strip;
};

} // namespace

TEST_F(EncodingSettingWidgetTest, AnAssetShowsOnlyItsOwnSettingForTheActivePlatform)
{
    EncodingSetting* folderSetting = addSetting(music, EncodingSetting::Vorbis);

    // The file's setting would come from its folder: it still shows the placeholder.
    strip->setEncodable(files.at(0));
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->encodingSetting(), nullptr);
    EXPECT_EQ(panels(), QStringLiteral("P-T"));

    // The folder shows its setting; it has no streaming toggle and no loading mode.
    strip->setEncodable(music);
    EXPECT_EQ(strip->encodingSetting(), folderSetting);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));
    EXPECT_TRUE(strip->loadingModeBox()->isHidden());
    EXPECT_EQ(strip->formatBox()->currentText(), QStringLiteral("Vorbis"));

    // A file's own setting shows its loading mode instead of the streaming toggle.
    EncodingSetting* own = addSetting(files.at(1), EncodingSetting::PCM);
    strip->setEncodable(files.at(1));
    EXPECT_EQ(strip->encodingSetting(), own);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));
    EXPECT_FALSE(strip->loadingModeBox()->isHidden());

    // Objects that carry no encoding and a project without an active platform hide the strip.
    strip->setEncodable(project->workspace());
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(strip->encodable(), nullptr);
    strip->setEncodable(files.at(1));
    EXPECT_FALSE(strip->isHidden());
    settings->setActivePlatform(nullptr);
    EXPECT_TRUE(strip->isHidden());
    settings->setActivePlatform(platform);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->encodingSetting(), own);
}

TEST_F(EncodingSettingWidgetTest, TheValueFollowsTheFormatAndEditsAreUndoSteps)
{
    EncodingSetting* setting = addSetting(files.at(0), EncodingSetting::Vorbis);
    setting->setQuality(40);
    strip->setEncodable(files.at(0));
    EXPECT_EQ(strip->valueCaption()->text(), QStringLiteral("Quality"));
    EXPECT_EQ(strip->valueBox()->value(), 40);

    const int steps = undoStack()->count();
    strip->valueBox()->setValue(70);
    EXPECT_EQ(setting->quality(), 70);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(setting->quality(), 40);
    EXPECT_EQ(strip->valueBox()->value(), 40);

    // Choosing PCM rebinds the number to the sample rate, on the same strip.
    QWidget* panel = strip->settingsPanel();
    const int pcm = strip->formatBox()->findData(int(EncodingSetting::PCM));
    ASSERT_GE(pcm, 0);
    strip->formatBox()->setCurrentIndex(pcm);
    emit strip->formatBox()->activated(pcm);
    EXPECT_EQ(setting->encodingFormat(), int(EncodingSetting::PCM));
    EXPECT_EQ(strip->valueCaption()->text(), QStringLiteral("Sample Rate"));
    EXPECT_EQ(strip->valueBox()->value(), setting->sampleRate());
    EXPECT_EQ(strip->settingsPanel(), panel);

    // The loading mode of the file's setting.
    const int streaming = strip->loadingModeBox()->findData(int(EncodingSetting::StreamFromDisk));
    ASSERT_GE(streaming, 0);
    emit strip->loadingModeBox()->activated(streaming);
    EXPECT_EQ(setting->loadingMode(), int(EncodingSetting::StreamFromDisk));
}

TEST_F(EncodingSettingWidgetTest, ThePlaceholderAddsASettingAndTheMenuRemovesIt)
{
    strip->setEncodable(files.at(0));
    const int steps = undoStack()->count();
    strip->createEncodingSetting();
    EncodingSetting* added = Encodable::activeEncodingSetting(files.at(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(strip->encodingSetting(), added);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Add Encoding Setting"));

    strip->removeEncodingSetting();
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    EXPECT_EQ(panels(), QStringLiteral("P-T"));
    EXPECT_EQ(undoStack()->text(steps + 1), QStringLiteral("Remove Encoding Setting"));
    undoStack()->undo();
    EXPECT_NE(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));

    // The streaming toggle of a file without a setting of its own.
    strip->removeEncodingSetting();
    ASSERT_FALSE(files.at(0)->isStreaming());
    strip->streamButton()->click();
    EXPECT_TRUE(files.at(0)->isStreaming());
}

TEST_F(EncodingSettingWidgetTest, AFolderOnDiskBecomesAProjectFolderBeforeItGetsASetting)
{
    ASSERT_TRUE(QDir().mkpath(onDisk(QStringLiteral("Loose/"))));
    ManagedObjectPtr detached =
        createEncodableAsset(ManagedObjectFactory(project->model()), QStringLiteral("Loose/"), QUuid::createUuid(), true);
    held.append(detached);
    strip->setEncodable(detached.data());
    ASSERT_EQ(strip->encodable(), detached.data());
    const int steps = undoStack()->count();
    strip->createEncodingSetting();
    auto* made = qobject_cast<Asset*>(strip->encodable());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, detached.data());
    EXPECT_EQ(made->assetPath(), QStringLiteral("Loose/"));
    EXPECT_TRUE(made->isConnectedToGraph());
    EXPECT_NE(Encodable::activeEncodingSetting(made), nullptr);
    EXPECT_EQ(undoStack()->count(), steps + 1);
}

TEST_F(EncodingSettingWidgetTest, TheAssetsWindowAddsSettingsToEveryAssetOfTheBulkEdit)
{
    AudioSettings::instance()->setDriverName(QStringLiteral("Zevo NoSound Output - Non real-time"));
    AudioFilesView view(project.get());
    EncodingSettingWidget* shown = view.encodingWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), view.browser());
    addSetting(files.at(2), EncodingSetting::PCM);

    AssetTreeModel* tree = master->treeModel();
    QItemSelectionModel* rows = view.controller()->view()->selectionModel();
    for (const char* path : { "Music/a.wav", "Music/b.wav", "Music/c.wav" })
        rows->select(tree->indexForPath(QString::fromLatin1(path)), QItemSelectionModel::Select);
    rows->setCurrentIndex(tree->indexForPath(QStringLiteral("Music/a.wav")), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(shown->encodable(), files.at(0));

    const int steps = undoStack()->count();
    shown->createEncodingSetting();
    for (AudioFile* file : files)
        EXPECT_NE(Encodable::activeEncodingSetting(file), nullptr) << file->assetPath().toStdString();
    EXPECT_EQ(files.at(2)->relationshipDestinations("encodingSettings").size(), 1);
    ASSERT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(1)), nullptr);
    EXPECT_NE(Encodable::activeEncodingSetting(files.at(2)), nullptr);
}
