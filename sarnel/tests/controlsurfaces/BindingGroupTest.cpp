/*
 * Checks how a tree of binding groups decides which bindings are live. Each test builds a small
 * tree, activates it from the root and then moves the choice of current child around, reading the
 * outcome from binding connections, bind counts and signal counts. Activating or selecting a group
 * switches its siblings off, while having no current child leaves the siblings on together. The
 * last test adds a dependency between two branches, which reacts to such switches.
 */
#include "SurfaceTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// root ─┬─ a (one binding)
//       └─ b (one binding) ─── b1 (one binding)
struct Tree
{
    Tree()
    {
        // Groups are made before the loop so that it can give each one its own control, delegate
        // and binding.
        a = root.addGroup(QStringLiteral("a"));
        b = root.addGroup(QStringLiteral("b"));
        b1 = b->addGroup(QStringLiteral("b1"));
        for (ControlSurfaceBindingGroup* group : {a, b, b1}) {
            auto* control = new FakeAssignment(group->name(), false, false, &controls);
            auto* delegate = new FakeDelegate;
            auto* binding = new ControlSurfaceBinding(control, delegate);
            delegate->setParent(binding);
            // Enabled from the start, so group activation is the one condition left for
            // connecting.
            binding->setEnabled(true);
            group->addBinding(binding);
            delegates.insert(group, delegate);
        }
    }
    bool connected(ControlSurfaceBindingGroup* group) const { return group->bindings().first()->isConnected(); }

    // Members are destroyed in reverse order, so root goes first and the controls made with this
    // object are still there for its bindings.
    QObject controls;
    ControlSurfaceBindingGroup root{QStringLiteral("root")};
    ControlSurfaceBindingGroup* a;
    ControlSurfaceBindingGroup* b;
    ControlSurfaceBindingGroup* b1;
    QHash<ControlSurfaceBindingGroup*, FakeDelegate*> delegates;
};

} // namespace

TEST(BindingGroupTest, EnabledBindingsConnectOnlyWhenTheirGroupActivates)
{
    Tree tree;
    // The bindings are already enabled here, but no group is active yet.
    EXPECT_FALSE(tree.connected(tree.a));
    EXPECT_EQ(tree.delegates[tree.a]->binds, 0);
    tree.root.activateTree();
    for (ControlSurfaceBindingGroup* group : {tree.a, tree.b, tree.b1}) {
        EXPECT_TRUE(tree.connected(group)) << group->name().toStdString();
        EXPECT_EQ(tree.delegates[group]->binds, 1);
    }
    tree.root.deactivateTree();
    EXPECT_FALSE(tree.connected(tree.b1));
    EXPECT_FALSE(tree.root.isActive());
    // The order is fixed: a child group's bindings come before those of its parent, so b1 precedes
    // b.
    EXPECT_EQ(tree.root.allBindings(),
              (QList<ControlSurfaceBinding*>{tree.a->bindings().first(), tree.b1->bindings().first(),
                                             tree.b->bindings().first()}));
}

TEST(BindingGroupTest, SelectingAChildSwitchesModesAndSignals)
{
    Tree tree;
    tree.root.activateTree();
    // The spies start after activateTree(), so the counts below leave out the initial activation.
    QSignalSpy aOn(tree.a, &ControlSurfaceBindingGroup::activated);
    QSignalSpy aOff(tree.a, &ControlSurfaceBindingGroup::deactivated);
    QSignalSpy bOn(tree.b, &ControlSurfaceBindingGroup::activated);
    QSignalSpy bOff(tree.b, &ControlSurfaceBindingGroup::deactivated);
    bool switchingSeen = false;
    QObject::connect(tree.b, &ControlSurfaceBindingGroup::activated, tree.b,
                     [&] { switchingSeen = tree.root.isSwitching(); });

    tree.b->activate();
    EXPECT_EQ(tree.root.currentChild(), tree.b);
    EXPECT_FALSE(tree.connected(tree.a));
    EXPECT_TRUE(tree.connected(tree.b));
    EXPECT_TRUE(tree.connected(tree.b1));
    EXPECT_EQ(bOn.count(), 1);
    EXPECT_TRUE(switchingSeen);
    EXPECT_FALSE(tree.root.isSwitching());
    EXPECT_TRUE(tree.a->isActiveInTree() == false && tree.b1->isActiveInTree());

    // The current child again: deactivated and activated afresh, activated() twice.
    const int bindsBefore = tree.delegates[tree.b]->binds;
    tree.root.selectChild(tree.b);
    EXPECT_EQ(bOn.count(), 3);
    // One fresh bind despite the two activated() signals: the signal count does not tell how often
    // bindings were connected.
    EXPECT_EQ(tree.delegates[tree.b]->binds, bindsBefore + 1);

    tree.root.selectChild(tree.a);
    // One in total over both calls: reselecting b and then leaving it for a gives a single
    // deactivated().
    EXPECT_EQ(bOff.count(), 1);
    EXPECT_EQ(aOn.count(), 1);
    EXPECT_FALSE(tree.connected(tree.b1));

    // No current child: every child is active, and the previous one hears activated().
    tree.root.selectChild(nullptr);
    EXPECT_EQ(aOn.count(), 2);
    // Bindings of a went off when b was selected, yet a was not the current child then, so it sent
    // no deactivated(). Clearing the selection sends none either.
    EXPECT_EQ(aOff.count(), 0);
    for (ControlSurfaceBindingGroup* group : {tree.a, tree.b, tree.b1})
        EXPECT_TRUE(tree.connected(group)) << group->name().toStdString();
    EXPECT_EQ(tree.root.activeChildren(), (QList<ControlSurfaceBindingGroup*>{tree.a, tree.b}));

    // Selection of an inactive parent installs nothing.
    tree.root.deactivateTree();
    // The parent has to be active for a selection to connect anything.
    tree.root.selectChild(tree.b);
    EXPECT_FALSE(tree.connected(tree.b));
    EXPECT_TRUE(tree.root.activeChildren().isEmpty());
}

TEST(BindingGroupTest, SelectWithAncestorsSelectsTheWholePath)
{
    Tree tree;
    ControlSurfaceBindingGroup* b2 = tree.b->addGroup(QStringLiteral("b2"));
    tree.root.activateTree();
    // First a is chosen in root and then b2 in b, so b1 starts out off.
    tree.a->activate();
    b2->activate();
    EXPECT_FALSE(tree.b1->isActiveInTree());
    tree.b1->selectWithAncestors();
    EXPECT_EQ(tree.root.currentChild(), tree.b);
    EXPECT_EQ(tree.b->currentChild(), tree.b1);
    EXPECT_TRUE(tree.b1->isActiveInTree());
    EXPECT_TRUE(tree.connected(tree.b1));
    // Checked through the group alone: b2 has no binding, and connected() needs a first one.
    EXPECT_FALSE(b2->isActiveInTree());
}

TEST(BindingGroupTest, ADependencyReselectsItsTargetOnlyWhileADependantIsActive)
{
    // root ─┬─ modes ─┬─ target
    //       │         └─ other
    //       └─ views ─┬─ dependant
    //                 └─ elsewhere
    ControlSurfaceBindingGroup root(QStringLiteral("root"));
    ControlSurfaceBindingGroup* modes = root.addGroup(QStringLiteral("modes"));
    ControlSurfaceBindingGroup* target = modes->addGroup(QStringLiteral("target"));
    ControlSurfaceBindingGroup* other = modes->addGroup(QStringLiteral("other"));
    ControlSurfaceBindingGroup* views = root.addGroup(QStringLiteral("views"));
    ControlSurfaceBindingGroup* dependant = views->addGroup(QStringLiteral("dependant"));
    ControlSurfaceBindingGroup* elsewhere = views->addGroup(QStringLiteral("elsewhere"));
    root.activateTree();
    elsewhere->activate();
    other->activate();
    // Declared after root, so it is destroyed before the groups it refers to. At this point
    // elsewhere and other are the current children, so the dependant is off.
    ControlSurfaceBindingGroupDependency dependency(target, {dependant});

    // The dependant is inactive: the sibling's takeover stands.
    other->activate();
    EXPECT_EQ(modes->currentChild(), other);
    // The dependant becomes active: the target is selected.
    dependant->activate();
    EXPECT_EQ(modes->currentChild(), target);
    // While it stays active, a sibling cannot take over.
    other->activate();
    // The call on other does not last: the dependency has put target back by the time activate()
    // returns.
    EXPECT_EQ(modes->currentChild(), target);
    // Turns the dependant off again, which releases modes to follow its own selections.
    elsewhere->activate();
    other->activate();
    EXPECT_EQ(modes->currentChild(), other);
}
