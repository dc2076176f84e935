#pragma once

#include <QFrame>
#include <QPainterPath>
#include <QPointer>

#include "PropertyAccessor.h"

// The tab-shaped title beside an editor's deck: names the deck shown, and a double-click edits in
// place the property that labels the deck's current object.
class EffectsDeckTab : public QFrame
{
    Q_OBJECT
public:
    explicit EffectsDeckTab(QWidget* parent = nullptr);
    ~EffectsDeckTab() override;

    QString title() const { return mTitle; }
    // The title, or "Deck" without one.
    QString displayedTitle() const;
    PropertyAccessor* propertyAccessor() const { return mAccessor; }
    // Takes the accessor (null clears it) and deletes the one it held.
    void setPropertyAccessor(PropertyAccessor* accessor);
    PropertyAccessor* titleAccessor() const { return propertyAccessor(); }
    void setTitleAccessor(PropertyAccessor* accessor) { setPropertyAccessor(accessor); }
    // Rounded top corners of radius 8, open square bottom corners.
    QPainterPath shape() const;

public slots:
    void setTitle(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString mTitle;
    QPointer<PropertyAccessor> mAccessor;
};
