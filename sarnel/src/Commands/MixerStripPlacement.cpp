/*
 * Sorts mixer strips into sections by kind and works out insert positions from where the sections
 * begin. Everything rests on kindOf, whose enum order is the order of the sections for both
 * grouping and sorting. The insert limits search for the first strip of a kind, so they expect a
 * list that is already in section order.
 */
#include "MixerStripPlacement.h"

#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerStrip.h"
#include "Model/MixerVCA.h"

#include <algorithm>
#include <array>

namespace {

// The values are array indices and sort keys as well as names, so their order matters. NoKind must
// stay last, because it also serves as the number of sections.
enum Kind
{
    Group,
    Return,
    Input,
    VCA,
    NoKind
};

// A null strip gives NoKind, since qobject_cast passes null through.
Kind kindOf(const MixerStrip* strip)
{
    if (qobject_cast<const MixerGroup*>(strip))
        return Group;
    if (qobject_cast<const MixerReturn*>(strip))
        return Return;
    if (qobject_cast<const MixerInput*>(strip))
        return Input;
    if (qobject_cast<const MixerVCA*>(strip))
        return VCA;
    return NoKind;
}

// Without a match the result is the list's size, which callers can use as an end position.
template <typename Predicate> int indexOfFirst(const QList<MixerStrip*>& strips, Predicate&& matches)
{
    int index = 0;
    while (index < strips.size() && !matches(kindOf(strips.at(index))))
        ++index;
    return index;
}

// The key an input bus sorts by is its event's name, which MixerInput::name gives.
QString sortKey(const MixerStrip* strip)
{
    // Folding the case makes "drums" and "Drums" equal keys.
    return strip->name().toCaseFolded();
}

} // namespace

QList<MixerStrip*> mixerStripsOf(const QList<ManagedObject*>& objects)
{
    QList<MixerStrip*> strips;
    for (ManagedObject* object : objects) {
        if (auto* strip = qobject_cast<MixerStrip*>(object))
            strips << strip;
    }
    return strips;
}

int indexOfFirstMixerInput(const QList<MixerStrip*>& strips)
{
    return indexOfFirst(strips, [](Kind kind) { return kind == Input; });
}

int indexOfFirstReturnOrInput(const QList<MixerStrip*>& strips)
{
    return indexOfFirst(strips, [](Kind kind) { return kind == Return || kind == Input; });
}

int indexOfFirstMixerVCA(const QList<MixerStrip*>& strips)
{
    return indexOfFirst(strips, [](Kind kind) { return kind == VCA; });
}

int mixerStripInsertLimit(const QList<MixerStrip*>& strips, const MixerStrip* strip, int wanted)
{
    // Take a list of two groups, a return, an input and a VCA. A return wanted at 0 goes to 2 and
    // one wanted at 5 goes to 3; a group wanted at 4 goes to 2.
    switch (kindOf(strip)) {
    case Group:
        return std::min(wanted, indexOfFirstReturnOrInput(strips));
    case Return:
        return std::max(indexOfFirstReturnOrInput(strips), std::min(wanted, indexOfFirstMixerInput(strips)));
    case Input:
        return std::max(indexOfFirstMixerInput(strips), std::min(wanted, indexOfFirstMixerVCA(strips)));
    case VCA:
        // VCAs form the last section, so only the lower bound matters.
        return std::max(wanted, indexOfFirstMixerVCA(strips));
    case NoKind:
        break;
    }
    return wanted;
}

int mixerStripInsertLimitAtEnd(const QList<MixerStrip*>& strips, const MixerStrip* strip)
{
    // The size is the largest index that can be wanted, so the clamp decides: a group joining the
    // list of five above gets 2.
    return mixerStripInsertLimit(strips, strip, strips.size());
}

QList<MixerStrip*> sortMixerStripsByName(const QList<MixerStrip*>& strips)
{
    // Grouping first drops the strips of no kind, so the comparison below meets real kinds only.
    QList<MixerStrip*> sorted = groupMixerStripsByKind(strips);
    // Stable: sections stay in order and equal names keep their list order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MixerStrip* a, const MixerStrip* b) {
        const Kind kindA = kindOf(a);
        const Kind kindB = kindOf(b);
        if (kindA != kindB)
            return kindA < kindB;
        return sortKey(a) < sortKey(b);
    });
    return sorted;
}

QList<MixerStrip*> groupMixerStripsByKind(const QList<MixerStrip*>& strips)
{
    // One slot for each real kind; NoKind would index past the end, which is why the loop tests
    // for it.
    std::array<QList<MixerStrip*>, NoKind> sections;
    for (MixerStrip* strip : strips) {
        const Kind kind = kindOf(strip);
        if (kind != NoKind)
            sections[kind] << strip;
    }
    QList<MixerStrip*> grouped;
    for (const QList<MixerStrip*>& section : sections)
        grouped << section;
    return grouped;
}
