// The assets page of the preferences, driven through keys and clicks: the assets folder question,
// the streaming threshold, the sample editor and the plug-ins folder.
#include "AudioBin/AudioBinSettings.h"
#include "typed_notation.h"

#include "AssetTestSupport.h"
#include "Controls/PathLineEdit.h"
#include "EditorSettings.h"
#include "MessageBoxInterceptor.h"
#include "Model/PluginSettings.h"
#include "Workspace.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

namespace {

// Answers every box with its answer and records title, text and informative text.
class RecordingAnswer : public MessageBoxInterceptor
{
public:
    explicit RecordingAnswer(QMessageBox::StandardButton answer) : mAnswer(answer) { }
    int answerMessageBox(QMessageBox* box) override
    {
        // The order here is what the tests index: value(0) is the title, value(1) the text and
        // value(2) the informative text.
        boxes.append({ box->windowTitle(), box->text(), box->informativeText() });
        // A box without a default button adds 0, so entry i of this list always belongs to entry i
        // of boxes.
        defaults.append(box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0);
        return int(mAnswer);
    }
    QList<QStringList> boxes;
    QList<int> defaults;

private:
    QMessageBox::StandardButton mAnswer;
};

class AudioBinSettingsTest : public AssetProjectTest
{
protected:
    // Each call builds a new page on the project's workspace, and the caller owns it. It is shown
    // because setFocus() takes effect only on a visible widget.
    std::unique_ptr<AudioBinSettings> page()
    {
        auto made = std::make_unique<AudioBinSettings>(project->workspace());
        made->show();
        return made;
    }

    // Replaces the field's text as a user would and presses Return.
    static void type(QLineEdit* edit, const QString& text)
    {
        // Ctrl+A and Delete empty the field first, so nothing of the old text mixes with the new.
        // With an empty text no key is sent between Delete and Return, so Return commits an empty
        // field.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

TEST_F(AudioBinSettingsTest, ChangingTheAssetsFolderOfAProjectWithAssetsAsksFirst)
{
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
    ASSERT_NE(audioFile(QStringLiteral("a.wav")), nullptr);
    // Both blocks below compare with this folder: after No it must still be set, and typing it
    // again must count as no change.
    const QString before = master->assetDirectory();
    auto settings = page();
    QLineEdit* field = settings->assetsFolderField()->lineEdit();
    EXPECT_EQ(field->text(), before);
    {
        // Each answer lives in its own block, so the one saying No is gone before the one saying
        // Yes is made.
        RecordingAnswer no(QMessageBox::No);
        type(field, QStringLiteral("Sounds"));
        ASSERT_EQ(no.boxes.size(), 1);
        EXPECT_EQ(no.boxes[0].value(0), QStringLiteral("Change Asset Folder"));
        EXPECT_TRUE(no.boxes[0].value(1).startsWith(QLatin1String("There are existing asset metadata which may become")));
        EXPECT_EQ(no.boxes[0].value(2),
            QStringLiteral("You can refresh, consolidate or remove any invalid metadata at a later stage."));
        // No is also the default button, so confirming the box without choosing keeps the folder.
        EXPECT_EQ(no.defaults.value(0), int(QMessageBox::No));
        EXPECT_EQ(master->assetDirectory(), before);
        // After No the field goes back to the stored folder instead of keeping the refused
        // "Sounds".
        EXPECT_EQ(field->text(), before);
    }
    {
        // The folder already set: no question and no change.
        RecordingAnswer yes(QMessageBox::Yes);
        type(field, before);
        EXPECT_TRUE(yes.boxes.isEmpty());
        type(field, QStringLiteral("Sounds"));
        // The same recorder saw both entries, so a size of 1 means that only the real change
        // asked.
        EXPECT_EQ(yes.boxes.size(), 1);
        EXPECT_EQ(master->assetDirectory(), QStringLiteral("Sounds"));
    }
}

TEST_F(AudioBinSettingsTest, AProjectWithoutAssetsTakesTheNewFolderAtOnce)
{
    // The answer is No on purpose: if a question did come up, the folder would stay as it was and
    // the last check would fail too.
    RecordingAnswer no(QMessageBox::No);
    auto settings = page();
    type(settings->assetsFolderField()->lineEdit(), QStringLiteral("Sounds"));
    EXPECT_TRUE(no.boxes.isEmpty());
    EXPECT_EQ(master->assetDirectory(), QStringLiteral("Sounds"));
}

TEST_F(AudioBinSettingsTest, TheStreamingBoxSwitchesTheThresholdOffAndOn)
{
    // A value a script stored shows rounded.
    master->setPropertyValue("streamingAssetThresholdLength", 12.6);
    // The page is made after the threshold is stored, so its first display is what gets checked:
    // 12.6 shows as 13.
    auto settings = page();
    QCheckBox* box = settings->streamingCheckBox();
    QLineEdit* seconds = settings->thresholdEdit();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(seconds->text(), QStringLiteral("13"));
    EXPECT_TRUE(seconds->isEnabled());

    // The click goes to the left edge at mid-height, where the indicator is. The widget can be
    // wider than its label, and a click in the middle could then miss the part that reacts.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(master->streamingAssetThresholdLength(), -1.0);
    EXPECT_FALSE(seconds->isEnabled());

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // Switching on again stores what the field shows, so the threshold is now 13 and no longer the
    // 12.6 set at the start.
    EXPECT_EQ(master->streamingAssetThresholdLength(), 13.0);
    type(seconds, QStringLiteral("25"));
    EXPECT_EQ(master->streamingAssetThresholdLength(), 25.0);
    // Seconds in the user's notation from 0 to 60; anything else is refused with its reason, the
    // field showing the threshold kept.
    const struct
    {
        const char* locale;
        const char* typed;
        // The comma shows why the locale matters: "1,000" is 1.0 in German notation, where it is
        // the decimal sign, but is refused under C and Japanese. 60 is still accepted and 75 is
        // not.
        double seconds; // -1: refused
    } cases[] = {
        { "C", "2.5", 2.5 }, { "de_DE.UTF-8", "2,5", 2.5 }, { "ja_JP.UTF-8", "2.5", 2.5 }, { "de_DE.UTF-8", "1,000", 1.0 },
        { "C", "1,000", -1 }, { "ja_JP.UTF-8", "1,000", -1 }, { "C", "75", -1 }, { "de_DE.UTF-8", "-1", -1 },
        { "C", "nan", -1 }, { "ja_JP.UTF-8", "soon", -1 }, { "C", "60", 60.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        const typed_notation::LocaleScope scope(c.locale);
        // Every row starts from 25, so a refused entry has a known value to fall back to, whatever
        // the row before stored.
        master->setPropertyValue("streamingAssetThresholdLength", 25.0);
        type(seconds, QString::fromLatin1(c.typed));
        if (c.seconds >= 0.0) {
            EXPECT_EQ(master->streamingAssetThresholdLength(), c.seconds);
            // The last row, "60", follows refused ones, so this also proves that an accepted entry
            // clears the earlier reason.
            EXPECT_TRUE(seconds->toolTip().isEmpty());
        } else {
            EXPECT_EQ(master->streamingAssetThresholdLength(), 25.0);
            EXPECT_EQ(seconds->text(), QStringLiteral("25"));
            EXPECT_TRUE(seconds->toolTip().contains(QStringLiteral("\"%1\"").arg(c.typed))) << seconds->toolTip().toStdString();
        }
    }
    // The last row left 60. With 25 stored before switching off, the 10 on the new page cannot be
    // the threshold used last.
    master->setPropertyValue("streamingAssetThresholdLength", 25.0);

    // Switched off, a new page shows 10 in the disabled field.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    auto again = page();
    EXPECT_FALSE(again->streamingCheckBox()->isChecked());
    EXPECT_EQ(again->thresholdEdit()->text(), QStringLiteral("10"));
    EXPECT_FALSE(again->thresholdEdit()->isEnabled());
}

TEST_F(AudioBinSettingsTest, TheSampleEditorAndPluginFolderGoToTheUsersSettings)
{
    EditorSettings* editor = EditorSettings::instance();
    PluginSettings* plugins = PluginSettings::instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(plugins, nullptr);
    // Two folders are stored but the field shows the first alone. Committing the field replaces
    // the whole list, so "/second" is gone afterwards as well.
    plugins->setPropertyValue("pluginFolders", QStringList { QStringLiteral("/first"), QStringLiteral("/second") });
    auto settings = page();
    EXPECT_EQ(settings->pluginFolderField()->lineEdit()->text(), QStringLiteral("/first"));
    type(settings->sampleEditorField()->lineEdit(), QStringLiteral("/usr/bin/editor"));
    EXPECT_EQ(editor->sampleEditor(), QStringLiteral("/usr/bin/editor"));
    type(settings->pluginFolderField()->lineEdit(), QStringLiteral("/plugins"));
    EXPECT_EQ(plugins->pluginFolders(), QStringList { QStringLiteral("/plugins") });
    type(settings->pluginFolderField()->lineEdit(), QString());
    // An empty field must give an empty list; a list holding one empty string would fail here.
    EXPECT_TRUE(plugins->pluginFolders().isEmpty());
    // The settings are reached through instance() and not through the project, so the editor path
    // is cleared again for whatever runs next.
    editor->setSampleEditor(QString());
}
