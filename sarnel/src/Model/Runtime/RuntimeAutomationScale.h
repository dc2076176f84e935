#pragma once

#include "CurveStrategy.h"
#include "RuntimeObject.h"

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

// The value scale a parameter's automation maps through. Stand-in until the runtime bridge
// exists: it keeps the curve and counts as valid only while the curve is set and valid.
class RuntimeAutomationScale : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;

    const CurveStrategyPointer& curve() const { return mCurve; }
    void updateMappingPoints(const CurveStrategyPointer& curve)
    {
        mCurve = curve;
        setValidity(QVariant(mCurve && mCurve->isValid()));
    }

private:
    CurveStrategyPointer mCurve;
};
