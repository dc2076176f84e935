#pragma once

#include "Controls/ControlContext.h"

#include <QColor>
#include <QGraphicsWidget>
#include <QIcon>

class ButtonControl;
class ButtonGroupControl;
class DataDropControl;
class DeckDialControl;
class DeckFaderControl;
class DropdownControl;
class MinMaxFaderControl;
class NumberBoxControl;
class SidechainButtonControl;

// One titled panel of property controls in a deck. The add operations create a control,
// make it follow the panel's context and bind it to a property of the target object through
// the accessor that object hands out; the caller places the control in its own layout.
class DeckPanel : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit DeckPanel(const QString& title, QGraphicsItem* parent = nullptr);

    QString title() const { return mTitle; }
    void setTitle(const QString& title);
    // The managed object the panel edits; none here.
    virtual QObject* targetObject() const { return nullptr; }

    DeckDialControl* addDialControl(QObject* object, const QByteArray& property, const QColor& bezel, int size);
    // For objects that hand out no accessors of their own: a plain accessor.
    DeckDialControl* addPlainDialControl(QObject* object, const QByteArray& property, const QColor& bezel, int size);
    ButtonControl* addButtonControl(QObject* object, const QByteArray& property, const QIcon& icon, bool withCaption);
    SidechainButtonControl* addSidechainButtonControl(
        QObject* object, const QByteArray& property, const QIcon& icon, bool withCaption);
    // The caller adds the buttons, each with the value it stands for.
    ButtonGroupControl* addButtonGroupControl(QObject* object, const QByteArray& property);
    DropdownControl* addDropdownControl(QObject* object, const QByteArray& property, double preferredWidth = 0);
    NumberBoxControl* addNumberBoxControl(
        QObject* object, const QByteArray& property, const QColor& textColor, bool withCaption);
    DeckFaderControl* addFaderControl(QObject* object, const QByteArray& property);
    // The property must hand out a range accessor (a minimum and a maximum shown as one).
    MinMaxFaderControl* addRangeFaderControl(QObject* object, const QByteArray& property);
    DataDropControl* addDataDropControl(QObject* object, const QByteArray& pathProperty, const QByteArray& dataProperty);

signals:
    void titleChanged(const QString& title);

private:
    QString mTitle;
};

Q_DECLARE_METATYPE(DeckPanel*)

// Lets panels travel in queued signals; done on first use.
void registerDeckPanelType();
