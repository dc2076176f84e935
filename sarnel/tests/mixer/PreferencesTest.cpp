// The preferences dialog and its "Audio" page: the pages in order, the source-control provider
// handed to the page and back on every way of closing, and the output and meter settings.
#include "MixerTestSupport.h"

#include "AudioSettings.h"
#include "Framework/Environment.h"
#include "MeteringSettings.h"
#include "Mixer/MeteringSettingsWidget.h"
#include "SoundSystem.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlSettings.h"
#include "Workspace/PreferencesDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// A provider that holds a password and, carelessly, names it in its description.
class PasswordProvider : public SourceControlProvider
{
    Q_OBJECT
    Q_PROPERTY(QString password READ password)
public:
    QString password() const { return QStringLiteral("hunter2-secret"); }
    QString name() const override { return QStringLiteral("Password Provider"); }
    QString description() const override
    {
        return QStringLiteral("User: alice\nPassword: %1").arg(password());
    }
};

} // namespace

class PreferencesTest : public MixerDeskTest
{
};

TEST_F(PreferencesTest, TheSixPagesStandInOrder)
{
    PreferencesDialog dialog(dataSet);
    EXPECT_EQ(tabTexts(dialog.pages()),
        (QStringList { "Audio", "Assets", "Build", "Interface", "Control Surfaces", "Source Control" }));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_NE(qobject_cast<MeteringSettingsWidget*>(dialog.pages()->widget(0)), nullptr);
    EXPECT_EQ(dialog.pages()->widget(5), dialog.sourceControlPage());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QDir shots(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER));
    EXPECT_TRUE(dialog.grab().save(shots.filePath(QStringLiteral("preferences_audio.png"))));
    // The output list opened by a click, shot with the outputs it offers.
    auto* audioPage = qobject_cast<MeteringSettingsWidget*>(dialog.pages()->widget(0));
    QComboBox* outputs = audioPage->driverList();
    QTest::mouseClick(outputs, Qt::LeftButton, {}, outputs->rect().center());
    QWidget* popup = outputs->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    QPixmap both(dialog.size().expandedTo(QSize(dialog.width(), popup->geometry().bottom() - dialog.geometry().top() + 1)));
    both.fill(Qt::black);
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, dialog.grab());
        painter.drawPixmap(popup->geometry().topLeft() - dialog.geometry().topLeft(), popup->grab());
    }
    EXPECT_TRUE(both.save(shots.filePath(QStringLiteral("preferences_audio_outputs.png"))));
    outputs->hidePopup();
    // The pages switch through their tabs.
    QTabBar* bar = dialog.pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(5).center());
    EXPECT_EQ(dialog.pages()->currentIndex(), 5);
    EXPECT_TRUE(dialog.grab().save(shots.filePath(QStringLiteral("preferences_source_control.png"))));
    dialog.close();
}

TEST_F(PreferencesTest, TheLoggedDescriptionBlanksTheValuesOfSecretProperties)
{
    PasswordProvider provider;
    const QString logged = SourceControlSettings::loggedDescription(&provider);
    EXPECT_EQ(logged, QStringLiteral("User: alice\nPassword: ********"));
    EXPECT_EQ(SourceControlSettings::loggedDescription(nullptr), QString());
}

TEST_F(PreferencesTest, OnlyASavedKavroProjectGetsThePerUserWrite)
{
    struct Case
    {
        const char* path;
        bool writes;
    };
    for (const Case& c : { Case { "/p/Game.kavro", true }, Case { "/p/Game.KAVRO", false }, Case { "", false },
             Case { "/p/Game.kavro.bak", false } })
        EXPECT_EQ(SourceControlSettings::writesPerUserState(QString::fromLatin1(c.path)), c.writes) << c.path;
}

TEST_F(PreferencesTest, TheAudioPageListsBuiltInOutputsFirstAndRefreshingWritesNothing)
{
    SoundSystem* sound = soundSystemForObject(workspace);
    ASSERT_NE(sound, nullptr);
    MeteringSettingsWidget page(workspace);
    QComboBox* drivers = page.driverList();
    // This build's outputs on Linux: no sound, and the endpoint output that plays through ALSA;
    // the WAV writer only under test automation.
    QStringList builtIns { "No Sound", "ALSA" };
    if (isTestAutomationEnabled())
        builtIns.append(QStringLiteral("Wav Writer"));
    ASSERT_GE(drivers->count(), builtIns.size());
    for (int i = 0; i < builtIns.size(); ++i)
        EXPECT_EQ(drivers->itemText(i), builtIns.at(i));
    EXPECT_EQ(drivers->findText(QStringLiteral("ASIO")), -1);
    EXPECT_EQ(drivers->findText(QStringLiteral("Direct Sound")), -1);
    // Each built-in entry is an output the engine of this build has.
    for (int i = 0; i < builtIns.size(); ++i)
        EXPECT_NE(drivers->itemData(i).toUInt(), 0u) << builtIns.at(i).toStdString();
    // Items after the built-ins are outputs the engine lists under a loaded plug-in's name.
    const QMap<unsigned int, QString> outputs = sound->outputPlugins();
    for (int i = MeteringSettingsWidget::builtInOutputs().size(); i < drivers->count(); ++i)
        EXPECT_EQ(outputs.value(drivers->itemData(i).toUInt()), drivers->itemText(i));
    // The no-sound output exists on this machine and carries its handle.
    if (outputs.values().contains(QStringLiteral("Zevo NoSound Output"))) {
        EXPECT_EQ(outputs.value(drivers->itemData(0).toUInt()), QStringLiteral("Zevo NoSound Output"));
    }

    AudioSettings* audio = AudioSettings::instance();
    const QUuid storedId = audio->deviceId();
    const QString storedName = audio->deviceName();
    QSignalSpy deviceChanges(audio, &AudioSettings::deviceChanged);
    page.refreshDeviceList();
    page.refreshDeviceList();
    EXPECT_EQ(deviceChanges.count(), 0);
    EXPECT_EQ(audio->deviceId(), storedId);
    EXPECT_EQ(audio->deviceName(), storedName);
    EXPECT_EQ(page.deviceList()->isHidden(), drivers->currentIndex() == 0);

    // Picking an entry writes its engine name and announces it even when unchanged.
    QSignalSpy driverChanges(audio, &AudioSettings::driverNameChanged);
    drivers->setCurrentIndex(1);
    drivers->setCurrentIndex(0);
    EXPECT_EQ(driverChanges.count(), 2);
    EXPECT_EQ(audio->driverName(), outputs.value(drivers->itemData(0).toUInt()));
    EXPECT_TRUE(page.deviceList()->isHidden());
    // A chosen output the sound system runs shows no warning.
    page.refreshDeviceWarning();
    EXPECT_TRUE(page.warningLabel()->isHidden());
}

TEST_F(PreferencesTest, AnOutputThatCannotStartFallsBackToNoSoundAndThePageWarnsOfIt)
{
    SoundSystem* sound = soundSystemForObject(workspace);
    ASSERT_NE(sound, nullptr);
    AudioSettings* audio = AudioSettings::instance();
    ASSERT_NE(audio, nullptr);
    const QString storedDriver = audio->driverName();
    MeteringSettingsWidget page(workspace);
    QComboBox* drivers = page.driverList();
    // ALSA without a configuration it can read cannot open a device: the engine cannot start that output and
    // runs without sound instead.
    const QByteArray storedAlsaConfig = qgetenv("ALSA_CONFIG_PATH");
    qputenv("ALSA_CONFIG_PATH", QByteArrayLiteral("/nonexistent/alsa.conf"));
    struct RestoreAlsaConfig
    {
        QByteArray value;
        ~RestoreAlsaConfig()
        {
            if (value.isNull())
                qunsetenv("ALSA_CONFIG_PATH");
            else
                qputenv("ALSA_CONFIG_PATH", value);
        }
    } restoreAlsaConfig { storedAlsaConfig };
    const int asio = drivers->findText(QStringLiteral("ALSA"));
    ASSERT_GT(asio, 0);
    // Through the keys, one entry at a time; each entry passed restarts the sound system.
    const auto choose = [&](int index) {
        drivers->setFocus();
        while (drivers->currentIndex() != index) {
            QSignalSpy restarted(sound, &SoundSystem::initialized);
            QTest::keyClick(drivers, drivers->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            if (restarted.count() == 0 && !restarted.wait(10000))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(choose(asio)) << "choosing an output restarts the sound system";
    EXPECT_EQ(audio->driverName(), sound->outputPlugins().value(drivers->itemData(asio).toUInt()));
    EXPECT_EQ(sound->outputPlugins().value(sound->currentOutputPlugin()), QStringLiteral("Zevo NoSound Output"));
    EXPECT_FALSE(page.warningLabel()->isHidden()) << "the chosen output did not start";
    EXPECT_EQ(page.warningLabel()->text(),
        QStringLiteral("Unable to initialize the selected device. No sound will be produced. Please select another "
                       "configuration."));

    // No sound is what runs when chosen: the warning goes.
    ASSERT_TRUE(choose(0));
    EXPECT_EQ(sound->currentOutputPlugin(), drivers->itemData(0).toUInt());
    EXPECT_TRUE(page.warningLabel()->isHidden());
    audio->setDriverName(storedDriver);
}

TEST_F(PreferencesTest, TheOrderRadiosFollowChangesMadeElsewhere)
{
    MeteringSettingsWidget page(workspace);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    MeteringSettings* metering = MeteringSettings::instance();
    EXPECT_TRUE(page.orderingButton(metering->meterChannelOrdering())->isChecked());
    for (int ordering : { 0, 1, 2 }) {
        metering->setMeterChannelOrdering(ordering);
        EXPECT_TRUE(page.orderingButton(ordering)->isChecked()) << ordering;
    }
    QTest::mouseClick(page.orderingButton(0), Qt::LeftButton);
    EXPECT_EQ(metering->meterChannelOrdering(), 0);
    EXPECT_TRUE(page.orderingButton(0)->isChecked());
}

#include "PreferencesTest.moc"
