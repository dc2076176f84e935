// Chunks of the automation models: controllers "CTRL", controller owners "CTRO", curves "CURV" and mappings
// "MAP ". Each is one definition for both streams.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class ControllerModel;
class CurveModel;
class MappingModel;

const uint32_t ID_CTRL = RIFF::fourCC("CTRL");
const uint32_t ID_CTRO = RIFF::fourCC("CTRO");
const uint32_t ID_CURV = RIFF::fourCC("CURV");
const uint32_t ID_MAP = RIFF::fourCC("MAP ");
const uint32_t ID_CTRS = RIFF::fourCC("CTRS");
const uint32_t ID_CRVS = RIFF::fourCC("CRVS");
const uint32_t ID_MPGS = RIFF::fourCC("MPGS");

template <typename Stream> ZEVO_RESULT serializeController(Stream* stream, ControllerModel* controller);
/// The controllers an owner drives, as a uniform array of ids.
template <typename Stream> ZEVO_RESULT serializeControllerOwner(Stream* stream, DynamicArray<ZEVO_GUID>* controllers);
/// Reading derives each point's shape coefficients as soon as the point is read.
template <typename Stream> ZEVO_RESULT serializeCurve(Stream* stream, CurveModel* curve);
template <typename Stream> ZEVO_RESULT serializeMapping(Stream* stream, MappingModel* mapping);
/// A uniform array of ids; also the modulator targets of side-chain effects.
template <typename Stream> ZEVO_RESULT serializeGuidArray(Stream* stream, DynamicArray<ZEVO_GUID>* ids);

} // namespace Zevo
