/*
 * Defines the null id, turns ids into text and destroys pool-allocated models.
 */
#include "zevo_model_base.h"

#include "zevo_errors.h"

namespace Zevo {

const ZEVO_GUID NULL_GUID = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };

GuidText::GuidText(const ZEVO_GUID& id) { formatGuid(mText, (int)sizeof(mText), id); }

void destroyModel(ModelBase* model)
{
    if (!model)
        return;
    // Destruct first: the destructor still writes into the memory that the free gives back.
    model->~ModelBase();
    ZEVO_Memory_Free(model);
}

} // namespace Zevo
