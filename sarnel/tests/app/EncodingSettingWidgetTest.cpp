// The encoding settings strip: what it shows for assets, folders and other objects, the
// controls following the setting's format and platform, and adding and removing settings as
// undo steps, for every asset of a bulk edit, driven through its graphics controls.
#include "EncodingSettingWidget.h"

#include "AssetBrowser/AssetBrowserController.h"
#include "AssetBrowser/AudioFilesView.h"
#include "AssetBrowserTestSupport.h"
#include "AudioSettings.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"

#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Editor/EncodingSettingPanels.h"
#include "Framework/SelectionTint.h"
#include "PropertyAccessor.h"

#include <QPointer>
#include <QAction>
#include <QGraphicsView>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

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
        strip->resize(700, 44);
    }

    // Shows the strip on screen with its scene laid out.
    void showStrip()
    {
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        QCoreApplication::processEvents();
    }

    QPoint viewPoint(QGraphicsItem* item) const
    {
        return strip->graphicsView()->mapFromScene(item->mapToScene(item->boundingRect().center()));
    }

    void click(QGraphicsItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(strip->graphicsView()->viewport(), button, {}, viewPoint(item));
    }

    // Chooses an entry of a drop-down's menu by its text, as the user does in the menu it pops up.
    static bool choose(DropdownControl* control, const QString& text)
    {
        std::unique_ptr<QMenu> menu(control->dropdown()->createMenu());
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == text || action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    static QStringList items(DropdownControl* control)
    {
        QStringList texts;
        for (int i = 0; i < control->dropdown()->count(); ++i)
            texts << control->dropdown()->itemText(i);
        return texts;
    }

    Platform* addPlatform(int hardwareType)
    {
        ManagedObjectPtr made(
            project->model()->entity(QStringLiteral("Platform"))->createInstance(QUuid::createUuid()));
        held.append(made);
        auto* added = qobject_cast<Platform*>(made.data());
        if (added)
            added->initializeForHardwareType(hardwareType);
        return added;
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
        shown += strip->placeholderPanel()->isVisible() ? 'P' : '-';
        shown += strip->settingsPanel()->isVisible() ? 'S' : '-';
        shown += strip->streamingPanel()->isVisible() ? 'T' : '-';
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
    EXPECT_FALSE(strip->loadingModeControl()->isVisible());
    EXPECT_EQ(strip->formatControl()->dropdown()->currentText(), QStringLiteral("Vorbis"));

    // A file's own setting shows its loading mode instead of the streaming toggle.
    EncodingSetting* own = addSetting(files.at(1), EncodingSetting::PCM);
    strip->setEncodable(files.at(1));
    EXPECT_EQ(strip->encodingSetting(), own);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));
    EXPECT_TRUE(strip->loadingModeControl()->isVisible());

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
    showStrip();
    strip->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) +
                      QStringLiteral("/encoding_setting_with_setting.png"));
    EXPECT_EQ(strip->valueCaption()->text(), QStringLiteral("Quality"));
    NumberBoxGraphicsWidget* box = strip->valueControl()->numberBox();
    ASSERT_NE(box->propertyAccessor(), nullptr);
    EXPECT_EQ(box->propertyAccessor()->propertyName(), QByteArray("quality"));
    EXPECT_EQ(box->propertyAccessor()->value().toInt(), 40);

    // A value typed into the number box is one undo step.
    const int steps = undoStack()->count();
    QTest::mouseDClick(strip->graphicsView()->viewport(), Qt::LeftButton, {}, viewPoint(box));
    auto* editor = box->editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("70"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(setting->quality(), 70);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(setting->quality(), 40);

    // Choosing PCM rebinds the number to the sample rate, on the same strip and controls.
    RoundedRectGraphicsWidget* panel = strip->settingsPanel();
    NumberBoxControl* control = strip->valueControl();
    ASSERT_TRUE(choose(strip->formatControl(), QStringLiteral("PCM")));
    EXPECT_EQ(setting->encodingFormat(), int(EncodingSetting::PCM));
    EXPECT_EQ(strip->valueCaption()->text(), QStringLiteral("Sample Rate"));
    ASSERT_NE(box->propertyAccessor(), nullptr);
    EXPECT_EQ(box->propertyAccessor()->propertyName(), QByteArray("sampleRate"));
    EXPECT_EQ(box->propertyAccessor()->value().toInt(), setting->sampleRate());
    EXPECT_EQ(strip->settingsPanel(), panel);
    EXPECT_EQ(strip->valueControl(), control);
    // Undoing the format change binds the quality again.
    undoStack()->undo();
    EXPECT_EQ(strip->valueCaption()->text(), QStringLiteral("Quality"));

    // The loading mode of the file's setting.
    const QString streaming = strip->loadingModeControl()->dropdown()->itemText(
        strip->loadingModeControl()->itemValues().key(int(EncodingSetting::StreamFromDisk), -1));
    ASSERT_FALSE(streaming.isEmpty());
    ASSERT_TRUE(choose(strip->loadingModeControl(), streaming));
    EXPECT_EQ(setting->loadingMode(), int(EncodingSetting::StreamFromDisk));
}

TEST_F(EncodingSettingWidgetTest, ThePlaceholderAddsASettingAndTheMenuRemovesIt)
{
    strip->setEncodable(files.at(0));
    showStrip();
    const int steps = undoStack()->count();
    // Only a left press on the placeholder adds a setting.
    click(strip->placeholder(), Qt::RightButton);
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    click(strip->placeholder());
    EncodingSetting* added = Encodable::activeEncodingSetting(files.at(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(strip->encodingSetting(), added);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Add Encoding Setting"));

    // The strip's context menu holds the one entry that removes it.
    QString entries;
    QTimer::singleShot(0, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            entries += action->text() + QLatin1Char(';');
        menu->actions().value(0)->trigger();
        menu->close();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10), strip->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(strip.get(), &request);
    EXPECT_EQ(entries, QStringLiteral("Remove Encoding Setting;"));
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    EXPECT_EQ(panels(), QStringLiteral("P-T"));
    EXPECT_EQ(undoStack()->text(steps + 1), QStringLiteral("Remove Encoding Setting"));
    undoStack()->undo();
    EXPECT_NE(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    EXPECT_EQ(panels(), QStringLiteral("-S-"));

    // The streaming toggle of a file without a setting of its own.
    strip->removeEncodingSetting();
    QCoreApplication::processEvents();
    ASSERT_FALSE(files.at(0)->isStreaming());
    click(strip->streamButton()->button());
    EXPECT_TRUE(files.at(0)->isStreaming());
}

TEST_F(EncodingSettingWidgetTest, AFolderOnDiskBecomesAProjectFolderBeforeItGetsASetting)
{
    ASSERT_TRUE(QDir().mkpath(onDisk(QStringLiteral("Loose/"))));
    ManagedObjectPtr detached =
        createEncodableAsset(ManagedObjectFactory(project->model()), QStringLiteral("Loose/"), QUuid::createUuid(), true);
    held.append(detached);
    // Made and never inserted: the removed state.
    EXPECT_EQ(detached->state(), ManagedObject::Removed);
    EXPECT_FALSE(detached->isConnectedToGraph());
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
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Add Encoding Setting"));
    const QPointer<Asset> folder(made);
    undoStack()->undo();
    // Undo takes the folder out of the project again, not only its setting; redo brings both back.
    ASSERT_FALSE(folder.isNull());
    EXPECT_EQ(Encodable::activeEncodingSetting(folder), nullptr);
    EXPECT_FALSE(folder->isConnectedToGraph());
    EXPECT_NE(folder->state(), ManagedObject::Inserted);
    undoStack()->redo();
    EXPECT_TRUE(folder->isConnectedToGraph());
    EXPECT_NE(Encodable::activeEncodingSetting(folder), nullptr);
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
    const auto settingCount = [this] {
        int count = 0;
        for (AudioFile* file : files)
            count += file->relationshipDestinations("encodingSettings").size();
        return count;
    };
    const int before = settingCount();
    shown->createEncodingSetting();
    for (AudioFile* file : files)
        EXPECT_NE(Encodable::activeEncodingSetting(file), nullptr) << file->assetPath().toStdString();
    EXPECT_EQ(files.at(2)->relationshipDestinations("encodingSettings").size(), 1);
    EXPECT_EQ(settingCount() - before, 2);
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Add Encoding Setting"));

    // A format chosen on the strip goes to the settings of every asset of the bulk edit.
    ASSERT_NE(shown->encodingSetting(), nullptr);
    ASSERT_TRUE(choose(shown->formatControl(), QStringLiteral("ZADPCM")));
    for (AudioFile* file : files)
        EXPECT_EQ(Encodable::activeEncodingSetting(file)->encodingFormat(), int(EncodingSetting::ZADPCM))
            << file->assetPath().toStdString();
    undoStack()->undo();

    undoStack()->undo();
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(0)), nullptr);
    EXPECT_EQ(Encodable::activeEncodingSetting(files.at(1)), nullptr);
    EXPECT_NE(Encodable::activeEncodingSetting(files.at(2)), nullptr);
}

TEST_F(EncodingSettingWidgetTest, TheFormatsAndTheShownSettingFollowThePlatform)
{
    Platform* mobile = addPlatform(Platform::Mobile);
    Platform* unknown = addPlatform(Platform::Desktop);
    ASSERT_NE(mobile, nullptr);
    ASSERT_NE(unknown, nullptr);
    unknown->setPropertyValue("hardwareType", 977);
    EncodingSetting* desktopSetting = addSetting(files.at(0), EncodingSetting::Vorbis);
    strip->setEncodable(files.at(0));
    EXPECT_EQ(strip->encodingSetting(), desktopSetting);
    const int desktopType = platform->hardwareType();
    QStringList expected;
    for (int format : EncodingSetting::supportedFormats(desktopType))
        expected << strip->formatControl()->dropdown()->itemText(strip->formatControl()->itemValues().key(format));
    EXPECT_EQ(items(strip->formatControl()), expected);
    EXPECT_GT(expected.size(), 1);

    // Another platform: the file has no setting there, at once.
    settings->setActivePlatform(mobile);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->encodingSetting(), nullptr);
    EXPECT_EQ(panels(), QStringLiteral("P-T"));

    // A setting added there starts with that platform's first format and offers its formats.
    strip->createEncodingSetting();
    EncodingSetting* mobileSetting = strip->encodingSetting();
    ASSERT_NE(mobileSetting, nullptr);
    EXPECT_EQ(mobileSetting->platform(), mobile);
    EXPECT_EQ(mobileSetting->encodingFormat(), EncodingSetting::supportedFormats(Platform::Mobile).value(0));
    EXPECT_EQ(strip->formatControl()->dropdown()->currentText(), QStringLiteral("ZADPCM"));

    // A hardware type outside the known ones offers PCM alone.
    settings->setActivePlatform(unknown);
    strip->createEncodingSetting();
    ASSERT_NE(strip->encodingSetting(), nullptr);
    EXPECT_EQ(items(strip->formatControl()), QStringList { QStringLiteral("PCM") });
    EXPECT_EQ(strip->encodingSetting()->encodingFormat(), int(EncodingSetting::PCM));

    settings->setActivePlatform(platform);
    EXPECT_EQ(strip->encodingSetting(), desktopSetting);
    EXPECT_EQ(items(strip->formatControl()), expected);
}

TEST_F(EncodingSettingWidgetTest, TheOwnerFormShowsAPlatformsDefaultSetting)
{
    EncodingSetting* folderSetting = addSetting(music, EncodingSetting::ZADPCM);
    EncodingSettingWidget owned(music, nullptr);
    EXPECT_EQ(owned.encodingSetting(), folderSetting);
    EXPECT_EQ(owned.encodable(), nullptr);
    EXPECT_EQ(owned.formatControl()->dropdown()->currentText(), QStringLiteral("ZADPCM"));
    // Without an encodable, neither a click on the placeholder nor a platform switch changes it.
    settings->setActivePlatform(nullptr);
    EXPECT_EQ(owned.encodingSetting(), folderSetting);
    const int steps = undoStack()->count();
    owned.createEncodingSetting();
    EXPECT_EQ(undoStack()->count(), steps);
}

TEST_F(EncodingSettingWidgetTest, ThePlaceholderIsADashedOutlineInTheEncodingColour)
{
    strip->setEncodable(files.at(0));
    showStrip();
    const QImage image = strip->grab().toImage();
    image.save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/encoding_setting_placeholder.png"));
    const QRect box = strip->graphicsView()->mapFromScene(
        strip->placeholder()->mapToScene(strip->placeholder()->boundingRect())).boundingRect();
    ASSERT_GT(box.width(), 100);
    const QColor outline = styleColor(QStringLiteral("Assets.Encoding.Color"));
    // Along the top edge, dashes of the colour alternate with the panel's grey fill.
    int coloured = 0;
    int grey = 0;
    for (int x = box.left() + 8; x < box.right() - 8; ++x) {
        bool dash = false;
        for (int y = box.top() - 1; y <= box.top() + 1; ++y) {
            const QColor pixel = image.pixelColor(strip->graphicsView()->mapTo(strip.get(), QPoint(x, y)));
            dash = dash || (pixel.blue() - pixel.red() > 60 && pixel.blue() > outline.blue() / 2);
        }
        coloured += dash;
        grey += !dash;
    }
    EXPECT_GT(coloured, 20);
    EXPECT_GT(grey, 20);
    // The middle of the box carries the text in the colour, the panel's grey around it.
    const QRect text = box.adjusted(box.width() / 3, 4, -box.width() / 3, -4);
    int textPixels = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor pixel = image.pixelColor(strip->graphicsView()->mapTo(strip.get(), QPoint(x, y)));
            textPixels += pixel.blue() - pixel.red() > 60;
        }
    }
    EXPECT_GT(textPixels, 30);
}
