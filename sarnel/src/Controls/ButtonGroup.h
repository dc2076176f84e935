#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class SimpleButtonGraphicsWidget;

// Makes graphics buttons exclusive by integer id: pressing one checks every button of its id
// and unchecks the others. Buttons are not owned.
class ButtonGroup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A new parentless button of the two images (Normal Off and Normal On) under the id.
    SimpleButtonGraphicsWidget* addButton(const QString& offImage, const QString& onImage, int id);
    // Registers the button (replacing an earlier id of it); it starts checked exactly when its
    // id is the checked one.
    void addButton(SimpleButtonGraphicsWidget* button, int id);
    void setCheckedId(int id);
    int checkedId() const { return mCheckedId; }
    QList<SimpleButtonGraphicsWidget*> buttons() const;
    int id(SimpleButtonGraphicsWidget* button) const { return mIds.value(button, 0); }

public slots:
    void setCheckedButton();

signals:
    void buttonClicked(int id);

private:
    QHash<SimpleButtonGraphicsWidget*, int> mIds;
    QList<SimpleButtonGraphicsWidget*> mOrder;
    int mCheckedId = -1;
};
