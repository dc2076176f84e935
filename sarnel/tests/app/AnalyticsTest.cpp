/*
 * Runs the usage statistics against a loopback server and reads back what was posted. Opening a
 * session itself sends two hits, so the tests wait for a total that includes them and then look at
 * the requests after them. The Analytics object is one shared instance, which is why the fixture
 * closes the session and clears the client id and the remembered events both before and after a
 * test. Arrival order is not fixed when several hits are under way, so such hits are sorted or
 * searched for, not taken by position.
 */
#include "Analytics.h"

#include "AppStyleProperties.h"

#include "AnalyticsTestSupport.h"
#include "FakeCollectionServer.h"
#include "ProjectTestSupport.h"
#include "VersionInfo.h"
#include "WorkspaceDataSet.h"

#include <QDirIterator>
#include <QRect>
#include <QSettings>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

// A fixed id, so that the hits of an open session can be compared with a known value.
const QUuid kClientId(QStringLiteral("{6f1c2b9e-3d4a-4c1b-9a7e-0123456789ab}"));

class AnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sendAnalyticsTo(server);
        analytics = Analytics::instance();
        // The tool's settings give the client its id whenever they load with statistics on (an earlier test's
        // project): each test starts from a user who has not agreed, with no session.
        analytics->enabled = false;
        analytics->clientId = QUuid();
        // Comes after the flag and the id are set, because it opens or closes the session
        // according to them.
        Analytics::updateSession();
        // A throttled event remembered from an earlier test could hold back the same event in this
        // one.
        analytics->recentEvents.clear();
    }

    void TearDown() override
    {
        // The session is closed while the server member still exists, so the closing hits have
        // somewhere to go. The id is cleared only after that.
        analytics->enabled = false;
        Analytics::updateSession();
        analytics->clientId = QUuid();
        analytics->recentEvents.clear();
    }

    void openSession()
    {
        // A session needs both the id and the flag, and both have to be in place before
        // updateSession() looks at them.
        analytics->clientId = kClientId;
        analytics->enabled = true;
        Analytics::updateSession();
        ASSERT_TRUE(analytics->isSessionOpen());
        // Waiting for the opening pair here lets hitsAfterOpening() skip exactly two requests. If
        // a later hit could overtake them, the skip would drop the wrong one.
        ASSERT_TRUE(server.waitForRequests(2));
    }

    // The requests after the two that open a session.
    QList<FakeCollectionServer::Request> hitsAfterOpening() const { return server.requests().mid(2); }

    FakeCollectionServer server;
    Analytics* analytics = nullptr;
};

TEST_F(AnalyticsTest, SendsNothingWithoutSession)
{
    analytics->enabled = true; // no client id: the user has not agreed
    Analytics::updateSession();
    EXPECT_FALSE(analytics->isSessionOpen());

    Analytics::sendEvent(QStringLiteral("command"), QStringLiteral("execute"));
    Analytics::sendThrottledEvent(QStringLiteral("managedObject"), QStringLiteral("setPropertyValue"));
    Analytics::sendException(QStringLiteral("crash"), true);
    Analytics::sendScreenView(QStringLiteral("screen"));
    Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("load"), 12);
    Analytics::sendSessionControl(true);
    // Nothing may be on its way, and the throttled event may not be remembered either: it was
    // never sent, and remembering it could hold it back once a session is open.
    EXPECT_EQ(analytics->pendingReplies, 0);
    EXPECT_TRUE(analytics->recentEvents.isEmpty());

    // Consent given later opens the session; the first hits on the wire are the opening pair.
    analytics->clientId = kClientId;
    Analytics::updateSession();
    ASSERT_TRUE(analytics->isSessionOpen());
    ASSERT_TRUE(server.waitForRequests(2));
    QStringList kinds;
    // Joining the session control and the event action gives one word for each hit, "start" or
    // "opened". The words are sorted afterwards because either hit may arrive first.
    for (const auto& request : server.requests())
        kinds << request.value(QStringLiteral("sc")) + request.value(QStringLiteral("ea"));
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("opened"), QStringLiteral("start")}));
}

TEST_F(AnalyticsTest, HitCarriesCommonParametersInOrder)
{
    openSession();
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/collect");
        EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    }

    Analytics::sendEvent(QStringLiteral("aboutBox"), QStringLiteral("openExamples"));
    ASSERT_TRUE(server.waitForRequests(3));
    // Index 2 is the event just sent, since openSession() has already waited for the two requests
    // before it.
    const auto parameters = server.requests().at(2).parameters();
    QStringList keys;
    for (const auto& parameter : parameters)
        keys << parameter.first;
    // The order is part of the check: the common parameters come first, then the hit type, then
    // the event's own fields. This event was sent without label and value, so neither "el" nor
    // "ev" appears.
    EXPECT_EQ(keys, (QStringList{"v", "tid", "cid", "an", "av", "aiid", "ua", "ul", "sr", "t", "ec", "ea"}));

    const auto hit = server.requests().at(2);
    EXPECT_EQ(hit.value("v"), "1");
    EXPECT_EQ(hit.value("tid"), analytics->propertyId());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^UA-\\d{8}-\\d$")).match(hit.value("tid")).hasMatch());
    EXPECT_EQ(hit.value("cid"), kClientId.toString(QUuid::WithBraces));
    // A UUID has 36 characters with its hyphens; the two braces make 38.
    EXPECT_EQ(hit.value("cid").size(), 38);
    EXPECT_EQ(hit.value("an"), QStringLiteral("Zevo Sarnel"));
    EXPECT_EQ(hit.value("av"), versionInfo().buildText);
    EXPECT_EQ(hit.value("ua"), analytics->userAgent);
    // The system and the Qt the tool runs on, as the kernel names them.
    struct utsname system {};
    ASSERT_EQ(::uname(&system), 0);
    EXPECT_EQ(hit.value("ua").toStdString(), QStringLiteral("Mozilla/5.0 (X11; %1 %2; %3) GAnalytics/1.0 (Qt/%4 )")
                                                 .arg(QString::fromLatin1(system.sysname),
                                                     QString::fromLatin1(system.machine), analytics->language,
                                                     QString::fromLatin1(qVersion()))
                                                 .toStdString());
    EXPECT_EQ(hit.value("ul"), analytics->language);
    // A locale name in the form en_US would fail here: the language has to be sent without an
    // underscore.
    EXPECT_FALSE(hit.value("ul").contains(QLatin1Char('_')));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+x\\d+$")).match(hit.value("sr")).hasMatch());
    EXPECT_EQ(hit.value("t"), "event");
    EXPECT_EQ(hit.value("ec"), "aboutBox");
    EXPECT_EQ(hit.value("ea"), "openExamples");
}

TEST_F(AnalyticsTest, OptionalParametersFollowNullAndNegativeRules)
{
    openSession();
    struct Case {
        QString label;
        int value;
        bool hasLabel;
        bool hasValue;
    };
    // A null label is left out, while an empty one is sent as an empty "el"; a value of -1 is left
    // out, while 0 is sent. The second case would fail if the sender tested for an empty label or
    // for a value above zero.
    const Case cases[] = {
        {QString(), -1, false, false},
        {QStringLiteral(""), 0, true, true},
        {QStringLiteral("Event.volume"), 7, true, true},
    };
    for (const Case& c : cases)
        Analytics::sendEvent(QStringLiteral("c"), QStringLiteral("a"), c.label, c.value);
    Analytics::sendException(QStringLiteral("crash"), true);
    Analytics::sendException(QStringLiteral("minor"), false);
    Analytics::sendScreenView(QStringLiteral("mixer"));
    Analytics::sendScreenView(QStringLiteral("events"), QStringLiteral("title"), QStringLiteral("/path"));
    // This time does not fit into 32 bits, so it shows that the digits survive from the call to
    // the wire.
    Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("load"), 1234567890123LL);
    Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("save"), 5, QStringLiteral(""));
    // The two opening hits, three events from the cases and six from the calls after them make 11.
    ASSERT_TRUE(server.waitForRequests(2 + 3 + 6));

    // Requests may travel on several connections: find each by its distinguishing content.
    const auto hits = hitsAfterOpening();
    // Gives the first hit with this value under the key. When there is none it records a failure
    // and returns an empty request, so the checks that follow still run. The values searched for
    // below each belong to one hit only.
    auto find = [&](const QString& key, const QString& value) {
        for (const auto& hit : hits) {
            if (hit.has(key) && hit.value(key) == value)
                return hit;
        }
        ADD_FAILURE() << "no hit with " << key.toStdString() << "=" << value.toStdString();
        return FakeCollectionServer::Request();
    };
    int eventsFound = 0;
    // A case counts once at most, because the inner loop stops at its first match. Presence of
    // "el" and "ev" has to agree as well as their content, so an optional field that should have
    // been left out also makes a hit fail to match. A total of 3 therefore means that every case
    // was found.
    for (const Case& c : cases) {
        for (const auto& hit : hits) {
            if (hit.value("t") != "event" || hit.has("el") != c.hasLabel || hit.has("ev") != c.hasValue)
                continue;
            if (c.hasLabel && hit.value("el") != c.label)
                continue;
            if (c.hasValue && hit.value("ev") != QString::number(c.value))
                continue;
            ++eventsFound;
            break;
        }
    }
    EXPECT_EQ(eventsFound, 3);

    EXPECT_EQ(find("exd", "crash").value("exf"), "1");
    EXPECT_EQ(find("exd", "minor").value("exf"), "0");
    EXPECT_EQ(find("exd", "crash").value("t"), "exception");
    const auto plainView = find("cd", "mixer");
    EXPECT_EQ(plainView.value("t"), "screenview");
    EXPECT_FALSE(plainView.has("dt"));
    EXPECT_FALSE(plainView.has("dp"));
    const auto fullView = find("cd", "events");
    EXPECT_EQ(fullView.value("dt"), "title");
    EXPECT_EQ(fullView.value("dp"), "/path");
    const auto load = find("utv", "load");
    EXPECT_EQ(load.value("t"), "timing");
    EXPECT_EQ(load.value("utc"), "project");
    EXPECT_EQ(load.value("utt"), "1234567890123");
    // Timing labels follow the rule of the event labels: with none given "utl" is missing, and
    // with an empty one, as for "save", it is there.
    EXPECT_FALSE(load.has("utl"));
    EXPECT_TRUE(find("utv", "save").has("utl"));
}

TEST_F(AnalyticsTest, ReservedCharactersArePercentEncoded)
{
    openSession();
    // The plus, ampersand, equals sign, blank and slash would be changed or misread in a form body
    // if sent as they are, and the last letter takes two bytes in UTF-8.
    const QString label = QStringLiteral("a+b&c=d e/\u00e9");
    Analytics::sendEvent(QStringLiteral("c"), QStringLiteral("a"), label);
    ASSERT_TRUE(server.waitForRequests(3));
    const auto hits = hitsAfterOpening();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().value("el"), label);
    // The decoded label alone would not show how it travelled. On the wire a blank has to be %20
    // and not a plus, and the accented letter has to be its two UTF-8 bytes, %C3%A9.
    EXPECT_TRUE(hits.first().body.contains("el=a%2Bb%26c%3Dd%20e%2F%C3%A9"));
}

TEST_F(AnalyticsTest, ThrottledEventIsSentOncePerBurst)
{
    openSession();
    // The three calls differ only in their value, 0, 1 and 2, and still count as one event. The
    // call after the loop has another label and counts as a new one.
    for (int i = 0; i < 3; ++i)
        Analytics::sendThrottledEvent(QStringLiteral("managedObject"), QStringLiteral("setPropertyValue"),
                                      QStringLiteral("Event.volume"), i);
    Analytics::sendThrottledEvent(QStringLiteral("managedObject"), QStringLiteral("setPropertyValue"),
                                  QStringLiteral("Event.pitch"), 1);
    // An ordinary event after them marks the end of what was sent.
    Analytics::sendEvent(QStringLiteral("marker"), QStringLiteral("end"));
    // After the opening pair come one hit for the volume label, one for the pitch label and the
    // marker.
    ASSERT_TRUE(server.waitForRequests(2 + 3));
    const auto hits = hitsAfterOpening();
    ASSERT_EQ(hits.size(), 3);
    QStringList labels;
    for (const auto& hit : hits)
        labels << hit.value("el");
    labels.sort();
    // The empty entry is the marker, which was sent without a label and sorts first.
    EXPECT_EQ(labels, (QStringList{"", "Event.pitch", "Event.volume"}));
    for (const auto& hit : hits) {
        if (hit.value("el") == "Event.volume") {
            EXPECT_EQ(hit.value("ev"), "0"); // the first call's value
        }
    }
    // The two throttled events are remembered, one for each label; the marker, an ordinary event,
    // is not.
    EXPECT_EQ(analytics->recentEvents.size(), 2);
}

TEST_F(AnalyticsTest, ClosingSendsClosedAndEndWithCurrentClientId)
{
    openSession();
    // Clearing the id is enough to end the session, although the flag stays on.
    analytics->clientId = QUuid(); // the user declines
    Analytics::updateSession();
    EXPECT_FALSE(analytics->isSessionOpen());
    ASSERT_TRUE(server.waitForRequests(4));
    const auto hits = hitsAfterOpening();
    QStringList kinds;
    for (const auto& hit : hits) {
        // The closing hits take the id as it is when they are sent. It has just been cleared, so
        // they carry the null id in braces and not the one the session was opened with.
        EXPECT_EQ(hit.value("cid"), QUuid().toString(QUuid::WithBraces));
        kinds << hit.value("sc") + hit.value("ea");
    }
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"closed", "end"}));

    // Sending after closing posts nothing more.
    Analytics::sendEvent(QStringLiteral("c"), QStringLiteral("a"));
    EXPECT_EQ(analytics->pendingReplies, 0);

    // A closed session opens again.
    analytics->clientId = kClientId;
    Analytics::updateSession();
    EXPECT_TRUE(analytics->isSessionOpen());
    // Two requests each for the first opening, the closing and the second opening make 6.
    EXPECT_TRUE(server.waitForRequests(6));
}

TEST_F(AnalyticsTest, ClosingGivesUpOnSilentHost)
{
    // Set before the session opens, so the replies to the opening pair are still pending when it
    // is closed. Closing has to return with no reply pending even though the server never answers.
    server.setAnswering(false);
    analytics->clientId = kClientId;
    analytics->enabled = true;
    Analytics::updateSession();
    ASSERT_TRUE(server.waitForRequests(2));
    analytics->enabled = false;
    Analytics::updateSession();
    EXPECT_FALSE(analytics->isSessionOpen());
    EXPECT_EQ(analytics->pendingReplies, 0);
    // The closing pair still reaches the server, although the opening pair was never answered.
    EXPECT_TRUE(server.waitForRequests(4));
}

TEST(AnalyticsScreenTest, ResolutionIsLargestWidthAndHeight)
{
    struct Case {
        QList<QRect> screens;
        QString expected;
    };
    // Width and height are each the largest found, taken separately. In the last case 1920 comes
    // from the first screen and 1440 from the second, giving 1920x1440, a size neither screen has.
    // With no screens the result is 0x0.
    const Case cases[] = {
        {{}, QStringLiteral("0x0")},
        {{QRect(0, 0, 800, 600)}, QStringLiteral("800x600")},
        {{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1440)}, QStringLiteral("1920x1440")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Analytics::screenResolutionText(c.screens), c.expected);
}

} // namespace

TEST_F(AnalyticsTest, OpeningAProjectReportsItsObjectFileCount)
{
    loadProjectModel();
    QTemporaryDir projectFolder;
    ASSERT_TRUE(projectFolder.isValid());
    const QString projectFile = QDir(projectFolder.path()).filePath(QStringLiteral("Game.kavro"));
    {
        // The project is created, saved and let go before the session opens, so the hits checked
        // below come from opening it again.
        WorkspaceDataSet created;
        ASSERT_NE(created.workspace(), nullptr);
        ASSERT_TRUE(created.saveAs(projectFile));
    }
    // The object files below "Metadata" and the per-user objects' own files below ".user".
    int objectFiles = 0;
    for (const char* folder : { "Metadata", ".user" }) {
        QDirIterator files(QDir(projectFolder.path()).filePath(QString::fromLatin1(folder)), { QStringLiteral("*.xml") },
            QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            // Per-user companions ("*.user.xml") belong to their object's file.
            if (!files.next().endsWith(QLatin1String(".user.xml")))
                ++objectFiles;
        }
    }
    // With no files found, the later comparison could pass on a count of 0 and prove nothing.
    ASSERT_GT(objectFiles, 0);

    openSession();
    {
        // The data set ends with this block. Its closing sends the shutdown timing, without which
        // the count of 5 below would not be reached.
        WorkspaceDataSet opened(projectFile, nullptr);
        ASSERT_NE(opened.workspace(), nullptr);
    }
    // The session's two, then the load event, the load timing and the closing's shutdown timing,
    // in whatever order they arrive.
    const bool arrived = server.waitForRequests(5);
    QStringList seen;
    for (const FakeCollectionServer::Request& hit : server.requests())
        seen << QString::fromUtf8(hit.body);
    // The result of the wait is checked only here, so that a failure can list the bodies of the
    // hits that did arrive.
    ASSERT_TRUE(arrived) << seen.join(QLatin1Char('\n')).toStdString();
    const QList<FakeCollectionServer::Request> hits = hitsAfterOpening();
    const auto load = std::find_if(hits.begin(), hits.end(), [](const FakeCollectionServer::Request& hit) {
        return hit.value("t") == "event" && hit.value("ec") == "project" && hit.value("ea") == "load";
    });
    // Has to end the test when the event is missing, because the next checks read through the
    // iterator.
    ASSERT_NE(load, hits.end());
    EXPECT_EQ(load->value("el"), QStringLiteral("mapperCount"));
    EXPECT_EQ(load->value("ev"), QString::number(objectFiles));
    const auto timing = std::find_if(hits.begin(), hits.end(), [](const FakeCollectionServer::Request& hit) {
        return hit.value("t") == "timing" && hit.value("utc") == "project" && hit.value("utv") == "load";
    });
    EXPECT_NE(timing, hits.end());
}
