#pragma once

#include "zevo_common.h"

#include <QUuid>

// The runtime's id of a model object: the same four fields as its QUuid.
inline ZEVO_GUID QUuid_toZevoGuid(const QUuid& id)
{
    ZEVO_GUID guid;
    guid.Data1 = id.data1;
    guid.Data2 = id.data2;
    guid.Data3 = id.data3;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = id.data4[i];
    return guid;
}

// The model object's id of a runtime id.
inline QUuid ZevoGuid_toQUuid(const ZEVO_GUID& guid)
{
    return QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                 guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}
