/*
 * Puts deck controls on a master bus and a spatial effect and checks what reaches the model, the
 * undo stack and the screen. TestDialControl carries a dial's signals into the edits of its base
 * class and the property's state back to the dial. The fixture writes known starting values, which
 * later checks count on. One test follows drags, a reset and undo on a single dial; the other
 * builds a whole deck, feeds its meter, saves a picture of it and then reads a few results from
 * the controls themselves.
 */
#include "ControlsTestSupport.h"

#include "Controls/BusMeters.h"
#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/FaderBase.h"
#include "Controls/FaderHandles.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerStrip.h"

#include <QDir>
#include <QGraphicsRectItem>

#include <cmath>

namespace {

// The least a deck's dial control does: shows the bound property on its dial and turns the
// dial's signals into the control's undoable edits.
class TestDialControl : public SinglePropertyControlGraphicsWidget
{
public:
    explicit TestDialControl(const QColor& color, QGraphicsItem* parent = nullptr)
        : SinglePropertyControlGraphicsWidget(parent)
        , dial(new DialGraphicsWidget(color, this))
    {
        // The press opens the edit and the value changes that follow belong to it, which is why a
        // drag of many moves ends up as one undo step.
        QObject::connect(dial, &DialGraphicsWidget::mousePressed, this, &SinglePropertyControlGraphicsWidget::beginValueChange);
        QObject::connect(dial, &DialGraphicsWidget::valueChanged, this, [this](float value) { applyValueChange(value); });
        QObject::connect(dial, &DialGraphicsWidget::doubleClicked, this, &SinglePropertyControlGraphicsWidget::resetValue);
    }

    DialGraphicsWidget* dial;

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override
    {
        // The dial has no layout of its own here, so it is fitted to the control's rectangle on
        // each resize.
        SinglePropertyControlGraphicsWidget::resizeEvent(event);
        dial->setGeometry(rect());
    }
    void updateControlValue(const QVariant& value) override { dial->setValue(value.toFloat()); }
    void updateControlForReadOnlyChanged(bool readOnly) override { dial->setReadOnly(readOnly); }
    void updateControlForScopeChanged(bool scopedIn) override { dial->setInScope(scopedIn); }
    void updateControlForDescriptorChange() override
    {
        // Null without an accessor, and also for a descriptor that isn't numeric, because
        // qobject_cast gives null for both. The dial then gets no curve and keeps its previous arc
        // origin.
        auto* numeric = propertyAccessor() ? qobject_cast<NumericPropertyDescriptor*>(propertyAccessor()->descriptor()) : nullptr;
        dial->setCurveStrategy(numeric ? numeric->controlCurve() : nullptr);
        if (numeric)
            dial->setArcOriginValue(numeric->originValue());
        // Called last, so that whatever the base refreshes meets a dial that already has the new
        // curve.
        SinglePropertyControlGraphicsWidget::updateControlForDescriptorChange();
    }
};

// The label belongs to its parent item; the returned pointer is for callers that want to change
// something more, such as the alignment.
SimpleLabelGraphicsItem* caption(const QString& text, const QRectF& geometry, QGraphicsItem* parent)
{
    auto* label = new SimpleLabelGraphicsItem(text, parent);
    QFont font;
    font.setPixelSize(10);
    label->setLabelFont(font);
    label->setColor(QColor(230, 230, 230));
    label->setGeometry(geometry);
    label->setText(text);
    return label;
}

} // namespace

class DeckSceneTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The screenshot test looks for the fader handle at this -6 and for 3.5 in the pitch box,
        // so these numbers have to change together with its checks.
        PropertyAccessor::writeProperty(bus, "volume", -6.0f, nullptr);
        PropertyAccessor::writeProperty(bus, "pitch", 3.5f, nullptr);
        effect = project->make<SpatialEffect>("SpatialiserEffect");
        // A failed ASSERT leaves SetUp here, before a null effect could go into the chain.
        ASSERT_NE(effect, nullptr);
        bus->effectChain()->addEffect(effect);
        PropertyAccessor::writeProperty(effect, "minimumDistance", 2.0f, nullptr);
        PropertyAccessor::writeProperty(effect, "maximumDistance", 25.0f, nullptr);
    }

    SpatialEffect* effect = nullptr;
};

TEST_F(DeckSceneTest, DialDragIsOneUndoStepAndADoubleClickResets)
{
    auto* control = new TestDialControl(styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor")));
    control->setGeometry(QRectF(100, 100, 50, 50));
    scene->addItem(control);
    control->setPropertyAccessor(new PropertyAccessor(bus, "volume"));
    // Steps are counted from here, so those left by the setup don't matter.
    const int steps = undoStack()->count();
    // Forty pixels arrive as four moves of 10, and still only one step may be added.
    drag(QPointF(125, 125), 40);
    const float dragged = PropertyAccessor::readProperty(bus, "volume").toFloat();
    EXPECT_GT(dragged, -6.0f);
    ASSERT_EQ(undoStack()->count(), steps + 1);
    // Steps are indexed from 0, so the first one pushed after the count was taken has the index
    // `steps`.
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Volume"));
    EXPECT_EQ(control->dial->value(), dragged);
    drag(QPointF(125, 125), 10);
    EXPECT_EQ(undoStack()->count(), steps + 2);
    doubleClick(QPointF(125, 125));
    EXPECT_EQ(PropertyAccessor::readProperty(bus, "volume").toFloat(), 0.0f);
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Reset Volume"));
    // Takes back the reset and then the second drag, which leaves the value of the first drag.
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(PropertyAccessor::readProperty(bus, "volume").toFloat(), dragged);
}

TEST_F(DeckSceneTest, ScreenshotOfADeck)
{
    view->resize(560, 300);
    // Scene and view keep the same size, so that scene coordinates stay the viewport's and the
    // picture shows the whole deck.
    scene->setSceneRect(0, 0, 560, 300);
    scene->setBackgroundBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.EffectsUnit.EndColor")));
    auto* unit = scene->addRect(QRectF(8, 8, 544, 284), QPen(styleColor(QStringLiteral("Mixer.EffectsDeck.Divider.Color"))),
        QBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.EffectsUnit.StartColor"))));
    caption(QStringLiteral("Engine Loop"), QRectF(16, 12, 200, 16), unit)->alignment = Qt::AlignLeft | Qt::AlignVCenter;

    // A dial on the event's volume and a number box on its pitch.
    auto* dial = new TestDialControl(styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), unit);
    dial->setGeometry(QRectF(24, 44, 50, 50));
    dial->setPropertyAccessor(new PropertyAccessor(bus, "volume"));
    caption(QStringLiteral("Volume"), QRectF(14, 98, 70, 14), unit);
    auto* pitch = new NumberBoxGraphicsWidget(unit);
    pitch->setGeometry(QRectF(20, 140, 60, 20));
    pitch->setPropertyAccessor(new PropertyAccessor(bus, "pitch"));
    caption(QStringLiteral("Pitch"), QRectF(14, 164, 70, 14), unit);

    // A fader on the bus with its meter, fed recorded metering records.
    auto* fader = new FaderBase(FaderBase::Vertical, 0, unit);
    fader->setGeometry(QRectF(100, 36, 96, 240));
    fader->setMargins(0, 14, 8, 14);
    auto* meter = new MultichannelMeter(3, 1, true, fader);
    // The meter takes its scale from the descriptor that the fader uses too, so a level and a
    // handle position can be read against each other.
    meter->setScale(MixerStrip::volumeDescriptor()->valueCurve());
    meter->setMixerBus(bus);
    fader->setMeter(meter);
    auto* handle = new KindHandle(1);
    fader->addHandle(handle);
    fader->setDescriptor(MixerStrip::volumeDescriptor());
    // The same property as the dial's, so both controls show the bus at -6.
    handle->setPropertyAccessor(new PropertyAccessor(bus, "volume"));
    fader->update();
    QApplication::processEvents();
    // A kick drum loop: loud attacks that fall away, 20 ms a pass.
    for (int pass = 0; pass < 60; ++pass) {
        // Starting from the zero record leaves everything but the two channels set below as that
        // record has it.
        Zevo::DspMeteringInfo record = MixerBusMeterData::zeroRecord();
        record.numchannels = 2;
        // Starts again every 25 passes, or half a second, and falls from 1 to e^-4, about 0.018.
        // The last pass, 59, is the tenth of its beat: e^-1.5 is about 0.22, so channel 0 ends at
        // an RMS level near 0.15, or -16 dB, well above the -30 dB asked for below.
        const float envelope = std::exp(-static_cast<float>(pass % 25) / 6.0f);
        record.rmslevel[0] = 0.45f * envelope + 0.05f;
        record.rmslevel[1] = 0.35f * envelope + 0.05f;
        // The loudest pass gives 0.5 * 1.9 = 0.95, just under the cap at full scale.
        record.peaklevel[0] = std::min(1.0f, record.rmslevel[0] * 1.9f);
        record.peaklevel[1] = std::min(1.0f, record.rmslevel[1] * 1.9f);
        bus->meterData()->setMeteringInfo(record, record);
        bus->meterData()->markUpdated(0.02f);
    }
    caption(QStringLiteral("Master"), QRectF(100, 278, 96, 12), unit);

    // The spatialiser's distance range and its rolloff as a button group.
    auto* range = new MinMaxFaderControl(unit);
    range->setGeometry(QRectF(216, 44, 320, 60));
    // The effect makes this accessor itself, unlike the plain ones made by name for volume and
    // pitch.
    range->setPropertyAccessor(effect->createPropertyAccessor("distanceRange", nullptr));
    caption(QStringLiteral("Distance"), QRectF(216, 106, 320, 14), unit);
    auto* rolloff = new ButtonGroupGraphicsWidget(unit);
    const char* names[] = { "Lin\u00b2", "Linear", "Inverse", "Tapered", "Off" };
    for (int i = 0; i < 5; ++i)
        rolloff->addIconButton(coloredIcon(QString::fromUtf8(names[i]), QColor(55, 150, 244)), i, 0, i);
    // The height comes from the size hint, so it is asked for only once the buttons are in.
    rolloff->setGeometry(QRectF(216, 150, 320, rolloff->effectiveSizeHint(Qt::PreferredSize).height()));
    rolloff->group()->setCheckedId(1);
    caption(QStringLiteral("Rolloff"), QRectF(216, 178, 320, 14), unit);
    // Lets pending layout and repaint events run before the view is grabbed.
    QApplication::processEvents();

    const QImage shot = grab();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    // mkpath also succeeds when the folder is already there, so the test can be run again.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("deck_controls.png"))));

    // What a designer looks for: the meter lit by the records, the handle at the bus's
    // volume, the checked rolloff button and the range's values under their handles.
    EXPECT_GT(meter->channels().at(0).rmsDb, -30.0f);
    const QPointF handleSpot = handle->mapToScene(handle->hotSpot());
    // Handle and fader are separate items, so both points are mapped to the scene before they are
    // compared; half a pixel is allowed for rounding.
    EXPECT_NEAR(handleSpot.y(), fader->mapToScene(fader->positionOfValue(-6.0f)).y(), 0.5);
    EXPECT_TRUE(rolloff->group()->buttons().at(1)->isChecked());
    EXPECT_FALSE(range->minimumLabel()->text().isEmpty());
    EXPECT_FALSE(range->maximumLabel()->text().isEmpty());
    EXPECT_FALSE(range->dashLabel()->isVisible());
    // The expected text comes from the property's own accessor, so the number format isn't fixed
    // here.
    EXPECT_EQ(pitch->text(), pitch->propertyAccessor()->valueAsString(3.5f, 0));
}
