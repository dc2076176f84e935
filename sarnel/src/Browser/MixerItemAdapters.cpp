#include "Browser/MixerItemAdapters.h"

#include "AudioBin/ModelHelpers.h"
#include "Browser/BrowserItemAdapter.h"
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

// A strip's row: its name and icon, renamed in place as one undoable step (input buses show
// and search by their event and are not renamed here).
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
        case DetailTextRole:
            if (auto* input = qobject_cast<MixerInput*>(strip())) {
                if (auto* event = qobject_cast<WorkspaceItem*>(input->eventObject()))
                    return event->path();
            }
            return strip()->name();
        default:
            return BrowserItemAdapter::data(column, role);
        }
    }
    bool setData(const QVariant& value, int, int role) override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !(mFlags & Qt::ItemIsEditable))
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

// Selectable, enabled, dragged; editable (2) and taking drops (8) as the kind allows.
constexpr int kSelectableDraggable = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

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
        return new MixerStripItemAdapter(input, "Browser.Icon.MixerInput", kSelectableDraggable, "");
    if (auto* vca = qobject_cast<MixerVCA*>(object))
        return new MixerStripItemAdapter(vca, "Browser.Icon.MixerVCA",
            kSelectableDraggable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled, "Rename VCA");
    return nullptr;
}
