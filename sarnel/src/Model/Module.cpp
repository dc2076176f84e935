#include "Module.h"

#include "AudioTrack.h"
#include "Parameter.h"

AudioTrack* Module::audioTrack() const
{
    const QList<AudioTrack*> tracks = relationshipDestinations<AudioTrack>("audioTrack");
    return tracks.isEmpty() ? nullptr : tracks.first();
}

Parameter* Module::parameter() const
{
    const QList<Parameter*> parameters = relationshipDestinations<Parameter>("parameter");
    return parameters.isEmpty() ? nullptr : parameters.first();
}
