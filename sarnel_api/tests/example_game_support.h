// A runtime on the example project's banks, as a game starts one: its plug-ins loaded, every bank loaded.
#pragma once

#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <dirent.h>

#include <string>
#include <vector>

namespace ExampleGame {

/// Loads every plug-in library of `folder`'s "Plugins" folder into the engine, as a game does before the banks
/// that use them; the names of those that do not load.
inline std::vector<std::string> loadPlugins(Zevo::System* engine, const std::string& folder)
{
    std::vector<std::string> failed;
    if (DIR* dir = opendir((folder + "/Plugins").c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            unsigned int handle = 0;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0
                && engine->loadPlugin((folder + "/Plugins/" + name).c_str(), &handle, 0) != ZEVO_OK)
                failed.push_back(name);
        }
        closedir(dir);
    }
    return failed;
}

/// Creates and starts `*system` on the no-sound output (non-real-time and synchronous with
/// ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE in `flags`) with the example's plug-ins and banks; empty on success,
/// else what failed.
inline std::string start(Zevo::Sarnel::System** system, unsigned int flags,
    std::vector<Zevo::Sarnel::Bank*>* banks = nullptr)
{
    const std::string folder = traffic::exampleFolder();
    if (folder.empty())
        return "no built example project: set ZEVO_EXAMPLE_PROJECT";
    Zevo::Sarnel::System* made = nullptr;
    Zevo::System* engine = nullptr;
    const bool synchronous = flags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE;
    if (Zevo::Sarnel::System::create(&made) != ZEVO_OK)
        return "the runtime is not created";
    *system = made;
    if (made->getLowLevelSystem(&engine) != ZEVO_OK
        || engine->setOutput(synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND) != ZEVO_OK
        || made->initialize(64, flags, synchronous ? ZEVO_INIT_MIX_FROM_UPDATE : 0u, nullptr) != ZEVO_OK)
        return "the runtime does not start";
    loadPlugins(engine, folder);
    for (const std::string& name : traffic::bankNames()) {
        Zevo::Sarnel::Bank* bank = nullptr;
        const std::string file = folder + "/Build/Desktop/" + name + ".bank";
        if (made->loadBankFile(file.c_str(), 0, &bank) != ZEVO_OK)
            return "the bank " + file + " does not load";
        if (banks)
            banks->push_back(bank);
    }
    return "";
}

/// The ways a kept instance comes to play nothing and plays again: stopped with its fade-out or at once and then
/// started again, or paused and then resumed.
struct Ending
{
    const char* name;
    bool pauses; // else stops, in `stopMode`
    int stopMode;
    /// Makes `instance` play nothing.
    ZEVO_RESULT end(Zevo::Sarnel::EventInstance* instance) const
    {
        return pauses ? instance->setPaused(true) : instance->stop(stopMode);
    }
    /// Makes it play again.
    ZEVO_RESULT again(Zevo::Sarnel::EventInstance* instance) const
    {
        return pauses ? instance->setPaused(false) : instance->start();
    }
};

inline const std::vector<Ending>& endings()
{
    static const std::vector<Ending> list = { { "stopped with fade-out", false, ZEVO_SARNEL_STOP_ALLOWFADEOUT },
        { "stopped at once", false, ZEVO_SARNEL_STOP_IMMEDIATE }, { "paused", true, 0 } };
    return list;
}

} // namespace ExampleGame
