// The connector that moves a fixed set of connections from one sender to the next.
#include "Framework/ObjectConnectorHelper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Sender : public QObject
{
    Q_OBJECT
signals:
    // The tests name this signal in SIGNAL() text, which is matched at run time: a rename here
    // would still compile but connect nothing.
    void timeout();
};

// The receiver counts.
class Counter : public QObject
{
    Q_OBJECT
public:
    int hits = 0;
    int others = 0;
public slots:
    void hit() { ++hits; }
    void other() { ++others; }
};

void fire(Sender* sender)
{
    // Sender and receiver share a thread, so the slots have run by the time this returns and the
    // counts can be checked at once.
    emit sender->timeout();
}

} // namespace

TEST(ObjectConnectorHelper, ConnectionsFollowTheSenderOnceEachAndLeaveTheOldOne)
{
    ObjectConnectorHelper connector;
    Counter counter;
    Sender first;
    Sender second;
    connector.addConnection(SIGNAL(timeout()), &counter, SLOT(hit()));
    fire(&first);
    EXPECT_EQ(counter.hits, 0) << "adding connects nothing by itself";

    connector.setSender(&first);
    connector.setSender(&first);
    fire(&first);
    EXPECT_EQ(counter.hits, 1) << "the same sender twice connects once";

    connector.setSender(&second);
    fire(&first);
    fire(&second);
    // Only the second sender adds to the 1 from before; the first is no longer connected.
    EXPECT_EQ(counter.hits, 2);
    EXPECT_EQ(connector.sender(), &second);

    // A record added now takes effect at the next sender change.
    connector.addConnection(SIGNAL(timeout()), &counter, SLOT(other()));
    // This still raises hits to 3 through the older record, which is why 4 is expected after the
    // next fire.
    fire(&second);
    EXPECT_EQ(counter.others, 0);
    connector.setSender(&first);
    fire(&first);
    EXPECT_EQ(counter.hits, 4);
    EXPECT_EQ(counter.others, 1);
    fire(&second);
    EXPECT_EQ(counter.hits, 4);

    // No sender: everything is disconnected from the old one.
    connector.setSender(nullptr);
    EXPECT_EQ(connector.sender(), nullptr);
    fire(&first);
    EXPECT_EQ(counter.hits, 4);
    EXPECT_EQ(counter.others, 1);
}

TEST(ObjectConnectorHelper, ADestroyedSenderIsForgottenAndTheNextOneConnects)
{
    ObjectConnectorHelper connector;
    Counter counter;
    connector.addConnection(SIGNAL(timeout()), &counter, SLOT(hit()));
    auto doomed = std::make_unique<Sender>();
    connector.setSender(doomed.get());
    doomed.reset();
    // The connector must not keep the dead pointer, because the next setSender() has to leave the
    // old sender before connecting the new one.
    EXPECT_EQ(connector.sender(), nullptr);
    Sender next;
    connector.setSender(&next);
    fire(&next);
    EXPECT_EQ(counter.hits, 1);
}

#include "ObjectConnectorHelperTest.moc"
