/*
 * Builds a table with one row per core parameter and uses it to convert values both ways between
 * the core and CLAP. A build call has to come first, since until then the table is empty and every
 * id counts as unknown. It picks each row's units and range once; the later calls only read them,
 * so a value going out and the same value coming back use the same scale.
 */
#include "clap_parameters.h"

#include <cmath>
#include <cstring>

namespace {

void copyName(char* to, size_t size, const char* from)
{
    // strncpy writes no terminator when the name fills the space it is given, so the last byte is
    // set by hand.
    std::strncpy(to, from != nullptr ? from : "", size - 1);
    to[size - 1] = '\0';
}

}  // namespace

void clapParameters::build(const coreEffect& of)
{
    effect = &of;
    rows.clear();
    const int total = of.parameterCount();
    rows.reserve(total > 0 ? static_cast<size_t>(total) : 0);
    for (int index = 0; index < total; ++index) {
        Row row;
        if (!of.parameterInfo(index, row.facts))
            row.facts.index = index;
        if (row.facts.kind != coreParameterKind::Continuous)
            row.units = Row::Units::Steps;
        else if (row.facts.naturalRoundTrips)
            row.units = Row::Units::Natural;
        const bool natural = row.units != Row::Units::Host;
        row.minimum = natural ? row.facts.minimum : 0.0;
        row.maximum = natural ? row.facts.maximum : 1.0;
        rows.push_back(row);
        // The row is pushed first because clapValue looks its units up in rows; asked earlier, the
        // id would be unknown and the default 0.
        rows.back().defaultValue = clapValue(static_cast<clap_id>(index), row.facts.defaultValue);
    }
}

bool clapParameters::info(uint32_t index, clap_param_info& info) const
{
    if (index >= rows.size())
        return false;
    const Row& row = rows[index];
    info = clap_param_info{};
    info.id = index;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (row.facts.kind != coreParameterKind::Continuous)
        info.flags |= CLAP_PARAM_IS_STEPPED;
    info.cookie = nullptr;
    copyName(info.name, sizeof info.name, row.facts.name);
    copyName(info.module, sizeof info.module, "");
    info.min_value = row.minimum;
    info.max_value = row.maximum;
    info.default_value = row.defaultValue;
    return true;
}

double clapParameters::clapValue(clap_id id, float host) const
{
    if (id >= rows.size())
        return 0.0;
    switch (rows[id].units) {
    case Row::Units::Steps:
        return std::nearbyint(effect->naturalFromValue(static_cast<int>(id), host));
    case Row::Units::Natural:
        return effect->naturalFromValue(static_cast<int>(id), host);
    case Row::Units::Host:
        break;
    }
    return host;
}

bool clapParameters::hostValue(clap_id id, double value, float& host) const
{
    if (id >= rows.size() || std::isnan(value))
        return false;
    const Row& row = rows[id];
    // With a range of 0..7, 9.2 is held to 7 and a stepped 2.6 becomes 3. A NaN would pass both
    // comparisons unchanged, hence its refusal above.
    double limited = value < row.minimum ? row.minimum : value > row.maximum ? row.maximum : value;
    if (row.units == Row::Units::Steps)
        limited = std::nearbyint(limited);
    host = row.units == Row::Units::Host ? static_cast<float>(limited)
                                         : effect->valueFromNatural(static_cast<int>(id), static_cast<float>(limited));
    return true;
}
