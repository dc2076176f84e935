/*
 * Builds the built-in layout of a control surface: a tree of binding groups filled with bindings
 * that join device controls to model values and actions. buildLayout runs from the constructor and
 * makes the object lists, the scroll offsets and the link groups, then the group tree, the
 * per-strip bindings and the device-wide ones, and activates the tree last. Each stage looks up
 * what earlier ones registered, by label, offset name or group path, so the order is fixed and the
 * names must match exactly. Changing mode means activating another group, not making new bindings.
 */
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/ControlSurfaceViewDelegateObjectList.h"
#include "ControlSurfaces/LayoutBindingDelegates.h"
#include "ControlSurfaces/LinkGroup.h"
#include "ControlSurfaces/MeteringBindingDelegate.h"
#include "ControlSurfaces/ParameterBindingDelegate.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "ControlSurfaces/SelectionBindingDelegate.h"
#include "ControlSurfaces/StringBindingDelegate.h"
#include "WorkspaceWindowEvent.h"

#include <array>

using namespace ControlSurfaceControlId;

// The root group is created before buildLayout runs because the whole tree hangs off it. The
// device arrives as a plain QObject and is cast back to ControlSurfaceDevice wherever it is used.
ControlSurfaceDefaultBindings::ControlSurfaceDefaultBindings(QObject* surface, QObject* device, QObject* parent)
    : QObject(parent)
    , mSurface(surface)
    , mDevice(device)
    , mRootGroup(new ControlSurfaceBindingGroup(QStringLiteral("root"), this))
{
    buildLayout();
}

QList<ControlSurfaceBinding*> ControlSurfaceDefaultBindings::allBindings() const
{
    return mRootGroup->allBindings();
}

// Walks down from the root one name at a time and returns nullptr as soon as a name has no match.
// The root's own name is not part of a path: "rootValid/strip/track" looks for rootValid among the
// root's children, then for strip, then for track. An empty path returns the root itself. Names
// need to be unique only among siblings, which is why rootValid/strip/track and
// rootValid/scrub/track can both exist.
ControlSurfaceBindingGroup* ControlSurfaceDefaultBindings::group(const QString& path) const
{
    ControlSurfaceBindingGroup* at = mRootGroup;
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        ControlSurfaceBindingGroup* found = nullptr;
        for (ControlSurfaceBindingGroup* child : at->childGroups()) {
            if (child->name() == name) {
                found = child;
                break;
            }
        }
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

// Pairs an assignment with a delegate, hands the delegate the device's edit state and makes it a
// child of the new binding, so that it is destroyed together with the binding. Callers can
// therefore pass a freshly made delegate and keep no pointer to it, but must not pass the same
// delegate twice.
void ControlSurfaceDefaultBindings::addBindingTo(ControlSurfaceBindingGroup* group, QObject* assignment,
                                                 ControlSurfaceBindingDelegate* delegate)
{
    auto* device = qobject_cast<ControlSurfaceDevice*>(mDevice);
    auto* binding = new ControlSurfaceBinding(qobject_cast<ControlSurfaceAssignment*>(assignment), delegate);
    delegate->setEditState(device ? device->editState() : nullptr);
    delegate->setParent(binding);
    group->addBinding(binding);
}

// For controls that exist once on the device; controls repeated per strip go through
// bindStripControl. It requires mDevice to be a ControlSurfaceDevice, which buildLayout checks
// before it makes any binding.
void ControlSurfaceDefaultBindings::addBinding(ControlSurfaceBindingGroup* group, int id,
                                               ControlSurfaceBindingDelegate* delegate)
{
    addBindingTo(group, qobject_cast<ControlSurfaceDevice*>(mDevice)->assignment(id), delegate);
}

// Binds one control of one strip. A fader or pot driven by a property also gets two companions on
// the same link: the reference value on FaderReference or PotReference, and a reset on FaderButton
// or PotButton. A pot with a property delegate on strip 2 thus yields bindings for PotReference,
// PotButton and Pot, in that order and all for strip 2. Other controls, and delegates without a
// link, yield just the one binding.
void ControlSurfaceDefaultBindings::bindStripControl(ControlSurfaceBindingGroup* group, int id, int strip,
                                                     ControlSurfaceBindingDelegate* delegate)
{
    auto* device = qobject_cast<ControlSurfaceDevice*>(mDevice);
    auto* panner = qobject_cast<PannerBindingDelegate*>(delegate);
    // Stays null for delegates that are neither property nor panner delegates, and a null link
    // rules out the companions.
    PropertyLink* link = nullptr;
    if (auto* property = qobject_cast<PropertyBindingDelegate*>(delegate))
        link = property->link();
    else if (panner)
        link = panner->outerLink();
    if (link && (id == Fader || id == Pot)) {
        ControlSurfaceBindingDelegate* reference = new PropertyReferenceValueBindingDelegate(link);
        ControlSurfaceBindingDelegate* reset = new PropertyResetBindingDelegate(link);
        // The companions of a panner are wrapped in a panner delegate as well, so the control, its
        // reference and its reset all go through the same kind of wrapper.
        if (panner) {
            reference = new PannerBindingDelegate(static_cast<PropertyBindingDelegate*>(reference));
            reset = new PannerBindingDelegate(static_cast<PropertyBindingDelegate*>(reset));
        }
        // The recursion ends after one level, because the companion ids are neither Fader nor Pot.
        bindStripControl(group, id == Fader ? FaderReference : PotReference, strip, reference);
        bindStripControl(group, id == Fader ? FaderButton : PotButton, strip, reset);
    }
    addBindingTo(group, device->stripAssignment(id, strip), delegate);
}

void ControlSurfaceDefaultBindings::buildLayout()
{
    auto* device = qobject_cast<ControlSurfaceDevice*>(mDevice);
    // Without a device there is no edit state and no assignment to bind to, so the tree stays a
    // bare root, which is still activated. In that case group() finds nothing but the root.
    if (!device) {
        mRootGroup->activateTree();
        return;
    }
    ControlSurfaceEditState* state = device->editState();
    const int strips = state->stripCount;

    const QStringList listLabels{"emptyList",         "stripsList",         "parameterInViewList",
                                 "masterBusList",     "workspaceList",      "editorContextList",
                                 "selectionModelList", "currentObjectList", "graphicsViewList"};
    mObjectLists.insert("emptyList", new LinkGroupObjectsList(this));
    mObjectLists.insert("stripsList", new StripsObjectList(this));
    mObjectLists.insert("parameterInViewList", new CurrentParameterObjectList(this));
    mObjectLists.insert("masterBusList", new MasterBusObjectList(this));
    mObjectLists.insert("workspaceList", new WorkspaceObjectList(this));
    mObjectLists.insert("editorContextList", new EditorContextObjectList(this));
    mObjectLists.insert("selectionModelList", new SelectionModelObjectList(this));
    mObjectLists.insert("currentObjectList", new CurrentObjectList(this));
    mObjectLists.insert("graphicsViewList", new GraphicsViewObjectList(this));
    // value() gives a null pointer for a label that was not inserted above, so the label list and
    // the inserts must be kept in step.
    for (const QString& label : listLabels)
        mObjectLists.value(label)->setObjectName(label);

    // The flag and the offsets are registered in the edit state by name. The later stages fetch
    // them again by the same strings, so a rename has to be made in every place.
    EditStateFlag* flip = state->createFlag(QStringLiteral("stripsFlip"));
    // The fixed offset for link groups that do not scroll in one or both directions. It is only
    // handed to link groups here and no button is bound to it.
    mZero = new LinkGroupOffset(this);
    LinkGroupOffset* stripIndex = state->createOffset(QStringLiteral("stripIndex"), strips, true);
    LinkGroupOffset* effectIndex = state->createOffset(QStringLiteral("effectIndex"), strips, true);
    // Effects use separate offsets: effectIndex scrolls the list of effects, effectCurrentIndex
    // tells which effect has been picked, and effectPropertyIndex scrolls through the properties
    // of that effect.
    LinkGroupOffset* effectCurrentIndex = state->createOffset(QStringLiteral("effectCurrentIndex"), 1, false);
    LinkGroupOffset* effectPropertyIndex = state->createOffset(QStringLiteral("effectPropertyIndex"), strips, true);
    LinkGroupOffset* sendsIndex = state->createOffset(QStringLiteral("sendsIndex"), strips, true);
    LinkGroupOffset* eqIndex = state->createOffset(QStringLiteral("eqIndex"), 1, true);
    LinkGroupOffset* parameterIndex = state->createOffset(QStringLiteral("parameterIndex"), strips, true);

    // Gives the group its label as object name and registers it under that same label, which the
    // later stages pass to linkGroup().
    auto add = [this](const QString& label, LinkGroup* group) {
        group->setObjectName(label);
        mLinkGroups.insert(label, group);
    };
    auto list = [this](const char* label) { return mObjectLists.value(QLatin1String(label)); };
    add("emptyLinks", new LinkGroup(list("emptyList"), mZero, mZero, this));
    add("workspaceLinks", new LinkGroup(list("workspaceList"), mZero, mZero, this));
    add("editorContextLinks", new LinkGroup(list("editorContextList"), mZero, mZero, this));
    add("selectionModelLinks", new LinkGroup(list("selectionModelList"), mZero, mZero, this));
    add("graphicsViewLinks", new LinkGroup(list("graphicsViewList"), mZero, mZero, this));
    // These two groups share the strips list and stripIndex, so they scroll together. That keeps
    // the Select and Current buttons, which use stripObjectLinks, in step with the fader and the
    // names beside them, which use stripLinks.
    add("stripObjectLinks", new LinkGroup(list("stripsList"), stripIndex, mZero, this));
    add("stripLinks", new StripLinkGroup(list("stripsList"), stripIndex, mZero, this));
    // Built on the current object instead of a strip position, so the title texts that take their
    // name from it do not change when the strips scroll.
    add("currentStripLinks", new StripLinkGroup(list("currentObjectList"), mZero, mZero, this));
    add("masterLinks", new StripLinkGroup(list("masterBusList"), mZero, mZero, this));
    add("effectLinks", new EffectLinkGroup(list("currentObjectList"), effectIndex, mZero, this));
    add("effectPropertyLinks",
        new EffectPropertyLinkGroup(list("currentObjectList"), effectCurrentIndex, effectPropertyIndex, this));
    add("sendLinks", new SendsLinkGroup(list("currentObjectList"), sendsIndex, mZero, this));
    add("eqLinks", new EqLinkGroup(list("currentObjectList"), eqIndex, mZero, this));
    // Both parameter groups read the same list. parameterLinks scrolls with parameterIndex across
    // the strips, while parameterInViewLinks is held at mZero, so the transport buttons and the
    // jog wheel keep their parameter while the strips scroll.
    add("parameterLinks", new ParameterLinkGroup(list("parameterInViewList"), parameterIndex, mZero, this));
    add("parameterInViewLinks", new LinkGroup(list("parameterInViewList"), mZero, mZero, this));

    new ControlSurfaceFlipEdit(flip, this, device, this);

    // The groups have to exist before the two stages below, which reach them by path. The link
    // groups have to exist before this call, because buildGroups attaches validators to them.
    buildGroups(device);
    for (int strip = 0; strip < strips; ++strip)
        buildStrip(device, strip);
    buildDeviceWide(device);
    // Activation comes last, once the groups, their starting selections, the validators and the
    // bindings are all in place.
    mRootGroup->activateTree();
}

// Sets up the tree so that alternatives are siblings, with selectChild picking the one to start
// with. The children of rootValid are not alternatives: strip, navigation, scrub and metering
// serve different controls side by side, so none of them is selected over the others. The strings
// given to addGroup are the path parts that group() matches, so renaming one means changing the
// paths in buildStrip and buildDeviceWide too.
void ControlSurfaceDefaultBindings::buildGroups(ControlSurfaceDevice* device)
{
    ControlSurfaceBindingGroup* root = mRootGroup;
    ControlSurfaceBindingGroup* rootInvalid = root->addGroup(QStringLiteral("rootInvalid"));
    ControlSurfaceBindingGroup* rootValid = root->addGroup(QStringLiteral("rootValid"));
    ControlSurfaceBindingGroup* strip = rootValid->addGroup(QStringLiteral("strip"));
    ControlSurfaceBindingGroup* navigation = rootValid->addGroup(QStringLiteral("navigation"));
    ControlSurfaceBindingGroup* scrub = rootValid->addGroup(QStringLiteral("scrub"));
    ControlSurfaceBindingGroup* metering = rootValid->addGroup(QStringLiteral("metering"));

    ControlSurfaceBindingGroup* track = strip->addGroup(QStringLiteral("track"));
    ControlSurfaceBindingGroup* pan = strip->addGroup(QStringLiteral("pan"));
    ControlSurfaceBindingGroup* effect = strip->addGroup(QStringLiteral("effect"));
    ControlSurfaceBindingGroup* parameter = strip->addGroup(QStringLiteral("parameter"));
    ControlSurfaceBindingGroup* send = strip->addGroup(QStringLiteral("send"));
    ControlSurfaceBindingGroup* eq = strip->addGroup(QStringLiteral("eq"));
    strip->selectChild(track);

    ControlSurfaceBindingGroup* panDirection = pan->addGroup(QStringLiteral("panDirection"));
    pan->addGroup(QStringLiteral("panExtent"));
    pan->addGroup(QStringLiteral("panLfe"));
    pan->selectChild(panDirection);

    ControlSurfaceBindingGroup* effectInvalid = effect->addGroup(QStringLiteral("effectInvalid"));
    ControlSurfaceBindingGroup* effectValid = effect->addGroup(QStringLiteral("effectValid"));
    // Starts on the invalid child, so the branch does not count on an effect being there until the
    // validator below switches it. The parameter and eq branches do the same.
    effect->selectChild(effectInvalid);
    ControlSurfaceBindingGroup* effectSelect = effectValid->addGroup(QStringLiteral("effectSelect"));
    ControlSurfaceBindingGroup* effectProperties = effectValid->addGroup(QStringLiteral("effectProperties"));
    effectValid->selectChild(effectSelect);

    ControlSurfaceBindingGroup* parameterInvalid = parameter->addGroup(QStringLiteral("parameterInvalid"));
    ControlSurfaceBindingGroup* parameterValid = parameter->addGroup(QStringLiteral("parameterValid"));
    parameter->selectChild(parameterInvalid);
    ControlSurfaceBindingGroup* parameterValue = parameterValid->addGroup(QStringLiteral("parameterValue"));
    ControlSurfaceBindingGroup* parameterSelect = parameterValid->addGroup(QStringLiteral("parameterSelect"));
    parameterValid->selectChild(parameterValue);

    ControlSurfaceBindingGroup* sendValid = send->addGroup(QStringLiteral("sendValid"));
    ControlSurfaceBindingGroup* sendInvalid = send->addGroup(QStringLiteral("sendInvalid"));
    send->selectChild(sendValid);
    ControlSurfaceBindingGroup* sendValue = sendValid->addGroup(QStringLiteral("sendValue"));
    sendValid->selectChild(sendValue);

    ControlSurfaceBindingGroup* eqInvalid = eq->addGroup(QStringLiteral("eqInvalid"));
    ControlSurfaceBindingGroup* eqValid = eq->addGroup(QStringLiteral("eqValid"));
    eq->selectChild(eqInvalid);
    ControlSurfaceBindingGroup* eqValue = eqValid->addGroup(QStringLiteral("eqValue"));
    eqValid->selectChild(eqValue);

    // The scroll group holds one subgroup for each kind of content the strips can show, and window
    // is the alternative reached with the Navigation button. Another group called scroll sits
    // under scrub; only the full path tells them apart.
    ControlSurfaceBindingGroup* navScroll = navigation->addGroup(QStringLiteral("scroll"));
    navigation->addGroup(QStringLiteral("window"));
    navigation->selectChild(navScroll);
    ControlSurfaceBindingGroup* navWindow = navScroll->addGroup(QStringLiteral("navWindow"));
    ControlSurfaceBindingGroup* navEffects = navScroll->addGroup(QStringLiteral("navEffects"));
    ControlSurfaceBindingGroup* navProperties = navScroll->addGroup(QStringLiteral("navProperties"));
    ControlSurfaceBindingGroup* navEqs = navScroll->addGroup(QStringLiteral("navEqs"));
    ControlSurfaceBindingGroup* navParameters = navScroll->addGroup(QStringLiteral("navParameters"));
    ControlSurfaceBindingGroup* navSends = navScroll->addGroup(QStringLiteral("navSends"));
    navScroll->selectChild(navWindow);

    ControlSurfaceBindingGroup* scrubScroll = scrub->addGroup(QStringLiteral("scroll"));
    scrub->addGroup(QStringLiteral("track"));
    scrub->selectChild(scrubScroll);
    ControlSurfaceBindingGroup* scrollValid = scrubScroll->addGroup(QStringLiteral("scrollValid"));
    ControlSurfaceBindingGroup* scrollInvalid = scrubScroll->addGroup(QStringLiteral("scrollInvalid"));
    scrubScroll->selectChild(scrollValid);

    ControlSurfaceBindingGroup* enabled = metering->addGroup(QStringLiteral("enabled"));
    ControlSurfaceBindingGroup* disabled = metering->addGroup(QStringLiteral("disabled"));
    // The device decides the starting state of metering. Afterwards the MeteringMode button cycles
    // between the same two groups.
    metering->selectChild(device->startsWithMeteringDisabled() ? disabled : enabled);
    // The root starts on the group without strip bindings; the stripLinks validator below pairs it
    // with rootValid.
    root->selectChild(rootInvalid);

    // Choosing an effect opens its properties.
    connect(device->editState()->offset(QStringLiteral("effectCurrentIndex")), &LinkGroupOffset::offsetChanged,
            effectProperties, &ControlSurfaceBindingGroup::activate);

    // The cursor keys act on what the strips show.
    new ControlSurfaceBindingGroupDependency(navWindow, {track, pan}, this);
    // The effect list and the properties of an effect have separate entries because the cursor
    // keys move different offsets there, effectIndex in one and effectPropertyIndex in the other.
    // One entry can also serve several groups, as navParameters does for parameterValue and
    // parameterSelect.
    new ControlSurfaceBindingGroupDependency(navEffects, {effectSelect}, this);
    new ControlSurfaceBindingGroupDependency(navProperties, {effectProperties}, this);
    new ControlSurfaceBindingGroupDependency(navEqs, {eqValue}, this);
    new ControlSurfaceBindingGroupDependency(navParameters, {parameterValue, parameterSelect}, this);
    new ControlSurfaceBindingGroupDependency(navSends, {sendValue}, this);

    using V = LinkGroupValidator;
    // Each validator ties a link group to two groups, the valid one first. They nest: the
    // stripLinks validator decides between rootInvalid and the whole of rootValid, and the others
    // decide only about branches inside rootValid.
    new V(linkGroup("stripLinks"), rootValid, rootInvalid, V::PropertyLinks, V::BothWays, this);
    new V(linkGroup("effectLinks"), effectValid, effectInvalid, V::ObjectLinks, V::BothWays, this);
    // The only validator limited to ToInvalidOnly. Having properties to show must not open
    // effectProperties by itself, since the user would then be pulled out of the effect list; the
    // way in is the effectCurrentIndex connection above.
    new V(linkGroup("effectPropertyLinks"), effectProperties, effectSelect, V::PropertyLinks, V::ToInvalidOnly, this);
    new V(linkGroup("parameterLinks"), parameterValid, parameterInvalid, V::PropertyLinks, V::BothWays, this);
    new V(linkGroup("eqLinks"), eqValid, eqInvalid, V::PropertyLinks, V::BothWays, this);
    new V(linkGroup("sendLinks"), sendValid, sendInvalid, V::PropertyLinks, V::BothWays, this);
    // Settles what the jog wheel does in scroll mode: scrollValid scrubs the parameter in view,
    // scrollInvalid hands the wheel to the graphics view.
    new V(linkGroup("parameterInViewLinks"), scrollValid, scrollInvalid, V::ObjectLinks, V::BothWays, this);

    // The mode display gets two characters per group. Effect, parameter, send and eq carry their
    // text on the outer group, so it is the same for their valid and invalid children, while pan
    // has a text for each of its three sub-modes. The text for rootInvalid is two blanks.
    const std::pair<ControlSurfaceBindingGroup*, const char*> modeTexts[] = {
        {rootInvalid, "  "}, {track, "TR"}, {panDirection, "PN"}, {group("rootValid/strip/pan/panExtent"), "PE"},
        {group("rootValid/strip/pan/panLfe"), "LF"}, {effect, "EF"}, {parameter, "PR"}, {send, "SN"}, {eq, "EQ"}};
    for (const auto& [modeGroup, text] : modeTexts)
        addBinding(modeGroup, AssignmentText, new StringBindingDelegate(QString::fromLatin1(text)));
}

// Makes the bindings of one strip position. The index i runs from 0 to stripCount - 1 and picks
// both the control on the device and the link within each link group. It is a position on the
// surface, not a fixed mixer strip, because stripLinks scrolls with stripIndex. One control is
// bound in several groups, the pot for instance in every strip mode, and the active group decides
// which of those bindings counts.
void ControlSurfaceDefaultBindings::buildStrip(ControlSurfaceDevice* device, int i)
{
    Q_UNUSED(device);
    LinkGroup* stripLinks = linkGroup("stripLinks");
    LinkGroup* selectionModelLinks = linkGroup("selectionModelLinks");
    LinkGroup* stripObjectLinks = linkGroup("stripObjectLinks");
    LinkGroup* effectLinks = linkGroup("effectLinks");
    LinkGroup* effectPropertyLinks = linkGroup("effectPropertyLinks");
    LinkGroup* sendLinks = linkGroup("sendLinks");
    LinkGroup* eqLinks = linkGroup("eqLinks");
    LinkGroup* parameterLinks = linkGroup("parameterLinks");
    LinkGroup* editorContextLinks = linkGroup("editorContextLinks");
    ControlSurfaceEditState* state = device->editState();

    ControlSurfaceBindingGroup* rootInvalid = group("rootInvalid");
    ControlSurfaceBindingGroup* strip = group("rootValid/strip");
    ControlSurfaceBindingGroup* track = group("rootValid/strip/track");

    // Placed on the root group because no mode gives this light a value of its own.
    bindStripControl(mRootGroup, PotCenterLight, i, new NullBindingDelegate);
    // These controls get their real bindings below rootValid, so rootInvalid gives each of them a
    // null delegate as the counterpart.
    for (int id : {Fader, MeterEnable, MeterLevel, MeterSignal, Pot, UpperPopupText, LowerPopupText, UpperText, LowerText})
        bindStripControl(rootInvalid, id, i, new NullBindingDelegate);
    // The valid sibling of each of these groups is where the pot is bound, and the strip group
    // binds no pot itself. Without these entries the pot would have no binding in a branch that
    // has nothing to edit.
    for (const char* invalid : {"rootValid/strip/effect/effectInvalid", "rootValid/strip/parameter/parameterInvalid",
                                "rootValid/strip/eq/eqInvalid", "rootValid/strip/send/sendInvalid"})
        bindStripControl(group(QLatin1String(invalid)), Pot, i, new NullBindingDelegate);

    // Bindings on the strip group hold in every strip mode, while those on track and its siblings
    // change with the mode. Solo, mute and the fader therefore keep their function while the pot
    // turns to pan, effects or sends.
    bindStripControl(strip, Solo, i, new PropertyToggleBindingDelegate(stripLinks->directPropertyLink(i, "isSoloed")));
    bindStripControl(strip, Mute, i, new PropertyToggleBindingDelegate(stripLinks->directPropertyLink(i, "isMuted")));
    bindStripControl(strip, FadedOut, i,
                     new PropertyToggleBindingDelegate(stripLinks->directPropertyLink(i, "isFadedOut")));
    // Select and Current share this link and the same object link; they differ only in the state
    // their delegate stands for, Selected or CurrentOfSeveral.
    SelectionModelLink* selection = selectionModelLinks->selectionModelLink();
    bindStripControl(strip, Select, i,
                     new SelectionBindingDelegate(selection, stripObjectLinks->objectLink(i),
                                                  SelectionBindingDelegate::Selected));
    bindStripControl(strip, Current, i,
                     new SelectionBindingDelegate(selection, stripObjectLinks->objectLink(i),
                                                  SelectionBindingDelegate::CurrentOfSeveral));
    bindStripControl(strip, UpperPopupText, i,
                     new DisplayablePropertyBindingDelegate(stripLinks->directPropertyLink(i, "name")));
    bindStripControl(strip, LowerPopupText, i,
                     new DisplayablePropertyBindingDelegate(stripLinks->directPropertyLink(i, "volume")));
    // As a Fader with a property delegate, this call also makes the FaderReference and FaderButton
    // bindings of the strip.
    bindStripControl(strip, Fader, i, new PropertyBindingDelegate(stripLinks->directPropertyLink(i, "volume")));
    bindStripControl(track, UpperText, i,
                     new DisplayablePropertyBindingDelegate(stripLinks->directPropertyLink(i, "name")));
    // In track mode the pot drives the same property as the fader, and bindStripControl gives it
    // its own PotReference and PotButton.
    bindStripControl(track, Pot, i, new PropertyBindingDelegate(stripLinks->directPropertyLink(i, "volume")));
    bindStripControl(track, LowerText, i,
                     new DisplayablePropertyBindingDelegate(stripLinks->directPropertyLink(i, "volume")));
    bindStripControl(strip, FaderTouch, i, new ActionCounterBindingDelegate);
    bindStripControl(group("rootValid/metering/enabled"), MeterEnable, i,
                     new MeteringEnabledBindingDelegate(stripLinks->objectLink(i)));
    // Metering is turned off by swapping groups: the same delegate is bound here to a link from
    // emptyLinks instead of this strip's object. Index 0 serves every strip, since the link does
    // not depend on the strip.
    bindStripControl(group("rootValid/metering/disabled"), MeterEnable, i,
                     new MeteringEnabledBindingDelegate(linkGroup("emptyLinks")->objectLink(0)));
    bindStripControl(strip, MeterLevel, i, new MeteringLevelBindingDelegate(stripLinks->objectLink(i)));
    bindStripControl(strip, MeterSignal, i, new MeteringLevelBindingDelegate(stripLinks->objectLink(i)));

    const std::pair<const char*, const char*> panModes[] = {{"rootValid/strip/pan/panDirection", "surroundPanDirection"},
                                                            {"rootValid/strip/pan/panExtent", "surroundPanExtent"},
                                                            {"rootValid/strip/pan/panLfe", "surroundLFELevel"}};
    // The three pan modes differ only in the property they edit. In panExtent, for example, the
    // pot and the lower text work on surroundPanExtent, while the upper text still shows the strip
    // name. The pot's link is read through the panner's outerLink, so its reference and reset come
    // out wrapped in the same way.
    for (const auto& [path, property] : panModes) {
        ControlSurfaceBindingGroup* mode = group(QLatin1String(path));
        bindStripControl(mode, UpperText, i,
                         new DisplayablePropertyBindingDelegate(stripLinks->directPropertyLink(i, "name")));
        bindStripControl(mode, Pot, i,
                         new PannerBindingDelegate(new PropertyBindingDelegate(stripLinks->directPropertyLink(i, property))));
        bindStripControl(mode, LowerText, i,
                         new PannerBindingDelegate(
                             new DisplayablePannerBindingDelegate(stripLinks->directPropertyLink(i, property))));
    }

    ControlSurfaceBindingGroup* effectSelect = group("rootValid/strip/effect/effectValid/effectSelect");
    // Turning the pot has no function while an effect is being chosen. A null delegate carries no
    // link, so bindStripControl derives no reset from it and PotButton stays free for the choice
    // below.
    bindStripControl(effectSelect, Pot, i, new NullBindingDelegate);
    // Ties the press to effectCurrentIndex through the effect at this position. When that offset
    // changes, the connection made in buildGroups activates effectProperties.
    bindStripControl(effectSelect, PotButton, i,
                     new EditStateOffsetIndexBindingDelegate(effectLinks->objectLink(i),
                                                             state->offset(QStringLiteral("effectCurrentIndex"))));
    bindStripControl(effectSelect, LowerText, i,
                     new DisplayablePropertyBindingDelegate(effectLinks->directPropertyLink(i, "uiName")));

    ControlSurfaceBindingGroup* effectProperties = group("rootValid/strip/effect/effectValid/effectProperties");
    // The upper text takes the displayName of the property at position i, while the pot and the
    // lower text use the value link of the same position, so that label and value belong together.
    bindStripControl(effectProperties, UpperText, i,
                     new DisplayablePropertyBindingDelegate(effectPropertyLinks->relativePropertyLink(0, i, "displayName")));
    bindStripControl(effectProperties, Pot, i, new PropertyBindingDelegate(effectPropertyLinks->valuePropertyLink(i)));
    bindStripControl(effectProperties, PotButton, i,
                     new PropertyResetBindingDelegate(effectPropertyLinks->valuePropertyLink(i)));
    bindStripControl(effectProperties, LowerText, i,
                     new DisplayablePropertyBindingDelegate(effectPropertyLinks->valuePropertyLink(i)));

    ControlSurfaceBindingGroup* sendValue = group("rootValid/strip/send/sendValid/sendValue");
    // With the extra displayName argument the upper text gets the label of the level property; the
    // lower text, without that argument, shows the level itself.
    bindStripControl(sendValue, UpperText, i,
                     new DisplayablePropertyBindingDelegate(sendLinks->directPropertyLink(i, "level", "displayName")));
    bindStripControl(sendValue, Pot, i, new PropertyBindingDelegate(sendLinks->directPropertyLink(i, "level")));
    bindStripControl(sendValue, PotButton, i, new PropertyResetBindingDelegate(sendLinks->directPropertyLink(i, "level")));
    bindStripControl(sendValue, LowerText, i,
                     new DisplayablePropertyBindingDelegate(sendLinks->directPropertyLink(i, "level")));

    ControlSurfaceBindingGroup* eqValue = group("rootValid/strip/eq/eqValid/eqValue");
    // Here i runs over the properties of one EQ, unlike the send mode, where each position is a
    // send of its own. The cursor keys change the EQ through eqIndex.
    bindStripControl(eqValue, UpperText, i,
                     new DisplayablePropertyBindingDelegate(eqLinks->relativePropertyLink(0, i, "displayName")));
    bindStripControl(eqValue, Pot, i, new PropertyBindingDelegate(eqLinks->valuePropertyLink(i)));
    bindStripControl(eqValue, PotButton, i, new PropertyResetBindingDelegate(eqLinks->valuePropertyLink(i)));
    bindStripControl(eqValue, LowerText, i, new DisplayablePropertyBindingDelegate(eqLinks->valuePropertyLink(i)));

    ControlSurfaceBindingGroup* parameterValue = group("rootValid/strip/parameter/parameterValid/parameterValue");
    bindStripControl(parameterValue, UpperText, i,
                     new DisplayablePropertyBindingDelegate(parameterLinks->directPropertyLink(i, "name")));
    // A parameter is edited through its cursorPosition, which the lower text shows as well.
    bindStripControl(parameterValue, Pot, i,
                     new PropertyBindingDelegate(parameterLinks->directPropertyLink(i, "cursorPosition")));
    bindStripControl(parameterValue, PotButton, i,
                     new PropertyResetBindingDelegate(parameterLinks->directPropertyLink(i, "cursorPosition")));
    bindStripControl(parameterValue, LowerText, i,
                     new DisplayablePropertyBindingDelegate(parameterLinks->directPropertyLink(i, "cursorPosition")));

    ControlSurfaceBindingGroup* parameterSelect = group("rootValid/strip/parameter/parameterValid/parameterSelect");
    bindStripControl(parameterSelect, UpperText, i,
                     new DisplayablePropertyBindingDelegate(parameterLinks->directPropertyLink(i, "name")));
    bindStripControl(parameterSelect, Pot, i,
                     new PropertyBindingDelegate(parameterLinks->directPropertyLink(i, "cursorPosition")));
    bindStripControl(parameterSelect, PotButton, i,
                     new ParameterBindingDelegate(parameterLinks->objectLink(i), editorContextLinks->editorContextLink(),
                                                  ParameterBindingDelegate::ParameterInView));
    // The format has no %1, so the name does not appear in the text. The wrapped name link only
    // tells the delegate whether there is a parameter at this position, and thus whether "[Sel]"
    // or the text for no object applies.
    bindStripControl(parameterSelect, LowerText, i,
                     new StringBindingDelegate(
                         new DisplayablePropertyBindingDelegate(parameterLinks->directPropertyLink(i, "name")),
                         QStringLiteral("[Sel]"), QString()));
}

// Binds the controls that exist once on the device. The group chosen for each decides when it
// works: on the root in every state, on rootValid only while there are strips to control, and on a
// deeper group only in that mode. Whatever is bound directly on rootValid also gets a null
// delegate on rootInvalid, a pairing to keep when adding controls.
void ControlSurfaceDefaultBindings::buildDeviceWide(ControlSurfaceDevice* device)
{
    ControlSurfaceEditState* state = device->editState();
    const int strips = state->stripCount;
    ControlSurfaceBindingGroup* rootInvalid = group("rootInvalid");
    ControlSurfaceBindingGroup* rootValid = group("rootValid");
    // A single link to the current strip's name feeds all the titles, but each title() call makes
    // new delegates, because addBindingTo gives every delegate one owning binding.
    DirectPropertyLink* stripName = linkGroup("currentStripLinks")->directPropertyLink(0, "name");
    auto title = [stripName](const QString& format, const QString& noObject) {
        return new StringBindingDelegate(new DisplayablePropertyBindingDelegate(stripName), format, noObject);
    };
    // The %1 stands for the strip name, so a current strip called Drums gives the title "Drums:
    // Effects".
    addBinding(group("rootValid/strip/effect/effectValid/effectSelect"), TitleText,
               title(QStringLiteral("%1: Effects"), QString()));
    addBinding(rootInvalid, TitleText, new StringBindingDelegate(QStringLiteral("Zevo Sarnel")));
    // The invalid branches tell two cases apart: a current strip without effects reads "Drums:
    // Effects (None)", and no current object at all reads "No Selection: Effects". Parameters, EQs
    // and sends follow the same pattern.
    addBinding(group("rootValid/strip/effect/effectInvalid"), TitleText,
               title(QStringLiteral("%1: Effects (None)"), QStringLiteral("No Selection: Effects")));
    addBinding(group("rootValid/strip/parameter/parameterInvalid"), TitleText,
               title(QStringLiteral("%1: Parameters (None)"), QStringLiteral("No Selection: Parameters")));
    addBinding(group("rootValid/strip/eq/eqInvalid"), TitleText,
               title(QStringLiteral("%1: EQs (None)"), QStringLiteral("No Selection: EQs")));
    addBinding(group("rootValid/strip/send/sendInvalid"), TitleText,
               title(QStringLiteral("%1: Sends (None)"), QStringLiteral("No Selection: Sends")));

    // One row per mode button, with groups given as paths from the root: lit is the group the
    // delegate stands for, cycle lists the groups it steps through, and hold is an optional extra
    // group. A path has to match the names in buildGroups exactly, because group() returns nullptr
    // for an unknown one.
    struct ModeButton
    {
        int id;
        const char* lit;
        QStringList cycle;
        // Null for a button without a hold group. Only Parameters sets it, and this is the one
        // entry in the table that leads to parameterSelect.
        const char* hold;
    };
    // The lit group can be wider than the cycle: Pan names the whole pan group, which covers its
    // three sub-modes, and lists those three as the steps. Effects lists effectSelect but not
    // effectProperties, since the properties are entered by picking an effect.
    const ModeButton modes[] = {
        {Track, "rootValid/strip/track", {"rootValid/strip/track"}, nullptr},
        {Effects, "rootValid/strip/effect", {"rootValid/strip/effect/effectValid/effectSelect"}, nullptr},
        {Pan,
         "rootValid/strip/pan",
         {"rootValid/strip/pan/panDirection", "rootValid/strip/pan/panExtent", "rootValid/strip/pan/panLfe"},
         nullptr},
        {Parameters,
         "rootValid/strip/parameter",
         {"rootValid/strip/parameter/parameterValid/parameterValue"},
         "rootValid/strip/parameter/parameterValid/parameterSelect"},
        {Eq, "rootValid/strip/eq", {"rootValid/strip/eq/eqValid/eqValue"}, nullptr},
        {Sends, "rootValid/strip/send", {"rootValid/strip/send/sendValid/sendValue"}, nullptr},
        {Navigation, "rootValid/navigation/window", {"rootValid/navigation/scroll", "rootValid/navigation/window"},
         nullptr},
        {MeteringMode, "rootValid/metering/enabled", {"rootValid/metering/enabled", "rootValid/metering/disabled"},
         nullptr},
        {Scrub, "rootValid/scrub/track", {"rootValid/scrub/scroll", "rootValid/scrub/track"}, nullptr},
    };
    for (const ModeButton& mode : modes) {
        QList<ControlSurfaceBindingGroup*> cycle;
        for (const QString& path : mode.cycle)
            cycle.append(group(path));
        // The test on hold is needed: a null path would become an empty string, and for an empty
        // path group() returns the root instead of nullptr.
        addBinding(rootValid, mode.id,
                   new BindingGroupBindingDelegate(group(QLatin1String(mode.lit)), cycle,
                                                   mode.hold ? group(QLatin1String(mode.hold)) : nullptr));
    }
    // Runs over the same table, so a button added there gets its rootInvalid counterpart without
    // further work.
    for (const ModeButton& mode : modes)
        addBinding(rootInvalid, mode.id, new NullBindingDelegate);

    ObjectLink* workspace = linkGroup("workspaceLinks")->objectLink(0);
    // Each ShowWindow request carries a different number that selects the window, while Save, Undo
    // and Redo pass 0. The bindings go on the root group and so do not depend on any strip being
    // present.
    const std::pair<int, WorkspaceWindowEventRequest> windowRequests[] = {
        {Save, {WorkspaceWindowEventRequest::Save, 0}},
        {Undo, {WorkspaceWindowEventRequest::Undo, 0}},
        {Redo, {WorkspaceWindowEventRequest::Redo, 0}},
        {EventEditorWindow, {WorkspaceWindowEventRequest::ShowWindow, 4}},
        {MixerWindow, {WorkspaceWindowEventRequest::ShowWindow, 16}},
        {AudioBinWindow, {WorkspaceWindowEventRequest::ShowWindow, 1}},
        {EventBrowserWindow, {WorkspaceWindowEventRequest::ShowWindow, 2}},
        {MixerRoutingWindow, {WorkspaceWindowEventRequest::ShowWindow, 8}},
        {ProfilerWindow, {WorkspaceWindowEventRequest::ShowWindow, 32}},
    };
    for (const auto& [id, request] : windowRequests)
        addBinding(mRootGroup, id, new WorkspaceWindowEventBindingDelegate(workspace, request));

    ObjectLink* parameterInView = linkGroup("parameterInViewLinks")->objectLink(0);
    // Play, Stop, the time text and scrubbing act on the parameter in view alone and get no editor
    // context link. The ParameterInView action in buildStrip is the one that is given such a link.
    addBinding(mRootGroup, Play, new ParameterBindingDelegate(parameterInView, nullptr, ParameterBindingDelegate::Play));
    addBinding(mRootGroup, Stop, new ParameterBindingDelegate(parameterInView, nullptr, ParameterBindingDelegate::Stop));
    addBinding(mRootGroup, TimecodeText,
               new ParameterBindingDelegate(parameterInView, nullptr, ParameterBindingDelegate::TimeText));
    addBinding(group("rootValid/scrub/scroll/scrollValid"), JogWheel,
               new ParameterBindingDelegate(parameterInView, nullptr, ParameterBindingDelegate::Scrub));

    // Cursor left and right step the offset behind whatever the strips show; in navSends, for
    // example, they change sendsIndex by -1 and +1. These five groups bind no cursor up or down.
    // navWindow is not in the table because its cursor keys go to the graphics view, as set up
    // further down.
    const std::pair<const char*, const char*> cursorOffsets[] = {{"navEffects", "effectIndex"},
                                                                 {"navProperties", "effectPropertyIndex"},
                                                                 {"navEqs", "eqIndex"},
                                                                 {"navParameters", "parameterIndex"},
                                                                 {"navSends", "sendsIndex"}};
    for (const auto& [nav, offsetName] : cursorOffsets) {
        ControlSurfaceBindingGroup* navGroup = group(QStringLiteral("rootValid/navigation/scroll/") + QLatin1String(nav));
        EditStateObjectOffset* offset = state->offset(QLatin1String(offsetName));
        addBinding(navGroup, CursorLeft, new EditStateOffsetBindingDelegate(offset, -1));
        addBinding(navGroup, CursorRight, new EditStateOffsetBindingDelegate(offset, 1));
    }

    // Wraps the checked property of the edit state's flag in a link, so that the Flip button can
    // use the same toggle delegate as solo and mute. The link is a child of this object.
    auto* flipLink = new DirectPropertyLink(state->flag(QStringLiteral("stripsFlip")), "checked", this);
    addBinding(rootValid, Flip, new PropertyToggleBindingDelegate(flipLink));
    addBinding(rootInvalid, Flip, new NullBindingDelegate);
    addBinding(mRootGroup, ModifierShift, new ModifierBindingDelegate(ControlSurfaceEditState::ModifierShift));
    addBinding(mRootGroup, ModifierControl, new ModifierBindingDelegate(ControlSurfaceEditState::ModifierControl));
    LinkGroup* masterLinks = linkGroup("masterLinks");
    addBinding(rootValid, MasterFader, new PropertyBindingDelegate(masterLinks->directPropertyLink(0, "volume")));
    addBinding(rootInvalid, MasterFader, new NullBindingDelegate);
    // Monitoring and RudeSolo sit on the root and use the master bus, so unlike the master fader
    // they are bound even while rootInvalid is selected.
    addBinding(mRootGroup, Monitoring,
               new PropertyToggleBindingDelegate(masterLinks->directPropertyLink(0, "isMonitoringOn")));
    addBinding(mRootGroup, RudeSolo, new PropertyToggleBindingDelegate(masterLinks->directPropertyLink(0, "isRudeSoloed")));
    EditStateObjectOffset* stripIndex = state->offset(QStringLiteral("stripIndex"));
    // Channel and bank buttons move the same stripIndex by different steps. On a device with 8
    // strips, ChannelRight adds 1 and BankRight adds 8, which brings up the next full set of
    // strips.
    addBinding(mRootGroup, ChannelLeft, new EditStateOffsetBindingDelegate(stripIndex, -1));
    addBinding(mRootGroup, ChannelRight, new EditStateOffsetBindingDelegate(stripIndex, 1));
    addBinding(mRootGroup, BankLeft, new EditStateOffsetBindingDelegate(stripIndex, -strips));
    addBinding(mRootGroup, BankRight, new EditStateOffsetBindingDelegate(stripIndex, strips));

    GraphicsViewLink* view = linkGroup("graphicsViewLinks")->graphicsViewLink();
    // The rows are read by index below, the first for navWindow and the second for window, so
    // their order matters. Each entry pairs a cursor key with the action number handed to the
    // delegate: CursorLeft sends 4 in the first row and 2 in the second.
    const std::pair<const char*, std::array<std::pair<int, int>, 4>> cursorViews[] = {
        {"rootValid/navigation/scroll/navWindow", {{{CursorLeft, 4}, {CursorRight, 5}, {CursorUp, 10}, {CursorDown, 11}}}},
        {"rootValid/navigation/window", {{{CursorLeft, 2}, {CursorRight, 1}, {CursorUp, 8}, {CursorDown, 7}}}},
    };
    ControlSurfaceBindingGroup* navWindow = group(QLatin1String(cursorViews[0].first));
    for (const auto& [id, action] : cursorViews[0].second)
        addBinding(navWindow, id, new GraphicsViewBindingDelegate(view, action));
    addBinding(group("rootValid/scrub/scroll/scrollInvalid"), JogWheel, new GraphicsViewBindingDelegate(view, 3));
    ControlSurfaceBindingGroup* window = group(QLatin1String(cursorViews[1].first));
    for (const auto& [id, action] : cursorViews[1].second)
        addBinding(window, id, new GraphicsViewBindingDelegate(view, action));
    // The jog wheel has three bindings, and this one applies when the Scrub button has chosen
    // scrub/track. The parameterInViewLinks validator has no say here, because it only swaps the
    // groups below scrub/scroll.
    addBinding(group("rootValid/scrub/track"), JogWheel, new GraphicsViewBindingDelegate(view, 0));
}
