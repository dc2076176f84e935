#include "Panels/KeyValueEntryWidget.h"

#include "Framework/SelectionTint.h"
#include "Model/UserProperty.h"

#include <QHBoxLayout>

int availableEntryWidth(const QWidget* pair)
{
    const QWidget* section = pair ? pair->parentWidget() : nullptr;
    return (section ? section->width() : 0) - 10;
}

namespace {

KeyValueEntryWidget* pairOf(const QWidget* entry)
{
    return qobject_cast<KeyValueEntryWidget*>(entry->parentWidget());
}

} // namespace

KeyEntryWidget::KeyEntryWidget(QWidget* parent)
    : PropertyEntryWidget(parent)
{
}

void KeyEntryWidget::updateSizeHint()
{
    if (mUpdating)
        return;
    mUpdating = true;
    KeyValueEntryWidget* pair = pairOf(this);
    QSize hint = currentTextSizeHint();
    if (pair) {
        const int available = availableEntryWidth(pair);
        const int valueWidth = pair->valueEntry()->isHidden() ? 0 : pair->valueEntry()->sizeHint().width();
        hint.setWidth(qMax(minimumSizeHint().width(), qMin(available - valueWidth, hint.width())));
    }
    storeSizeHint(hint);
    if (pair)
        pair->valueEntry()->updateSizeHint();
    mUpdating = false;
}

ValueEntryWidget::ValueEntryWidget(QWidget* parent)
    : PropertyEntryWidget(parent)
{
    connect(watcher(), &BulkEditWatcher::equivalentObjectsChanging, this,
        &ValueEntryWidget::disconnectWidgetFromUserProperties);
    connect(watcher(), &BulkEditWatcher::equivalentObjectsChanged, this,
        &ValueEntryWidget::connectWidgetToUserProperties);
}

void ValueEntryWidget::updateSizeHint()
{
    if (mUpdating)
        return;
    mUpdating = true;
    KeyValueEntryWidget* pair = pairOf(this);
    QSize hint = currentTextSizeHint();
    if (pair) {
        const int budget = qMax(availableEntryWidth(pair) - pair->keyEntry()->sizeHint().width(), 80);
        hint.setWidth(qMax(minimumSizeHint().width(), qMin(budget, hint.width())));
    }
    storeSizeHint(hint);
    if (pair)
        pair->keyEntry()->updateSizeHint();
    mUpdating = false;
}

QColor ValueEntryWidget::backgroundColor() const
{
    const QList<ManagedObject*> equivalents = watcher()->equivalentObjects();
    auto* own = qobject_cast<UserProperty*>(target());
    bool shared = own && !equivalents.isEmpty();
    for (ManagedObject* object : equivalents) {
        auto* property = qobject_cast<UserProperty*>(object);
        if (shared && property && property->value() != own->value())
            shared = false;
    }
    return selectionTint(palette().color(QPalette::Base), shared);
}

void ValueEntryWidget::connectWidgetToUserProperties()
{
    disconnectWidgetFromUserProperties();
    for (ManagedObject* object : watcher()->equivalentObjects()) {
        if (auto* property = qobject_cast<UserProperty*>(object))
            mValueConnections << connect(property, &UserProperty::valueChanged, this, qOverload<>(&QWidget::update));
    }
}

void ValueEntryWidget::disconnectWidgetFromUserProperties()
{
    for (const QMetaObject::Connection& connection : mValueConnections)
        disconnect(connection);
    mValueConnections.clear();
}

KeyValueEntryWidget::KeyValueEntryWidget(QWidget* parent)
    : QWidget(parent)
    , mKey(new KeyEntryWidget(this))
    , mValue(new ValueEntryWidget(this))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(mKey);
    layout->addWidget(mValue);
    addChild(mKey);
    addChild(mValue);
}
