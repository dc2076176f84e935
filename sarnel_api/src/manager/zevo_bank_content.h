// What a bank file written from a tool bank holds: every model its events, mixer strips and mappings reach,
// each once, sorted into the bank's per-type lists, with every instrument's routing checked against its event.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class EventModel;
class InstrumentModel;
class ObjectLookup;
class RuntimeBankModel;
class ToolBankModel;

/// Fills the empty `bank` from `toolBank`'s lists: the top-level events first (their number becomes the
/// bank's top-level event count), then what they reach, then the mixer strips and mappings. The first
/// failure ends the walk; what was added stays in the bank.
ZEVO_RESULT collectBankContent(ObjectLookup* lookup, ToolBankModel* toolBank, RuntimeBankModel* bank);

/// Passes an instrument without output bus; otherwise its output chain must reach `parentEvent`'s master bus.
ZEVO_RESULT verifyBankModel(ObjectLookup* lookup, EventModel* parentEvent, InstrumentModel* instrument);

} // namespace Zevo
