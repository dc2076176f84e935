/*
 * Follows sources, captions and scroll bars into and out of the one shared registry. Sources and
 * renderers announce themselves on construction but are listed after a turn of the event loop,
 * while an explicit call lists a scroll bar at once. All three leave on destruction without
 * waiting for the loop. Because the tests share the registry, each has to destroy what it
 * registers, or the next would not find the lists empty.
 */
#include "Controls/ControlSurfaceBindableSource.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A source whose overrides may only be called once it is complete.
class CompleteOnlySource : public ControlSurfaceBindableSource
{
public:
    ControlSurfaceBindableRenderer* renderer() const override { return nullptr; }
    QObject* createBindingDelegate() override { return nullptr; }
    bool isBoundTo(QObject*) const override { return false; }
};

class Caption : public ControlSurfaceNonBindableRenderer
{
};

// Delivers what is already queued, including the announcements made on construction.
void oneEventLoopTurn()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST(BindableRegistryTest, SourcesAndRenderersRegisterOnTheNextEventLoopTurn)
{
    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    QSignalSpy added(registry, &ControlSurfaceBindableRegistry::bindableSourceAdded);
    QSignalSpy renderersAdded(registry, &ControlSurfaceBindableRegistry::nonBindableRendererAdded);
    QSignalSpy removed(registry, &ControlSurfaceBindableRegistry::bindableSourceRemoved);
    auto source = std::make_unique<CompleteOnlySource>();
    auto caption = std::make_unique<Caption>();
    EXPECT_TRUE(registry->isPending(source.get()));
    EXPECT_FALSE(registry->sources().contains(source.get()));
    EXPECT_EQ(added.count(), 0);
    oneEventLoopTurn();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().value<ControlSurfaceBindableSource*>(), source.get());
    EXPECT_TRUE(registry->sources().contains(source.get()));
    EXPECT_FALSE(registry->isPending(source.get()));
    EXPECT_EQ(renderersAdded.count(), 1);
    EXPECT_TRUE(registry->nonBindableRenderers().contains(caption.get()));

    // Kept because source is null after reset(). From there on it serves as an address to compare
    // and is not dereferenced.
    ControlSurfaceBindableSource* gone = source.get();
    source.reset();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().first().value<ControlSurfaceBindableSource*>(), gone);
    EXPECT_FALSE(registry->containsSource(gone));
    caption.reset();
    EXPECT_TRUE(registry->nonBindableRenderers().isEmpty());
}

TEST(BindableRegistryTest, APartDestroyedBeforeItsAnnouncementIsDeliveredIsNeverRegistered)
{
    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    QSignalSpy added(registry, &ControlSurfaceBindableRegistry::bindableSourceAdded);
    QSignalSpy renderersAdded(registry, &ControlSurfaceBindableRegistry::nonBindableRendererAdded);
    const ControlSurfaceBindableSource* address = nullptr;
    {
        CompleteOnlySource shortLived;
        Caption shortCaption;
        address = &shortLived;
    }
    // Both objects are gone by now. Without this turn the zero counts would prove nothing, as no
    // announcement would have had its chance to arrive.
    oneEventLoopTurn();
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(renderersAdded.count(), 0);
    EXPECT_FALSE(registry->containsSource(address));
    EXPECT_TRUE(registry->nonBindableRenderers().isEmpty());
}

TEST(BindableRegistryTest, ScrollBarsRegisterAtOnceAndLeaveWhenDestroyed)
{
    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    QSignalSpy added(registry, &ControlSurfaceBindableRegistry::scrollBarAdded);
    QList<const void*> removed;
    // Ends the connection when it goes out of scope. It is declared after removed and so destroyed
    // first, which keeps the shared registry from calling the lambda once the list it refers to is
    // gone.
    QObject context;
    QObject::connect(registry, &ControlSurfaceBindableRegistry::scrollBarRemoved, &context,
                     [&removed](QScrollBar* bar) { removed.append(bar); });
    auto* bar = new QScrollBar(Qt::Horizontal);
    registry->registerScrollBar(bar);
    // Registering the same bar again adds no entry and sends no signal.
    registry->registerScrollBar(bar);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(registry->scrollBars(), QList<QScrollBar*>{bar});
    delete bar;
    // The object is gone: compare the address the signal carried.
    EXPECT_EQ(removed, QList<const void*>{bar});
    EXPECT_TRUE(registry->scrollBars().isEmpty());
}
