// The traffic generator's reach over the public headers: every function that zevo_sarnel.h and zevo.h declare,
// read from the headers themselves so that a new entry joins by itself, has a step in the generator's table;
// a game that takes each step of the table, in a deterministic mode and in one with loader threads, a threaded
// update, a real-time mixer and a second game thread, calls every declared entry with good values and bad ones
// and keeps every check of the game (traffic_game.h).
#include "traffic_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace RuntimeTest {
extern const char PublicHeaderPath[];
extern const char EngineHeaderPath[];
}

using namespace traffic;

namespace {

/// The public functions a header declares, named "Class::method" (qualified by the namespaces below Zevo:
/// "Sarnel::System::update") or "function" at namespace level; constructors and private members left out.
std::set<std::string> declaredEntries(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    // Comments and preprocessor lines out.
    text = std::regex_replace(text, std::regex("//[^\n]*"), "");
    text = std::regex_replace(text, std::regex("/\\*[\\s\\S]*?\\*/"), "");
    text = std::regex_replace(text, std::regex("(^|\n)\\s*#[^\n]*"), "\n");
    struct Scope
    {
        std::string name; // empty: a block that names nothing (a struct's, a function's)
        bool isClass = false;
        bool isPublic = true;
    };
    std::vector<Scope> scopes;
    std::set<std::string> entries;
    const std::regex access("\\b(public|private|protected)\\s*:(?!:)");
    const std::regex opens("^\\s*(?:typedef\\s+)?(namespace|class|struct|enum)\\s*(\\w*)");
    const std::regex function("^\\s*(?:static\\s+|virtual\\s+|inline\\s+)*[\\w:]+[\\s\\*&]+(\\w+)\\s*\\(");
    std::string statement;
    for (char ch : text) {
        if (ch != '{' && ch != '}' && ch != ';') {
            statement += ch;
            continue;
        }
        // Access labels in the statement so far.
        std::smatch label;
        std::string rest = statement;
        while (std::regex_search(rest, label, access)) {
            if (!scopes.empty() && scopes.back().isClass)
                scopes.back().isPublic = label[1] == "public";
            rest = label.suffix();
        }
        if (ch == '{') {
            std::smatch m;
            Scope scope;
            if (std::regex_search(rest, m, opens)) {
                scope.name = m[2];
                scope.isClass = m[1] == "class" || m[1] == "struct";
                scope.isPublic = m[1] != "class";
                if (m[1] == "enum" || (scope.isClass && scope.name.empty()))
                    scope.name.clear();
                if (m[1] == "namespace")
                    scope.name = m[2];
            }
            if (m.empty() || m[1] == "enum")
                scope.isClass = false;
            scopes.push_back(scope);
        } else if (ch == '}') {
            if (!scopes.empty())
                scopes.pop_back();
        } else {
            std::smatch m;
            const bool declares = std::regex_search(rest, m, function) && rest.find("typedef") == std::string::npos
                && rest.find("friend") == std::string::npos;
            bool inBlock = false, visible = true;
            std::string owner;
            for (const Scope& scope : scopes) {
                if (scope.name.empty())
                    inBlock = true;
                if (scope.isClass && !scope.isPublic)
                    visible = false;
            }
            if (declares && !inBlock && visible) {
                const std::string name = m[1];
                std::string qualified;
                for (size_t n = 0; n < scopes.size(); n++) {
                    if (n == 0 && scopes[n].name == "Zevo")
                        continue;
                    qualified += scopes[n].name + "::";
                }
                const bool constructor = !scopes.empty() && scopes.back().isClass && scopes.back().name == name;
                if (!constructor)
                    entries.insert(qualified + name);
            }
        }
        statement.clear();
    }
    return entries;
}

std::set<std::string> declared()
{
    std::set<std::string> all = declaredEntries(RuntimeTest::PublicHeaderPath);
    const std::set<std::string> engine = declaredEntries(RuntimeTest::EngineHeaderPath);
    all.insert(engine.begin(), engine.end());
    return all;
}

std::string listed(const std::set<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += "\n  " + name;
    return list;
}

TEST(TrafficSurface, TheHeadersAreReadForEveryKindOfEntry)
{
    // The reading itself: free functions, static and const members, members of a base class, overloads once.
    const std::set<std::string> all = declared();
    for (const char* entry : { "Sarnel::isValidHandle", "Sarnel::System::create", "Sarnel::Bank::getEventCount",
             "Sarnel::EventInstance::setCallback", "createSystem", "getMemoryStats", "ChannelControl::set3DLevel",
             "Channel::getIndex", "Sound::getOpenState", "ChannelGroup::getName", "System::playDSP" })
        EXPECT_TRUE(all.count(entry)) << entry << " is not read from the headers";
    for (const char* notEntry : { "Sarnel::System::System", "Sarnel::EventCallback", "ChannelControl::ChannelControl",
             "Sarnel::ZEVO_SARNEL_BANK_INFO" })
        EXPECT_FALSE(all.count(notEntry)) << notEntry << " is read as an entry";
    EXPECT_GT(all.size(), 200u);
}

TEST(TrafficSurface, TheStepTableCallsEveryEntryThePublicHeadersDeclare)
{
    const std::set<std::string> all = declared();
    const std::vector<std::string> table = surfaceEntries();
    const std::set<std::string> stepped(table.begin(), table.end());
    std::set<std::string> missing, unknown;
    for (const std::string& entry : all)
        if (!stepped.count(entry))
            missing.insert(entry);
    for (const std::string& entry : stepped)
        if (!all.count(entry))
            unknown.insert(entry);
    EXPECT_TRUE(missing.empty()) << missing.size() << " declared entries that no step of the generator calls:"
                                 << listed(missing);
    EXPECT_TRUE(unknown.empty()) << "steps named by entries the headers do not declare:" << listed(unknown);
    EXPECT_EQ(stepped.size(), table.size()) << "an entry with two steps";
}

// The callback types the header defines ("ZEVO_SARNEL_EVENT_CALLBACK_CREATED 0x00000001u"), but ALL.
std::map<std::string, uint32_t> declaredCallbackTypes()
{
    std::ifstream in(RuntimeTest::PublicHeaderPath);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    const std::regex define("#define\\s+ZEVO_SARNEL_EVENT_CALLBACK_(\\w+)\\s+(0x[0-9A-Fa-f]+)u?");
    std::map<std::string, uint32_t> types;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), define); m != std::sregex_iterator(); ++m)
        if ((*m)[1] != "ALL")
            types[(*m)[1]] = uint32_t(std::stoul((*m)[2], nullptr, 16));
    return types;
}

TEST(TrafficSurface, TheGameKnowsEveryCallbackTypeTheHeaderDefines)
{
    const std::map<std::string, uint32_t> declared = declaredCallbackTypes();
    std::map<std::string, uint32_t> known;
    for (uint32_t type : callbackTypes())
        known[callbackName(type)] = type;
    EXPECT_GE(declared.size(), 15u);
    EXPECT_EQ(known, declared);
}

struct Sweep
{
    std::string folder;
    Options options;
    int rounds;
};

uint32_t sweepSeed(const Sweep& s) { return uint32_t(s.rounds * 7919 + (s.options.deterministic() ? 1 : 2)); }

// Every step of the table, round after round, among the game's own steps: its banks loaded, instances playing.
Outcome sweep(void* context)
{
    auto* s = static_cast<Sweep*>(context);
    Outcome out;
    Game g(s->folder, s->options);
    SeededChooser c(sweepSeed(*s), 1 << 30);
    if (s->options.secondThread)
        g.startSecondThread(17);
    const size_t count = surfaceEntries().size();
    for (int round = 0; round < s->rounds && g.ok(); round++) {
        for (size_t entry = 0; entry < count && g.ok(); entry++) {
            // The banks back and instances playing again whenever a step took them away.
            bool loaded = true;
            for (int b = 0; b < int(bankNames().size()); b++)
                loaded = loaded && g.bankLoaded(b);
            if (!loaded || g.live().size() < 8) {
                g.loadAll();
                for (int e = 0; e < int(events().size()) && g.ok(); e++) {
                    const int i = g.create(e);
                    if (i >= 0)
                        g.start(i);
                }
                g.update();
            }
            g.surfaceCall(entry, c);
            if (entry % 16 == 0)
                g.update();
        }
        g.endPass();
        // No bus outlives its bank (waited for where the mix runs once an update, so in no time).
        if (!s->options.mixerThread)
            g.checkBusesGone();
    }
    out.reached = g.reached();
    g.finish();
    out.failure = g.failure();
    out.updates = g.updates();
    return out;
}

struct FromCallbacks
{
    std::string folder;
    std::map<uint32_t, std::set<std::string>> called;
};

// Instances of every event in turn, each with a callback whose first callback of each type calls an entry of the
// step table (a deterministic game: callbacks run on the game's thread), the entry's checks holding from inside
// the callback: over four times as many instances as the table has entries, every entry is called from inside
// callbacks, from each type the example's events deliver (a callback that comes inside another's entry call calls
// none: a fourth stride reaches the entries whose instances met that in the other three).
Outcome fromCallbacks(void* context)
{
    auto* f = static_cast<FromCallbacks*>(context);
    Options o;
    o.loaderThreads = false;
    o.synchronous = true;
    o.mixerThread = false;
    o.channels = 64;
    Outcome out;
    Game g(f->folder, o);
    const size_t count = surfaceEntries().size();
    const size_t Batch = 8;
    bool refused = false;
    // Four strides: an entry reaches a type's callback through instances of four different events.
    for (size_t round = 0; round < 4 * count && g.ok(); round += Batch) {
        const size_t first = round % count;
        const size_t stride = round < count ? 37 : round < 2 * count ? 101 : round < 3 * count ? 211 : 307;
        // The banks whole again when the entries called took some away or loaded one through failing reads.
        if (refused || g.live().size() > 32) {
            g.endPass();
            refused = false;
        }
        g.loadAll();
        std::vector<int> made;
        for (size_t n = first; n < first + Batch && n < count; n++) {
            const int i = g.create(int((n + round / count) % events().size()));
            refused = refused || i < 0;
            if (i < 0)
                continue;
            g.setEntriesCallback(i, n, stride, uint32_t(round + n));
            g.start(i);
            made.push_back(i);
        }
        for (int k = 0; k < 6 && g.ok(); k++)
            g.update();
        for (int i : made) {
            g.cue(i);
            g.stop(i, ZEVO_SARNEL_STOP_ALLOWFADEOUT);
            g.release(i);
        }
        for (int k = 0; k < 3 && g.ok(); k++)
            g.update();
    }
    // An entry that a type every instance gets has not called (each instance it was given to was taken down
    // first by what another entry of its batch did, as the build's timing has it) is given again to instances
    // of its own, each of their types calling it: up to three more tries.
    const uint32_t always = ZEVO_SARNEL_EVENT_CALLBACK_CREATED | ZEVO_SARNEL_EVENT_CALLBACK_STARTING
        | ZEVO_SARNEL_EVENT_CALLBACK_STARTED | ZEVO_SARNEL_EVENT_CALLBACK_STOPPED
        | ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED;
    const std::vector<std::string> names = surfaceEntries();
    for (int attempt = 0; attempt < 3 && g.ok(); attempt++) {
        const std::map<uint32_t, std::set<std::string>> calls = g.calledFromCallbacks();
        std::vector<size_t> again;
        for (size_t n = 0; n < count; n++)
            for (uint32_t bit = 1; bit && bit <= always; bit <<= 1)
                if ((always & bit) && !(calls.count(bit) && calls.at(bit).count(names[n]))) {
                    again.push_back(n);
                    break;
                }
        for (size_t at = 0; at < again.size() && g.ok(); at += Batch) {
            g.endPass();
            g.loadAll();
            std::vector<int> made;
            for (size_t j = at; j < at + Batch && j < again.size(); j++) {
                const int i = g.create(int((again[j] + size_t(attempt) + 1) % events().size()));
                if (i < 0)
                    continue;
                g.setEntriesCallback(i, again[j], 0, uint32_t(7919 * attempt + int(again[j])));
                g.start(i);
                made.push_back(i);
            }
            for (int k = 0; k < 6 && g.ok(); k++)
                g.update();
            for (int i : made) {
                g.cue(i);
                g.stop(i, ZEVO_SARNEL_STOP_ALLOWFADEOUT);
                g.release(i);
            }
            for (int k = 0; k < 3 && g.ok(); k++)
                g.update();
        }
    }
    g.endPass();
    // What was called from which type, for the parent process: "TYPE:entry".
    for (const auto& [type, entries] : g.calledFromCallbacks())
        for (const std::string& entry : entries)
            out.reached.insert(callbackName(type) + ":" + entry);
    g.finish();
    out.failure = g.failure();
    out.updates = g.updates();
    return out;
}

TEST(TrafficSurface, EveryEntryIsCalledFromInsideTheCallbacksOfEveryTypeAndEveryCheckHolds)
{
    const std::string folder = exampleFolder();
    ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    FromCallbacks f { folder, {} };
    const Outcome out = isolated(240.0, fromCallbacks, &f);
    EXPECT_EQ(out.failure, "") << out.updates << " updates";
    std::map<std::string, std::set<std::string>> byType;
    std::set<std::string> called;
    for (const std::string& item : out.reached) {
        const size_t colon = item.find(':');
        byType[item.substr(0, colon)].insert(item.substr(colon + 1));
        called.insert(item.substr(colon + 1));
    }
    std::set<std::string> missing;
    for (const std::string& entry : surfaceEntries())
        if (!called.count(entry))
            missing.insert(entry);
    EXPECT_TRUE(missing.empty()) << missing.size() << " entries no callback called:" << listed(missing);
    // The types every instance of the game gets call every entry; the others as their events deliver them.
    for (const char* type : { "CREATED", "STARTING", "STARTED", "STOPPED", "DESTROYED" }) {
        std::set<std::string> notFrom;
        for (const std::string& entry : surfaceEntries())
            if (!byType[type].count(entry))
                notFrom.insert(entry);
        EXPECT_TRUE(notFrom.empty()) << notFrom.size() << " entries no " << type << " callback called:" << listed(notFrom);
    }
    for (const auto& [type, entries] : byType)
        std::printf("%s: %zu of %zu entries\n", type.c_str(), entries.size(), surfaceEntries().size());
}

TEST(TrafficSurface, EveryEntryIsCalledWithGoodAndBadValuesAndEveryCheckHolds)
{
    const std::string folder = exampleFolder();
    ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
    const std::set<std::string> all = declared();
    Options deterministic;
    deterministic.loaderThreads = false;
    deterministic.synchronous = true;
    deterministic.mixerThread = false;
    deterministic.channels = 32;
    Options threaded;
    threaded.loaderThreads = true;
    threaded.synchronous = false;
    threaded.mixerThread = true;
    threaded.secondThread = true;
    threaded.channels = 128;
    for (const Options& o : { deterministic, threaded }) {
        Sweep s { folder, o, 4 };
        const Outcome out = isolated(240.0, sweep, &s);
        EXPECT_EQ(out.failure, "") << "seed " << sweepSeed(s) << ", " << o.describe();
        std::set<std::string> missing;
        for (const std::string& entry : all)
            if (!out.reached.count(entry))
                missing.insert(entry);
        EXPECT_TRUE(missing.empty()) << o.describe() << ": " << missing.size()
                                     << " declared entries the game's steps never called:" << listed(missing);
    }
}

} // namespace
