/*
 * Builds the deck panels for trigger delay and quantization, voice polyphony and autopitch,
 * binding each control to a property of the edited object by its name. createQuantizationSection()
 * is shared by two of them: one shows it permanently, the other only while the delay type is
 * tempo. The panels that keep their object in a member retain it in the constructor and release it
 * in the destructor.
 */
#include "Deck/TriggerBehaviourPanels.h"

#include "AudioBin/PixmapGraphicsWidget.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/FaderBase.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckItemHelpers.h"
#include "Panels/PanelLayouts.h"
#include "Deck/DialControl.h"
#include "ManagedObject.h"
#include "Model/Module.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>

namespace {

QString triggerImage(const QString& name)
{
    return QStringLiteral(":/TriggerBehavior/") + name;
}

// A group of buttons over its brace and caption (none without a caption).
QGraphicsWidget* groupColumn(QGraphicsWidget* control, const QString& caption, const QString& brace)
{
    auto* column = new QGraphicsWidget;
    QGraphicsLinearLayout* layout = newLinearLayout(Qt::Vertical, 2);
    column->setLayout(layout);
    layout->addItem(control);
    // With no caption the brace is ignored too, and a stretch fills the space below so that the
    // control stays at the top.
    if (caption.isEmpty()) {
        layout->addStretch();
    } else {
        auto* picture = new PixmapGraphicsWidget(QPixmap(brace));
        layout->addItem(picture);
        layout->setAlignment(picture, Qt::AlignHCenter);
        SimpleLabelGraphicsItem* label = newSmallLabel(caption);
        layout->addItem(label);
    }
    return column;
}

} // namespace

QGraphicsWidget* createQuantizationSection(DeckPanel* panel, QObject* object)
{
    // The caller owns the returned widget until it puts it in a layout, as both panels here do at
    // once.
    auto* section = new QGraphicsWidget;
    QGraphicsLinearLayout* layout = newLinearLayout(Qt::Vertical, 10);
    section->setLayout(layout);
    layout->addItem(newSmallLabel(QObject::tr("Quantization Interval")));
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);

    // The Off button, the bars and the notes are three groups bound to the same property. Between
    // them they offer each value from 0 to 12 once: Off has 0, notes have 3 to 6, and bars have
    // the rest.
    ButtonGroupControl* off = panel->addButtonGroupControl(object, "quantizationInterval");
    off->buttonGroup()->addButton(triggerImage(QStringLiteral("QuantOffButtonOff.png")),
        triggerImage(QStringLiteral("QuantOffButtonOn.png")), 0, 0, 0);
    grid->addItem(groupColumn(off, QString(), QString()), 0, 0);

    ButtonGroupControl* bars = panel->addButtonGroupControl(object, "quantizationInterval");
    // Value 1 is two bars and value 2 one bar.
    static const int kBarValues[2][4] = {{12, 11, 10, 9}, {8, 7, 1, 2}};
    // Read cell by cell with kBarValues: the top left "8" stores 12, and the "4" below it stores
    // 8. The text is never converted to a number, so both tables must be changed together.
    static const char* const kBarTexts[2][4] = {{"8", "7", "6", "5"}, {"4", "3", "2", "1"}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            bars->buttonGroup()->addIconButton(createTextButtonIcon(QString::fromLatin1(kBarTexts[row][column]), 27, 21),
                kBarValues[row][column], row, column);
        }
    }
    grid->addItem(groupColumn(bars, QObject::tr("Bars"), triggerImage(QStringLiteral("QuantNoteBraceIcon.png"))),
        0, 1);

    ButtonGroupControl* notes = panel->addButtonGroupControl(object, "quantizationInterval");
    struct Note
    {
        int value;
        const char* image;
        int row;
        int column;
    };
    // Each entry gives the stored value, the image name without its "Off.png" or "On.png" ending,
    // and the cell in a two by two block.
    static const Note kNotes[] = {{3, "QuantHalfNoteButton", 0, 0}, {4, "QuantDottedQuarterNote", 0, 1},
        {5, "QuantQuarterNote", 1, 0}, {6, "QuantEighthNote", 1, 1}};
    for (const Note& note : kNotes) {
        const QString name = QString::fromLatin1(note.image);
        notes->buttonGroup()->addButton(triggerImage(name + QStringLiteral("Off.png")),
            triggerImage(name + QStringLiteral("On.png")), note.value, note.row, note.column);
    }
    grid->addItem(groupColumn(notes, QObject::tr("Notes"), triggerImage(QStringLiteral("QuantBarBraceIcon.png"))),
        0, 2);
    layout->addItem(grid);
    return section;
}

DelayAndQuantizationDeckWidget::DelayAndQuantizationDeckWidget(Module* module, QGraphicsItem* parent)
    : DeckPanel(tr("Delay & Quantization"), parent)
    , mModule(module)
{
    // The module must not be null: it is used here at once. This retain is paired with the release
    // in the destructor, so the slot below can rely on mModule while the panel exists.
    mModule->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setSpacing(20);
    layout->setContentsMargins(14, 16, 14, 16);

    // Both buttons sit in row 0. The first stores 0 and stands for time, the second stores 1 and
    // stands for tempo.
    ButtonGroupControl* type = addButtonGroupControl(module, "delayType");
    type->buttonGroup()->addButton(triggerImage(QStringLiteral("DelayTypeTimeButtonOff.png")),
        triggerImage(QStringLiteral("DelayTypeTimeButtonOn.png")), 0, 0, 0);
    type->buttonGroup()->addButton(triggerImage(QStringLiteral("DelayTypeTempoButtonOff.png")),
        triggerImage(QStringLiteral("DelayTypeTempoButtonOn.png")), 1, 0, 1);
    layout->addItem(type);

    // Kept in a member, like the quantization section, because updateForDelayTypeChanged() shows
    // and hides the two as wholes.
    mDelaySection = new QGraphicsWidget;
    QGraphicsLinearLayout* delay = newLinearLayout(Qt::Vertical, 10);
    mDelaySection->setLayout(delay);
    delay->addItem(newSmallLabel(tr("Delay Interval")));
    MinMaxFaderControl* range = addRangeFaderControl(module, "timeDelayRange");
    range->fader()->setMargins(18, 0, 18, 14);
    delay->addItem(range);
    layout->addItem(mDelaySection);

    mQuantizationSection = createQuantizationSection(this, module);
    layout->addItem(mQuantizationSection);
    layout->addStretch();

    connect(module, &Module::delayTypeChanged, this, &DelayAndQuantizationDeckWidget::updateForDelayTypeChanged);
    // The signal reports later changes only, so this call picks the right section for the module's
    // present type. It must follow the creation of both sections, which it uses without a null
    // test.
    updateForDelayTypeChanged();
}

DelayAndQuantizationDeckWidget::~DelayAndQuantizationDeckWidget()
{
    mModule->release();
}

void DelayAndQuantizationDeckWidget::updateForDelayTypeChanged()
{
    const int type = mModule->delayType();
    const auto show = [](QGraphicsWidget* section, bool visible) {
        section->setVisible(visible);
        // Hiding is paired with a preferred height of 0 so that the section asks for no room. On
        // showing, -1 clears the set size and the section's own layout decides again.
        if (visible)
            section->setPreferredSize(-1, -1);
        else
            section->setPreferredHeight(0);
    };
    // The two tests are separate, so a delay type that is neither Time nor Tempo hides both
    // sections.
    show(mDelaySection, type == Module::Time);
    show(mQuantizationSection, type == Module::Tempo);
    // Tells the layout around this panel that its size hint may have changed, as the two sections
    // differ in height.
    updateGeometry();
}

QuantizationDeckPanel::QuantizationDeckPanel(QObject* object, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Quantization"), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setContentsMargins(14, 0, 14, 0);
    // This stretch and the one after the section share the spare height equally and so centre it.
    layout->addStretch();
    layout->addItem(createQuantizationSection(this, object));
    layout->addStretch();
}

PolyphonyPanel::PolyphonyPanel(QObject* instrument, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Polyphony"), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setContentsMargins(21, 7, 21, 0);
    layout->addItem(newSmallLabel(QObject::tr("Stealing")));
    ButtonGroupControl* stealing = addButtonGroupControl(instrument, "voiceStealing");
    // The third number from the end is the stored value, the last two are row and column. "None"
    // stores 3 though it sits in row 1, so the value cannot be worked out from the position.
    stealing->buttonGroup()->addIconButton(createTextButtonIcon(QObject::tr("Oldest"), 54, 16), 0, 0, 0);
    stealing->buttonGroup()->addIconButton(createTextButtonIcon(QObject::tr("None"), 54, 16), 3, 1, 0);
    layout->addItem(stealing);
    // Equal stretches above and below centre the dial in the height left under the buttons.
    layout->addStretch(1);
    layout->addItem(addDialControl(instrument, "maxVoices", timeBezelColor(), DeckDialControl::Large));
    layout->addStretch(1);
}

AutopitchModulatorPanel::AutopitchModulatorPanel(ManagedObject* modulator, QGraphicsItem* parent)
    : ModulationDeckWidget(QObject::tr("Autopitch"), parent)
    , mModulator(modulator)
{
    // Balanced by the release in the destructor; the modulator must not be null.
    mModulator->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 6, 12, 6);
    // Three equal stretches spread the two dials evenly over the height, which works because the
    // layout's own spacing is 0.
    layout->addStretch();
    layout->addItem(addDialControl(modulator, "root", defaultBezelColor(), DeckDialControl::Small));
    layout->addStretch();
    layout->addItem(addDialControl(modulator, "pitchAtMinimum", defaultBezelColor(), DeckDialControl::Small));
    layout->addStretch();
}

AutopitchModulatorPanel::~AutopitchModulatorPanel()
{
    // Gives back the reference taken in the constructor, once per panel.
    mModulator->release();
}
