/*
 * Packs dragged audio-table keys as mime data and makes programmer sounds from them. Null data or
 * a null owner gives an empty list, and a key whose sound cannot be created is skipped.
 */
#include "AudioBin/AudioTableMimeData.h"

#include "ManagedObject.h"
#include "Model/NewObject.h"

AudioTableMimeData::AudioTableMimeData(const QStringList& keys)
    : mKeys(keys)
{
    setText(keys.join(QLatin1Char('\n')));
}

QList<ManagedObjectPtr> createProgrammerSoundsFromKeys(const AudioTableMimeData* data, const ManagedObject* owner)
{
    QList<ManagedObjectPtr> sounds;
    if (!data || !owner)
        return sounds;
    for (const QString& key : data->keys()) {
        ManagedObjectPtr sound = createNewObject(owner, QStringLiteral("ProgrammerSound"));
        if (!sound)
            continue;
        sound->setPropertyValue("name", key);
        sounds.append(sound);
    }
    return sounds;
}
