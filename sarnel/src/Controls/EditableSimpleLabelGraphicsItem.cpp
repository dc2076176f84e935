#include "Controls/EditableSimpleLabelGraphicsItem.h"

#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Model/PropertyDescriptor.h"
#include "PropertyAccessor.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QTimer>

namespace {

// The scene hands the double click of an item that did not take the first press to that item as
// a plain press. This watch over the scene's own mouse events tells such a press from one that
// Qt did not judge the second of a double click (too late, too far or another button).
class SceneDoubleClickWatch : public QObject
{
public:
    // The scene's watch, made on first use.
    static SceneDoubleClickWatch* of(QGraphicsScene* scene)
    {
        for (QObject* child : scene->children()) {
            if (auto* watch = dynamic_cast<SceneDoubleClickWatch*>(child))
                return watch;
        }
        return new SceneDoubleClickWatch(scene);
    }

    // True while the scene delivers a double click of the press's button at the press's spot.
    bool isDoubleClick(const QGraphicsSceneMouseEvent* press) const
    {
        return mDoubleClick && press->button() == mButton && press->screenPos() == mScreenPos;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::GraphicsSceneMousePress:
        case QEvent::GraphicsSceneMouseMove:
        case QEvent::GraphicsSceneMouseRelease:
        case QEvent::GraphicsSceneMouseDoubleClick: {
            const auto* mouse = static_cast<const QGraphicsSceneMouseEvent*>(event);
            mDoubleClick = event->type() == QEvent::GraphicsSceneMouseDoubleClick;
            mButton = mouse->button();
            mScreenPos = mouse->screenPos();
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit SceneDoubleClickWatch(QGraphicsScene* scene)
        : QObject(scene)
    {
        scene->installEventFilter(this);
    }

    bool mDoubleClick = false;
    Qt::MouseButton mButton = Qt::NoButton;
    QPoint mScreenPos;
};

// Ctrl and Shift clicks build a selection of the items beneath; they never rename.
bool buildsSelection(const QGraphicsSceneMouseEvent* event)
{
    return event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

EditableSimpleLabelGraphicsItem::EditableSimpleLabelGraphicsItem(QGraphicsItem* parent)
    : SimpleLabelGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    mDoubleClickTimer.setSingleShot(true);
    connect(&mDoubleClickTimer, &QTimer::timeout, this, &EditableSimpleLabelGraphicsItem::clearDoubleClickFlag);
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
    mDoubleClickTimer.stop();
}

bool EditableSimpleLabelGraphicsItem::canEdit() const
{
    return mEditable && mAccessor && !mAccessor->isReadOnly();
}

void EditableSimpleLabelGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The scene turns the second click of a double click into a press for an item that did not
    // take the first one: only such a press, after a first one on this label, renames.
    const bool secondOfDoubleClick = mDoubleClickFlag && scene()
        && SceneDoubleClickWatch::of(scene())->isDoubleClick(event) && !buildsSelection(event);
    if (!secondOfDoubleClick) {
        // A first press (any press that does not end a double click starts one) goes on to the
        // items underneath.
        mDoubleClickFlag = true;
        mDoubleClickTimer.start(QApplication::doubleClickInterval());
        if (scene())
            SceneDoubleClickWatch::of(scene());
        event->ignore();
        return;
    }
    if (!canEdit()) {
        event->ignore();
        return;
    }
    event->accept();
    clearDoubleClickFlag();
    openEditor();
}

void EditableSimpleLabelGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mDoubleClickFlag || buildsSelection(event) || !canEdit()) {
        event->ignore();
        return;
    }
    clearDoubleClickFlag();
    openEditor();
}

bool EditableSimpleLabelGraphicsItem::startEditing()
{
    if (!canEdit() || !scene() || scene()->views().isEmpty())
        return false;
    openEditor();
    return true;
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
    // The popup takes the rest of the click: the label lets go of the pointer, so that the next
    // press goes to whatever is under it.
    if (scene()->mouseGrabberItem() == this)
        ungrabMouse();
    editor->show();
}
