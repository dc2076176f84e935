// Chunks of the mixer models: the four bus kinds with their shared "BUS " chunk, VCAs and snapshots, and the
// routable and mixer strip records that instruments share.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class Routable;
class MixerStrip;
class InputBusModel;
class GroupBusModel;
class ReturnBusModel;
class MasterBusModel;
class VCAModel;
class SnapshotModel;
class RuntimeBankModel;

template <typename Stream> ZEVO_RESULT serializeRoutable(Stream* stream, Routable* routable);
template <typename Stream> ZEVO_RESULT serializeMixerStrip(Stream* stream, MixerStrip* strip);
template <typename Stream> ZEVO_RESULT serializeInputBus(Stream* stream, InputBusModel* bus);
template <typename Stream> ZEVO_RESULT serializeGroupBus(Stream* stream, GroupBusModel* bus);
template <typename Stream> ZEVO_RESULT serializeReturnBus(Stream* stream, ReturnBusModel* bus);
/// Reading the mixer's own (global) master bus marks `bank` as carrying it.
template <typename Stream> ZEVO_RESULT serializeMasterBus(Stream* stream, MasterBusModel* bus, RuntimeBankModel* bank);
template <typename Stream> ZEVO_RESULT serializeVCA(Stream* stream, VCAModel* vca);
template <typename Stream> ZEVO_RESULT serializeSnapshot(Stream* stream, SnapshotModel* snapshot);

} // namespace Zevo
