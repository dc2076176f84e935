#pragma once

#include "BuildTestProject.h"
#include "ToolSettingsTestSupport.h"
#include "AppStyleProperties.h"
#include "EditorSettings.h"
#include "Model/EventMixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/SpatialEffects.h"
#include "PropertyAccessor.h"
#include "UndoManager.h"
#include "UndoStack.h"
#include "WorkspaceDataSet.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <QSettings>

#include <memory>

// An accessor that never lets its property be edited.
class ReadOnlyAccessor : public PropertyAccessor
{
public:
    using PropertyAccessor::PropertyAccessor;
    bool isReadOnly() const override { return true; }
};

// The shipped style table, as the tool loads it at start.
class ShippedStyleTable : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initAppStyleResource();
        QSettings settings(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(settings));
    }
};

inline ::testing::Environment* const sShippedStyleTable = ::testing::AddGlobalTestEnvironment(new ShippedStyleTable);

// A generated project with one event, shown controls in an offscreen graphics view whose scene
// coordinates are its viewport's, and mouse input through the window as the platform sends it.
class ControlsTest : public BuildTestProjectTest
{
protected:
    void SetUp() override
    {
        registerMigrationServices();
        BuildTestProjectTest::SetUp();
        event = project->addEvent(QString(), QStringLiteral("Engine Loop"));
        ASSERT_NE(event, nullptr);
        bus = event->mixer() ? event->mixer()->masterBus() : nullptr;
        ASSERT_NE(bus, nullptr);
        scene = new QGraphicsScene(0, 0, 480, 320);
        view = std::make_unique<QGraphicsView>(scene);
        scene->setParent(view.get());
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->resize(480, 320);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        if (EditorSettings* settings = EditorSettings::instance())
            settings->setAbsoluteMouseModeEnabled(false);
        view.reset();
    }

    QWindow* window() const { return view->window()->windowHandle(); }
    QPoint windowPoint(const QPointF& scenePosition) const
    {
        return view->viewport()->mapTo(view->window(), view->mapFromScene(scenePosition));
    }
    QPoint globalPoint(const QPointF& scenePosition) const
    {
        return view->viewport()->mapToGlobal(view->mapFromScene(scenePosition));
    }
    // The pointer goes to the spot first, as the platform would have it there.
    void press(const QPointF& at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QCursor::setPos(globalPoint(at));
        QCoreApplication::processEvents();
        QTest::mousePress(window(), button, modifiers, windowPoint(at));
    }
    // Moves the platform's pointer, which sends the move with the buttons held and the
    // modifiers of the press; the turns of the event loop after it let a control hold the
    // pointer where it wants it (a zero-time timer, then the move that puts it back).
    void move(const QPointF& to)
    {
        QCursor::setPos(globalPoint(to));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    void release(const QPointF& at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), button, modifiers, windowPoint(at));
    }
    void doubleClick(const QPointF& at)
    {
        QTest::mouseDClick(window(), Qt::LeftButton, {}, windowPoint(at));
    }
    // Drags from `at` upward (rightward for `horizontal`) by `pixels` in moves of 10 pixels or
    // less; the cursor is held at the press point, so every move starts from there.
    void drag(const QPointF& at, int pixels, Qt::KeyboardModifiers modifiers = {}, bool horizontal = false)
    {
        press(at, modifiers);
        int left = pixels;
        while (left != 0) {
            const int step = left > 0 ? std::min(left, 10) : std::max(left, -10);
            move(horizontal ? at + QPointF(step, 0) : at - QPointF(0, step));
            left -= step;
        }
        release(at, modifiers);
    }

    // The view as its user sees it.
    QImage grab() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QUndoStack* undoStack() const { return project->dataSet->undoStack(); }

    Event* event = nullptr;
    MixerBus* bus = nullptr;
    QGraphicsScene* scene = nullptr;
    std::unique_ptr<QGraphicsView> view;
};
