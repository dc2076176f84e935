#include "ControlSurfaces/DoubleBufferedString.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Write
{
    int position;
    QString text;
    bool operator==(const Write& o) const { return position == o.position && text == o.text; }
};

std::ostream& operator<<(std::ostream& out, const Write& w)
{
    return out << w.position << ":'" << w.text.toStdString() << "'";
}

// A display that keeps the writes it was sent.
class RecordingDisplay : public DoubleBufferedString
{
public:
    using DoubleBufferedString::DoubleBufferedString;
    std::vector<Write> writes;

protected:
    void writeSegment(int position, const QString& text) override { writes.push_back({position, text}); }
};

// A display that has sent its first change and is quiet again.
std::unique_ptr<RecordingDisplay> quietDisplay(int length, int layers, int interval = 200)
{
    auto display = std::make_unique<RecordingDisplay>(length, layers, interval);
    display->flipBuffers(); // the initial blank state
    display->flipBuffers(); // nothing left: quiet
    display->writes.clear();
    return display;
}

const QString nul(int n)
{
    return QString(n, QChar(0));
}

} // namespace

TEST(DoubleBufferedStringTest, TheFirstChangeGoesAtOnceAndTheNextWaitsForATick)
{
    auto display = quietDisplay(112, 2);
    EXPECT_FALSE(display->isFlushPending());
    display->setText(0, 0, QStringLiteral("Abc"));
    EXPECT_EQ(display->writes, (std::vector<Write>{{0, "Abc"}}));
    display->setText(20, 0, QStringLiteral("Xy"));
    EXPECT_EQ(display->writes.size(), 1u);
    EXPECT_TRUE(display->isDirty());
    QSignalSpy tick(&display->timer(), &QTimer::timeout);
    ASSERT_TRUE(tick.wait(1000));
    EXPECT_EQ(display->writes, (std::vector<Write>{{0, "Abc"}, {20, "Xy"}}));
    // A tick with nothing to send makes the display quiet: the next change goes at once.
    ASSERT_TRUE(tick.wait(1000));
    EXPECT_FALSE(display->isFlushPending());
    display->setText(30, 0, QStringLiteral("Q"));
    EXPECT_EQ(display->writes.back(), (Write{30, "Q"}));
}

TEST(DoubleBufferedStringTest, RunsMergeAcrossUpToTenUnchangedCharacters)
{
    struct Case
    {
        int second;
        std::vector<Write> writes;
    };
    const Case cases[] = {
        {14, {{3, "a          b"}}},
        {15, {{3, "a"}, {15, "b"}}},
    };
    for (const Case& c : cases) {
        auto display = quietDisplay(56, 1);
        display->setText(0, 0, QStringLiteral("."));
        display->writes.clear();
        display->setText(3, 0, QStringLiteral("a"));
        display->setText(c.second, 0, QStringLiteral("b"));
        display->flipBuffers();
        EXPECT_EQ(display->writes, c.writes) << c.second;
    }
}

TEST(DoubleBufferedStringTest, UpperLayersCoverTheBaseUntilCleared)
{
    auto display = quietDisplay(112, 2);
    display->setText(56, 0, QStringLiteral("Name"));
    display->setText(56, 1, QStringLiteral("-12.0dB"));
    display->flipBuffers();
    EXPECT_EQ(display->sentText().mid(56, 7), QStringLiteral("-12.0dB"));
    // Under the cover a base change is kept but not sent.
    display->flipBuffers();
    display->writes.clear();
    display->setText(56, 0, QStringLiteral("Drum"));
    EXPECT_FALSE(display->isDirty());
    display->flipBuffers();
    EXPECT_TRUE(display->writes.empty());
    // A repaint of the cell shows the cover, at the cell's own positions.
    display->sendRange(56, 7);
    EXPECT_EQ(display->writes.back(), (Write{56, "-12.0dB"}));
    display->clearText(56, 1, 7);
    display->flipBuffers();
    EXPECT_EQ(display->sentText().mid(56, 7), QStringLiteral("Drum   "));
    EXPECT_EQ(display->layer(1).mid(56, 7), nul(7));
}

TEST(DoubleBufferedStringTest, TextIsCutAtTheEndAndPositionsPastItAreIgnored)
{
    auto display = quietDisplay(112, 1);
    display->setText(110, 0, QStringLiteral("1234567"));
    EXPECT_EQ(display->writes, (std::vector<Write>{{110, "12"}}));
    EXPECT_EQ(display->layer(0).size(), 112);
    display->flipBuffers();
    display->flipBuffers();
    display->writes.clear();
    display->setText(112, 0, QStringLiteral("x"));
    EXPECT_TRUE(display->writes.empty());
    EXPECT_FALSE(display->isDirty());
    // A single layer never hides a change, and sendAll repaints everything.
    display->setText(0, 0, QStringLiteral("z"));
    EXPECT_EQ(display->writes.size(), 1u);
    display->sendAll();
    EXPECT_EQ(display->writes.back().position, 0);
    EXPECT_EQ(display->writes.back().text.size(), 112);
}
