#include "Parameter.h"

#include "Runtime/RuntimeObject.h"

Parameter::Parameter() = default;

Parameter::~Parameter() = default;

void Parameter::initialized()
{
    AutomatableObject::initialized();
    mRuntimeObject = std::make_unique<RuntimeObject>(id(), this);
}

void Parameter::setPlayheadPosition(double position)
{
    mPlayheadPosition = position;
    Parameter* root = rootParameter();
    emit(root ? root : this)->activePlayheadPositionChanged(this);
}

Parameter* Parameter::activeParameter()
{
    return this;
}

Parameter* Parameter::rootParameter()
{
    return this;
}

double Parameter::sourcePosition() const
{
    return 0.0;
}

double Parameter::destinationPosition() const
{
    return 0.0;
}

double Parameter::transitionLength() const
{
    return 0.0;
}

bool Parameter::isActive()
{
    Parameter* root = rootParameter();
    return root && root->activeParameter() == this;
}

RuntimeObject* Parameter::runtimeObject() const
{
    return mRuntimeObject.get();
}
