/*
 * Gives each kind of mixer strip the adapter that answers for its browser row. The factory at the
 * end picks the class by the object's run-time type, and callers then work through the
 * BrowserItemAdapter interface. A shared base answers name, icon and flags and writes renames; the
 * kinds pass it their icon key, flags and undo text and override data() only for roles they answer
 * differently. A role that a kind does not handle falls through to the strip base and from there
 * to BrowserItemAdapter.
 */
#include "Browser/MixerItemAdapters.h"

#include "AudioBin/ModelHelpers.h"
#include "Browser/BrowserItemAdapter.h"
#include "Model/Event.h"
#include "Framework/PaintedIcon.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/WorkspaceItem.h"
#include "UndoMacroScope.h"

#include <QIcon>

namespace {

// Selectable, enabled, dragged; editable (2) and taking drops (8) as the kind allows.
constexpr int kSelectableDraggable = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

// A strip's row: its name and icon, renamed in place as one undoable step.
class MixerStripItemAdapter : public BrowserItemAdapter
{
public:
    // The icon key is stored, not the icon: the icon is looked up each time the decoration is
    // asked for.
    MixerStripItemAdapter(MixerStrip* strip, const char* iconKey, int flags, const char* undoText)
        : BrowserItemAdapter(strip)
        , mIconKey(QLatin1String(iconKey))
        , mFlags(flags)
        , mUndoText(QString::fromLatin1(undoText))
    {
    }
    // The cast needs no check because the constructor takes a MixerStrip and hands that same
    // object to the base.
    MixerStrip* strip() const { return static_cast<MixerStrip*>(object()); }

    // The column plays no part in the name and icon, so each column of the row would show the
    // same.
    QVariant data(int column, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return strip()->name();
        case Qt::DecorationRole:
            return styleIcon(mIconKey);
        default:
            return BrowserItemAdapter::data(column, role);
        }
    }
    bool setData(const QVariant& value, int, int role) override
    {
        // Other roles are turned away before the macro is opened, so a refused call touches
        // neither the strip nor the undo history.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return false;
        // The macro must be a named local declared before the change: it stays open until the
        // function returns and so encloses what setName records.
        UndoMacroScope macro(mUndoText);
        strip()->setName(value.toString());
        return true;
    }
    Qt::ItemFlags flags() const override { return Qt::ItemFlags(mFlags); }

private:
    QString mIconKey;
    int mFlags;
    QString mUndoText;
};

// A group bus's row, searched by its path through the groups.
class MixerGroupItemAdapter : public MixerStripItemAdapter
{
public:
    explicit MixerGroupItemAdapter(MixerGroup* group)
        : MixerStripItemAdapter(group, "Browser.Icon.MixerGroup",
            kSelectableDraggable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled, "Rename Group Bus")
    {
    }
    QVariant data(int column, int role) const override
    {
        // The search path belongs to MixerBus, so the strip has to be cast; this holds because the
        // constructor accepts only a MixerGroup. VCAs have no such case and get their search text
        // from the base adapter.
        if (role == SearchTextRole)
            return static_cast<MixerBus*>(strip())->cachedSearchPath();
        return MixerStripItemAdapter::data(column, role);
    }
};

// A return bus's row, searched by its path.
class MixerReturnItemAdapter : public MixerStripItemAdapter
{
public:
    explicit MixerReturnItemAdapter(MixerReturn* ret)
        : MixerStripItemAdapter(ret, "Browser.Icon.MixerReturn", kSelectableDraggable | Qt::ItemIsEditable, "Rename Return Bus")
    {
    }
    QVariant data(int column, int role) const override
    {
        if (role == SearchTextRole)
            return static_cast<MixerBus*>(strip())->cachedSearchPath();
        return MixerStripItemAdapter::data(column, role);
    }
};

// A VCA's row.
class MixerVCAItemAdapter : public MixerStripItemAdapter
{
public:
    explicit MixerVCAItemAdapter(MixerVCA* vca)
        : MixerStripItemAdapter(
            vca, "Browser.Icon.MixerVCA", kSelectableDraggable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled, "Rename VCA")
    {
    }
};

// An event's input bus shows its event: the event's path and name, the event's icon, filter
// flags and badges (but #default), and a rename renames the event. Without event it is empty.
class MixerInputItemAdapter : public MixerStripItemAdapter
{
public:
    explicit MixerInputItemAdapter(MixerInput* input)
        : MixerStripItemAdapter(input, "Browser.Icon.Event", kSelectableDraggable, "Rename Event")
    {
    }
    QVariant data(int column, int role) const override
    {
        // The event is looked up on each call, so the adapter holds no pointer to it. The result
        // is null when the input has no event; the name and badge cases pass that null on, so both
        // helpers have to accept it.
        const auto* event = qobject_cast<const Event*>(static_cast<MixerInput*>(strip())->eventObject());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return pathWithName(event);
        case FilterFlagsRole:
            // Without an event the flags are a valid number with no bit set, not an invalid
            // variant.
            return event ? eventData(event, role, false) : QVariant(0);
        case BadgeRole:
            return eventData(event, role, false);
        case SearchTextRole:
            return static_cast<MixerBus*>(strip())->cachedSearchPath();
        default:
            return MixerStripItemAdapter::data(column, role);
        }
    }
};

} // namespace

// The casts accept subclasses, and a null object fails them all and yields null. Each call makes a
// new adapter that nothing here keeps, so it belongs to the caller.
BrowserItemAdapter* createMixerItemAdapter(ManagedObject* object)
{
    // The master is ruled out first, so it gets no row whatever the later casts would say of it.
    if (qobject_cast<MixerMaster*>(object))
        return nullptr;
    if (auto* group = qobject_cast<MixerGroup*>(object))
        return new MixerGroupItemAdapter(group);
    if (auto* ret = qobject_cast<MixerReturn*>(object))
        return new MixerReturnItemAdapter(ret);
    if (auto* input = qobject_cast<MixerInput*>(object))
        return new MixerInputItemAdapter(input);
    if (auto* vca = qobject_cast<MixerVCA*>(object))
        return new MixerVCAItemAdapter(vca);
    return nullptr;
}
