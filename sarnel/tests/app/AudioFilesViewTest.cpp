// The assets window's view: its browser tab over the project's assets folder, the audition
// strip following the current row, and Space toggling playback.
#include "AssetBrowser/AudioFilesView.h"

#include "AssetBrowserTestSupport.h"
#include "AudioFileAuditionWidget.h"
#include "AudioSettings.h"
#include "Framework/SimpleButton.h"
#include "SoundSystem.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// Each test gets a view built over the base fixture's project, makes a row of the browser current
// and reads the audition strip back. The tests do not set the strip by hand: it has to follow the
// selection.
class AudioFilesViewTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be looked up here before the project is used.
        if (HasFatalFailure())
            return;
        loadAppStyle();
        // Set before the view exists, so that playback does not depend on the machine having a
        // sound output.
        AudioSettings::instance()->setDriverName(QStringLiteral("Zevo NoSound Output - Non real-time"));
        view = std::make_unique<AudioFilesView>(project.get());
    }

    void TearDown() override
    {
        // The view was given a bare pointer to the project, so it goes before the base fixture
        // takes the project down.
        view.reset();
        AssetProjectTest::TearDown();
    }

    // Goes through the tree's selection model, as a click on the row would. A folder's path ends
    // in a slash; a path the tree does not know fails the assertion and leaves the current row as
    // it was.
    void makeCurrent(const QString& path)
    {
        const QModelIndex index = master->treeModel()->indexForPath(path);
        ASSERT_TRUE(index.isValid());
        view->controller()->view()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<AudioFilesView> view;
};

} // namespace

TEST_F(AudioFilesViewTest, TheAssetsTabBrowsesTheAssetsFolderWithTheStripBelow)
{
    ASSERT_EQ(view->tabWidget()->count(), 1);
    EXPECT_EQ(view->tabWidget()->tabText(0), QStringLiteral("Assets"));
    EXPECT_EQ(view->tabWidget()->widget(0), view->browser());
    EXPECT_EQ(view->minimumWidth(), 400);
    ASSERT_NE(view->controller(), nullptr);
    EXPECT_EQ(view->controller()->view()->model(), master->treeModel());
    EXPECT_EQ(view->controller()->selectionModel(), view->browserSelectionModel());
    EXPECT_FALSE(view->browserSelectionModel()->flags() & ManagedObjectSelectionModel::OnlyObjectsInGraph);
    EXPECT_EQ(view->auditionWidget()->parentWidget(), view->browser());
}

TEST_F(AudioFilesViewTest, TheStripShowsTheCurrentAudioFileAndStaysEmptyForAFolder)
{
    // 8000 is the length, not the rate: the next test writes twice as many and still reads 8.0
    // kHz.
    ASSERT_TRUE(writeFile(QStringLiteral("Music/a.wav"), 8000, 2));
    AudioFile* file = audioFile(QStringLiteral("Music/a.wav"));
    ASSERT_NE(folder(QStringLiteral("Music/")), nullptr);
    AudioFileAuditionWidget* strip = view->auditionWidget();

    makeCurrent(QStringLiteral("Music/a.wav"));
    EXPECT_EQ(strip->audioFile(), file);
    EXPECT_TRUE(strip->isEnabled());
    EXPECT_EQ(strip->formatLabel()->text(), QStringLiteral("8.0 kHz, 2 Ch"));

    makeCurrent(QStringLiteral("Music/"));
    EXPECT_EQ(strip->audioFile(), nullptr);
    EXPECT_FALSE(strip->isEnabled());
    EXPECT_EQ(strip->placeholderText(), QStringLiteral("Select an audio file to view its properties"));
}

TEST_F(AudioFilesViewTest, AFileOnDiskThatIsNotImportedCanBeAuditionedWithoutJoiningTheProject)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Raw/take.wav"), 8000 * 2, 2));
    master->addAssetFromFileOnDisk(QStringLiteral("Raw/take.wav"));
    makeCurrent(QStringLiteral("Raw/take.wav"));
    AudioFile* shown = view->auditionWidget()->audioFile();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->assetPath(), QStringLiteral("Raw/take.wav"));
    EXPECT_FALSE(shown->isConnectedToGraph());
    EXPECT_EQ(master->findAsset(QStringLiteral("Raw/take.wav"), false), nullptr);
    EXPECT_EQ(view->auditionWidget()->formatLabel()->text(), QStringLiteral("8.0 kHz, 2 Ch"));
    EXPECT_TRUE(view->auditionWidget()->isEnabled());
    // The row stays a file that is not imported.
    EXPECT_EQ(master->treeModel()->assetForPath(QStringLiteral("Raw/take.wav")), nullptr);
}

TEST_F(AudioFilesViewTest, SpaceInTheWindowTogglesPlaybackOfTheCurrentFile)
{
    // 40,000 frames at 8 kHz last five seconds. A sound that ended by itself would signal a change
    // of its own and upset the counts below.
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav"), 8000 * 5));
    ASSERT_NE(audioFile(QStringLiteral("a.wav")), nullptr);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    makeCurrent(QStringLiteral("a.wav"));
    AudioFileWaveformWidget* player = view->auditionWidget()->player();
    // Made after the row is current, so that it counts the changes from the key presses and not
    // those of loading the file.
    QSignalSpy state(player, &AudioFileWaveformWidget::playStateChanged);
    // The key goes to the tree, which has uses of its own for Space, and must still reach the
    // player.
    QTest::keyClick(view->controller()->view(), Qt::Key_Space);
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.last().first().toBool());
    EXPECT_TRUE(view->auditionWidget()->playButton()->isChecked());
    QTest::keyClick(view->controller()->view(), Qt::Key_Space);
    ASSERT_EQ(state.count(), 2);
    EXPECT_FALSE(state.last().first().toBool());
}
