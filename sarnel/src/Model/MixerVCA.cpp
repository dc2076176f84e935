#include "MixerVCA.h"

#include "Model/Mixer.h"

#include <QCoreApplication>

bool MixerVCA::controls(const MixerStrip* strip) const
{
    QList<const MixerVCA*> work { this };
    QSet<const MixerVCA*> seen { this };
    while (!work.isEmpty()) {
        for (MixerStrip* slave : work.takeLast()->slaves()) {
            if (slave == strip)
                return true;
            auto* vca = qobject_cast<MixerVCA*>(slave);
            if (vca && !seen.contains(vca)) {
                seen.insert(vca);
                work.append(vca);
            }
        }
    }
    return false;
}

bool MixerVCA::addSlave(MixerStrip* slave, QString* error)
{
    if (!slave)
        return false;
    auto* vca = qobject_cast<MixerVCA*>(slave);
    if (slave == this || (vca && vca->controls(this))) {
        if (error)
            *error = QCoreApplication::translate(
                "MixerVCA", "Cannot assign \"%1\" to the VCA \"%2\": the VCAs would control each other.")
                         .arg(slave->name(), name());
        return false;
    }
    if (!slaves().contains(slave))
        addRelationshipDestination("slaves", slave);
    return true;
}

Mixer* MixerVCA::mixer() const
{
    return relationshipDestinations<Mixer>("mixer").value(0);
}
