#include "Controls/EditableSimpleLabelGraphicsItem.h"

#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Model/PropertyDescriptor.h"
#include "PropertyAccessor.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QTimer>

EditableSimpleLabelGraphicsItem::EditableSimpleLabelGraphicsItem(QGraphicsItem* parent)
    : SimpleLabelGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void EditableSimpleLabelGraphicsItem::setPropertyAccessor(PropertyAccessor* accessor)
{
    if (PropertyAccessor* old = mAccessor) {
        if (old->parent() == this)
            delete old;
        else
            disconnect(old, nullptr, this, nullptr);
    }
    mAccessor = accessor;
    if (accessor) {
        accessor->setParent(this);
        connect(accessor, &PropertyAccessor::valueChanged, this, &EditableSimpleLabelGraphicsItem::updateText);
        connect(accessor, &PropertyAccessor::scopeChanged, this, &EditableSimpleLabelGraphicsItem::updateText);
        connect(accessor, &PropertyAccessor::descriptorChanged, this, &EditableSimpleLabelGraphicsItem::updateText);
    }
    updateText();
}

QValidator* EditableSimpleLabelGraphicsItem::createValidator() const
{
    PropertyDescriptor* descriptor = mAccessor ? mAccessor->descriptor() : nullptr;
    return descriptor ? descriptor->createValidator() : nullptr;
}

void EditableSimpleLabelGraphicsItem::updateText()
{
    if (!mAccessor)
        setText(QString());
    else if (mAccessor->isScopedIn())
        setText(mAccessor->valueAsString(mAccessor->value(), formattingArgument > 0 ? formattingArgument : 0));
    else
        setText(QStringLiteral("-"));
}

void EditableSimpleLabelGraphicsItem::clearDoubleClickFlag()
{
    mDoubleClickFlag = false;
}

bool EditableSimpleLabelGraphicsItem::canEdit() const
{
    return mEditable && mAccessor && !mAccessor->isReadOnly();
}

void EditableSimpleLabelGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mDoubleClickFlag) {
        // The first press goes on to the items underneath.
        mDoubleClickFlag = true;
        QTimer::singleShot(QApplication::doubleClickInterval(), this, &EditableSimpleLabelGraphicsItem::clearDoubleClickFlag);
        event->ignore();
        return;
    }
    if (!canEdit()) {
        event->ignore();
        return;
    }
    // The scene turns the second click of a double click into a press for an item that did not
    // take the first one: this is that click.
    event->accept();
    mDoubleClickFlag = false;
    openEditor();
}

void EditableSimpleLabelGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mDoubleClickFlag || !canEdit()) {
        event->ignore();
        return;
    }
    mDoubleClickFlag = false;
    openEditor();
}

void EditableSimpleLabelGraphicsItem::openEditor()
{
    if (!mAccessor || !scene() || scene()->views().isEmpty())
        return;
    QGraphicsView* view = scene()->views().constFirst();
    const QRectF contents = mapRectToScene(contentsRect());
    const QRect onView = view->mapFromScene(contents).boundingRect();
    const QRect global(view->viewport()->mapToGlobal(onView.topLeft()), onView.size());
    auto* editor = new PropertyAccessorPopupLineEdit(mAccessor, createValidator());
    editor->setGeometry(global.adjusted(-3, -3, 3, 3));
    editor->setFont(labelFont());
    editor->setAlignment(alignment);
    mEditor = editor;
    editor->show();
}
