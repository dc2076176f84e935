// The engine instance's occlusion geometry: the manager is made with the first object and goes with close.
#include "zevo_geometry_mgr.h"
#include "zevo_geometry_object.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <new>

namespace Zevo {

ZEVO_RESULT SystemI::createGeometry(int maxPolygons, GeometryObject** object)
{
    if (!object || maxPolygons < 1)
        return ZEVO_ERR_INVALID_PARAM;
    *object = nullptr;
    if (!mInitialized)
        return ZEVO_ERR_NOT_STARTED;
    if (!mGeometryManager) {
        GeometryMgr* manager = (GeometryMgr*)ZEVO_Memory_Calloc(sizeof(GeometryMgr));
        if (!manager)
            return ZEVO_ERR_MEMORY;
        // Constructed in place on zeroed engine memory, so it is torn down by an explicit
        // destructor call and ZEVO_Memory_Free, never by delete.
        new (manager) GeometryMgr();
        ZEVO_RESULT result = manager->setup(this);
        if (result != ZEVO_OK) {
            manager->~GeometryMgr();
            ZEVO_Memory_Free(manager);
            return result;
        }
        // Published only after setup succeeds; after a failure the next call starts afresh.
        mGeometryManager = manager;
    }
    return GeometryObject::create(mGeometryManager, maxPolygons, object);
}

void SystemI::releaseGeometry()
{
    if (!mGeometryManager)
        return;
    mGeometryManager->release();
    mGeometryManager->~GeometryMgr();
    ZEVO_Memory_Free(mGeometryManager);
    // Clearing the pointer makes a second call return at once and lets createGeometry build a new
    // manager.
    mGeometryManager = nullptr;
}

} // namespace Zevo
