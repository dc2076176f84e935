#pragma once

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Deck/DeckPanel.h"
#include "ManagedObjectPtr.h"
#include "Panels/ListViewGraphicsWidget.h"

#include <QPointer>

class ManagedObjectSelectionModel;
class MultiSound;
class MultiSoundWaveformDeckPanel;
class PlayPercentage;
class QGraphicsLinearLayout;
class QGraphicsSceneDragDropEvent;
class SimpleLabelGraphicsItem;
class Sound;

// The small triangle beside a list that points at the panel showing the list's current row.
class ListPointerGraphicsWidget : public QGraphicsWidget
{
public:
    explicit ListPointerGraphicsWidget(QGraphicsItem* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A row's play percentage: its own value in black, or the shared rest in grey parentheses.
class PlayPercentageLabelGraphicsItem : public EditableSimpleLabelGraphicsItem
{
public:
    explicit PlayPercentageLabelGraphicsItem(QGraphicsItem* parent = nullptr);
    // What the row shows: an entry's own value as a plain number, the shared rest as given.
    QString displayedText() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintText(QPainter* painter, const QRectF& rect) override;
};

// One row of a playlist: the entry's letter, its name and its play percentage.
class ListViewSoundItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    ListViewSoundItem(Sound* sound, ManagedObjectSelectionModel* selection, QGraphicsItem* parent = nullptr);
    ~ListViewSoundItem() override;

    Sound* sound() const;
    SimpleLabelGraphicsItem* indexLabel() const { return mIndexLabel; }
    EditableSimpleLabelGraphicsItem* nameLabel() const { return mNameLabel; }
    PlayPercentageLabelGraphicsItem* percentageLabel() const { return mPercentageLabel; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The percentage's text colour on an unselected row; a selected row writes in the palette's
    // highlighted text.
    void setPercentageColor(const QColor& color);

signals:
    void playPercentageChanged();

public slots:
    void renameSound();
    void setPlayPercentage(PlayPercentage* percentage);

private:
    ManagedObjectPtr mSound;
    QGraphicsLinearLayout* mLayout;
    SimpleLabelGraphicsItem* mIndexLabel;
    EditableSimpleLabelGraphicsItem* mNameLabel;
    PlayPercentageLabelGraphicsItem* mPercentageLabel;
    // Sets the labels' colours for the row's selection state, and says whether they changed.
    bool applyTextColors(bool selected);

    ManagedObjectSelectionModel* mSelection;
    QPointer<PlayPercentage> mPercentage;
    QColor mPercentageColor = Qt::black;
    bool mShownSelected = false;
};

// The playlist's list view: rows are selected with Shift ranges and Ctrl toggles, and dragged
// as playlist rows.
class SoundListViewGraphicsWidget : public ListViewGraphicsWidget
{
public:
    explicit SoundListViewGraphicsWidget(ManagedObjectSelectionModel* selection, QGraphicsItem* parent = nullptr);

    QMimeData* mimeDataForItem(QGraphicsWidget* item) override;
    QList<ListViewSoundItem*> soundItems() const;
    Sound* anchor() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ManagedObjectSelectionModel* mSelection;
    // Guarded: a range from a sound that is gone starts at the first row.
    QPointer<Sound> mAnchor;
};

// The "Playlist" panel of a multi sound (or of a scatterer's multi sound): its entries as rows
// A, B, C..., added from menus and drops, reordered by dragging, with play percentages; the
// current row shows in the sound panel beside it.
class MultiSoundDeckPanel : public DeckPanel
{
    Q_OBJECT
public:
    // The object is a multi sound or a scatterer.
    MultiSoundDeckPanel(QObject* object, MultiSoundWaveformDeckPanel* waveformPanel, QGraphicsItem* parent = nullptr);
    ~MultiSoundDeckPanel() override;

    QObject* targetObject() const override;
    MultiSound* multiSound() const;
    SoundListViewGraphicsWidget* listView() const { return mListView; }
    ManagedObjectSelectionModel* selectionModel() const { return mSelection; }
    ListViewSoundItem* itemForSound(Sound* sound) const;
    QGraphicsWidget* randomizeButton() const { return mRandomize; }
    // None for a playlist on no parameter.
    QGraphicsWidget* loopButton() const { return mLoop; }

    // The drag format of playlist rows.
    static const char* const kPlaylistMimeType;

public slots:
    void insertSoundToList(int index, Sound* sound);
    void removeSoundFromList(Sound* sound);
    void updateIndicies();
    void setSoundToWaveformPanel(ManagedObject* current, ManagedObject* old);
    void updateFromSelectionModel();
    void showEditorForItem(QGraphicsWidget* item);
    void execContextMenuForItem(QGraphicsWidget* item, const QPoint& screenPos);
    void execContextMenu(const QPoint& screenPos);
    void setPlayPercentages();
    void removePlayPercentages();
    void updatePlayPercentages();
    void addSingleSound();
    void addEventSound();
    void addProgrammerSound();
    void addSoundFromDropEvent(QGraphicsSceneDragDropEvent* event);
    void addSoundFromMenu();
    void clearPlaylist();

protected:
    // Drag enters of the list view: files, events, audio-table keys, web assets and rows.
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    // The list's filter needs both items in one scene.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QList<Sound*> selectedSounds() const;
    void addNewSound(const char* entity, const QString& undoText);
    void importFilesAt(const QStringList& paths, int index);
    QWidget* firstView() const;

    ManagedObjectPtr mMultiSound;
    SoundListViewGraphicsWidget* mListView;
    MultiSoundWaveformDeckPanel* mWaveformPanel;
    ManagedObjectSelectionModel* mSelection;
    QGraphicsWidget* mRandomize = nullptr;
    QGraphicsWidget* mLoop = nullptr;
};

// The playlist of a scatterer: the scatterer's drawers go to the scatterer panel instead.
class SoundScattererMultiSoundDeckPanel : public MultiSoundDeckPanel
{
    Q_OBJECT
public:
    using MultiSoundDeckPanel::MultiSoundDeckPanel;
    QObject* targetObject() const override { return nullptr; }
};
