#pragma once

#include "AutomatableObject.h"

class Parameter;

// The base of instruments placed on an audio track along a parameter axis. Only what the
// track bookkeeping needs of it so far.
class Module : public AutomatableObject
{
    Q_OBJECT
public:
    AudioTrack* audioTrack() const override;
    Parameter* parameter() const;
    RuntimeObject* runtimeObject() const override { return nullptr; }
};
