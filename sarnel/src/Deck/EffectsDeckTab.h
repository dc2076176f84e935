#pragma once

#include <QFrame>
#include <QPointer>

#include "PropertyAccessor.h"
class QLabel;

// The tab above an editor's deck that names the deck shown and can rename its object.
class EffectsDeckTab : public QFrame
{
    Q_OBJECT
public:
    explicit EffectsDeckTab(QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    PropertyAccessor* titleAccessor() const { return mTitleAccessor; }
    // Takes the accessor (null clears it) and deletes the one it held.
    void setTitleAccessor(PropertyAccessor* accessor);

private:
    QLabel* mLabel;
    QPointer<PropertyAccessor> mTitleAccessor;
};
