#pragma once

#include "ControlSurfaces/ControlSurfaceBinding.h"

#include <QPointer>

class ManagedObjectSelectionModel;
class ObjectLink;
class SelectionModelLink;

// A strip's Select and current-object buttons and their lights.
class SelectionBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    enum SelectionBindingMode
    {
        Selected = 0,
        Current = 1,
        CurrentOfSeveral = 2
    };

    SelectionBindingDelegate(
        SelectionModelLink* selectionModelLink, ObjectLink* link, int mode, QObject* parent = nullptr);

    // Mode Selected only: the linked object is in the selection.
    bool isSelected() const;

public slots:
    void bind() override;
    void setValueFromControl(const QVariant& value) override;
    void updateCurrent();
    void updateSelection();

private:
    QPointer<ObjectLink> mLink;
    QPointer<SelectionModelLink> mSelectionModelLink;
    int mMode;
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
};
