#pragma once

#include "Controls/SimpleLabelGraphicsItem.h"

#include <QPointer>
#include <QTimer>

#include "PropertyAccessor.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
class QValidator;

// A label that shows one property's value and, on a double click, opens the in-place popup
// editor over itself; the typed text goes into the property as one undo step.
class EditableSimpleLabelGraphicsItem : public SimpleLabelGraphicsItem
{
    Q_OBJECT
public:
    explicit EditableSimpleLabelGraphicsItem(QGraphicsItem* parent = nullptr);

    PropertyAccessor* propertyAccessor() const { return mAccessor; }
    // Binds the accessor; one the label made its child goes with the next binding.
    virtual void setPropertyAccessor(PropertyAccessor* accessor);
    // The validator of the popup: the one the accessor's descriptor offers (owned by the caller).
    virtual QValidator* createValidator() const;

    bool isEditable() const { return mEditable; }
    void setEditable(bool editable) { mEditable = editable; }
    // Passed to the accessor's text conversion when above 0, else 0.
    int formattingArgument = 0;

    // A first press on the label waits for the double click that Qt may make of the next press,
    // within the double-click interval.
    bool isDoubleClickPending() const { return mDoubleClickFlag; }
    // The popup now open over the label, if any.
    PropertyAccessorPopupLineEdit* editor() const { return mEditor; }

public slots:
    void updateText();
    void clearDoubleClickFlag();

    // Opens the typed-entry editor over the label, as a double click does, when it may edit; false
    // when it may not (no accessor, read-only, not editable).
    bool startEditing();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    // Opens the popup over the label's contents; nothing without an accessor.
    void openEditor();

private:
    bool canEdit() const;

    QPointer<PropertyAccessor> mAccessor;
    bool mEditable = true;
    bool mDoubleClickFlag = false;
    QTimer mDoubleClickTimer;
    QPointer<PropertyAccessorPopupLineEdit> mEditor;
};
