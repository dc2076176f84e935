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
    MixerStripItemAdapter(MixerStrip* strip, const char* iconKey, int flags, const char* undoText)
        : BrowserItemAdapter(strip)
        , mIconKey(QLatin1String(iconKey))
        , mFlags(flags)
        , mUndoText(QString::fromLatin1(undoText))
    {
    }
    MixerStrip* strip() const { return static_cast<MixerStrip*>(object()); }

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
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return false;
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
        const auto* event = qobject_cast<const Event*>(static_cast<MixerInput*>(strip())->eventObject());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return pathWithName(event);
        case FilterFlagsRole:
            return event ? eventData(event, role, false) : QVariant(0);
        case BadgeRole:
            return eventData(event, role, false);
        default:
            return MixerStripItemAdapter::data(column, role);
        }
    }
};

} // namespace

BrowserItemAdapter* createMixerItemAdapter(ManagedObject* object)
{
    if (qobject_cast<MixerMaster*>(object))
        return nullptr;
    if (auto* group = qobject_cast<MixerGroup*>(object))
        return new MixerStripItemAdapter(group, "Browser.Icon.MixerGroup",
            kSelectableDraggable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled, "Rename Group Bus");
    if (auto* ret = qobject_cast<MixerReturn*>(object))
        return new MixerStripItemAdapter(
            ret, "Browser.Icon.MixerReturn", kSelectableDraggable | Qt::ItemIsEditable, "Rename Return Bus");
    if (auto* input = qobject_cast<MixerInput*>(object))
        return new MixerInputItemAdapter(input);
    if (auto* vca = qobject_cast<MixerVCA*>(object))
        return new MixerStripItemAdapter(vca, "Browser.Icon.MixerVCA",
            kSelectableDraggable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled, "Rename VCA");
    return nullptr;
}
