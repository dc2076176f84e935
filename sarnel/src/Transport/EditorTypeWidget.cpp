#include "Transport/EditorTypeWidget.h"

#include "AppStyleProperties.h"
#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Editor/EditorContext.h"
#include "EditorSettings.h"
#include "Model/Event.h"
#include "Model/Timeline.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerGraphMetrics.h"
#include "ProfilerSession.h"
#include "Transport/TransportBar.h"

#include <QGraphicsGridLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// The images of a static library's resource are registered by a call outside any namespace.
static void registerTransportIcons()
{
    Q_INIT_RESOURCE(TransportIcons);
}

QWidget* createTransportSeparator(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    line->setStyleSheet(QStringLiteral("background: #4d4d4d;"));
    return line;
}

void paintTransportPanel(QWidget* widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(26, 26, 26));
    painter.drawRoundedRect(widget->rect(), 4, 4);
}

// The editor type switch.

EditorTypeWidget::EditorTypeWidget(QWidget* parent)
    : QWidget(parent)
    , mGroup(new ButtonGroupGraphicsWidget)
{
    static const bool registered = (registerTransportIcons(), true);
    Q_UNUSED(registered);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scene = new QGraphicsScene(this);
    mView = new QGraphicsView(scene, this);
    mView->setStyleSheet(appStyleString(QStringLiteral("Mixer.MasterBus.StyleSheet")));
    mView->setFrameShape(QFrame::NoFrame);
    mView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(mView);
    mGroup->setSpacing(0);
    mGroup->grid()->setContentsMargins(0, 0, 0, 0);
    mGroup->addButton(QStringLiteral(":/MultiTrack/MultiTrackEditorButtonOff.png"),
              QStringLiteral(":/MultiTrack/MultiTrackEditorButtonOn.png"), EditorContext::MultiTrackEditor, 0, 0)
        ->setToolTip(tr("Tracks"));
    mGroup->addButton(QStringLiteral(":/MultiTrack/EditorButtonGroupSeparator.png"),
        QStringLiteral(":/MultiTrack/EditorButtonGroupSeparator.png"), -1, 1, 0);
    mGroup->addButton(QStringLiteral(":/MultiTrack/MixingDeskEditorButtonOff.png"),
              QStringLiteral(":/MultiTrack/MixingDeskEditorButtonOn.png"), EditorContext::MixingDeskEditor, 2, 0)
        ->setToolTip(tr("Strips"));
    mGroup->setEnabled(false);
    scene->addItem(mGroup);
    connect(mGroup, &ButtonGroupGraphicsWidget::buttonClicked, this, &EditorTypeWidget::setEditorType);
    connect(mGroup, &QGraphicsWidget::geometryChanged, this, &EditorTypeWidget::updateFixedWidth);
    updateFixedWidth();
}

EditorTypeWidget::~EditorTypeWidget() = default;

void EditorTypeWidget::updateFixedWidth()
{
    const QSizeF size = mGroup->effectiveSizeHint(Qt::PreferredSize);
    mGroup->resize(size);
    mView->scene()->setSceneRect(QRectF(QPointF(0, 0), size));
    mView->setFixedHeight(int(std::ceil(size.height())));
    setFixedWidth(int(std::ceil(size.width())));
}

void EditorTypeWidget::updateEditorContext(EditorContext* context)
{
    mGroup->setEnabled(context != nullptr);
    mGroup->group()->setCheckedId(context ? int(context->editorTypeInView()) : -1);
}

void EditorTypeWidget::setEditorType(int id)
{
    EditorContext* context = editorContext();
    if (!context)
        return;
    if (id != -1)
        context->setEditorTypeInView(EditorContext::EditorType(id));
    else
        mGroup->group()->setCheckedId(int(context->editorTypeInView()));
}

void EditorTypeWidget::showEvent(QShowEvent* event)
{
    if (isInProfilerWindow(this)) {
        for (SimpleButtonGraphicsWidget* button : mGroup->group()->buttons()) {
            if (mGroup->group()->id(button) != EditorContext::MixingDeskEditor)
                continue;
            QIcon icon;
            icon.addFile(QStringLiteral(":/MultiTrack/ApiCaptureEditorButtonOff.png"), QSize(), QIcon::Normal, QIcon::Off);
            icon.addFile(QStringLiteral(":/MultiTrack/ApiCaptureEditorButtonOn.png"), QSize(), QIcon::Normal, QIcon::On);
            button->setIcon(icon);
            button->setToolTip(tr("API Capture"));
        }
    }
    QWidget::showEvent(event);
}

// The profiler summary.

ProfilerSummarySectionWidget::ProfilerSummarySectionWidget(const QList<int>& graphTypes, QWidget* parent)
    : QWidget(parent)
    , mGraphTypes(graphTypes)
    , mTitle(new QLabel(this))
    , mFirstValue(new QLabel(this))
    , mSecondValue(new QLabel(this))
{
    setStyleSheet(QStringLiteral("QLabel { color: #999999; background: transparent; font: normal 9px }"));
    mTitle->setStyleSheet(QStringLiteral("QLabel { font: bold 9px }"));
    mTitle->setFixedWidth(78);
    // The values change with the playhead many times a second; at a fixed size a new text repaints
    // only its label instead of laying out the transport bar, and with it the window, again.
    QFont valueFont = font();
    valueFont.setPixelSize(9);
    for (QLabel* value : { mFirstValue, mSecondValue })
        value->setFixedSize(78, QFontMetrics(valueFont).height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setSpacing(2);
    layout->addWidget(mTitle);
    layout->addWidget(mFirstValue);
    layout->addWidget(mSecondValue);
    layout->addStretch();
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::defaultProfilerGraphTypeChanged, this, &ProfilerSummarySectionWidget::updateStyle);
    updateStyle();
}

ProfilerSummarySectionWidget::~ProfilerSummarySectionWidget() = default;

int ProfilerSummarySectionWidget::currentGraphType() const
{
    EditorSettings* settings = EditorSettings::instance();
    const int chosen = settings ? settings->defaultProfilerGraphType() : EditorSettings::NoGraph;
    return mGraphTypes.contains(chosen) || mGraphTypes.isEmpty() ? chosen : mGraphTypes.first();
}

void ProfilerSummarySectionWidget::updateStyle()
{
    mTitle->setText(ProfilerGraph::graphTypeName(currentGraphType()));
    update();
}

void ProfilerSummarySectionWidget::updateEvent(Event* event)
{
    if (mMetrics) {
        if (mTimeline)
            disconnect(mTimeline.data(), nullptr, this, nullptr);
        mTimeline = nullptr;
        delete mMetrics;
        mMetrics = nullptr;
    }
    auto* session = qobject_cast<ProfilerSession*>(event);
    if (!session)
        return;
    // The values at the session timeline's playhead, read from the project master bus's track.
    if (Timeline* timeline = session->timeline()) {
        mTimeline = timeline;
        connect(timeline, &Parameter::playheadPositionChanged, this, &ProfilerSummarySectionWidget::updateLabels);
    }
    mMetrics = ProfilerGraphMetrics::create(session->masterBusTrack(), mGraphTypes.value(0));
    if (mMetrics)
        mMetrics->setParent(this);
    updateLabels();
}

void ProfilerSummarySectionWidget::updateLabels()
{
    auto* timeline = qobject_cast<Parameter*>(mTimeline.data());
    const QStringList texts =
        mMetrics && timeline ? mMetrics->summaryLines(timeline->playheadPosition(), mMetrics->graphData()) : QStringList();
    mFirstValue->setText(texts.value(0));
    mSecondValue->setText(texts.value(1));
}

void ProfilerSummarySectionWidget::mousePressEvent(QMouseEvent* event)
{
    EditorSettings* settings = EditorSettings::instance();
    if (event->button() == Qt::LeftButton && settings && !mGraphTypes.isEmpty()) {
        const int index = mGraphTypes.indexOf(settings->defaultProfilerGraphType());
        const int next = index < 0 || index + 1 >= mGraphTypes.size() ? mGraphTypes.first() : mGraphTypes.at(index + 1);
        settings->setDefaultProfilerGraphType(next);
    }
    QWidget::mousePressEvent(event);
}

void ProfilerSummarySectionWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int current = currentGraphType();
    for (int index = 0; index < mGraphTypes.size(); ++index) {
        const QPointF centre(width() - 5.0, 5.0 + 9.0 * index);
        if (mGraphTypes.at(index) == current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(153, 153, 153));
            painter.drawEllipse(centre, 3.0, 3.0);
        } else {
            painter.setPen(QPen(QColor(153, 153, 153, 128), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, 2.5, 2.5);
        }
    }
}

ProfilerSummaryWidget::ProfilerSummaryWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    const QList<QList<int>> families = {
        { EditorSettings::CpuGraph },
        { EditorSettings::MemoryGraph, EditorSettings::FileIOGraph },
        { EditorSettings::LevelsGraph },
        { EditorSettings::VoicesSelfGraph, EditorSettings::VoicesTotalGraph },
        { EditorSettings::LifespansGraph },
        { EditorSettings::InstancesSelfGraph, EditorSettings::InstancesTotalGraph },
    };
    for (const QList<int>& types : families) {
        if (!mSections.isEmpty())
            layout->addWidget(createTransportSeparator(this));
        auto* section = new ProfilerSummarySectionWidget(types, this);
        mSections.append(section);
        layout->addWidget(section);
        addChild(section);
    }
    hide();
}

ProfilerSummaryWidget::~ProfilerSummaryWidget() = default;

void ProfilerSummaryWidget::updateEvent(Event* event)
{
    setVisible(qobject_cast<ProfilerSession*>(event) != nullptr);
}

void ProfilerSummaryWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    paintTransportPanel(this);
}
