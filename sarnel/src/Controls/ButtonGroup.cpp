/*
 * Keeps the buttons' ids in a hash and their order of adding in a list, and sets the checked
 * states from mCheckedId. A press leads to setCheckedButton(), which finds the sender's id,
 * updates all buttons and only then emits buttonClicked; setCheckedId() called from code does not
 * emit it.
 */
#include "Controls/ButtonGroup.h"

#include "Controls/SimpleButtonGraphicsWidget.h"

#include <QIcon>

SimpleButtonGraphicsWidget* ButtonGroup::addButton(const QString& offImage, const QString& onImage, int id)
{
    QIcon icon;
    icon.addFile(offImage, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(onImage, QSize(), QIcon::Normal, QIcon::On);
    auto* button = new SimpleButtonGraphicsWidget(icon);
    addButton(button, id);
    return button;
}

void ButtonGroup::addButton(SimpleButtonGraphicsWidget* button, int id)
{
    if (!mIds.contains(button)) {
        mOrder.append(button);
        // The button's own class is already destroyed when this signal comes, so the pointer
        // serves only as a key to remove.
        connect(button, &QObject::destroyed, this, [this, button] {
            mIds.remove(button);
            mOrder.removeAll(button);
        });
    }
    mIds.insert(button, id);
    // Adding a button again under a new id must not connect it twice, or one press would emit
    // buttonClicked twice.
    connect(button, &SimpleButtonGraphicsWidget::pressed, this, &ButtonGroup::setCheckedButton, Qt::UniqueConnection);
    setCheckedId(mCheckedId);
}

void ButtonGroup::setCheckedButton()
{
    const int id = mIds.value(qobject_cast<SimpleButtonGraphicsWidget*>(sender()), 0);
    setCheckedId(id);
    emit buttonClicked(id);
}

void ButtonGroup::setCheckedId(int id)
{
    for (SimpleButtonGraphicsWidget* button : qAsConst(mOrder))
        button->setChecked(mIds.value(button) == id);
    mCheckedId = id;
}

QList<SimpleButtonGraphicsWidget*> ButtonGroup::buttons() const
{
    return mOrder;
}
