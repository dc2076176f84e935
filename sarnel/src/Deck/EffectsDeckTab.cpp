#include "Deck/EffectsDeckTab.h"

#include "PropertyAccessor.h"

#include <QHBoxLayout>
#include <QLabel>

EffectsDeckTab::EffectsDeckTab(QWidget* parent)
    : QFrame(parent)
    , mLabel(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(mLabel);
}

QString EffectsDeckTab::title() const
{
    return mLabel->text();
}

void EffectsDeckTab::setTitle(const QString& title)
{
    mLabel->setText(title);
    update();
}

void EffectsDeckTab::setTitleAccessor(PropertyAccessor* accessor)
{
    if (mTitleAccessor == accessor)
        return;
    delete mTitleAccessor.data();
    mTitleAccessor = accessor;
    if (accessor)
        accessor->setParent(this);
}
