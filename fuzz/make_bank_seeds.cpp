// Writes the bank_load target's seeds into a folder: the generated bank at ten file versions, which between
// them pass every version gate of the format, and the damaged banks the bank tests refuse. make_seeds.py
// builds and runs it; the files are committed.
#include "bank_fixture_files.h"
#include "zevo_manager_models.h"
#include "zevo_playbacksystem.h"

#include <stdio.h>
#include <string>

namespace {

bool writeFile(const std::string& path, const BankTest::Bytes& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

std::string fileName(const char* text)
{
    std::string name;
    for (const char* c = text; *c; c++)
        name += (*c == ' ') ? '_' : *c;
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Zevo::PlaybackSystem playback;
    Zevo::ManagerModels models;
    if (models.init(nullptr, &playback) != ZEVO_OK) {
        fprintf(stderr, "the model side does not start\n");
        return 1;
    }
    for (int version : { 44, 47, 52, 57, 59, 60, 69, 77, 81, 88 }) {
        const BankTest::Bytes bank = BankTest::generatedBank(version);
        if (bank.empty() || !writeFile(folder + "/bank_v" + std::to_string(version), bank)) {
            fprintf(stderr, "the bank at version %d cannot be written\n", version);
            return 1;
        }
    }
    const std::vector<BankTest::DamagedBank> damaged = BankTest::damagedBanks();
    if (damaged.empty()) {
        fprintf(stderr, "no damaged banks\n");
        return 1;
    }
    for (const BankTest::DamagedBank& d : damaged) {
        if (!writeFile(folder + "/damaged_" + fileName(d.name), d.file)) {
            fprintf(stderr, "%s cannot be written\n", d.name);
            return 1;
        }
    }
    return 0;
}
