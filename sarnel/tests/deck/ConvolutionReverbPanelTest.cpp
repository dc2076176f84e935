// The convolution reverb's panel: the file and layout labels, the plot's time ruler and trim
// mask, and impulse responses loaded from generated WAV files.
#include "DeckTestSupport.h"

#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/ConvolutionReverbEffectPanel.h"
#include "Model/ConvolutionReverbEffect.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A 16-bit PCM WAV of decaying noise-free tones, `channels` wide and `frames` long at 48 kHz.
bool writeWav(const QString& path, int channels, int frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // QDataStream writes big-endian by default, while the numbers in a RIFF file are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // Two bytes for each sample: 2 channels of 24000 frames make 96000 bytes.
    const quint32 dataBytes = quint32(frames * channels * 2);
    out.writeRawData("RIFF", 4);
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8
    // for the data header, then the samples. For 96000 data bytes that is 96036.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The casts decide how many bytes each field takes, so they have to match the format chunk's
    // 16 bytes. For stereo the byte rate is 192000 and a frame is 4 bytes.
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(48000) << quint32(48000 * channels * 2)
        << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int frame = 0; frame < frames; ++frame) {
        // Falls from 1 at the first frame to about 0.0025 at the end, so the start is the loud
        // part that the pixel test looks at.
        const double envelope = std::exp(-6.0 * frame / frames);
        // The channel number multiplies the frequency, so channels differ. The peak of 20000 stays
        // inside the 16-bit range.
        for (int channel = 0; channel < channels; ++channel)
            out << qint16(std::lround(20000 * envelope * std::sin(0.05 * frame * (channel + 1))));
    }
    return out.status() == QDataStream::Ok;
}

class ConvolutionReverbPanelTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        UndoMacroScope edit(QStringLiteral("Add Effect"));
        reverb = project->make<ConvolutionReverbEffect>("ConvolutionReverbEffect");
        ASSERT_NE(reverb, nullptr);
        bus->effectChain()->insertEffect(0, reverb);
    }
    // Returns the first match in the scene, or null if there is none, as before showPanel() has
    // run. It suits only item types that occur once.
    template<typename Item>
    Item* find() const
    {
        for (QGraphicsItem* item : scene->items()) {
            if (auto* found = dynamic_cast<Item*>(item))
                return found;
        }
        return nullptr;
    }
    ConvolutionReverbEffectPanel* showPanel()
    {
        // View and scene rectangle have the same size, so that scene coordinates can be used as
        // pixel positions in a grabbed image.
        view->resize(760, 200);
        scene->setSceneRect(0, 0, 760, 200);
        auto* panel = new ConvolutionReverbEffectPanel(reverb);
        scene->addItem(panel);
        panel->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 178);
        QCoreApplication::processEvents();
        return panel;
    }
    // Needs showPanel() first, as the result of find() is used unchecked. The scope makes the load
    // one undo step.
    void load(const QString& path)
    {
        UndoMacroScope edit(QStringLiteral("Set Data"));
        find<ImpulseResponseDropWidget>()->setDataFromFile(path);
        QCoreApplication::processEvents();
    }

    ConvolutionReverbEffect* reverb = nullptr;
    QTemporaryDir folder;
};

TEST_F(ConvolutionReverbPanelTest, WithoutAnImpulseResponseTheWholePlotIsDarkened)
{
    showPanel();
    auto* file = find<ImpulseFileLabel>();
    auto* format = find<ImpulseFormatLabel>();
    auto* drop = find<ImpulseResponseDropWidget>();
    ASSERT_TRUE(file && format && drop);
    EXPECT_EQ(file->label()->text(), QStringLiteral("Drop impulse response audio file onto area below"));
    EXPECT_TRUE(file->label()->labelFont().italic());
    EXPECT_EQ(file->label()->labelFont().weight(), 25);
    EXPECT_EQ(file->label()->labelFont().family(), QStringLiteral("Droid Serif"));
    EXPECT_TRUE(format->label()->text().isEmpty());
    EXPECT_EQ(drop->ruler()->minimum(), 0.0);
    EXPECT_EQ(drop->ruler()->maximum(), 1000.0);
    EXPECT_EQ(drop->preferredWidth(), 500);
    const QPoint inside = drop->mapToScene(drop->plotRect().center()).toPoint();
    const QColor seen = grab().pixelColor(inside);
    // value() is the largest of the three colour channels, from 0 to 255.
    EXPECT_LT(seen.value(), 41) << "darker than the plot's own grey: the mask covers it";
}

TEST_F(ConvolutionReverbPanelTest, RulerLabelsSwitchToSecondsAtOneSecond)
{
    // The switch is tested on both sides: 999 stays in milliseconds, and 1000 becomes seconds with
    // one decimal.
    const struct
    {
        double ms;
        const char* text;
    } cases[] = {{0, "0 ms"}, {500, "500 ms"}, {999, "999 ms"}, {1000, "1.0 sec"}, {2500, "2.5 sec"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImpulseResponseRuler::labelText(c.ms), QString::fromLatin1(c.text)) << c.ms;
    ImpulseResponseRuler ruler;
    ruler.setRange(0, 1000);
    // The ratio is milliseconds per pixel, here 1000 over 475 pixels. Ticks every 100 ms would be
    // 47.5 pixels apart, which is too close, so the step becomes 200 ms, or 95 pixels.
    ruler.setScaleRatio(1000 / 475.0);
    EXPECT_EQ(ruler.ticks(), (QList<double>{0, 200, 400, 600, 800, 1000})) << "a tick at least 50 pixels apart";
}

TEST_F(ConvolutionReverbPanelTest, ChannelLayoutsAreNamed)
{
    // Counts without a layout name, such as 3 and 12, fall back to the number, and 0 gives an
    // empty text.
    const struct
    {
        int channels;
        const char* text;
    } cases[] = {{0, ""}, {1, "Mono"}, {2, "Stereo"}, {3, "3 Channels"}, {4, "Quad"}, {5, "Surround 5.0"},
        {6, "Surround 5.1"}, {7, "Surround 7.0"}, {8, "Surround 7.1"}, {12, "12 Channels"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImpulseFormatLabel::formatName(c.channels), QString::fromLatin1(c.text)) << c.channels;
}

TEST_F(ConvolutionReverbPanelTest, AStereoFileIsNamedPlottedAndKeptUndarkened)
{
    ASSERT_TRUE(folder.isValid());
    const QString stereo = folder.filePath(QStringLiteral("hall.wav"));
    // 24000 frames at 48 kHz last half a second, so the ruler has to leave its default maximum of
    // 1000.
    ASSERT_TRUE(writeWav(stereo, 2, 24000));
    showPanel();
    const int steps = undoStack()->count();
    load(stereo);
    ASSERT_GT(reverb->impulseLengthMs(), 0.0f) << "the engine decoded the file";
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(find<ImpulseFileLabel>()->label()->text(), QStringLiteral("IR File: hall.wav"));
    EXPECT_FALSE(find<ImpulseFileLabel>()->label()->labelFont().italic());
    EXPECT_EQ(find<ImpulseFormatLabel>()->label()->text(), QStringLiteral("Stereo"));
    auto* drop = find<ImpulseResponseDropWidget>();
    EXPECT_NEAR(drop->ruler()->maximum(), reverb->impulseLengthMs(), 0.01);
    // The loud start of the response is drawn in the plot's grey over the kept stretch.
    const QPoint start = drop->mapToScene(QPointF(21, drop->yOfLevel(-20))).toPoint();
    const QColor seen = grab().pixelColor(start);
    // Accepts red from 126 to 150, far above the value below 41 expected under the mask.
    EXPECT_NEAR(seen.red(), 138, 12) << "the level line, not masked";

    const QString three = folder.filePath(QStringLiteral("odd.wav"));
    ASSERT_TRUE(writeWav(three, 3, 4800));
    load(three);
    EXPECT_EQ(find<ImpulseFormatLabel>()->label()->text(), QStringLiteral("3 Channels"));

    // A file the engine cannot read clears the response.
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not audio");
    // Closing flushes the text to disk before the panel and the engine read the file.
    notes.close();
    // The drop check refuses the file, but load() calls setDataFromFile() directly, so the
    // clearing below is tested apart from that check.
    EXPECT_FALSE(drop->acceptsFile(text));
    load(text);
    EXPECT_EQ(reverb->impulseLengthMs(), 0.0f);
    EXPECT_EQ(find<ImpulseFileLabel>()->label()->text(), QStringLiteral("Drop impulse response audio file onto area below"));
}

} // namespace
