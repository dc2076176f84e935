#pragma once

#include "Panels/PropertyEntryWidget.h"

#include <QMetaObject>

class UserProperty;

// The key of a user property: gives way to its value when both do not fit.
class KeyEntryWidget : public PropertyEntryWidget
{
    Q_OBJECT
public:
    explicit KeyEntryWidget(QWidget* parent = nullptr);

public slots:
    void updateSizeHint() override;

private:
    bool mUpdating = false;
};

// The value of a user property: keeps at least 80 pixels, and is tinted only while every
// bulk-edited event's property holds the same value.
class ValueEntryWidget : public PropertyEntryWidget
{
    Q_OBJECT
public:
    explicit ValueEntryWidget(QWidget* parent = nullptr);

    QColor backgroundColor() const override;

public slots:
    void updateSizeHint() override;
    void connectWidgetToUserProperties();
    void disconnectWidgetFromUserProperties();

private:
    bool mUpdating = false;
    QList<QMetaObject::Connection> mValueConnections;
};

// A key and its value side by side, read as one pill.
class KeyValueEntryWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit KeyValueEntryWidget(QWidget* parent = nullptr);

    KeyEntryWidget* keyEntry() const { return mKey; }
    ValueEntryWidget* valueEntry() const { return mValue; }

private:
    KeyEntryWidget* mKey;
    ValueEntryWidget* mValue;
};

// The width the section leaves an entry of the pair: the section's width less 10.
int availableEntryWidth(const QWidget* pair);
