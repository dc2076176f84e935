/*
 * Lays a key and a value side by side and divides the section's width between them. Each entry
 * caps its text width by what the other's size hint leaves, so the two hints depend on each other
 * and both entries must be direct children of the pair. The value entry also follows the
 * equivalent properties of a bulk edit, repainting when one of their values changes.
 */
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

// Null when the parent is missing or of another class, which is why both callers test it before
// naming a partner.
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
    KeyValueEntryWidget* pair = pairOf(this);
    updatePairedSizeHint(
        mUpdating,
        [pair](int text) {
            const ValueEntryWidget* value = pair->valueEntry();
            const int valueWidth = value->isHidden() ? 0 : value->sizeHint().width();
            // In a section 300 wide, 290 is available; beside a value of 100 the key gets at most
            // 190, and a shorter text keeps its own width.
            return std::min(availableEntryWidth(pair) - valueWidth, text);
        },
        pair ? pair->valueEntry() : nullptr);
}

ValueEntryWidget::ValueEntryWidget(QWidget* parent)
    : PropertyEntryWidget(parent)
{
    // The old connections go before the set of equivalents changes, and new ones are made from the
    // finished set.
    connect(watcher(), &BulkEditWatcher::equivalentObjectsChanging, this,
        &ValueEntryWidget::disconnectWidgetFromUserProperties);
    connect(watcher(), &BulkEditWatcher::equivalentObjectsChanged, this,
        &ValueEntryWidget::connectWidgetToUserProperties);
}

void ValueEntryWidget::updateSizeHint()
{
    KeyValueEntryWidget* pair = pairOf(this);
    updatePairedSizeHint(
        mUpdating,
        [pair](int text) {
            // The value keeps a budget of 80 even beside a long key: with 290 available and a key
            // of 250, 40 would remain, so 80 is used. A text of 60 still gets 60.
            const int budget = std::max(availableEntryWidth(pair) - pair->keyEntry()->sizeHint().width(), 80);
            return std::min(budget, text);
        },
        pair ? pair->keyEntry() : nullptr);
}

QColor ValueEntryWidget::backgroundColor() const
{
    const QList<ManagedObject*> equivalents = watcher()->equivalentObjects();
    auto* own = qobject_cast<UserProperty*>(target());
    // Stays true only if there are equivalents and none of them holds a different value: "red"
    // against "red" and "blue" makes it false. Objects that are not user properties do not count.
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
    // Clearing first keeps a repeated call from connecting the same property twice.
    disconnectWidgetFromUserProperties();
    for (ManagedObject* object : watcher()->equivalentObjects()) {
        // backgroundColor() compares these values, so a change in any of them calls for a repaint.
        if (auto* property = qobject_cast<UserProperty*>(object))
            mValueConnections << connect(property, &UserProperty::valueChanged, this, qOverload<>(&QWidget::update));
    }
}

void ValueEntryWidget::disconnectWidgetFromUserProperties()
{
    // Cutting by stored handle leaves other connections between the same objects alone.
    for (const QMetaObject::Connection& connection : mValueConnections)
        disconnect(connection);
    mValueConnections.clear();
}

KeyValueEntryWidget::KeyValueEntryWidget(QWidget* parent)
    : QWidget(parent)
    , mKey(new KeyEntryWidget(this))
    , mValue(new ValueEntryWidget(this))
{
    // Maximum makes the size hint the upper limit, so a layout does not stretch the pair beyond
    // its two entries.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(mKey);
    layout->addWidget(mValue);
    addChild(mKey);
    addChild(mValue);
}
