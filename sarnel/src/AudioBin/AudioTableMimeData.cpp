#include "AudioBin/AudioTableMimeData.h"

AudioTableMimeData::AudioTableMimeData(const QStringList& keys)
    : mKeys(keys)
{
    setText(keys.join(QLatin1Char('\n')));
}
