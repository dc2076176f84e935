// The output driver and device: setters write before they signal, ids are read strictly, and
// nothing is saved until the settings file is next written.
#include "ToolSettingsTestSupport.h"

#include <QSignalSpy>

namespace {

using AudioSettingsTest = ToolSettingsTest;

} // namespace

// Each slot joins the value it is told with the value it reads back. A setter that signalled first
// would leave the old driver or device name after the slash.
TEST_F(AudioSettingsTest, SettersWriteBeforeTheyTellTheSoundSystems)
{
    QStringList seen;
    QObject::connect(audio, &AudioSettings::driverNameChanged, audio,
        [&](const QString& name) { seen << name + QLatin1Char('/') + audio->driverName(); });
    QObject::connect(audio, &AudioSettings::deviceChanged, audio,
        [&] { seen << audio->deviceId().toString() + QLatin1Char('/') + audio->deviceName(); });
    const QUuid device = QUuid::createUuid();
    audio->setDriverName(QStringLiteral("PulseAudio"));
    audio->setDevice(device, QStringLiteral("Speakers"));
    EXPECT_EQ(seen, (QStringList { "PulseAudio/PulseAudio", device.toString() + "/Speakers" }));
    // The slots hold a reference to the local list and the settings object outlives this function,
    // so they must go before it returns.
    QObject::disconnect(audio, nullptr, audio, nullptr);

    // Neither setter saves; the next write of the settings file does.
    EXPECT_EQ(restartedManager()->currentModel()->entity("AudioSettings")->singletonInstance(), nullptr);
    ModelManager::instance()->writeSettings();
    // A second manager reads the file afresh, so the values below have been through the disk.
    auto manager = restartedManager();
    ManagedObject* saved = savedObject(*manager, "AudioSettings");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->stringPropertyValue("driverName"), QStringLiteral("PulseAudio"));
    EXPECT_EQ(saved->uuidPropertyValue("deviceId"), device);
    EXPECT_EQ(saved->stringPropertyValue("deviceName"), QStringLiteral("Speakers"));
}

TEST_F(AudioSettingsTest, AStoredDeviceThatIsNoIdReadsAsTheNullId)
{
    const QUuid device = QUuid::createUuid();
    struct Case {
        QVariant stored;
        QUuid expected;
    };
    // Unset, an id, an id as text, other text and a number. The first and the last two hold no id
    // and read as the null one.
    for (const Case& c : { Case { QVariant(), QUuid() }, Case { device, device },
             Case { device.toString(), device }, Case { QStringLiteral("speakers"), QUuid() },
             Case { 42, QUuid() } }) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Written to the property itself, since setDevice is given an id and could not store the
        // other kinds.
        audio->property("deviceId")->applyValue(c.stored);
        EXPECT_EQ(audio->deviceId(), c.expected);
    }
}
