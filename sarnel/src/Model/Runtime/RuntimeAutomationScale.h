#pragma once

#include "CurveStrategy.h"
#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

#include <QUuid>

// An id derived from another one and a fixed identifier of a role, field by field by
// exclusive or, so that every load derives the same id.
inline QUuid QUuid_munge(const QUuid& id, const QUuid& role)
{
    return QUuid(id.data1 ^ role.data1, id.data2 ^ role.data2, id.data3 ^ role.data3,
        id.data4[0] ^ role.data4[0], id.data4[1] ^ role.data4[1], id.data4[2] ^ role.data4[2],
        id.data4[3] ^ role.data4[3], id.data4[4] ^ role.data4[4], id.data4[5] ^ role.data4[5],
        id.data4[6] ^ role.data4[6], id.data4[7] ^ role.data4[7]);
}

// The twin of a value scale: a runtime mapping holding the points of a value curve, which
// property twins give their properties. Valid while it has a valid curve. A falling curve is
// stored mirrored (negated positions), so that the mapping's keys always rise.
class RuntimeAutomationScale : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeAutomationScale(const QUuid& id, QObject* parent);
    // Property twins still using the scale lose it first.
    ~RuntimeAutomationScale() override;

    const Zevo::MappingHandle& mappingHandle() const { return mMappingHandle; }
    const CurveStrategyPointer& curve() const { return mScale; }
    // Stores the curve, re-evaluates and, while valid, replaces the mapping's points.
    void updateMappingPoints(const CurveStrategyPointer& curve);

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    Zevo::MappingHandle mMappingHandle;
    CurveStrategyPointer mScale;
};
