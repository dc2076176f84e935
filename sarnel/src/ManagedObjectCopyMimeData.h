#pragma once

#include "ManagedObjectMimeData.h"

#include <memory>

class ObjectPasteContext;

// The clipboard form of copied objects: detached copies made at copy time, so later edits
// of the originals do not change what is pasted.
class ManagedObjectCopyMimeData : public ManagedObjectMimeData
{
    Q_OBJECT
public:
    explicit ManagedObjectCopyMimeData(const QList<ManagedObject*>& objects);
    ~ManagedObjectCopyMimeData() override;

    ObjectPasteContext* pasteContext() const { return mContext.get(); }

    // The application clipboard's content when it is copied objects, else null.
    static ManagedObjectCopyMimeData* fromClipboard();

private:
    std::unique_ptr<ObjectPasteContext> mContext;
};
