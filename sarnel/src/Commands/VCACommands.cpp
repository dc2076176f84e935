#include "VCACommands.h"

#include "Framework/MakeUniqueName.h"
#include "Framework/RegExpInputDialog.h"
#include "MixerStripPlacement.h"
#include "Model/Mixer.h"
#include "Model/MixerStrip.h"
#include "Model/MixerVCA.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

bool allSlavesOf(const MixerVCA* vca, const QList<MixerStrip*>& strips)
{
    const QList<MixerStrip*> slaves = vca->slaves();
    return std::all_of(strips.cbegin(), strips.cend(), [&](MixerStrip* strip) { return slaves.contains(strip); });
}

bool allMayJoin(const MixerVCA* vca, const QList<MixerStrip*>& strips)
{
    return std::all_of(strips.cbegin(), strips.cend(), [&](MixerStrip* strip) { return vca->canAddSlave(strip); });
}

QString uniqueVcaName(const Mixer* mixer, const QString& base)
{
    QStringList names;
    for (const MixerVCA* vca : mixer->vcas())
        names << vca->name();
    return makeUniqueName(base, names, QStringLiteral("%1 (%2)"));
}

} // namespace

AssignToVCACommand::AssignToVCACommand(const QList<ManagedObject*>& strips, Mixer* mixer, QObject* parent)
    : SelectionCommand(strips, parent)
    , mMixer(mixer)
{
}

QString AssignToVCACommand::text() const
{
    return QStringLiteral("Assign to VCA");
}

bool AssignToVCACommand::canExecute() const
{
    return mMixer && !objects().isEmpty() && mixerStripsOf(objects()).size() == objects().size();
}

QAction* AssignToVCACommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    const QList<MixerStrip*> strips = mixerStripsOf(objects());
    if (mMixer) {
        for (MixerVCA* vca : mMixer->vcas()) {
            if (!allMayJoin(vca, strips))
                continue;
            QAction* entry = menu->addAction(vca->name());
            entry->setCheckable(true);
            entry->setChecked(allSlavesOf(vca, strips));
            entry->setEnabled(true);
            entry->setData(QVariant::fromValue<QObject*>(vca));
            connect(entry, &QAction::triggered, this, &AssignToVCACommand::executeForSender);
        }
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("New VCA...")), &QAction::triggered, this,
        &AssignToVCACommand::executeForSender);
    return menu->menuAction();
}

void AssignToVCACommand::executeForSender()
{
    if (!mMixer)
        return;
    auto* entry = qobject_cast<QAction*>(sender());
    auto* vca = entry ? qobject_cast<MixerVCA*>(entry->data().value<QObject*>()) : nullptr;
    if (vca)
        toggle(vca);
    else
        assignToNewVca();
}

void AssignToVCACommand::toggle(MixerVCA* vca)
{
    UndoMacroScope macro(QStringLiteral("Assign to VCA"));
    const QList<MixerStrip*> selected = mixerStripsOf(objects());
    const bool remove = allSlavesOf(vca, selected);
    for (MixerStrip* strip : sortMixerStripsByName(selected)) {
        if (remove)
            vca->removeSlave(strip);
        else if (vca->canAddSlave(strip))
            vca->addSlave(strip);
    }
}

void AssignToVCACommand::assignToNewVca()
{
    const QString name = promptForFileName(nullptr, QStringLiteral("Create New VCA"), QStringLiteral("Name:"),
        uniqueVcaName(mMixer, QStringLiteral("New VCA")));
    if (name.isEmpty())
        return;
    UndoMacroScope macro(QStringLiteral("Assign to New VCA"));
    MixerVCA* vca = mMixer->createVca(uniqueVcaName(mMixer, name));
    if (!vca)
        return;
    for (MixerStrip* strip : mixerStripsOf(objects())) {
        if (vca->canAddSlave(strip))
            vca->insertSlave(mixerStripInsertLimitAtEnd(vca->slaves(), strip), strip);
    }
}

DeleteOrRemoveFromVCACommand::DeleteOrRemoveFromVCACommand(
    const QList<ManagedObject*>& objects, const StripVCAPairs& pairs, QObject* parent)
    : SelectionCommand(objects, parent)
    , mPairs(pairs)
{
}

QString DeleteOrRemoveFromVCACommand::text() const
{
    return isRemoveMode() ? QStringLiteral("Remove from VCA") : QStringLiteral("Delete");
}

bool DeleteOrRemoveFromVCACommand::canExecute() const
{
    return isRemoveMode() || allVcas();
}

bool DeleteOrRemoveFromVCACommand::isRemoveMode() const
{
    const QList<MixerStrip*> strips = mixerStripsOf(objects());
    if (objects().isEmpty() || strips.size() != objects().size())
        return false;
    QSet<MixerStrip*> paired;
    for (const auto& pair : mPairs)
        paired.insert(pair.first);
    return QSet<MixerStrip*>(strips.cbegin(), strips.cend()) == paired;
}

bool DeleteOrRemoveFromVCACommand::allVcas() const
{
    return !objects().isEmpty() && std::all_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
        return qobject_cast<MixerVCA*>(object) != nullptr;
    });
}

void DeleteOrRemoveFromVCACommand::doExecute()
{
    UndoMacroScope macro(text());
    if (isRemoveMode()) {
        for (const auto& pair : mPairs)
            pair.second->removeSlave(pair.first);
        return;
    }
    if (!allVcas())
        return;
    for (ManagedObject* vca : objects())
        vca->deleteObject();
}
