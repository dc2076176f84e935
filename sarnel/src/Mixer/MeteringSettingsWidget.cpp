/*
 * Lets the user choose the sound output, its device and the channel order of meters, and passes
 * each choice on to AudioSettings or MeteringSettings. The constructor fills the lists and selects
 * the present settings before it connects the driver list, so that building the page stores no
 * driver. Later changes come back as signals: a new driver name refills the device list, and a
 * newly initialized sound system updates the warning. Outputs are matched by engine handle, with 0
 * standing for none. The sound system and both settings objects may be null, and each use checks
 * for that.
 */
#include "Mixer/MeteringSettingsWidget.h"

#include "AppStyleProperties.h"
#include "AudioSettings.h"
#include "Framework/Environment.h"
#include "Model/WorkspacePlugins.h"
#include "SoundSystem.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The engine's plug-in type of outputs.
constexpr int OutputPluginType = 0;

} // namespace

const QList<QPair<QString, QString>>& MeteringSettingsWidget::builtInOutputs()
{
    // Built on the first call and kept, so the translated names and the test automation entry stay
    // as they were then. "No Sound" has to remain first, because refreshDeviceList() takes index 0
    // to mean that there is no device to choose.
    static const QList<QPair<QString, QString>> outputs = [] {
#if defined(Q_OS_WIN)
        QList<QPair<QString, QString>> list {
            { tr("No Sound"), QStringLiteral("Zevo NoSound Output") },
            { tr("WASAPI"), QStringLiteral("Zevo WASAPI Output") },
            { tr("ASIO"), QStringLiteral("Zevo ASIO Output") },
            { tr("Direct Sound"), QStringLiteral("Zevo DirectSound Output") },
        };
#else
        // On Linux the endpoint output plays through ALSA; there are no ASIO drivers and no
        // DirectSound library to offer.
        QList<QPair<QString, QString>> list {
            { tr("No Sound"), QStringLiteral("Zevo NoSound Output") },
            { tr("ALSA"), QStringLiteral("Zevo WASAPI Output") },
        };
#endif
        if (isTestAutomationEnabled())
            list.append({ tr("Wav Writer"), QStringLiteral("Zevo WavWriter Output") });
        return list;
    }();
    return outputs;
}

MeteringSettingsWidget::MeteringSettingsWidget(ManagedObject* projectObject, QWidget* parent)
    : QWidget(parent)
    , mProject(projectObject)
    , mDrivers(new QComboBox)
    , mDevices(new QComboBox)
    , mWarning(new QLabel(tr("Unable to initialize the selected device. No sound will be produced. Please select another configuration.")))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Output Device:")));
    layout->addWidget(mDrivers);

    SoundSystem* sound = soundSystem();
    const QMap<unsigned int, QString> outputs = sound ? sound->outputPlugins() : QMap<unsigned int, QString>();
    // A built-in output that the engine does not list is still offered, with handle 0.
    for (const auto& entry : builtInOutputs())
        mDrivers->addItem(entry.first, outputs.key(entry.second, 0u));
    WorkspacePlugins* plugins = sound ? sound->plugins() : nullptr;
    const auto loaded = plugins ? plugins->pluginInfos(OutputPluginType) : QMap<QString, PluginInfo>();
    // Plug-in outputs follow the built-in ones under their engine names, and only when the
    // workspace has them loaded.
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        if (loaded.contains(it.value()))
            mDrivers->addItem(it.value(), it.key());
    }
    AudioSettings* audio = AudioSettings::instance();
    int chosen = mDrivers->findData(handleOfOutput(audio ? audio->driverName() : QString()));
    // Without an entry for the chosen handle the running output is shown, and failing that the
    // first entry. This only selects; the setting is not changed.
    if (chosen < 0 && sound)
        chosen = mDrivers->findData(sound->currentOutputPlugin());
    mDrivers->setCurrentIndex(chosen < 0 ? 0 : chosen);

    layout->addWidget(mDevices);
    mDevices->hide();
    mWarning->setStyleSheet(appStyleString(QStringLiteral("Preferences.WarningLabel")));
    mWarning->setWordWrap(true);
    layout->addWidget(mWarning);
    mWarning->hide();

    if (audio)
        connect(audio, &AudioSettings::driverNameChanged, this, &MeteringSettingsWidget::refreshDeviceList);
    if (sound)
        connect(sound, &SoundSystem::initialized, this, &MeteringSettingsWidget::refreshDeviceWarning);
    connect(mDrivers, qOverload<int>(&QComboBox::currentIndexChanged), this, &MeteringSettingsWidget::applyDriverName);
    connect(mDevices, qOverload<int>(&QComboBox::currentIndexChanged), this, &MeteringSettingsWidget::applyDeviceIdAndName);
    // Has to come after mDevices joined the layout and so got a parent: showing a widget without
    // one would open it as a separate window.
    refreshDeviceList();
    refreshDeviceWarning();

    layout->addSpacing(24);
    layout->addWidget(new QLabel(tr("Metering Channel Order:")));
    layout->addSpacing(4);
    mOrderings[0] = new QRadioButton(tr("Standard (L, R, C, LFE, LS, RS, LSR, RSR)"));
    mOrderings[1] = new QRadioButton(tr("Separate LFE (L, R, C, LS, RS, LSR, RSR, LFE)"));
    mOrderings[2] = new QRadioButton(tr("Positional (LSR, LS, L, C, R, RS, RSR, LFE)"));
    for (QRadioButton* button : mOrderings)
        layout->addWidget(button);
    layout->addStretch();

    MeteringSettings* metering = MeteringSettings::instance();
    if (metering) {
        const int ordering = metering->meterChannelOrdering();
        if (QRadioButton* button = orderingButton(ordering))
            button->setChecked(true);
        // Done before the connection below, so this write does not come back through
        // setChannelOrdering().
        metering->setMeterChannelOrdering(ordering);
        connect(metering, &MeteringSettings::meterChannelOrderingChanged, this, &MeteringSettingsWidget::setChannelOrdering);
    }
    // Checking a button from code does not emit pressed, so writeOrdering() can check buttons
    // without starting these slots again.
    connect(mOrderings[0], &QRadioButton::pressed, this, &MeteringSettingsWidget::setStandardOrdering);
    connect(mOrderings[1], &QRadioButton::pressed, this, &MeteringSettingsWidget::setSeparateLFEOrdering);
    connect(mOrderings[2], &QRadioButton::pressed, this, &MeteringSettingsWidget::setPositionalOrdering);
}

SoundSystem* MeteringSettingsWidget::soundSystem() const
{
    return soundSystemForObject(mProject.data());
}

unsigned int MeteringSettingsWidget::handleOfOutput(const QString& name) const
{
    SoundSystem* sound = soundSystem();
    // An empty name, an unknown name and a missing sound system all give 0.
    return sound && !name.isEmpty() ? sound->outputPlugins().key(name, 0u) : 0u;
}

QRadioButton* MeteringSettingsWidget::orderingButton(int ordering) const
{
    // The ordering value is the index into mOrderings; values outside 0 to 2 have no button.
    return ordering >= 0 && ordering < 3 ? mOrderings[ordering] : nullptr;
}

void MeteringSettingsWidget::writeOrdering(int ordering)
{
    if (QRadioButton* button = orderingButton(ordering))
        button->setChecked(true);
    else {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for each button while it is cleared. An ordering without a button then leaves
        // none checked.
        for (QRadioButton* each : mOrderings) {
            each->setAutoExclusive(false);
            each->setChecked(false);
            each->setAutoExclusive(true);
        }
    }
    if (MeteringSettings* metering = MeteringSettings::instance())
        metering->setMeterChannelOrdering(ordering);
}

void MeteringSettingsWidget::setStandardOrdering()
{
    writeOrdering(MeteringSettings::StandardOrdering);
}

void MeteringSettingsWidget::setSeparateLFEOrdering()
{
    writeOrdering(MeteringSettings::SeparateLFEOrdering);
}

void MeteringSettingsWidget::setPositionalOrdering()
{
    writeOrdering(MeteringSettings::PositionalOrdering);
}

void MeteringSettingsWidget::setChannelOrdering(MeteringSettings::MeterChannelOrdering ordering)
{
    // Also runs on meterChannelOrderingChanged and writes the announced value back, which relies
    // on the setter staying silent when the value is unchanged; otherwise the two would call each
    // other endlessly.
    writeOrdering(ordering);
}

void MeteringSettingsWidget::refreshDeviceList()
{
    // Clearing and refilling the list changes its current index, and without the flag
    // applyDeviceIdAndName() would store those passing selections as the user's device. The former
    // value is restored at the end, so a nested call does not lift the guard early.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    mDevices->clear();
    mDevices->setVisible(mDrivers->currentIndex() != 0);
    SoundSystem* sound = soundSystem();
    const QMap<QString, QUuid> devices = sound ? sound->drivers() : QMap<QString, QUuid>();
    // Ids are kept as text, the same form that the findData() calls below search for.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        mDevices->addItem(it.key(), it.value().toString());
    AudioSettings* audio = AudioSettings::instance();
    int chosen = audio ? mDevices->findData(audio->deviceId().toString()) : -1;
    // A stored device that is not listed falls back to the running one, then to the first. The
    // stored id stays until the user picks another.
    if (chosen < 0 && sound)
        chosen = mDevices->findData(sound->currentDriverId().toString());
    mDevices->setCurrentIndex(chosen < 0 ? 0 : chosen);
    mUpdating = wasUpdating;
}

void MeteringSettingsWidget::refreshDeviceWarning()
{
    SoundSystem* sound = soundSystem();
    AudioSettings* audio = AudioSettings::instance();
    const unsigned int chosen = handleOfOutput(audio ? audio->driverName() : QString());
    // With handle 7 chosen and 3 running the warning shows; with no usable choice (0) it stays
    // hidden.
    mWarning->setVisible(sound && chosen != 0 && chosen != sound->currentOutputPlugin());
}

void MeteringSettingsWidget::applyDriverName()
{
    SoundSystem* sound = soundSystem();
    const unsigned int handle = mDrivers->currentData().toUInt();
    // The setting receives the engine's output name, not the translated label, because
    // handleOfOutput() looks it up by that name.
    const QString name = sound ? sound->outputPlugins().value(handle) : QString();
    if (AudioSettings* audio = AudioSettings::instance())
        audio->setDriverName(name);
}

void MeteringSettingsWidget::applyDeviceIdAndName()
{
    if (mUpdating)
        return;
    if (AudioSettings* audio = AudioSettings::instance())
        audio->setDevice(QUuid(mDevices->currentData().toString()), mDevices->currentText());
}
