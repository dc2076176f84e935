#pragma once

#include "ManagedObjectPtr.h"
#include "MeteringSettings.h"

#include <QPair>
#include <QWidget>

class QComboBox;
class QLabel;
class QRadioButton;
class SoundSystem;

// The "Audio" preferences page: the output driver and device the tool's sound system plays
// through, a warning while the sound system runs another output than the chosen one, and the
// channel order of multichannel meters.
class MeteringSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MeteringSettingsWidget(ManagedObject* projectObject, QWidget* parent = nullptr);

    // Shown name and engine output name of the outputs offered before any plug-in output.
    static const QList<QPair<QString, QString>>& builtInOutputs();

    QComboBox* driverList() const { return mDrivers; }
    QComboBox* deviceList() const { return mDevices; }
    QLabel* warningLabel() const { return mWarning; }
    QRadioButton* orderingButton(int ordering) const;

public slots:
    void setStandardOrdering();
    void setSeparateLFEOrdering();
    void setPositionalOrdering();
    void setChannelOrdering(MeteringSettings::MeterChannelOrdering ordering);
    void refreshDeviceList();
    void refreshDeviceWarning();
    void applyDriverName();
    void applyDeviceIdAndName();

private:
    SoundSystem* soundSystem() const;
    unsigned int handleOfOutput(const QString& name) const;
    void writeOrdering(int ordering);

    ManagedObjectPtr mProject;
    bool mUpdating = false;
    QComboBox* mDrivers;
    QComboBox* mDevices;
    QLabel* mWarning;
    QRadioButton* mOrderings[3];
};
