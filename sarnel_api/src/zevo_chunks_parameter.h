// Parameter chunks: "PARM" (body "PRMB" and properties) and parameter layouts "PMLO" (body "PMLB" and "CTRO").
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class ParameterModel;
class ParameterLayoutModel;

template <typename Stream> ZEVO_RESULT serializeParameter(Stream* stream, ParameterModel* parameter);
template <typename Stream> ZEVO_RESULT serializeParameterLayout(Stream* stream, ParameterLayoutModel* layout);

} // namespace Zevo
