// A control port's value and the host value of its parameter, as two types,
// so that a conversion cannot be given the one for the other. The DSP binary
// converts with its effect, the UI binary and the generator with the effect's
// facts: both answer valueFromNatural and naturalFromValue.
#pragma once

#include "core_effect.h"
#include "lv2_ports.h"

// A control port's value, in the port's unit.
struct lv2PortValue {
    float value = 0.0f;
};

// A parameter's host value, 0..1.
struct lv2HostValue {
    float value = 0.0f;
};

// What converting needs to know of a parameter's port.
struct lv2ParameterPort {
    int parameter = -1;
    lv2PortUnit unit = lv2PortUnit::Natural;
    coreParameterKind kind = coreParameterKind::Continuous;
};

inline lv2ParameterPort lv2ParameterPortOf(const coreParameterInfo& info)
{
    return {.parameter = info.index, .unit = lv2PortAt(lv2PortOfParameter(info.index)).unit, .kind = info.kind};
}

// Port to host value. A switch's port is an LV2 toggle, on for any value
// above 0; a host-value port is limited to 0..1, as the parameter set limits
// every inverse. Arithmetic only: the DSP binary converts on the audio thread.
template <class Conversions>
lv2HostValue lv2HostFromPort(const Conversions& conversions, const lv2ParameterPort& port, lv2PortValue value)
{
    if (port.kind == coreParameterKind::Switch)
        return {value.value > 0.0f ? 1.0f : 0.0f};
    if (port.unit == lv2PortUnit::HostValue)
        return {value.value > 1.0f ? 1.0f : value.value >= 0.0f ? value.value : 0.0f};
    return {conversions.valueFromNatural(port.parameter, value.value)};
}

template <class Conversions>
lv2PortValue lv2PortFromHost(const Conversions& conversions, const lv2ParameterPort& port, lv2HostValue value)
{
    if (port.unit == lv2PortUnit::HostValue)
        return {value.value};
    return {conversions.naturalFromValue(port.parameter, value.value)};
}
