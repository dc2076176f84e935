// Reading legacy projects and workspaces into the legacy models: identity and naming rules,
// value conversions, what is dropped, parameter units and the project structure.
#include "LegacyFixtures.h"

#include "Entity.h"
#include "Exception.h"
#include "LegacyValueReaders.h"
#include "ManagedObject.h"
#include "ManagedRelationship.h"
#include "MorvikDecoder.h"
#include "ProjectMigrationException.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>
#include <QXmlStreamReader>

#include <cmath>

using namespace legacy_test;

namespace {

// Written in the form of a version-4 id, like the ids the decoder makes itself, so only its value
// tells that an id came from the file.
const char* const kGuidA = "{0b8c6f3e-1111-4a1a-9d3e-000000000001}";

QString entityOf(const ManagedObject* object)
{
    return object ? object->entity()->name() : QString();
}

// A sound definition with one waveform entry.
QByteArray waveDef(const char* name, const char* file)
{
    return QByteArray("<sounddef><name>") + name + "</name><waveform><filename>" + file
        + "</filename><weight>100</weight></waveform></sounddef>";
}

} // namespace

// A guid gives the project its id in each of the first three orders, but the name is stored only
// where it comes before the guid: the second case has both and still ends with an empty name. A
// version between the two changes nothing for a project, unlike the category in
// CategoriesPlatformsAndReverbs, where a value ahead of the guid leads to a second object.
TEST(MorvikDecoderIdentity, GuidAndNameOrderDecideIdAndName)
{
    const QByteArray guid = QByteArray("<guid>") + kGuidA + "</guid>";
    struct Case
    {
        const char* label;
        QByteArray children;
        bool fileId;
        QString storedName;
    } cases[] = {
        { "name then guid", "<name>P</name>" + guid, true, "P" },
        { "guid then name", guid + "<name>P</name>", true, "" },
        { "name, version, guid", "<name>P</name><version>1</version>" + guid, true, "P" },
        { "name only", "<name>P</name><version>1</version>", false, "P" },
    };
    for (const Case& c : cases) {
        const Decoded decoded = decodeProjectXml("<project>" + c.children + "</project>");
        ASSERT_TRUE(decoded.root) << c.label;
        EXPECT_EQ(decoded.root->id() == QUuid(QString::fromLatin1(kGuidA)), c.fileId) << c.label;
        EXPECT_EQ(decoded.root->stringPropertyValue("name"), c.storedName) << c.label;
    }
}

// An id is used once per decode: group A keeps the guid, B repeats it and gets a new one.
// Unreadable text turns into the null QUuid, which is treated like other ids. C is the first to
// use it and keeps the null id; only D, the second, is given a fresh one.
TEST(MorvikDecoderIdentity, DuplicateAndUnreadableGuidsGetFreshIds)
{
    const QByteArray xml = projectXml(QByteArray("<eventgroup><name>A</name><guid>") + kGuidA
        + "</guid></eventgroup><eventgroup><name>B</name><guid>" + kGuidA + "</guid></eventgroup>"
        + "<eventgroup><name>C</name><guid>nonsense</guid></eventgroup>"
        + "<eventgroup><name>D</name><guid>nonsense</guid></eventgroup>");
    const Decoded decoded = decodeProjectXml(xml);
    const QList<ManagedObject*> groups = children(decoded.root, "eventgroups");
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0]->id(), QUuid(QString::fromLatin1(kGuidA)));
    EXPECT_FALSE(groups[1]->id().isNull());
    EXPECT_NE(groups[1]->id(), groups[0]->id());
    EXPECT_TRUE(groups[2]->id().isNull());
    EXPECT_FALSE(groups[3]->id().isNull());
}

// Objects the file gives no id get random version-4 ids, none of them twice, in one decode or in
// two; an id from the file stays as it is.
TEST(MorvikDecoderIdentity, FreshIdsAreDistinctRandomIds)
{
    QByteArray events;
    for (int i = 0; i < 50; ++i)
        events += "<event><name>E" + QByteArray::number(i)
            + "</name><layer><name>L</name><envelope>"
              "<dsp_name>Volume</dsp_name><point>0,0,0</point><point>1,1,0</point></envelope></layer>"
              "<parameter><name>p</name></parameter></event>";
    const QByteArray xml = projectXml(
        "<eventgroup><name>G</name><guid>" + QByteArray(kGuidA) + "</guid>" + events + "</eventgroup>");
    QSet<QUuid> seen;
    int fromFile = 0;
    for (int decode = 0; decode < 2; ++decode) {
        const Decoded decoded = decodeProjectXml(xml);
        ASSERT_TRUE(decoded.root);
        // Walks the whole graph from the project. The list is both result and queue, so the loop
        // goes by index: it grows while being read, which a range-for over it would not survive.
        // Where a link leads back to an object already met, visited ends the walk.
        QList<ManagedObject*> found { decoded.root.data() };
        QSet<ManagedObject*> visited { decoded.root.data() };
        for (int i = 0; i < found.size(); ++i) {
            for (ManagedRelationship* relationship : found.at(i)->relationships())
                for (ManagedObject* destination : relationship->liveDestinations())
                    if (!visited.contains(destination)) {
                        visited.insert(destination);
                        found.append(destination);
                    }
        }
        // Project and group, then 50 events of six objects each: the event, its layer, the
        // envelope, two points and the parameter. That makes 302.
        ASSERT_EQ(found.size(), 2 + 50 * 6);
        for (ManagedObject* object : qAsConst(found)) {
            // The group keeps the same file guid in both decodes, as the ids in use are remembered
            // for one decode only. It is counted apart, since the check for repeated ids would
            // otherwise fail on it.
            if (object->id() == QUuid(QString::fromLatin1(kGuidA))) {
                ++fromFile;
                continue;
            }
            EXPECT_EQ(object->id().version(), QUuid::Random) << qPrintable(object->id().toString());
            EXPECT_EQ(object->id().variant(), QUuid::DCE) << qPrintable(object->id().toString());
            EXPECT_FALSE(seen.contains(object->id())) << qPrintable(object->id().toString());
            seen.insert(object->id());
        }
    }
    EXPECT_EQ(fromFile, 2);
    // In each decode the project and the 300 objects of the events have fresh ids. None may be
    // shared between the two decodes: 2 * 301 = 602.
    EXPECT_EQ(seen.size(), 2 * (1 + 50 * 6));
}

// The suffix counts up within one parent and one kind of object: three nested groups become Music,
// Music (2) and Music (3), though their parent is called Music too. Top-level event groups are the
// exception, where both keep the same name. The event inside the simpleevent is listed with the
// group's own events and so becomes Hit (2).
TEST(MorvikDecoderIdentity, NamesAreMadeUniqueAmongSiblingsOnly)
{
    const QByteArray xml = projectXml(
        "<eventgroup><name>Music</name>"
        "<eventgroup><name>Music</name></eventgroup><eventgroup><name>Music</name></eventgroup>"
        "<eventgroup><name>Music</name></eventgroup>"
        "<event><name>Hit</name></event><simpleevent><event><name>Hit</name></event></simpleevent>"
        "</eventgroup><eventgroup><name>Music</name></eventgroup>"
        "<soundbank><name>Music</name></soundbank><soundbank><name>Music</name></soundbank>"
        "<reverbdef><name>Hall</name></reverbdef><reverbdef><name>Hall</name></reverbdef>");
    const Decoded decoded = decodeProjectXml(xml);
    EXPECT_EQ(names(decoded.root, "eventgroups"), QStringList({ "Music", "Music" }));
    ManagedObject* group = child(decoded.root, "eventgroups");
    EXPECT_EQ(names(group, "eventgroups"), QStringList({ "Music", "Music (2)", "Music (3)" }));
    EXPECT_EQ(names(group, "events"), QStringList({ "Hit", "Hit (2)" }));
    EXPECT_EQ(names(decoded.root, "soundbanks"), QStringList({ "Music", "Music (2)" }));
    QStringList reverbs = names(decoded.root, "reverbdefs");
    reverbs.sort();
    EXPECT_EQ(reverbs, QStringList({ "Hall", "Hall (2)" }));
}

// The skipped event holds a layer with a name of its own, so skipping has to go on to the event's
// matching end tag. Stopping at an inner one would upset the name that follows or the next group.
TEST(MorvikDecoderIdentity, ChildrenBeforeTheirObjectAreIgnored)
{
    // The group has no name before its event, which is read over; the stream stays in step.
    const QByteArray xml = projectXml(
        "<eventgroup><event><name>Lost</name><layer><name>L</name></layer></event><name>Late</name></eventgroup>"
        "<eventgroup><name>Kept</name></eventgroup>");
    const Decoded decoded = decodeProjectXml(xml);
    const QList<ManagedObject*> groups = children(decoded.root, "eventgroups");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->stringPropertyValue("name"), QStringLiteral("Late"));
    EXPECT_TRUE(children(groups[0], "events").isEmpty());
    EXPECT_EQ(groups[1]->stringPropertyValue("name"), QStringLiteral("Kept"));
}

// A level of -60 becomes -80, while -59.5 is left alone. Pitch is multiplied by 12, so 0.5 gives
// 6. Speaker levels go from a linear factor to decibels: 0.5 gives 20 * log10(0.5) = -6.0206. Zero
// and negative factors have no logarithm and give the floor of -80, and so does 0.00001, whose
// -100 lies below it. Distances and angles pass through unchanged.
TEST(MorvikDecoderValues, EventSettingsAreConverted)
{
    struct Case
    {
        const char* element;
        const char* text;
        float expected;
    } cases[] = {
        { "volume_db", "-60", -80.0f },
        { "volume_db", "-59.5", -59.5f },
        { "reverblevel_db", "-60", -80.0f },
        { "reverbdrylevel_db", "-3", -3.0f },
        { "pitch", "0.5", 6.0f },
        { "pitch_randomization", "0.25", 3.0f },
        { "speaker_l", "1", 0.0f },
        { "speaker_c", "0.5", -6.0206f },
        { "speaker_lfe", "0", -80.0f },
        { "speaker_rb", "0.00001", -80.0f },
        { "speaker_ls", "-1", -80.0f },
        { "mindistance", "2.5", 2.5f },
        { "cone_outside_angle", "135", 135.0f },
    };
    for (const Case& c : cases) {
        const QByteArray element = QByteArray("<") + c.element + ">" + c.text + "</" + c.element + ">";
        const Decoded decoded = decodeProjectXml(eventProjectXml(element));
        ManagedObject* event = firstEvent(decoded.root);
        ASSERT_TRUE(event) << c.element;
        EXPECT_NEAR(event->floatPropertyValue(c.element), c.expected, 1e-4) << c.element << " " << c.text;
    }
    // The mode text becomes a number while the rolloff text is stored as written, and Yes and On
    // both count as true.
    const Decoded decoded = decodeProjectXml(eventProjectXml(
        "<mode>x_3d</mode><ignoregeometry>Yes</ignoregeometry><auto_distance_filtering>On</auto_distance_filtering>"
        "<priority>7</priority><rolloff>x_3d_logarithmic</rolloff><name_unknown>x</name_unknown>"));
    ManagedObject* event = firstEvent(decoded.root);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->intPropertyValue("mode"), 1);
    EXPECT_TRUE(event->boolPropertyValue("ignoregeometry"));
    EXPECT_TRUE(event->boolPropertyValue("auto_distance_filtering"));
    EXPECT_EQ(event->intPropertyValue("priority"), 7);
    EXPECT_EQ(event->stringPropertyValue("rolloff"), QStringLiteral("x_3d_logarithmic"));
}

// A sound's entity follows from the definition of the same name. One waveform gives
// EventSingleSound, two give EventMultiSound, and an oscillator or programmer entry gives a type
// of its own. Spawn has one waveform, but its spawn times of 1 and 2 make it a multi sound; the
// spawntime_min of 0 in Loud does not.
TEST(MorvikDecoderValues, SoundDefinitionValuesAndTypes)
{
    const QByteArray defs = "<sounddef><name>Loud</name><volume_db>-60</volume_db><pitch>0.5</pitch>"
                            "<pitch_randomization>2</pitch_randomization><spawntime_min>0</spawntime_min>"
                            "<waveform><filename>a.wav</filename></waveform></sounddef>"
                            "<sounddef><name>Quiet</name><volume_db>-60.5</volume_db>"
                            "<waveform><filename>a.wav</filename></waveform>"
                            "<waveform><filename>b.wav</filename></waveform></sounddef>"
                            "<sounddef><name>Osc</name><oscillator><type>0</type><frequency>440</frequency>"
                            "</oscillator></sounddef>"
                            "<sounddef><name>Prog</name><programmer><weight>1</weight></programmer></sounddef>"
                            "<sounddef><name>Spawn</name><spawntime_min>1</spawntime_min>"
                            "<spawntime_max>2</spawntime_max><waveform><filename>a.wav</filename></waveform>"
                            "</sounddef><sounddef><name>Empty</name><type>x</type></sounddef>";
    QByteArray layer = "<layer><name>L</name>";
    for (const char* name : { "Loud", "Quiet", "Osc", "Prog", "Spawn", "Empty", "Missing" })
        layer += QByteArray("<sound><name>") + name + "</name><volume>0.25</volume></sound>";
    layer += "</layer>";
    const Decoded decoded = decodeProjectXml(eventProjectXml(layer, defs));
    ManagedObject* folder = child(decoded.root, "mastersounddeffolder");
    ASSERT_TRUE(folder);
    // This XML has no folder element: the definitions are gathered in a folder that the decoder
    // makes and names master.
    EXPECT_EQ(folder->stringPropertyValue("name"), QStringLiteral("master"));
    ManagedObject* loud = named(folder, "sounddefs", "Loud");
    ManagedObject* quiet = named(folder, "sounddefs", "Quiet");
    ASSERT_TRUE(loud && quiet);
    // The change to -80 is tied to the value -60 and is no lower limit, as -60.5 is kept. Pitch
    // randomization takes the same factor of 12 as pitch, so 2 gives 24.
    EXPECT_FLOAT_EQ(loud->floatPropertyValue("volume_db"), -80.0f);
    EXPECT_FLOAT_EQ(quiet->floatPropertyValue("volume_db"), -60.5f);
    EXPECT_FLOAT_EQ(loud->floatPropertyValue("pitch"), 6.0f);
    EXPECT_FLOAT_EQ(loud->floatPropertyValue("pitch_randomization"), 24.0f);

    ManagedObject* layerObject = child(firstEvent(decoded.root), "eventlayers");
    QMap<QString, QString> entities;
    for (ManagedObject* sound : children(layerObject, "sounds")) {
        entities.insert(sound->stringPropertyValue("name"), entityOf(sound));
        // The volume in the file is a linear factor: 20 * log10(0.25) = -12.0412.
        EXPECT_NEAR(sound->floatPropertyValue("volume"), -12.0412f, 1e-3);
    }
    const QMap<QString, QString> expected { { "Loud", "EventSingleSound" }, { "Quiet", "EventMultiSound" },
        { "Osc", "EventSingleOscillatorSound" }, { "Prog", "EventSingleProgrammerSound" },
        { "Spawn", "EventMultiSound" } };
    // Comparing the whole map also proves that no sound was made for Empty, whose definition has
    // no entries, or for Missing, which has no definition.
    EXPECT_EQ(entities, expected);
}

// A bank's waveform is linked to the definitions that use the same file, as far as they were read
// before the bank. Early comes ahead of the folder and links nothing; One and Two follow it and
// find the definition. Moving a bank within this XML therefore changes the expected links.
TEST(MorvikDecoderValues, BankWaveformsLinkDefinitionsReadBefore)
{
    const QByteArray xml = projectXml("<soundbank><name>Early</name><waveform><filename>a.wav</filename></waveform>"
                                      "</soundbank>"
                                      "<sounddeffolder><name>Voice/Main</name>"
                                      "<sounddef><name>Voice/Main</name><waveform><filename>a.wav</filename>"
                                      "<soundbankname>Other</soundbankname></waveform>"
                                      "<waveform><filename>a.wav</filename></waveform></sounddef>"
                                      "<sounddef><name>Step</name></sounddef>"
                                      "<sounddeffolder><name>Sub</name><sounddef><name>Step</name></sounddef>"
                                      "</sounddeffolder></sounddeffolder>"
                                      "<soundbank><name>One</name><_PC_banktype>1</_PC_banktype>"
                                      "<waveform><filename>a.wav</filename><quality>50</quality></waveform></soundbank>"
                                      "<soundbank><name>Two</name><_XBOX360_banktype>2</_XBOX360_banktype>"
                                      "<waveform><filename>a.wav</filename></waveform></soundbank>");
    const Decoded decoded = decodeProjectXml(xml);
    ManagedObject* folder = child(decoded.root, "mastersounddeffolder");
    ASSERT_TRUE(folder);
    // The top-level folder becomes the master folder and keeps its own name, with the slash
    // replaced by an equals sign. The definition's name keeps its slash, as the lookup below
    // shows.
    EXPECT_EQ(folder->stringPropertyValue("name"), QStringLiteral("Voice=Main"));
    ManagedObject* voice = named(folder, "sounddefs", "Voice/Main");
    ASSERT_TRUE(voice);
    EXPECT_EQ(children(voice, "sounddefentries").size(), 2);
    EXPECT_EQ(names(child(folder, "sounddeffolders"), "sounddefs"), QStringList({ "Step" }));

    const QList<ManagedObject*> banks = children(decoded.root, "soundbanks");
    ASSERT_EQ(banks.size(), 3);
    EXPECT_TRUE(children(child(banks[0], "waveforms"), "sounddefs").isEmpty());
    for (ManagedObject* bank : { banks[1], banks[2] }) {
        ManagedObject* waveform = child(bank, "waveforms");
        ASSERT_TRUE(waveform);
        EXPECT_EQ(waveform->stringPropertyValue("filename"), QStringLiteral("a.wav"));
        // Voice/Main uses a.wav in two entries, one of them with a soundbankname that fits neither
        // bank, yet it is linked exactly once.
        EXPECT_EQ(children(waveform, "sounddefs"), QList<ManagedObject*>({ voice }));
    }
    // Passes when the property is unset and also when it holds empty text: the _PC_banktype of 1
    // leaves no visible value. The _XBOX360_banktype of 2 is stored, as text.
    EXPECT_FALSE(banks[1]->propertyValue<QVariant>("banktype").isValid()
        && !banks[1]->stringPropertyValue("banktype").isEmpty());
    EXPECT_EQ(banks[2]->stringPropertyValue("banktype"), QStringLiteral("2"));
}

// Sounds find definitions by name alone, across folders, so the Step in G hides the one in F. The
// two differ in kind, a waveform against an oscillator, which lets the sound's entity tell which
// one was used.
TEST(MorvikDecoderValues, LaterDefinitionOfANameIsTheOneSoundsPlay)
{
    const QByteArray defs = "<sounddeffolder><name>F</name>"
                            "<sounddef><name>Step</name><waveform><filename>a.wav</filename></waveform></sounddef>"
                            "<sounddeffolder><name>G</name><sounddef><name>Step</name><oscillator><type>1</type>"
                            "</oscillator></sounddef></sounddeffolder></sounddeffolder>";
    const Decoded decoded
        = decodeProjectXml(eventProjectXml("<layer><name>L</name><sound><name>Step</name></sound></layer>", defs));
    ManagedObject* sound = child(child(firstEvent(decoded.root), "eventlayers"), "sounds");
    ASSERT_TRUE(sound);
    EXPECT_EQ(entityOf(sound), QStringLiteral("EventSingleOscillatorSound"));
}

// Pan level envelopes go without a message in a 2D event, at a panlevel3d of 0 read after the
// mode, and when an earlier layer of the event already has one. With the level ahead of the mode
// the envelope stays. Unsupported effects go too, but are reported in one message per event that
// names each effect once, in order of appearance: Foo, Bar, Foo is reported as Foo, Bar.
TEST(MorvikDecoderEnvelopes, WhatSurvivesAndWhatIsReported)
{
    const QByteArray defs = waveDef("S", "a.wav");
    // Each envelope names the parameter p, so a case has to append the parameter as well.
    auto envelope = [](const char* effect, const QByteArray& extra = QByteArray()) {
        return QByteArray("<envelope><name>E</name><dsp_name>") + effect + "</dsp_name>" + extra
            + "<parametername>p</parametername><point>0,1,0</point><point>1,0,0</point></envelope>";
    };
    const QByteArray parameter = "<parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax></parameter>";
    struct Case
    {
        const char* label;
        QByteArray eventChildren;
        QStringList kept;
        QStringList messages;
    } cases[] = {
        { "pan level in a 2D event", "<mode>x_2d</mode><layer><name>L</name>" + envelope("3D Pan Level") + "</layer>"
              + parameter,
            {}, {} },
        { "pan level with level 0", "<mode>x_3d</mode><panlevel3d>0</panlevel3d><layer><name>L</name>"
              + envelope("3D Pan Level") + "</layer>" + parameter,
            {}, {} },
        { "pan level with level 1", "<mode>x_3d</mode><panlevel3d>1</panlevel3d><layer><name>L</name>"
              + envelope("3D Pan Level") + "</layer>" + parameter,
            { "3D Pan Level" }, {} },
        { "level before mode", "<panlevel3d>0</panlevel3d><mode>x_3d</mode><layer><name>L</name>"
              + envelope("3D Pan Level") + "</layer>" + parameter,
            { "3D Pan Level" }, {} },
        { "second pan level", "<mode>x_3d</mode><layer><name>L</name>" + envelope("3D Pan Level")
              + "</layer><layer><name>M</name>" + envelope("3D Pan Level") + "</layer>" + parameter,
            { "3D Pan Level" }, {} },
        { "pitch before the layer's sound", "<layer><name>L</name>" + envelope("Pitch")
              + "<sound><name>S</name></sound>" + envelope("Pitch") + envelope("Time offset") + "</layer>" + parameter,
            { "Pitch", "Time offset" }, {} },
        { "echo delay index", "<layer><name>L</name>" + envelope("Zevo Echo", "<dsp_paramindex>2</dsp_paramindex>")
              + envelope("Zevo Echo", "<dsp_paramindex>1</dsp_paramindex>") + "</layer>" + parameter,
            { "Zevo Echo" }, {} },
        { "one unsupported", "<layer><name>L</name>" + envelope("Foo") + envelope("Volume") + "</layer>" + parameter,
            { "Volume" }, { "The event \"Proj/Group/Ev\" uses the following unsupported dsp: Foo" } },
        { "two unsupported", "<layer><name>L</name>" + envelope("Foo") + envelope("Bar") + envelope("Foo") + "</layer>"
              + parameter,
            {}, { "The event \"Proj/Group/Ev\" uses the following unsupported dsps: Foo, Bar" } },
    };
    for (const Case& c : cases) {
        const Decoded decoded = decodeProjectXml(eventProjectXml(c.eventChildren, defs));
        ManagedObject* event = firstEvent(decoded.root);
        ASSERT_TRUE(event) << c.label;
        QStringList kept;
        for (ManagedObject* layer : children(event, "eventlayers"))
            for (ManagedObject* envelopeObject : children(layer, "envelopes"))
                kept.append(envelopeObject->stringPropertyValue("dspname"));
        EXPECT_EQ(kept, c.kept) << c.label;
        EXPECT_EQ(decoded.messages, c.messages) << c.label;
    }
}

// A point needs at least three fields; with two or none it is not made, though its envelope is.
// The flags are the fourth field: left out they are 1, and text that is no number gives 0.
TEST(MorvikDecoderEnvelopes, PointFieldsAndFlags)
{
    struct Case
    {
        const char* text;
        bool made;
        int flags;
    } cases[] = {
        { "0.5,0.25,0", true, 1 },
        { "0.5,0.25,0,4", true, 4 },
        { "0.5,0.25,0,x", true, 0 },
        { "0.5,0.25", false, 0 },
        { "", false, 0 },
    };
    for (const Case& c : cases) {
        const QByteArray point = c.text[0] ? QByteArray("<point>") + c.text + "</point>" : QByteArray("<point/>");
        const Decoded decoded = decodeProjectXml(eventProjectXml(
            "<layer><name>L</name><envelope><dsp_name>Volume</dsp_name>" + point + "</envelope></layer>"));
        ManagedObject* envelope = child(child(firstEvent(decoded.root), "eventlayers"), "envelopes");
        ASSERT_TRUE(envelope) << c.text;
        ManagedObject* made = child(envelope, "points");
        EXPECT_EQ(made != nullptr, c.made) << c.text;
        if (made) {
            EXPECT_EQ(made->intPropertyValue("flags"), c.flags) << c.text;
            EXPECT_FLOAT_EQ(made->floatPropertyValue("x"), 0.5f);
            EXPECT_FLOAT_EQ(made->floatPropertyValue("y"), 0.25f);
        }
    }
}

// When an envelope has both names, controlparameter wins over parametername: the first one names
// rpm and load and is listed under load. The parameters stand after the layer in the XML, so links
// and point scaling can't be finished while the layer is being read.
TEST(MorvikDecoderEnvelopes, ListedUnderTheirControlParameter)
{
    const QByteArray xml = eventProjectXml(
        "<layer><name>L</name>"
        "<envelope><dsp_name>Volume</dsp_name><parametername>rpm</parametername>"
        "<controlparameter>load</controlparameter><point>0,0,0</point><point>1,1,0</point></envelope>"
        "<envelope><dsp_name>Zevo Lowpass</dsp_name><controlparameter>load</controlparameter>"
        "<point>0,0,0</point></envelope></layer>"
        "<parameter><name>rpm</name><rangemin>0</rangemin><rangemax>100</rangemax></parameter>"
        "<parameter><name>load</name><rangemin>10</rangemin><rangemax>20</rangemax></parameter>");
    const Decoded decoded = decodeProjectXml(xml);
    ManagedObject* event = firstEvent(decoded.root);
    ManagedObject* load = named(event, "eventparameters", "load");
    ASSERT_TRUE(load);
    const QList<ManagedObject*> envelopes = children(child(event, "eventlayers"), "envelopes");
    ASSERT_EQ(envelopes.size(), 2);
    for (ManagedObject* envelope : envelopes)
        EXPECT_EQ(child(envelope, "controlparameter"), load);
    // x 1 on the load range 10..20.
    EXPECT_FLOAT_EQ(children(envelopes[0], "points").at(1)->floatPropertyValue("x"), 20.0f);
}

// Values relative to a parameter's range are turned into its units. With the range 0..10, the
// velocity 0.5 becomes 5 and the seekspeed 2 becomes 20; the sound's x of 0.5 becomes 5 and its
// width of 0.2 becomes 2.
TEST(MorvikDecoderParameters, UnitsOfSoundsAndEnvelopePoints)
{
    const QByteArray xml = eventProjectXml(
        "<layer><name>L</name><controlparameter>p</controlparameter>"
        "<sound><name>S</name><x>0.5</x><width>0.2</width><autopitchenabled>1</autopitchenabled></sound>"
        "<envelope><dsp_name>Volume</dsp_name><parametername>p</parametername>"
        "<point>0,0.1,0</point><point>0,0.7,0</point><point>0.5,0.3,0</point><point>1,0.9,0</point></envelope>"
        "</layer>"
        "<parameter><name>p</name><primary>0</primary><rangemin>0</rangemin><rangemax>10</rangemax>"
        "<velocity>0.5</velocity><seekspeed>2</seekspeed></parameter>"
        "<parameter><name>(distance)</name><rangemin>1</rangemin><rangemax>2</rangemax></parameter>",
        waveDef("S", "a.wav"));
    const Decoded decoded = decodeProjectXml(xml);
    ManagedObject* event = firstEvent(decoded.root);
    ManagedObject* parameter = named(event, "eventparameters", "p");
    ASSERT_TRUE(parameter);
    EXPECT_FLOAT_EQ(parameter->floatPropertyValue("velocity"), 5.0f);
    EXPECT_FLOAT_EQ(parameter->floatPropertyValue("seekspeed"), 20.0f);
    EXPECT_EQ(entityOf(named(event, "eventparameters", "(distance)")), QStringLiteral("3DDistanceParameter"));

    ManagedObject* layer = child(event, "eventlayers");
    EXPECT_EQ(child(layer, "controlparameter"), parameter);
    ManagedObject* sound = child(layer, "sounds");
    ASSERT_TRUE(sound);
    EXPECT_FLOAT_EQ(sound->floatPropertyValue("x"), 5.0f);
    EXPECT_FLOAT_EQ(sound->floatPropertyValue("width"), 2.0f);
    // Neither a primary parameter nor an auto-pitch parameter: auto pitch goes.
    EXPECT_EQ(sound->intPropertyValue("autopitchenabled"), 0);

    // Two points share the x of 0. The later one, with y 0.7, comes out first and stays at 0, and
    // the next is moved up by a hundred-thousandth of the range, 10 * 1e-5 = 0.0001, so the two no
    // longer coincide. The others are scaled as usual: 0.5 to 5 and 1 to 10.
    const QList<ManagedObject*> points = children(child(layer, "envelopes"), "points");
    ASSERT_EQ(points.size(), 4);
    EXPECT_FLOAT_EQ(points[0]->floatPropertyValue("y"), 0.7f);
    EXPECT_FLOAT_EQ(points[0]->floatPropertyValue("x"), 0.0f);
    EXPECT_NEAR(points[1]->floatPropertyValue("x"), 10.0f * 1e-5f, 1e-9);
    EXPECT_FLOAT_EQ(points[2]->floatPropertyValue("x"), 5.0f);
    EXPECT_FLOAT_EQ(points[3]->floatPropertyValue("x"), 10.0f);
}

// A parameter without a name is not skipped: the whole decode ends with an exception. The second
// case has a guid and still counts as unnamed. The text gives the event's bare name, Ev, where the
// decoder's collected messages use the path Proj/Group/Ev.
TEST(MorvikDecoderParameters, AnEmptyParameterNameStopsTheDecode)
{
    for (const QByteArray& parameter :
        { QByteArray("<parameter><rangemin>0</rangemin></parameter>"),
            QByteArray("<parameter><guid>{0b8c6f3e-1111-4a1a-9d3e-0000000000aa}</guid></parameter>") }) {
        try {
            decodeProjectXml(eventProjectXml(parameter));
            ADD_FAILURE() << "no exception for " << parameter.constData();
        } catch (const ProjectMigrationException& error) {
            EXPECT_EQ(error.message(),
                QStringLiteral("Invalid parameter name detected in event 'Ev'. Parameter name cannot be empty. "
                               "Please correct the issue and try again."));
        }
    }
}

// A parameter with a sustain point is turned into a timeline measured in seconds. Its velocity is
// relative to the range, so 0..10 is crossed at 5 * 10 = 50 units per second, in 0.2 seconds. What
// lies on it is scaled by that: the sustain point 0.5 lands at 0.1, the sound's x of 0.5 at 0.1,
// and its width of 0.1 becomes 0.02.
TEST(MorvikDecoderParameters, SustainPointsMakeTheTimeline)
{
    const QByteArray xml = eventProjectXml(
        "<layer><name>L</name><controlparameter>p</controlparameter>"
        "<sound><name>S</name><x>0.5</x><width>0.1</width><autopitchenabled>1</autopitchenabled>"
        "<autopitchparameter>1</autopitchparameter></sound></layer>"
        "<parameter><name>p</name><rangemin>0</rangemin><rangemax>10</rangemax><velocity>5</velocity>"
        "<sustainpoint><value>0.5</value></sustainpoint>"
        "<sustainpoint><value>0.7</value><enabled>0</enabled></sustainpoint></parameter>",
        waveDef("S", "a.wav"));
    const Decoded decoded = decodeProjectXml(xml);
    ManagedObject* event = firstEvent(decoded.root);
    ManagedObject* timeline = child(event, "timeline");
    ASSERT_TRUE(timeline);
    EXPECT_EQ(entityOf(timeline), QStringLiteral("TimelineParameter"));
    const QList<ManagedObject*> points = children(timeline, "sustainpoints");
    // The second sustain point is disabled and is left out.
    ASSERT_EQ(points.size(), 1);
    EXPECT_NEAR(points[0]->doublePropertyValue("position"), 0.1, 1e-7);
    // The points are moved, not copied: the parameter stays on the event without them, and the
    // layer it controlled now follows the timeline.
    EXPECT_TRUE(children(named(event, "eventparameters", "p"), "sustainpoints").isEmpty());
    ManagedObject* layer = child(event, "eventlayers");
    EXPECT_EQ(child(layer, "controlparameter"), timeline);
    ManagedObject* sound = child(layer, "sounds");
    EXPECT_FLOAT_EQ(sound->floatPropertyValue("x"), 0.1f);
    EXPECT_FLOAT_EQ(sound->floatPropertyValue("width"), 0.02f);
    EXPECT_EQ(sound->intPropertyValue("autopitchenabled"), 0);
    // The sound's auto pitch is switched off on the timeline, and the message tells of the loss.
    EXPECT_EQ(decoded.messages,
        QStringList({ "Event 'Proj/Group/Ev' contains parameter with sustain points and sound with auto pitch. This "
                      "is currently not supported by migration." }));
}

// The time to cross the range is found by dividing by the velocity, so a parameter with velocity
// zero is reported and makes no timeline. In the first case b still makes one. With two usable
// parameters the conflict is reported, but a timeline is made all the same.
TEST(MorvikDecoderParameters, SustainMessages)
{
    auto sustained = [](const char* name, const char* velocity) {
        return QByteArray("<parameter><name>") + name + "</name><rangemin>0</rangemin><rangemax>1</rangemax>"
            + "<velocity>" + velocity + "</velocity><sustainpoint><value>0.5</value></sustainpoint></parameter>";
    };
    const QString zero = "Event 'Proj/Group/Ev' contains a parameter with sustain points and a velocity of zero.";
    const QString multiple = "Event 'Proj/Group/Ev' contains multiple parameters with sustain points and is currently "
                             "not supported by migration.";
    struct Case
    {
        QByteArray parameters;
        QStringList messages;
        bool timeline;
    } cases[] = {
        { sustained("a", "0") + sustained("b", "1"), { zero }, true },
        { sustained("a", "1") + sustained("b", "1"), { multiple }, true },
        { sustained("a", "0"), { zero }, false },
    };
    for (const Case& c : cases) {
        const Decoded decoded = decodeProjectXml(eventProjectXml(c.parameters));
        EXPECT_EQ(decoded.messages, c.messages);
        EXPECT_EQ(child(firstEvent(decoded.root), "timeline") != nullptr, c.timeline);
    }
}

// On the timeline a looping sound's width becomes the length of its file: 22050 frames at 44100 Hz
// are 0.5 seconds, which replaces the 0.1. The wave lies beside the project and is named without a
// folder, so the project is written to disk here instead of being decoded from memory.
TEST(MorvikDecoderParameters, LoopingSoundOnTheTimelineTakesItsFileLength)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeWave(folder.filePath("loop.wav"), 22050, 44100);
    const QByteArray xml = eventProjectXml(
        "<layer><name>L</name><controlparameter>p</controlparameter>"
        "<sound><name>Loop</name><x>0</x><width>0.1</width><loopmode>1</loopmode></sound>"
        "<sound><name>Gone</name><x>0</x><width>0.1</width><loopmode>1</loopmode></sound></layer>"
        "<parameter><name>p</name><rangemin>0</rangemin><rangemax>4</rangemax><velocity>1</velocity>"
        "<sustainpoint><value>0.5</value></sustainpoint></parameter>",
        waveDef("Loop", "loop.wav") + waveDef("Gone", "missing.wav"));
    const QString path = folder.filePath("game.vkr");
    writeFile(path, xml);
    const Decoded decoded = decodeProjectFile(path);
    EXPECT_EQ(decoded.root->stringPropertyValue("filepath"), path);
    QMap<QString, float> widths;
    for (ManagedObject* sound : children(child(firstEvent(decoded.root), "eventlayers"), "sounds"))
        widths.insert(sound->stringPropertyValue("name"), sound->floatPropertyValue("width"));
    EXPECT_FLOAT_EQ(widths.value("Loop"), 0.5f);
    // No file to measure: the scaled width stays (scale 4 / 4 = 1).
    EXPECT_FLOAT_EQ(widths.value("Gone"), 0.1f);
}

// Slashes separate the levels of a category path, so one inside a name is stored as an equals
// sign. Events still refer to the category as the file spells it: Amb/ience/Wind reaches a Wind
// below Amb=ience. The name master leaves the event without a category.
TEST(MorvikDecoderStructure, CategoriesPlatformsAndReverbs)
{
    const QByteArray xml = projectXml(
        "<eventcategory><name>Amb/ience</name><volume_db>-60</volume_db>"
        "<eventcategory><name>Wind</name></eventcategory><eventcategory><name>Wind</name></eventcategory>"
        "</eventcategory>"
        "<eventcategory><name>Late</name><volume_db>-2</volume_db><guid>{0b8c6f3e-1111-4a1a-9d3e-0000000000bb}</guid>"
        "</eventcategory>"
        "<_PC_builddirectory>out/pc</_PC_builddirectory><_XBOX360_builddirectory>out/x</_XBOX360_builddirectory>"
        "<_PC_encryptionkey>k</_PC_encryptionkey><_MAC_builddirectory>m</_MAC_builddirectory>"
        "<reverbdef><name>Hall</name><_PC_room>-1000</_PC_room><set_all_platforms_room>1</set_all_platforms_room>"
        "<_XBOX360_room>-5</_XBOX360_room><note>lost</note></reverbdef>"
        "<reverbdef><name>Cave</name><_PC_decay_time>2.5</_PC_decay_time><note>kept</note></reverbdef>"
        "<eventgroup><name>G</name><event><name>A</name><category>Amb/ience/Wind</category></event>"
        "<event><name>B</name><category>master</category></event>"
        "<event><name>C</name><category>Late</category></event></eventgroup>");
    const Decoded decoded = decodeProjectXml(xml);
    ManagedObject* project = decoded.root;
    ASSERT_TRUE(project);
    const QList<ManagedObject*> categories = children(project, "eventcategories");
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0]->stringPropertyValue("name"), QStringLiteral("Amb=ience"));
    EXPECT_FLOAT_EQ(categories[0]->floatPropertyValue("volume_db"), -80.0f);
    EXPECT_EQ(names(categories[0], "eventcategories"), QStringList({ "Wind", "Wind (2)" }));
    // The "guid" after a value makes a second category under the same path, the one kept.
    EXPECT_EQ(categories[1]->stringPropertyValue("name"), QStringLiteral("Late"));
    // The volume was read before the guid and went to the category made first, so the one that was
    // kept must not show -2.
    EXPECT_FALSE(categories[1]->propertyValue<QVariant>("volume_db").toFloat() == -2.0f);

    ManagedObject* group = child(project, "eventgroups");
    // The second "Wind" replaced the first under its path.
    EXPECT_EQ(child(named(group, "events", "A"), "eventcategory"), children(categories[0], "eventcategories").at(1));
    EXPECT_EQ(child(named(group, "events", "B"), "eventcategory"), nullptr);
    EXPECT_EQ(child(named(group, "events", "C"), "eventcategory"), categories[1]);

    QMap<QString, QString> builds;
    for (ManagedObject* settings : children(project, "platformSettings"))
        builds.insert(settings->stringPropertyValue("name"), settings->stringPropertyValue("builddirectory"));
    // Settings are grouped by platform code. The _MAC_ element makes none, which comparing the
    // whole map proves.
    EXPECT_EQ(builds, (QMap<QString, QString> { { "PC", "out/pc" }, { "XBOX360", "out/x" } }));
    EXPECT_EQ(named(project, "platformSettings", "PC")->stringPropertyValue("encryptionkey"), QStringLiteral("k"));

    ManagedObject* hall = named(project, "reverbdefs", "Hall");
    ManagedObject* cave = named(project, "reverbdefs", "Cave");
    ASSERT_TRUE(hall && cave);
    // The _PC_room value is the one stored; the later _XBOX360_room of -5 does not replace it. The
    // note after that element is lost, while in Cave, where it follows a _PC_ value, it is kept.
    EXPECT_EQ(hall->stringPropertyValue("room"), QStringLiteral("-1000"));
    EXPECT_TRUE(hall->stringPropertyValue("note").isEmpty());
    EXPECT_EQ(cave->stringPropertyValue("decay_time"), QStringLiteral("2.5"));
    EXPECT_EQ(cave->stringPropertyValue("note"), QStringLiteral("kept"));
}

// The folder Root does not become a level of its own: it merges with the master folder that A
// already needed, so B lies directly in that folder and Sub is its subfolder. C, read after Root
// has ended, joins the same one.
TEST(MorvikDecoderStructure, OneMasterFolderHoldsEveryDefinition)
{
    const QByteArray xml = projectXml("<sounddef><name>A</name></sounddef>"
                                      "<sounddeffolder><name>Root</name><sounddef><name>B</name></sounddef>"
                                      "<sounddeffolder><name>Sub</name></sounddeffolder></sounddeffolder>"
                                      "<sounddef><name>C</name></sounddef>");
    const Decoded decoded = decodeProjectXml(xml);
    const QList<ManagedObject*> masters = children(decoded.root, "mastersounddeffolder");
    ASSERT_EQ(masters.size(), 1);
    QStringList definitions = names(masters[0], "sounddefs");
    definitions.sort();
    EXPECT_EQ(definitions, QStringList({ "A", "B", "C" }));
    EXPECT_EQ(names(masters[0], "sounddeffolders"), QStringList({ "Sub" }));
}

// The projects sit one level below the root element and are still found. The later one replaces
// the earlier, so B is returned. A document without a project gives a null root, not an empty
// project.
TEST(MorvikDecoderStructure, LastProjectElementWinsAndNoneGivesNull)
{
    const Decoded two = decodeProjectXml("<root><project><name>A</name><x/></project><project><name>B</name><x/>"
                                         "</project></root>");
    ASSERT_TRUE(two.root);
    EXPECT_EQ(two.root->stringPropertyValue("name"), QStringLiteral("B"));
    EXPECT_FALSE(decodeProjectXml("<workspace/>").root);
}

// The settings of a simpleevent go to the sound inside its event, even when they stand after that
// event. The polyphony of 4, read last, wins over the 3, and totalgrains still arrives.
TEST(MorvikDecoderStructure, SimpleEventSettingsGoToItsSound)
{
    const QByteArray xml = projectXml(waveDef("S", "a.wav")
        + "<eventgroup><name>G</name><simpleevent><polyphony>3</polyphony><event><name>E</name><layer><name>L</name>"
          "<sound><name>S</name></sound></layer></event><polyphony>4</polyphony><totalgrains>9</totalgrains>"
          "</simpleevent></eventgroup>");
    const Decoded decoded = decodeProjectXml(xml);
    ManagedObject* sound = child(child(firstEvent(decoded.root), "eventlayers"), "sounds");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->intPropertyValue("polyphony"), 4);
    EXPECT_EQ(sound->intPropertyValue("totalgrains"), 9);
}

TEST(MorvikDecoderStructure, EveryObjectIsAnnounced)
{
    const Decoded decoded = decodeProjectXml(eventProjectXml(
        "<layer><name>L</name><sound><name>S</name></sound></layer><userproperty><name>u</name>"
        "<data_int>5</data_int></userproperty>",
        waveDef("S", "a.wav")));
    // project, master folder, definition, entry, group, event, layer, sound, user property
    EXPECT_EQ(decoded.emitted, 9);
    ManagedObject* property = child(firstEvent(decoded.root), "userproperties");
    ASSERT_TRUE(property);
    // The number given in data_int is kept as text in the value property.
    EXPECT_EQ(property->stringPropertyValue("value"), QStringLiteral("5"));
}

// XML that breaks off or does not nest has to give a null root and not a graph of what was read so
// far.
TEST(MorvikDecoderStructure, MalformedXmlIsRefused)
{
    const QByteArray whole = eventProjectXml("<layer><name>L</name></layer>");
    // 20 bytes end within the 21-byte XML declaration and 60 inside the version's end tag. Leaving
    // off 12 takes the closing project tag with its line end and the last character of the
    // eventgroup's end tag, when the event itself has been read completely.
    for (int cut : { 20, 60, int(whole.size()) - 12 }) {
        const Decoded decoded = decodeProjectXml(whole.left(cut));
        EXPECT_FALSE(decoded.root) << cut;
    }
    EXPECT_FALSE(decodeProjectXml("<project><name>P</name><x></y></project>").root);
    // A value element holding elements keeps the reader in step.
    const Decoded nested = decodeProjectXml(eventProjectXml("<priority><a>1</a><b/></priority><maxplaybacks>3</maxplaybacks>"));
    ASSERT_TRUE(firstEvent(nested.root));
    // The 3 arrives only if reading priority, with its nested elements, ended exactly at its own
    // end tag.
    EXPECT_EQ(firstEvent(nested.root)->intPropertyValue("maxplaybacks"), 3);
}

// Of the five entries two give projects. ignored.vkr and missing.vkr are not on disk and
// broken.vkr ends early; these are passed over without losing the workspace or the entries behind
// them. File names are resolved against the folder of the workspace file.
TEST(MorvikDecoderWorkspace, ProjectsShareCategoriesByPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray categories = "<eventcategory><name>Ambience</name><eventcategory><name>Wind</name>"
                                  "</eventcategory></eventcategory>";
    const QByteArray guid = QByteArray("<guid>") + kGuidA + "</guid>";
    QDir(folder.path()).mkpath("sub");
    writeFile(folder.filePath("one.vkr"),
        "<project><name>One</name>" + categories + "<eventgroup><name>G</name>" + guid
            + "<event><name>E</name><category>Ambience/Wind</category></event></eventgroup></project>");
    writeFile(folder.filePath("sub/two.vkr"),
        "<project><name>Two</name>" + categories + "<eventgroup><name>G</name>" + guid
            + "<event><name>E</name><category>Ambience/Wind</category></event></eventgroup></project>");
    writeFile(folder.filePath("broken.vkr"), "<project><name>Broken</name><eventgroup>");
    writeFile(folder.filePath("game.zjm"),
        "<workspace><project><filename>one.vkr</filename></project>"
        "<project><name>x</name><filename>ignored.vkr</filename></project>"
        "<project>\n  <filename>missing.vkr</filename></project>"
        "<project><filename>broken.vkr</filename></project>"
        "<project><filename>sub/two.vkr</filename></project></workspace>");
    const Decoded decoded = decodeWorkspaceFile(folder.filePath("game.zjm"));
    ASSERT_TRUE(decoded.root);
    EXPECT_EQ(entityOf(decoded.root), QStringLiteral("Workspace"));
    const QList<ManagedObject*> projects = children(decoded.root, "projects");
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0]->stringPropertyValue("filepath"), QDir(folder.path()).absoluteFilePath("one.vkr"));
    EXPECT_EQ(projects[1]->stringPropertyValue("filepath"), QDir(folder.path()).absoluteFilePath("sub/two.vkr"));
    ManagedObject* first = firstEvent(projects[0]);
    ManagedObject* second = firstEvent(projects[1]);
    ASSERT_TRUE(first && second);
    ManagedObject* wind = child(first, "eventcategory");
    ASSERT_TRUE(wind);
    // The very same object, not just an equal name: both projects define Ambience/Wind, and the
    // second finds the first by its path.
    EXPECT_EQ(child(second, "eventcategory"), wind);
    EXPECT_EQ(names(decoded.root, "eventcategories"), QStringList({ "Ambience", "Wind" }));
    // One id per decode across the projects.
    EXPECT_NE(child(projects[0], "eventgroups")->id(), child(projects[1], "eventgroups")->id());
}

TEST(MorvikDecoderWorkspace, WithoutProjectsStillAWorkspace)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("empty.zjm"), "<workspace><name>W</name></workspace>");
    const Decoded decoded = decodeWorkspaceFile(folder.filePath("empty.zjm"));
    ASSERT_TRUE(decoded.root);
    // An empty workspace is still an object, unlike a project document without a project, which
    // gives a null root.
    EXPECT_TRUE(children(decoded.root, "projects").isEmpty());
    EXPECT_TRUE(children(decoded.root, "eventcategories").isEmpty());
}

// A platform element is an underscore, a known platform code, another underscore and exactly the
// property's name. The cases without a code break one part each: MAC is not among the codes, the
// leading underscore is missing, an x follows the property, or the code is empty.
TEST(MorvikDecoderTables, PlatformElementsAndEffectNames)
{
    struct Case
    {
        const char* element;
        const char* property;
        const char* code;
    } cases[] = {
        { "_PC_builddirectory", "builddirectory", "PC" },
        { "_3DS_banktype", "banktype", "3DS" },
        { "_IOS_enable", "enable", "IOS" },
        { "_MAC_enable", "enable", nullptr },
        { "PC_enable", "enable", nullptr },
        { "_PC_enablex", "enable", nullptr },
        { "__enable", "enable", nullptr },
    };
    for (const Case& c : cases) {
        // A QStringRef only points into its string, so the string has to be a variable that
        // outlives the call.
        const QString element = QString::fromLatin1(c.element);
        QString code;
        EXPECT_EQ(MorvikDecoder::matchPlatformElement(QStringRef(&element), QString::fromLatin1(c.property), &code),
            c.code != nullptr)
            << c.element;
        if (c.code) {
            EXPECT_EQ(code, QString::fromLatin1(c.code));
        }
    }
    EXPECT_TRUE(MorvikDecoder::isSupportedLegacyEffect("Zevo IT Echo"));
    EXPECT_TRUE(MorvikDecoder::isSupportedLegacyEffect("Channel Mix"));
    // Effect names are compared with regard to case: volume is refused, although envelopes for
    // Volume are kept in the tests above.
    EXPECT_FALSE(MorvikDecoder::isSupportedLegacyEffect("volume"));
    EXPECT_FALSE(MorvikDecoder::isSupportedLegacyEffect("Zevo Chorus"));
}

namespace {
// A reader standing on the start tag of "v" in "<r><v>...</v><after/></r>".
struct ValueElement
{
    // Members are built in the order of their declaration, so xml has to stay declared ahead of
    // reader, which is constructed from it.
    explicit ValueElement(const QByteArray& content)
        : xml("<r><v>" + content + "</v><after/></r>")
        , reader(xml)
    {
        // The body is empty because readNext in the condition does the moving. The loop stops
        // right after the start tag of v has been read, which is where the value readers take
        // over.
        while (!reader.atEnd()
            && !(reader.readNext() == QXmlStreamReader::StartElement && reader.name() == "v")) { }
    }
    // Whether the reader was left after the end tag of "v".
    bool leftAfterTheElement()
    {
        // No white space separates v from after, so the very next token must be the start of
        // after; a reader left inside v, or a step too far, gives something else. The call moves
        // the reader, so it can be asked once per element.
        return reader.readNext() == QXmlStreamReader::StartElement && reader.name() == "after";
    }
    QByteArray xml;
    QXmlStreamReader reader;
};
} // namespace

// The readers convert the text as a variant holding it would, and leave the reader after the
// element, whatever it holds.
TEST(MorvikDecoderTables, ValueReadersConvertTheTextAsAVariantWould)
{
    // Picked for the places where conversions tend to differ: blanks, signs, fractions and
    // exponents read as integers, hex and leading zeros, a decimal comma, empty text, values
    // beyond the int and 64-bit ranges, and floats around the largest one or too small to hold.
    const char* const texts[] = { "12", " 12 ", "-7", "+3", "1.5", "-0", "1e3", "0x10", "010", "1,5", "abc",
        "", "3000000000", "-3000000000", "99999999999999999999", "1e40", "3.4028235e38", "3.4028236e38",
        "1e-50", "nan", "inf", "0.142857143" };
    for (const char* text : texts) {
        // The expected results are taken from QVariant at run time, so the rule is agreement with
        // it, odd cases included.
        const QVariant variant(QString::fromUtf8(text));
        {
            ValueElement element(text);
            EXPECT_EQ(readXmlIntValue(element.reader), variant.toInt()) << text;
            EXPECT_TRUE(element.leftAfterTheElement()) << text;
        }
        {
            ValueElement element(text);
            const float value = readXmlFloatValue(element.reader);
            const float expected = variant.toFloat();
            // NaN is unequal to itself and needs a test of its own. Otherwise the values have to
            // be identical, with no tolerance.
            EXPECT_TRUE(value == expected || (std::isnan(value) && std::isnan(expected))) << text;
            EXPECT_TRUE(element.leftAfterTheElement()) << text;
        }
        {
            ValueElement element(text);
            const double value = readXmlDoubleValue(element.reader);
            const double expected = variant.toDouble();
            EXPECT_TRUE(value == expected || (std::isnan(value) && std::isnan(expected))) << text;
            EXPECT_TRUE(element.leftAfterTheElement()) << text;
        }
    }
    // Only the first text counts; an element of elements reads as nothing.
    {
        // The comment splits the text into two tokens, and the 4 in front of it is the value;
        // joined they would give 45.
        ValueElement element("4<!--c-->5");
        EXPECT_EQ(readXmlIntValue(element.reader), 4);
        EXPECT_TRUE(element.leftAfterTheElement());
    }
    {
        // The 5 lies within a child element and the 7 comes after it. Neither counts, but the
        // reader still has to pass both.
        ValueElement element("<w>5</w>7");
        EXPECT_EQ(readXmlIntValue(element.reader), 0);
        EXPECT_TRUE(element.leftAfterTheElement());
    }
    {
        ValueElement element("");
        EXPECT_TRUE(readXmlStringValue(element.reader).isNull());
        EXPECT_TRUE(element.leftAfterTheElement());
    }
    {
        ValueElement element("a &amp; b");
        EXPECT_EQ(readXmlStringValue(element.reader), QStringLiteral("a & b"));
        EXPECT_TRUE(element.leftAfterTheElement());
    }
    // Empty text, 0 and false in whatever case are false, and so is an element that holds only
    // another element. Other text is true, even no, and also the 0 with a blank before it, since
    // the text is not trimmed.
    const struct
    {
        const char* text;
        bool value;
    } bools[] = { { "", false }, { "0", false }, { "false", false }, { "FaLsE", false }, { "1", true },
        { "true", true }, { "no", true }, { " 0", true }, { "<w/>", false } };
    for (const auto& c : bools) {
        ValueElement element(c.text);
        EXPECT_EQ(readXmlBoolValue(element.reader), c.value) << c.text;
        EXPECT_TRUE(element.leftAfterTheElement()) << c.text;
    }
}

#include "CurveShape.h"

// Checks curveShapeForMidpoint as the inverse of the curve, by going from a shape to a height and
// back, and then against values worked out by hand.
TEST(CurveShapeForMidpoint, InvertsTheHeightOfBothFamilies)
{
    for (float shape : { -0.9f, -0.5f, -0.1f, 0.0f, 0.2f, 0.5f, 0.8f }) {
        // Exponential: the level at the segment's middle gives the shape back, and the shape so
        // found passes through that level.
        const CurveShape exponential(shape, false);
        const float middle = exponential.valueAt(0.5f);
        EXPECT_NEAR(curveShapeForMidpoint(middle, false), shape, 1e-4) << shape;
        EXPECT_NEAR(CurveShape(curveShapeForMidpoint(middle, false), false).valueAt(0.5f), middle, 1e-5);
        // S-curve: the height of its handle.
        const CurveShape sCurve(shape, true);
        EXPECT_NEAR(curveShapeForMidpoint(sCurve.handleValueForShape(shape), true), shape, 1e-4) << shape;
    }
    // The formula's own points: ln(1/x - 1) / ln(32.333336), and the two S-curve branches.
    EXPECT_NEAR(curveShapeForMidpoint(0.25f, false), std::log(3.0) / std::log(32.333336), 1e-5);
    // 1/0.5 - 1 = 1, whose logarithm is zero, so a middle level of one half has shape 0.
    EXPECT_FLOAT_EQ(curveShapeForMidpoint(0.5f, false), 0.0f);
    // log2(4) = 2, so this branch gives (2 - 1) * 0.5 = 0.5.
    EXPECT_NEAR(curveShapeForMidpoint(0.125f, true), (std::log2(4.0) - 1.0) * 0.5, 1e-5);
    // -0.5 / 0.375 = -1.3333, which lies below -1: the result is not clamped to -1..1.
    EXPECT_NEAR(curveShapeForMidpoint(0.5f, true), (0.5 - 1.0) / 0.375, 1e-5);
}
