// The geometry of things placed in 3D during playback: attributes composed through a chain of parents,
// attributes and points seen from a listener, and how much each listener hears a node.
#pragma once

#include "zevo_sarnel.h"

namespace Zevo {

namespace Attributes3D {

/// A zero forward becomes (0,0,1) and a zero up (0,1,0); a NaN component counts as zero.
void fixZeroOrientation(ZEVO_3D_ATTRIBUTES* attributes);
/// forward × up when right-handed, up × forward otherwise.
ZEVO_VECTOR rightVector(const ZEVO_3D_ATTRIBUTES& attributes, bool rightHanded);
/// `local` placed in the frame of `parent` (given in world space).
ZEVO_3D_ATTRIBUTES compose(const ZEVO_3D_ATTRIBUTES& parent, const ZEVO_3D_ATTRIBUTES& local, bool rightHanded);
/// `local` through its ancestors' stored attributes, nearest first.
ZEVO_3D_ATTRIBUTES worldAttributes(const ZEVO_3D_ATTRIBUTES& local, const ZEVO_3D_ATTRIBUTES* const* ancestors,
                                   int count, bool rightHanded);
/// `other` (world) in the frame of `listener` (world): x right, y up, z forward.
ZEVO_3D_ATTRIBUTES relativeAttributes(const ZEVO_3D_ATTRIBUTES& listener, const ZEVO_3D_ATTRIBUTES& other,
                                      bool rightHanded);
/// The place `distance` away at `azimuthDegrees` (turning towards +x) and `elevationDegrees` (towards +y) from
/// the parent's forward axis, with the parent's orientation: forward (0,0,1), up (0,1,0), no velocity.
ZEVO_3D_ATTRIBUTES offsetAttributes(float azimuthDegrees, float elevationDegrees, float distance);
/// `point` in the frame of `node` (world).
ZEVO_VECTOR relativePosition(const ZEVO_3D_ATTRIBUTES& node, const ZEVO_VECTOR& point, bool rightHanded);

/// The weights the listeners give a node at `position` with listener `mask`: with one listener, (1, 0, ...);
/// otherwise the nearest listeners first (lower index on a tie) take their weight, limited to what is left
/// of 1 in total, when they have weight and their bit is in the mask.
void listenerWeights(const ZEVO_VECTOR* listenerPositions, const float* listenerWeights, int count,
                     const ZEVO_VECTOR& position, uint32_t mask, float* weights);

/// What a built-in parameter of `type` (1 distance, 2 event cone angle, 3 event orientation, 4 direction,
/// 5 elevation, 6 listener orientation) measures for an event at `event` heard by `listener`, both in world
/// space; angles in degrees. False for any other type.
bool builtInParameterMeasure(uint32_t type, const ZEVO_3D_ATTRIBUTES& event, const ZEVO_3D_ATTRIBUTES& listener,
                             bool rightHanded, float* measure);

} // namespace Attributes3D

} // namespace Zevo
