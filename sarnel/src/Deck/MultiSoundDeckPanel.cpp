/*
 * Shows a playlist's sounds as selectable rows and turns menus, drags and drops into changes of
 * the model. The panel listens to the playlist's insert and remove signals and builds or drops
 * rows from them, so edits go to the model first and the list follows. One selection model is
 * shared by the panel, the list view and the rows: clicks change it, rows read it while painting,
 * and the panel passes its current sound to the waveform panel. Changes of the row count or of a
 * percentage lead to the shares being worked out again for the whole list.
 */
#include "Deck/MultiSoundDeckPanel.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/AudioTableMimeData.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/OpenCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/ProjectOf.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/TwoColumnGraphicsLayout.h"
#include "Deck/DeckControls.h"
#include "Deck/SoundTriggerControls.h"
#include "Deck/SoundWaveformPanels.h"
#include "ExtendedMessageBox.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextUtilities.h"
#include "Framework/WidgetUtilities.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/MultiSound.h"
#include "Model/NewObject.h"
#include "Model/PlayPercentage.h"
#include "Model/Runtime/RuntimeMultiSound.h"
#include "Model/SoundScatterer.h"
#include "Scripting/WebAssetChannel.h"
#include "TallixDownloader.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEventMap.h"

#include <QCursor>
#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextOption>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

// Marks a drag that started in a playlist. mimeDataForItem() writes it, sceneEventFilter() answers
// it with a move, and addSoundFromDropEvent() takes it as a reorder, so the three must use the
// same string.
const char* const MultiSoundDeckPanel::kPlaylistMimeType = "application/x-sarnel-playlist-internal-dragndrop";

namespace {

// The name label opens its editor only when asked to (renaming from the menu).
class SoundNameLabel : public EditableSimpleLabelGraphicsItem
{
public:
    using EditableSimpleLabelGraphicsItem::EditableSimpleLabelGraphicsItem;
    using EditableSimpleLabelGraphicsItem::openEditor;
};

// Compares meta objects for equality, so an instance of a subclass does not count, and an empty
// list gives false. The drop code relies on a true result when it uses static_cast on the dragged
// objects.
bool onlyOfClass(const QList<ManagedObject*>& objects, const QMetaObject* kind)
{
    return !objects.isEmpty()
        && std::all_of(objects.cbegin(), objects.cend(), [kind](ManagedObject* o) { return o->metaObject() == kind; });
}

// The share of plays the entries without a percentage get each.
float unassignedShare(MultiSound* multi)
{
    if (!multi)
        return 0.0f;
    // The runtime twin's figure wins when there is one; the sum below serves playlists without a
    // twin.
    if (RuntimeMultiSound* twin = multi->runtimeMultiSound())
        return twin->defaultPlayPercentage();
    const QList<Sound*> sounds = multi->sounds();
    int held = 0;
    float total = 0.0f;
    for (Sound* sound : sounds) {
        if (PlayPercentage* percentage = sound->playPercentage()) {
            ++held;
            total += percentage->percentage();
        }
    }
    // With four sounds, two of them holding 30 and 20, the other two get (100 - 50) / 2 = 25 each.
    // When each sound holds a percentage, or the list is empty, the two counts are equal and 0 is
    // returned, which also avoids a division by zero.
    return held == sounds.size() ? 0.0f : (100.0f - total) / float(sounds.size() - held);
}

SimpleButtonGraphicsWidget* textButton(const QString& text, const QString& toolTip)
{
    auto* button = new SimpleButtonGraphicsWidget(coloredIcon(text, QColor(0xfa, 0xc7, 0x47)));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// List pointer

ListPointerGraphicsWidget::ListPointerGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setMinimumSize(10, 18);
    setMaximumSize(10, 18);
    setPreferredSize(10, 18);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ListPointerGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    // The two left corners and the middle of the right edge make a triangle pointing right: for a
    // 10 by 18 item these are (0, 0), (10, 9) and (0, 18).
    const QPointF points[3] = {r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawPolygon(points, 3);
    painter->restore();
}

// Percentage label

PlayPercentageLabelGraphicsItem::PlayPercentageLabelGraphicsItem(QGraphicsItem* parent)
    : EditableSimpleLabelGraphicsItem(parent)
{
    QFont font = labelFont();
    font.setPixelSize(10);
    setLabelFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setPreferredWidth(40);
    setContentsMargins(3, 3, 3, 3);
}

// Drops the percent sign for a label bound to a property, so a text of "40%" is drawn as "40". A
// computed share such as "(25%)" is set as plain text without an accessor and keeps its sign.
QString PlayPercentageLabelGraphicsItem::displayedText() const
{
    QString shown = shownText();
    // The percentage's own text carries the unit; the column reads as plain numbers.
    if (propertyAccessor() && shown.endsWith(QLatin1Char('%')))
        shown.chop(1);
    return shown;
}

void PlayPercentageLabelGraphicsItem::paintText(QPainter* painter, const QRectF& rect)
{
    painter->setPen(color());
    painter->setFont(labelFont());
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(rect, displayedText(), option);
}

void PlayPercentageLabelGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The base paints first, so the dark line on the left edge, which divides this column from the
    // name, stays visible over it.
    EditableSimpleLabelGraphicsItem::paint(painter, option, widget);
    const QRectF r = rect();
    painter->save();
    painter->setPen(QColor(26, 26, 26, 255));
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->restore();
}

// Row

ListViewSoundItem::ListViewSoundItem(Sound* sound, ManagedObjectSelectionModel* selection, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mSound(sound)
    , mLayout(new QGraphicsLinearLayout(Qt::Horizontal))
    , mIndexLabel(new SimpleLabelGraphicsItem)
    , mNameLabel(new SoundNameLabel)
    , mPercentageLabel(new PlayPercentageLabelGraphicsItem)
    , mSelection(selection)
{
    setPreferredHeight(20);
    setFocusPolicy(Qt::ClickFocus);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(3);

    QFont font = mIndexLabel->labelFont();
    font.setPixelSize(8);
    mIndexLabel->setLabelFont(font);
    mIndexLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    mIndexLabel->alignment = Qt::AlignCenter;
    mIndexLabel->setPreferredWidth(16);
    mIndexLabel->setColor(Qt::white);
    mLayout->addItem(mIndexLabel);

    font.setPixelSize(10);
    mNameLabel->setLabelFont(font);
    mNameLabel->setPropertyAccessor(sound->createPropertyAccessor("uiLabel", nullptr));
    mNameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mNameLabel->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    mNameLabel->elideMode = Qt::ElideMiddle;
    mNameLabel->setEditable(false);
    mLayout->addItem(mNameLabel);

    mLayout->addItem(mPercentageLabel);
    setLayout(mLayout);

    // The signal connected below reports later changes, so the percentage the sound already has
    // must be taken over here. The emission this causes reaches nobody yet: the panel connects
    // after construction and refreshes the shares itself.
    setPlayPercentage(sound->playPercentage());
    connect(sound, &Sound::playPercentageChanged, this, &ListViewSoundItem::setPlayPercentage);
}

ListViewSoundItem::~ListViewSoundItem() = default;

// Gives null when the pointer holds no sound, since qobject_cast passes null through. Painting,
// dragging, opening and the context menu test for that before they use the result.
Sound* ListViewSoundItem::sound() const
{
    return qobject_cast<Sound*>(mSound.data());
}

void ListViewSoundItem::renameSound()
{
    // The cast holds because the constructor creates the name label as a SoundNameLabel, the class
    // that makes openEditor() callable from here.
    static_cast<SoundNameLabel*>(mNameLabel)->openEditor();
}

// Rebinds the percentage label to the given object, or unbinds it for null, after which the panel
// fills in the computed share. Changes are heard from two sources, the accessor and the percentage
// object itself, and both are passed on through the row's own signal.
void ListViewSoundItem::setPlayPercentage(PlayPercentage* percentage)
{
    PropertyAccessor* accessor = percentage ? percentage->createPropertyAccessor("percentage", nullptr) : nullptr;
    mPercentageLabel->setPropertyAccessor(accessor);
    if (accessor)
        connect(accessor, &PropertyAccessor::valueChanged, this, &ListViewSoundItem::playPercentageChanged);
    // Sent once the playlist's twin holds the new value, which the shares are read from.
    if (mPercentage)
        disconnect(mPercentage, nullptr, this, nullptr);
    // Remembered so that the next call can disconnect from this object; otherwise a replaced
    // percentage would go on triggering refreshes through this row.
    mPercentage = percentage;
    if (percentage)
        connect(percentage, &PlayPercentage::percentageChanged, this, &ListViewSoundItem::playPercentageChanged);
    // Sent for null as well: taking a percentage away changes the share of the sounds that have
    // none, so the panel has to recompute the other rows too.
    emit playPercentageChanged();
}

void ListViewSoundItem::setPercentageColor(const QColor& color)
{
    // The colour is stored even while the row is selected, and applyTextColors() puts it back when
    // the selection leaves the row. Setting it on the label at once would replace the highlighted
    // text colour.
    mPercentageColor = color;
    if (!mShownSelected)
        mPercentageLabel->setColor(color);
}

bool ListViewSoundItem::applyTextColors(bool selected)
{
    // paint() calls this each time, so an unchanged state returns early instead of setting the
    // label colours again during every paint. The result tells whether the colours were switched.
    if (selected == mShownSelected)
        return false;
    mShownSelected = selected;
    const QColor text = selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black);
    mNameLabel->setColor(text);
    mPercentageLabel->setColor(selected ? text : mPercentageColor);
    return true;
}

void ListViewSoundItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    Sound* shown = sound();
    // Selected rows take the palette's highlight, their names its highlighted text: the
    // playlist's selection reads as every list's does.
    QColor fill(173, 173, 173, 255);
    // The current row gets the full highlight and other selected rows a darker one, so the sound
    // shown in the waveform panel stands out within a larger selection. A row can be current
    // without being in the selection and is still drawn as selected.
    const bool current = mSelection && shown && mSelection->effectiveCurrent() == shown;
    const bool selected = current || (mSelection && shown && mSelection->selection().contains(shown));
    if (current)
        fill = palette().color(QPalette::Highlight);
    else if (selected)
        fill = palette().color(QPalette::Highlight).darker(130);
    // The labels paint after the row: their colours change before this paint ends.
    applyTextColors(selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect(), 2, 2);
    painter->setBrush(QColor(0, 0, 0, 180));
    // The numbers are radii, so this is a disc 12 across behind the white index letter, centred on
    // wherever the layout has put the label.
    painter->drawEllipse(mIndexLabel->geometry().center(), 6, 6);
    painter->restore();
}

// List view

SoundListViewGraphicsWidget::SoundListViewGraphicsWidget(ManagedObjectSelectionModel* selection, QGraphicsItem* parent)
    : ListViewGraphicsWidget(parent)
    , mSelection(selection)
{
    setEmptyText(QObject::tr("Drop sounds here"));
}

// Collects the sound rows in list order and skips items of other kinds. The index labels and the
// shift-click range use the position in this result as the row number.
QList<ListViewSoundItem*> SoundListViewGraphicsWidget::soundItems() const
{
    QList<ListViewSoundItem*> rows;
    for (QGraphicsWidget* item : items()) {
        if (auto* row = qobject_cast<ListViewSoundItem*>(item))
            rows << row;
    }
    return rows;
}

Sound* SoundListViewGraphicsWidget::anchor() const
{
    return mAnchor.data();
}

QMimeData* SoundListViewGraphicsWidget::mimeDataForItem(QGraphicsWidget* item)
{
    // An item that is no sound row, or whose sound is gone, yields no data. Otherwise the object
    // itself travels under the playlist type, which is what lets the drop tell a reorder from
    // other object drags.
    auto* row = qobject_cast<ListViewSoundItem*>(item);
    if (!row || !row->sound())
        return nullptr;
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(QString::fromLatin1(MultiSoundDeckPanel::kPlaylistMimeType), {row->sound()});
    return data;
}

void SoundListViewGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ListViewGraphicsWidget::mousePressEvent(event);
    auto* row = qobject_cast<ListViewSoundItem*>(itemAt(event->pos()));
    Sound* clicked = row ? row->sound() : nullptr;
    // A press beside the rows clears the selection whatever the button, so a menu opened on the
    // empty area starts with nothing selected.
    if (!clicked) {
        mSelection->clearCurrentAndSelection();
        update();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool selected = mSelection->selection().contains(clicked);
    if (event->button() == Qt::LeftButton) {
        // Shift selects the rows between the anchor and the clicked one and leaves the anchor
        // alone, so further shift clicks stretch or shrink the range from the same end.
        if (modifiers & Qt::ShiftModifier) {
            QList<ManagedObject*> sounds;
            for (ListViewSoundItem* each : soundItems())
                sounds << each->sound();
            // A range from a sound that is gone starts at the first row.
            const int from = std::max(0, int(sounds.indexOf(mAnchor.data())));
            const int to = int(sounds.indexOf(clicked));
            mSelection->setCurrent(clicked);
            // The smaller index starts the slice and the distance plus one is its length, so the
            // direction does not matter: anchor at row 4 and a click on row 1 give mid(1, 4),
            // which is rows 1 to 4.
            mSelection->setSelection(sounds.mid(std::min(from, to), std::abs(to - from) + 1));
        } else if (modifiers & Qt::ControlModifier) {
            if (selected) {
                // A sound that leaves the selection must not stay current, or its row would still
                // be painted as selected and the waveform panel would keep showing it. The anchor
                // is not moved by deselecting.
                if (mSelection->current() == clicked)
                    mSelection->setCurrent(nullptr);
                mSelection->removeFromSelection(clicked);
            } else {
                mSelection->setCurrent(clicked);
                mSelection->addToSelection(clicked);
                mAnchor = clicked;
            }
        } else {
            mSelection->setCurrentAndSelection(clicked);
            mAnchor = clicked;
        }
    } else if (event->button() == Qt::RightButton) {
        // A right click on a selected row keeps the whole selection and moves just the current
        // sound, so the menu's entries can act on several sounds. On an unselected row it selects
        // that row first, as a plain click does.
        if (selected) {
            mSelection->setCurrent(clicked);
        } else {
            mSelection->setCurrentAndSelection(clicked);
            mAnchor = clicked;
        }
    }
    // Rows take their fill from the selection model when they paint, so those that lost the
    // highlight need a repaint as much as the one clicked.
    update();
    for (ListViewSoundItem* each : soundItems())
        each->update();
}

// Panel

MultiSoundDeckPanel::MultiSoundDeckPanel(QObject* object, MultiSoundWaveformDeckPanel* waveformPanel, QGraphicsItem* parent)
    : DeckPanel(tr("Playlist"), parent)
    , mListView(nullptr)
    , mWaveformPanel(waveformPanel)
    , mSelection(nullptr)
{
    // The object may be a playlist or a scatterer, whose inner playlist is then edited. For other
    // objects the pointer stays null and the panel is built without the playlist buttons and
    // without rows.
    auto* multi = qobject_cast<MultiSound*>(object);
    if (auto* scatterer = qobject_cast<SoundScatterer*>(object))
        multi = scatterer->sound();
    mMultiSound = multi;

    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(3, 3, 0, 3);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(0);

    auto* top = new QGraphicsLinearLayout(Qt::Horizontal);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(3);
    auto* trigger = new SoundTriggerControls;
    addChild(trigger);
    // The trigger controls get the object the panel was made for, so for a scatterer this is the
    // scatterer and not its playlist.
    trigger->setModule(qobject_cast<Module*>(object));
    top->addItem(trigger);
    top->addStretch(1);
    if (multi) {
        ButtonControl* randomize = addButtonControl(
            multi, "randomized", styleIcon(QStringLiteral("EventEditor.MultiTrack.Sound.RandomizeButton")), false);
        randomize->setToolTip(tr("Randomize Playlist"));
        mRandomize = new ItemFrameGraphicsWidget(randomize);
        top->addItem(mRandomize);
        // The loop button is made just for a playlist that has a parameter at this moment; the
        // choice is not revisited later.
        if (multi->parameter()) {
            ButtonControl* loop = addButtonControl(
                multi, "looping", styleIcon(QStringLiteral("EventEditor.MultiTrack.Sound.LoopButton")), false);
            loop->setToolTip(tr("Loop Playlist"));
            mLoop = new ItemFrameGraphicsWidget(loop);
            top->addItem(mLoop);
        }
    }
    grid->addItem(top, 0, 0);

    mSelection = new ManagedObjectSelectionModel(this);
    mSelection->setFlags(1);
    connect(mSelection, &ManagedObjectSelectionModel::currentChanged, this, &MultiSoundDeckPanel::setSoundToWaveformPanel);
    // Both signals are needed: the current sound can change while the selection stays the same,
    // and the selection can change without the current sound.
    connect(mSelection, &ManagedObjectSelectionModel::currentChanged, this, &MultiSoundDeckPanel::updateFromSelectionModel);
    connect(mSelection, &ManagedObjectSelectionModel::selectionChanged, this, &MultiSoundDeckPanel::updateFromSelectionModel);

    auto* listRow = new QGraphicsLinearLayout(Qt::Horizontal);
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(0);
    mListView = new SoundListViewGraphicsWidget(mSelection);
    listRow->addItem(mListView);
    grid->addItem(listRow, 1, 0);
    connect(mListView, &ListViewGraphicsWidget::doubleClicked, this, &MultiSoundDeckPanel::showEditorForItem);
    connect(mListView, &ListViewGraphicsWidget::contextMenuRequestedForItem, this, &MultiSoundDeckPanel::execContextMenuForItem);
    connect(mListView, &ListViewGraphicsWidget::contextMenuRequested, this, &MultiSoundDeckPanel::execContextMenu);
    connect(mListView, &ListViewGraphicsWidget::dropped, this, &MultiSoundDeckPanel::addSoundFromDropEvent);

    SimpleButtonGraphicsWidget* add = textButton(tr("Add Sound"), tr("Add Sound"));
    connect(add, &SimpleButtonGraphicsWidget::released, this, &MultiSoundDeckPanel::addSoundFromMenu);
    mListView->addFooterItem(add, 0);
    SimpleButtonGraphicsWidget* clear = textButton(tr("Clear"), tr("Clear Playlist"));
    connect(clear, &SimpleButtonGraphicsWidget::released, this, &MultiSoundDeckPanel::clearPlaylist);
    mListView->addFooterItem(clear, ListViewGraphicsWidget::kFooterAtEnd);

    auto* pointer = new ListPointerGraphicsWidget;
    grid->addItem(pointer, 1, 1, Qt::AlignVCenter);
    setLayout(grid);

    if (multi) {
        // Rows for the sounds already present are made by calling the same slot that serves later
        // insertions, with ascending indices, so row order and playlist order agree from the
        // start.
        connect(multi, &MultiSound::soundInserted, this, &MultiSoundDeckPanel::insertSoundToList);
        connect(multi, &MultiSound::soundRemoved, this, &MultiSoundDeckPanel::removeSoundFromList);
        const QList<Sound*> sounds = multi->sounds();
        for (int i = 0; i < sounds.size(); ++i)
            insertSoundToList(i, sounds.at(i));
    }
}

MultiSoundDeckPanel::~MultiSoundDeckPanel() = default;

// Returns the edited playlist, also when the panel was opened for a scatterer, and null once there
// is none.
QObject* MultiSoundDeckPanel::targetObject() const
{
    return mMultiSound.data();
}

MultiSound* MultiSoundDeckPanel::multiSound() const
{
    return qobject_cast<MultiSound*>(mMultiSound.data());
}

ListViewSoundItem* MultiSoundDeckPanel::itemForSound(Sound* sound) const
{
    for (ListViewSoundItem* row : mListView->soundItems()) {
        if (row->sound() == sound)
            return row;
    }
    return nullptr;
}

void MultiSoundDeckPanel::insertSoundToList(int index, Sound* sound)
{
    if (!sound)
        return;
    auto* row = new ListViewSoundItem(sound, mSelection);
    // The row's constructor has already emitted its first change before this connection exists,
    // which is why the shares are refreshed explicitly below. Index letters are renewed as well,
    // since the rows after the inserted one move down by one.
    connect(row, &ListViewSoundItem::playPercentageChanged, this, &MultiSoundDeckPanel::updatePlayPercentages);
    mListView->insertItem(index, row);
    updateIndicies();
    updatePlayPercentages();
}

void MultiSoundDeckPanel::removeSoundFromList(Sound* sound)
{
    if (ListViewSoundItem* row = itemForSound(sound)) {
        // Disconnected before removal, so a row on its way out cannot start a refresh of the
        // shares. The refreshes below run even when no row matched.
        disconnect(row, nullptr, this, nullptr);
        mListView->removeItem(row);
    }
    updateIndicies();
    updatePlayPercentages();
}

void MultiSoundDeckPanel::updateIndicies()
{
    const QList<ListViewSoundItem*> rows = mListView->soundItems();
    for (int i = 0; i < rows.size(); ++i)
        rows.at(i)->indexLabel()->setText(alphabeticLabel(i));
}

// Updates the percentage column of the rows. With three sounds and one holding 40, the share is
// (100 - 40) / 2 = 30, so the other two show "(30%)" in grey while the held value stays black.
// Shares are rounded for display: 33.33 reads "(33%)".
void MultiSoundDeckPanel::updatePlayPercentages()
{
    MultiSound* multi = multiSound();
    const QList<Sound*> sounds = multi ? multi->sounds() : QList<Sound*>();
    const bool any = std::any_of(sounds.cbegin(), sounds.cend(), [](Sound* s) { return s->playPercentage(); });
    const float share = unassignedShare(multi);
    for (ListViewSoundItem* row : mListView->soundItems()) {
        PlayPercentageLabelGraphicsItem* label = row->percentageLabel();
        PropertyAccessor* accessor = label->propertyAccessor();
        // Having an accessor is not enough: its object must be a PlayPercentage, otherwise the row
        // is treated as one without a percentage and shows the computed share.
        if (accessor && qobject_cast<PlayPercentage*>(accessor->object())) {
            row->setPercentageColor(Qt::black);
        } else {
            label->setText(QStringLiteral("(%1%)").arg(double(share), 0, 'f', 0, QLatin1Char(' ')));
            row->setPercentageColor(QColor(77, 77, 77, 255));
        }
        // The column is hidden while no sound holds a percentage and appears for the whole list as
        // soon as one does.
        label->setVisible(any);
    }
}

void MultiSoundDeckPanel::setSoundToWaveformPanel(ManagedObject* current, ManagedObject*)
{
    // Null is passed on when there is no current sound, so the waveform panel is told about that
    // too. The panel can also be built without a waveform panel.
    if (mWaveformPanel)
        mWaveformPanel->setSound(qobject_cast<Sound*>(current));
    // The current sound can change by other ways than a click in the list, so the rows are
    // repainted here as well.
    for (ListViewSoundItem* row : mListView->soundItems())
        row->update();
}

// Null while the panel is in no scene or the scene has no view; the callers handle both cases
// through this one test.
QWidget* MultiSoundDeckPanel::firstView() const
{
    if (!scene() || scene()->views().isEmpty())
        return nullptr;
    return scene()->views().constFirst();
}

void MultiSoundDeckPanel::updateFromSelectionModel()
{
    QWidget* view = firstView();
    if (!view)
        return;
    const QList<ManagedObject*> selection = mSelection->selection();
    // Copy and Delete are built from the selection as it is now, so they have to be registered
    // again on each change or the window's commands would act on an earlier selection. They are
    // mapped on the view, hence nothing is registered before the panel is shown in one.
    WorkspaceWindowEventMap::addMapping(
        view, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Copy), 1, new CopyCommand(selection));
    WorkspaceWindowEventMap::addMapping(
        view, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Delete), 1, new DeleteCommand(selection));
}

void MultiSoundDeckPanel::showEditorForItem(QGraphicsWidget* item)
{
    auto* row = qobject_cast<ListViewSoundItem*>(item);
    Sound* sound = row ? row->sound() : nullptr;
    if (!sound)
        return;
    QWidget* view = firstView();
    auto* window = view ? qobject_cast<WorkspaceWindow*>(view->window()) : nullptr;
    openWithPreferredMethod(sound, WorkspaceWindowEventScope(window, sound), editorContext());
}

QList<Sound*> MultiSoundDeckPanel::selectedSounds() const
{
    QList<Sound*> sounds;
    for (ManagedObject* object : mSelection->selection()) {
        if (auto* sound = qobject_cast<Sound*>(object))
            sounds << sound;
    }
    return sounds;
}

void MultiSoundDeckPanel::execContextMenuForItem(QGraphicsWidget* item, const QPoint& screenPos)
{
    auto* row = qobject_cast<ListViewSoundItem*>(item);
    Sound* sound = row ? row->sound() : nullptr;
    if (!sound)
        return;
    ManagedObjectPtr keep(sound);
    QWidget* view = firstView();
    auto* window = view ? qobject_cast<WorkspaceWindow*>(view->window()) : nullptr;
    QMenu menu;
    // The open commands act on the clicked sound alone, while the percentage, copy and delete
    // entries further down work on the selection. The right click has already made the clicked
    // sound part of that selection.
    addCommandAction(&menu, new OpenHereCommand({sound}, editorContext()), true);
    addCommandAction(&menu, new OpenInWindowCommand(sound, WorkspaceWindowEventScope(window, sound)), true);
    addCommandAction(&menu, new OpenInFileSystemCommand(sound), true);
    addCommandAction(&menu, new OpenInExternalEditorCommand(QList<ManagedObject*>{sound}), true);
    menu.addSeparator();
    // The row can be destroyed while the menu is open, for example when its sound leaves the
    // playlist. QPointer then turns null and the rename entry does nothing.
    QPointer<ListViewSoundItem> guarded(row);
    menu.addAction(tr("Rename"), this, [guarded] {
        if (guarded)
            guarded->renameSound();
    });
    menu.addSeparator();
    // Each percentage entry appears if it would change at least one selected sound, so a mixed
    // selection offers both.
    const QList<Sound*> selected = selectedSounds();
    if (std::any_of(selected.cbegin(), selected.cend(), [](Sound* s) { return !s->playPercentage(); }))
        menu.addAction(tr("Set Play Percentage"), this, &MultiSoundDeckPanel::setPlayPercentages);
    if (std::any_of(selected.cbegin(), selected.cend(), [](Sound* s) { return s->playPercentage(); }))
        menu.addAction(tr("Remove Play Percentage"), this, &MultiSoundDeckPanel::removePlayPercentages);
    menu.addSeparator();
    const QList<ManagedObject*> selection = mSelection->selection();
    addCommandAction(&menu, new CopyCommand(selection), true);
    addCommandAction(&menu, new PasteFromClipboardCommand(new MultiSoundPasteDestination(multiSound())), true);
    menu.addSeparator();
    addCommandAction(&menu, new DeleteCommand(selection), true);
    menu.exec(screenPos);
}

void MultiSoundDeckPanel::execContextMenu(const QPoint& screenPos)
{
    QMenu menu;
    menu.addAction(tr("Add Single Sound"), this, &MultiSoundDeckPanel::addSingleSound);
    menu.addAction(tr("Add Event Sound"), this, &MultiSoundDeckPanel::addEventSound);
    menu.addAction(tr("Add Programmer Sound"), this, &MultiSoundDeckPanel::addProgrammerSound);
    menu.addSeparator();
    menu.addAction(tr("Clear Playlist"), this, &MultiSoundDeckPanel::clearPlaylist);
    menu.addSeparator();
    addCommandAction(&menu, new PasteFromClipboardCommand(new MultiSoundPasteDestination(multiSound())), true);
    menu.exec(screenPos);
}

void MultiSoundDeckPanel::addSoundFromMenu()
{
    QMenu menu;
    menu.addAction(tr("Add Single Sound"), this, &MultiSoundDeckPanel::addSingleSound);
    menu.addAction(tr("Add Event Sound"), this, &MultiSoundDeckPanel::addEventSound);
    menu.addAction(tr("Add Programmer Sound"), this, &MultiSoundDeckPanel::addProgrammerSound);
    // sender() is set when a button's signal led here, and the menu then opens at that button. In
    // a direct call it is null and the menu opens at the mouse pointer.
    if (auto* button = qobject_cast<QGraphicsWidget*>(sender()))
        execMenuAtGraphicsItem(&menu, button);
    else
        menu.exec(QCursor::pos());
}

// Creates a sound of the named entity and adds it with addSound(), without a position, unlike a
// drop. If the created object is no Sound, the method returns before touching the playlist.
void MultiSoundDeckPanel::addNewSound(const char* entity, const QString& undoText)
{
    MultiSound* multi = multiSound();
    if (!multi)
        return;
    ManagedObjectPtr keep(multi);
    UndoMacroScope scope(undoText);
    ManagedObjectPtr made = createNewObject(multi, QString::fromLatin1(entity));
    auto* sound = qobject_cast<Sound*>(made.data());
    if (!sound)
        return;
    // An event sound gets its nested event before it joins the playlist, so listeners to the
    // insertion find it complete. A playlist without an owning event gets the sound without a
    // nested event.
    if (auto* nested = qobject_cast<EventSound*>(sound)) {
        if (Event* owner = multi->event())
            nested->createNestedEvent(owner);
    }
    multi->addSound(sound);
}

void MultiSoundDeckPanel::addSingleSound()
{
    addNewSound("SingleSound", QStringLiteral("Add Single Sound"));
}

void MultiSoundDeckPanel::addEventSound()
{
    addNewSound("EventSound", QStringLiteral("Add Event Sound"));
}

void MultiSoundDeckPanel::addProgrammerSound()
{
    addNewSound("ProgrammerSound", QStringLiteral("Add Programmer Sound"));
}

void MultiSoundDeckPanel::clearPlaylist()
{
    MultiSound* multi = multiSound();
    if (!multi)
        return;
    ManagedObjectPtr keep(multi);
    UndoMacroScope scope(QStringLiteral("Clear Playlist"));
    // The sounds are deleted as objects, not merely taken out of the playlist, and the macro
    // covers the deletions together.
    for (Sound* sound : multi->sounds())
        sound->deleteObject();
}

void MultiSoundDeckPanel::setPlayPercentages()
{
    MultiSound* multi = multiSound();
    if (!multi)
        return;
    UndoMacroScope scope(QStringLiteral("Set Play Percentage"));
    // Read once before the loop, so the selected sounds all start from the same value. With four
    // sounds and no percentages the share is 25; giving two of them 25 leaves (100 - 50) / 2 = 25
    // for the others, so the odds stay as they were.
    const float share = unassignedShare(multi);
    for (Sound* sound : selectedSounds()) {
        // A sound that already holds a percentage keeps its value.
        if (sound->playPercentage())
            continue;
        ManagedObjectPtr made = createNewObject(multi, QStringLiteral("PlayPercentage"));
        if (auto* percentage = qobject_cast<PlayPercentage*>(made.data()))
            percentage->configure(sound, multi, share);
    }
    updatePlayPercentages();
}

void MultiSoundDeckPanel::removePlayPercentages()
{
    UndoMacroScope scope(QStringLiteral("Remove Play Percentage"));
    // Selected sounds without a percentage are passed over. The freed amount goes back to the
    // unassigned share, which the refresh at the end shows.
    for (Sound* sound : selectedSounds()) {
        if (PlayPercentage* percentage = sound->playPercentage())
            percentage->deleteObject();
    }
    updatePlayPercentages();
}

QVariant MultiSoundDeckPanel::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt requires the filtering and the watched item to be in the same scene, so the filter cannot
    // be installed in the constructor and waits until the panel has entered one.
    if (change == ItemSceneHasChanged && scene() && mListView && mListView->scene() == scene())
        mListView->installSceneEventFilter(this);
    return DeckPanel::itemChange(change, value);
}

// Decides as a drag enters the list whether it is taken and with which action. Returning true
// swallows the event, so the list view does not see a refused drag; returning false hands the
// event on to it. Other events pass through untouched.
bool MultiSoundDeckPanel::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (watched != mListView || event->type() != QEvent::GraphicsSceneDragEnter)
        return false;
    auto* drag = static_cast<QGraphicsSceneDragDropEvent*>(event);
    const QMimeData* data = drag->mimeData();
    MultiSound* multi = multiSound();
    const auto refuse = [drag] {
        drag->setDropAction(Qt::IgnoreAction);
        drag->ignore();
        return true;
    };
    auto* objects = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    const QList<ManagedObject*> dragged = objects ? objects->objects() : QList<ManagedObject*>();
    // Compares the model of the first dragged object with the playlist's. Objects of a different
    // model could not be referred to from here, so events and audio files need this match to be
    // accepted.
    const bool sameModel = multi && !dragged.isEmpty() && dragged.first()->model() == multi->model();
    Qt::DropAction action = Qt::IgnoreAction;
    if (data->hasUrls()) {
        // Files that are no audio are refused as the drag comes in; one the import refuses for a reason of its
        // own (it cannot be read, it has too many channels) is taken, and the import names it with that reason.
        for (const QString& path : localFilePathsFromUrls(data->urls())) {
            const AudioImportCheck::Kind kind = AudioFile::checkImport(path).kind;
            if (kind == AudioImportCheck::NoAudioFile || kind == AudioImportCheck::NotReadingAsAudio
                || QFileInfo(path).isDir())
                return refuse();
        }
        action = Qt::CopyAction;
    } else if ((sameModel && onlyOfClass(dragged, &Event::staticMetaObject)) || qobject_cast<const AudioTableMimeData*>(data)) {
        action = Qt::CopyAction;
    } else if (data->hasFormat(QString::fromLatin1(kPlaylistMimeType))) {
        action = Qt::MoveAction;
    } else if (qobject_cast<const TallixMimeData*>(data)) {
        action = Qt::CopyAction;
    } else if (sameModel && onlyOfClass(dragged, &AudioFile::staticMetaObject)) {
        action = Qt::CopyAction;
    } else {
        return refuse();
    }
    // The action is set before accepting and the event is still passed on, so the list view can do
    // its own handling of the drag.
    drag->setDropAction(action);
    drag->accept();
    return false;
}

void MultiSoundDeckPanel::addSoundFromDropEvent(QGraphicsSceneDragDropEvent* event)
{
    MultiSound* multi = multiSound();
    if (!multi)
        return;
    ManagedObjectPtr keep(multi);
    const QMimeData* data = event->mimeData();
    // The scene position is converted to the list's coordinates first, because the drop index is
    // found from the rows' geometry.
    int index = mListView->dropIndexAt(mListView->mapFromScene(event->scenePos()));
    auto* objects = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    const QList<ManagedObject*> dragged = objects ? objects->objects() : QList<ManagedObject*>();
    const bool sameModel = !dragged.isEmpty() && dragged.first()->model() == multi->model();
    // The index is captured by reference and moves on with each insertion, so several items keep
    // their dragged order: dropped at 2, three sounds go to 2, 3 and 4.
    const auto insert = [multi, &index](Sound* sound) { multi->insertSound(index++, sound); };

    if (sameModel && onlyOfClass(dragged, &Event::staticMetaObject)) {
        Event* owner = multi->event();
        UndoMacroScope scope(pluralize(QStringLiteral("Add Event Sound"), dragged.size()));
        for (ManagedObject* object : dragged) {
            auto* dropped = static_cast<Event*>(object);
            // Dropping the owning event itself, or an event that refers to it, would make the
            // event contain itself. The macro covers the whole drop, so one such event cancels it
            // entirely rather than being skipped. The message box comes after the cancel, so its
            // event loop does not run ahead of it.
            if (owner && (dropped == owner || dropped->refersTo(owner))) {
                scope.cancel();
                ExtendedMessageBox box;
                box.setText(tr("You cannot add this event reference as it would create a reference loop."));
                box.setStandardButtons(QMessageBox::Ok);
                box.exec();
                return;
            }
            ManagedObjectPtr made = createNewObject(multi, QStringLiteral("EventSound"));
            if (auto* sound = qobject_cast<EventSound*>(made.data())) {
                sound->setEvent(dropped);
                insert(sound);
            }
        }
        return;
    }
    if (sameModel && data->hasFormat(QString::fromLatin1(kPlaylistMimeType))) {
        QList<Sound*> carried;
        for (ManagedObject* object : dragged) {
            if (auto* sound = qobject_cast<Sound*>(object))
                carried << sound;
        }
        UndoMacroScope scope(pluralize(QStringLiteral("Reorder Sound"), carried.size()));
        for (Sound* sound : carried) {
            const int last = int(multi->sounds().indexOf(sound));
            // Between removal and insertion the sound belongs to no playlist, so a pointer is held
            // on it for that time.
            ManagedObjectPtr hold(sound);
            multi->removeSound(sound);
            // Taking out a sound above the drop point shifts the rest up by one. With A B C D and
            // B dropped at 3, removal leaves A C D, and inserting at 2 gives A C B D. The index
            // itself stays at 3 for the next sound. For one from below, such as D dropped at 1,
            // nothing shifts and the index moves on to 2.
            if (last >= 0 && last < index) {
                multi->insertSound(index - 1, sound);
            } else {
                multi->insertSound(index, sound);
                ++index;
            }
        }
        return;
    }
    if (auto* table = qobject_cast<const AudioTableMimeData*>(data)) {
        const QStringList keys = table->keys();
        UndoMacroScope scope(pluralize(QStringLiteral("Add Programmer Sound"), keys.size()));
        for (const QString& key : keys) {
            ManagedObjectPtr made = createNewObject(multi, QStringLiteral("ProgrammerSound"));
            if (auto* sound = qobject_cast<ProgrammerSound*>(made.data())) {
                // Each table key becomes one programmer sound, and the key is stored as its name.
                sound->setName(key);
                insert(sound);
            }
        }
        return;
    }
    if (sameModel && onlyOfClass(dragged, &AudioFile::staticMetaObject)) {
        UndoMacroScope scope(pluralize(QStringLiteral("Add Sound"), dragged.size()));
        for (ManagedObject* object : dragged) {
            ManagedObjectPtr made = createNewObject(multi, QStringLiteral("SingleSound"));
            if (auto* sound = qobject_cast<SingleSound*>(made.data())) {
                // These files already belong to the project's model, so they are assigned directly
                // and no import is run.
                sound->setAudioFile(static_cast<AudioFile*>(object));
                insert(sound);
            }
        }
        return;
    }
    if (auto* web = qobject_cast<const TallixMimeData*>(data)) {
        TallixDownloader* downloader = web->downloader();
        Workspace* workspace = projectWorkspaceOf(multi);
        if (!downloader || !workspace)
            return;
        UndoMacroScope scope(QStringLiteral("Add Sound"));
        AudioFile* file = downloader->importDownloadedAsset(
            qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder()), QString());
        if (!file)
            return;
        ManagedObjectPtr made = createNewObject(multi, QStringLiteral("SingleSound"));
        if (auto* sound = qobject_cast<SingleSound*>(made.data())) {
            sound->setAudioFile(file);
            insert(sound);
        }
        // Started last, when the sound already refers to the imported file. The earlier exits,
        // without a downloader, a workspace or a file, leave no download running.
        downloader->startDownload();
        return;
    }
    const QStringList paths = data->hasUrls() ? localFilePathsFromUrls(data->urls()) : QStringList();
    // The import may ask the user; it runs once the drop has returned.
    QPointer<MultiSoundDeckPanel> self(this);
    // Path list and index are copied, since the event is no longer valid once the handler has
    // returned. The guarded pointer covers a panel destroyed before the timer fires.
    QTimer::singleShot(0, [self, paths, index] {
        if (self)
            self->importFilesAt(paths, index);
    });
}

void MultiSoundDeckPanel::importFilesAt(const QStringList& paths, int index)
{
    // Looked up afresh because this runs after the drop, when the playlist may have gone; without
    // it or its workspace nothing is imported.
    MultiSound* multi = multiSound();
    Workspace* workspace = multi ? projectWorkspaceOf(multi) : nullptr;
    if (!workspace)
        return;
    ManagedObjectPtr keep(multi);
    ImportAudioFilesCommand import(workspace, paths, QString());
    if (!import.canExecute())
        return;
    import.execute();
    // Files that were not imported are absent here, so this list can be shorter than the paths.
    // The import has run before the macro below opens and is therefore not part of it.
    const QList<AudioFile*> files = import.importedAudioFiles();
    if (files.isEmpty())
        return;
    UndoMacroScope scope(pluralize(QStringLiteral("Add Sound"), paths.size()));
    for (AudioFile* file : files) {
        ManagedObjectPtr made = createNewObject(multi, QStringLiteral("SingleSound"));
        if (auto* sound = qobject_cast<SingleSound*>(made.data())) {
            sound->setAudioFile(file);
            // The index dates from the drop and the playlist may have become shorter since, so it
            // is limited to the current size. With index 5 and three sounds left, the first file
            // goes to 3 and the next to min(6, 4) = 4, so both land at the end in order.
            multi->insertSound(std::min(index++, int(multi->sounds().size())), sound);
        }
    }
}
