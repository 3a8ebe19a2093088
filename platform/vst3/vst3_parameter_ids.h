// The parameter ids of the VST3 edition. The effect's own parameters keep
// their index as id (0, 1, ...), which sessions and automation store; the
// edition adds a program selector and one hidden parameter per MIDI control
// change, at ids far above any index the effect will ever have. Like the class
// id, none of these changes once released.
#pragma once

#include "vst3_icomponent.h"

namespace vst3 {

constexpr ParamID kProgramChangeParamId = 0x10000;
// The parameter of MIDI control change c (0..127) is kFirstControllerParamId + c.
constexpr ParamID kFirstControllerParamId = 0x20000;
constexpr int kControllerCount = 128;

// What an id names, given the effect's parameter count.
enum class ParamKind { Effect, Program, Controller, None };

constexpr ParamKind paramKindOf(ParamID id, int effectParameters)
{
    if (id < static_cast<ParamID>(effectParameters))
        return ParamKind::Effect;
    if (id == kProgramChangeParamId)
        return ParamKind::Program;
    if (id >= kFirstControllerParamId && id < kFirstControllerParamId + kControllerCount)
        return ParamKind::Controller;
    return ParamKind::None;
}

// The parameter list a host enumerates: the effect's parameters in their
// order, the program selector, then the 128 controllers.
constexpr int editionParameterCount(int effectParameters)
{
    return effectParameters + 1 + kControllerCount;
}

constexpr ParamID paramIdAt(int listIndex, int effectParameters)
{
    if (listIndex < effectParameters)
        return static_cast<ParamID>(listIndex);
    if (listIndex == effectParameters)
        return kProgramChangeParamId;
    return kFirstControllerParamId + static_cast<ParamID>(listIndex - effectParameters - 1);
}

}  // namespace vst3
