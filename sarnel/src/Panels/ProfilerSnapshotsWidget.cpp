/*
 * Lists the snapshot instances that are active at a profiler session's record position. On each
 * playhead move SnapshotEntryList works out which instances belong in the list, reuses, creates or
 * deletes rows to match, and keeps them in the project's snapshot order. Each SnapshotEntryWidget
 * follows the same playhead by itself to refresh its intensity and fades. ProfilerSnapshotsWidget
 * puts the list in a scroll area and enables the section only for a profiler session.
 */
#include "Panels/ProfilerSnapshotsWidget.h"

#include "AppStyleProperties.h"
#include "Command.h"
#include "Commands/OpenCommands.h"
#include "Commands/ProjectOf.h"
#include "Editor/EditorContext.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextUtilities.h"
#include "Model/Mixer.h"
#include "Model/Parameter.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "Profiler/ProfilerSessionData.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

namespace {

const QColor kGrey(135, 135, 135, 255);

QColor dark()
{
    return kGrey.darker(150);
}

// Used as a colour curve and never started: paintEvent() sets the time and reads the colour. The
// one object serves all rows, so the time must be set anew for every paint.
QVariantAnimation& fadeInAnimation()
{
    static QVariantAnimation* animation = [] {
        auto* made = new QVariantAnimation;
        made->setDuration(1000);
        made->setEasingCurve(QEasingCurve::InOutQuint);
        made->setStartValue(styleColor(QStringLiteral("ControlStrip.InactiveSelection")));
        made->setEndValue(kGrey);
        return made;
    }();
    return *animation;
}

QVariantAnimation& fadeOutAnimation()
{
    static QVariantAnimation* animation = [] {
        auto* made = new QVariantAnimation;
        made->setDuration(1000);
        made->setEasingCurve(QEasingCurve::Linear);
        QColor faded = dark();
        // Only the alpha changes here: the dark grey goes from opaque to about half transparent.
        faded.setAlpha(128);
        made->setStartValue(dark());
        made->setEndValue(faded);
        return made;
    }();
    return *animation;
}

// Looks up the snapshot by id and then the instance by number. The static empty instance lets a
// miss at either step return a reference that outlives the call.
const ProfilerInstanceData& instanceOf(ProfilerSession* session, const ManagedObject* snapshot, int instance)
{
    static const ProfilerInstanceData empty;
    if (!session || !snapshot)
        return empty;
    const auto& events = session->sessionData()->events();
    const auto found = events.constFind(snapshot->id());
    if (found == events.constEnd())
        return empty;
    const auto recorded = found->instances.constFind(instance);
    return recorded == found->instances.constEnd() ? empty : *recorded;
}

} // namespace

// One row.

SnapshotEntryWidget::SnapshotEntryWidget(
    ProfilerSession* session, const SnapshotEntryKey& key, QWidget* parent)
    : QWidget(parent)
    , mSession(session)
    , mSnapshot(key.snapshot)
    , mInstance(key.instance)
    , mName(new QLabel(this))
    , mValue(new QLabel(this))
{
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(mName);
    layout->addWidget(mValue, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The name label shows the name and its tooltip the path, so a change of either one refreshes
    // both.
    if (auto* item = qobject_cast<WorkspaceItem*>(mSnapshot.data())) {
        connect(item, &WorkspaceItem::nameChanged, this, &SnapshotEntryWidget::updateName);
        connect(item, &WorkspaceItem::pathChanged, this, &SnapshotEntryWidget::updateName);
    }
    if (Parameter* timeline = session ? session->timeline() : nullptr)
        connect(timeline, &Parameter::playheadPositionChanged, this, &SnapshotEntryWidget::updateInstensity);
    // Fills the labels at once; the signals above bring only later changes.
    updateName();
    updateInstensity();
}

void SnapshotEntryWidget::updateName()
{
    auto* snapshot = qobject_cast<Snapshot*>(mSnapshot.data());
    const QString letter = alphabeticLabel(mInstance);
    mName->setText(QStringLiteral("%1 (%2)").arg(snapshot ? snapshot->name() : QString(), letter));
    mName->setToolTip(QStringLiteral("%1 (%2)").arg(snapshot ? snapshot->objectPath() : QString(), letter));
}

void SnapshotEntryWidget::updateInstensity()
{
    auto* session = qobject_cast<ProfilerSession*>(mSession.data());
    const double t = session ? session->recordPosition() : 0.0;
    const ProfilerInstanceData& instance = instanceOf(session, mSnapshot.data(), mInstance);
    const double start = instance.startTime;
    const double end = instance.endTime;
    // An instance whose end lies before its start never counts as active.
    mActive = end >= start && start <= t && t <= end;
    mFadeIn = float(qBound(0.0, t - start, 1.0));
    // The fade-in takes one second from the start, the fade-out eight seconds from the end. With
    // start 10 and end 20, t = 10.5 gives a fade-in of 0.5 and a fade-out of 0; t = 24 gives a
    // fade-out of 4 * 0.125 = 0.5.
    mFadeOut = float(qBound(0.0, (t - end) * 0.125, 1.0));
    // The curve is read only when it has samples; otherwise, and outside the instance's times, the
    // row shows 0.00%.
    mIntensity
        = mActive && !instance.snapshotIntensity.isEmpty() ? instance.snapshotIntensity.valueAt(t) : 0.0f;
    mValue->setText(QString::number(double(mIntensity), 'f', 2) + QLatin1Char('%'));
    update();
}

void SnapshotEntryWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QVariantAnimation& fadeIn = fadeInAnimation();
    QVariantAnimation& fadeOut = fadeOutAnimation();
    // The fade fractions lie between 0 and 1, so they map onto the animation's 1000 ms: 0.25
    // becomes 250.
    fadeIn.setCurrentTime(int(fadeIn.duration() * mFadeIn));
    fadeOut.setCurrentTime(int(fadeIn.duration() * mFadeOut));
    const QColor background = (mActive ? fadeIn.currentValue() : fadeOut.currentValue()).value<QColor>();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    if (mActive) {
        QRectF bar = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The dark bar covers the part that is not reached, so the bright part grows from the
        // left. In a row 100 wide the bar starts out 96 wide; at 25% its left edge moves by 24 and
        // 72 stay dark. At 100% no dark bar is left.
        bar.setLeft(bar.left() + int(bar.width() * double(mIntensity) / 100.0));
        painter.setBrush(dark());
        painter.drawRoundedRect(bar, 2, 2);
    }
}

void SnapshotEntryWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto* window = qobject_cast<WorkspaceWindow*>(this->window());
    addCommandAction(&menu,
        new OpenInWindowCommand(mSnapshot.data(), WorkspaceWindowEventScope(window, mSnapshot.data()), &menu),
        true);
    menu.exec(event->globalPos());
    event->accept();
}

// The list.

SnapshotEntryList::SnapshotEntryList(QWidget* parent)
    : QFrame(parent)
    , mRows(new QVBoxLayout)
{
    // QLabel is a QFrame, so the first rule matches the labels too. The second rule makes them
    // transparent again, which lets the row's painted background show through.
    setStyleSheet(
        QStringLiteral("QFrame { color: #000000; background: #333333; border: none; border-radius: 0px }"
                       "QLabel { color: black; background: transparent; font: normal 10px }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    mRows->setContentsMargins(0, 0, 0, 0);
    mRows->setSpacing(2);
    outer->addLayout(mRows);
    // The stretch belongs to the outer layout, so mRows holds nothing but rows and its count can
    // be used as the number of rows.
    outer->addStretch();
}

ProfilerSession* SnapshotEntryList::session() const
{
    return qobject_cast<ProfilerSession*>(mSession.data());
}

QList<SnapshotEntryWidget*> SnapshotEntryList::rows() const
{
    QList<SnapshotEntryWidget*> found;
    for (int i = 0; i < mRows->count(); ++i) {
        if (auto* row = qobject_cast<SnapshotEntryWidget*>(mRows->itemAt(i)->widget()))
            found << row;
    }
    return found;
}

void SnapshotEntryList::updateEditorContext(EditorContext* context)
{
    // Drops only the list's own connections to the timeline; the rows' connections are separate.
    if (mTimeline)
        disconnect(mTimeline.data(), nullptr, this, nullptr);
    mTimeline = nullptr;
    mSession = qobject_cast<ProfilerSession*>(context ? context->profilerSession() : nullptr);
    // Runs after mSession is set, because updateEntries() reads it. Without a session it finds no
    // entries and so removes all rows.
    updateEntries();
    if (ProfilerSession* shown = session()) {
        mTimeline = shown->timeline();
        if (auto* timeline = qobject_cast<Parameter*>(mTimeline.data()))
            connect(timeline, &Parameter::playheadPositionChanged, this, &SnapshotEntryList::updateEntries);
    }
}

// The project's snapshots in the order of the mixer's snapshot list, which is also the order of
// the rows. Empty when there is no mixer or no list.
QList<ManagedObject*> SnapshotEntryList::snapshots() const
{
    QList<ManagedObject*> listed;
    Mixer* mixer = projectMixerOf(mSession.data());
    auto* list = mixer ? mixer->relationshipDestinations<SnapshotGroup>("snapshotList").value(0) : nullptr;
    for (Snapshot* snapshot : list ? list->allSnapshots() : QList<Snapshot*>())
        listed << snapshot;
    return listed;
}

// Collects the wanted entries in a new map, taking over existing rows by key, then deletes the
// rows that are not in it. With rows A0 and A1 and wanted entries A1 and B0, A1 keeps its widget,
// B0 is created and A0 goes.
void SnapshotEntryList::updateEntries()
{
    ProfilerSession* shown = session();
    const double t = shown ? shown->recordPosition() : 0.0;
    QMap<SnapshotEntryKey, SnapshotEntryWidget*> entries;
    for (ManagedObject* snapshot : shown ? snapshots() : QList<ManagedObject*>()) {
        const auto& events = shown->sessionData()->events();
        const auto found = events.constFind(snapshot->id());
        if (found == events.constEnd())
            continue;
        for (auto it = found->instances.cbegin(); it != found->instances.cend(); ++it) {
            const ProfilerInstanceData& instance = it.value();
            // Looks at the newest sample, not at the one for t: an instance that is still playing
            // stays listed wherever the record position is. Its row paints with the fade-out
            // colour while the position lies outside its times.
            const bool playing = !instance.playing.isEmpty() && instance.playing.last().value == 1.0f;
            const bool within
                = instance.endTime >= instance.startTime && instance.startTime <= t && t <= instance.endTime;
            if (!playing && !within)
                continue;
            const SnapshotEntryKey key { ManagedObjectPtr(snapshot), it.key() };
            SnapshotEntryWidget* row = mEntries.value(key);
            entries.insert(key, row ? row : createRow(key));
        }
    }
    bool removed = false;
    for (auto it = mEntries.cbegin(); it != mEntries.cend(); ++it) {
        if (entries.contains(it.key()))
            continue;
        // mEntries still holds the old rows during this loop and is replaced only after it.
        mRows->removeWidget(it.value());
        delete it.value();
        removed = true;
    }
    if (removed)
        update();
    // The map sorts by the snapshot's address, so its order says nothing about the rows' order on
    // screen; createRow() settles that.
    mEntries = entries;
}

// Puts the new row before the first row that belongs after it, which relies on the existing rows
// being sorted already. With rows X0, X2 and Y0, a new X1 passes X0 and stops at X2, so it goes in
// at index 1. When no row belongs after it, it goes last.
SnapshotEntryWidget* SnapshotEntryList::createRow(const SnapshotEntryKey& key)
{
    auto* row = new SnapshotEntryWidget(session(), key, this);
    const QList<ManagedObject*> order = snapshots();
    const int position = order.indexOf(key.snapshot.data());
    int index = 0;
    const QList<SnapshotEntryWidget*> existing = rows();
    for (; index < existing.size(); ++index) {
        // A snapshot that has left the list gives -1, which is never greater than the position of
        // a listed one, so its row is passed over.
        const int other = order.indexOf(existing.at(index)->snapshot());
        if (other > position
            || (existing.at(index)->snapshot() == key.snapshot.data()
                && existing.at(index)->instance() > key.instance))
            break;
    }
    mRows->insertWidget(index, row);
    update();
    return row;
}

void SnapshotEntryList::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The hint is drawn only while the list has no rows.
    if (mRows->count() > 0)
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("Droid Serif"));
    font.setPixelSize(11);
    font.setWeight(QFont::Light);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(styleColor(QStringLiteral("HintText.Color")));
    painter.drawText(rect(), Qt::AlignCenter, tr("Lists active snapshots"));
}

// The section.

ProfilerSnapshotsWidget::ProfilerSnapshotsWidget(QWidget* parent)
    : QWidget(parent)
    , mList(new SnapshotEntryList)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setStyleSheet(
        appStyleString(QStringLiteral("EventEditor.PropertiesEditor.QAbstractScrollArea.StyleSheet")));
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the list, which is made without a parent.
    scroll->setWidget(mList);
    layout->addWidget(scroll);
    setEnabled(false);
    addChild(mList);
}

// Switches only the section itself; the list takes its session in its own updateEditorContext().
void ProfilerSnapshotsWidget::updateEditorContext(EditorContext* context)
{
    setEnabled(context && qobject_cast<ProfilerSession*>(context->profilerSession()));
}
