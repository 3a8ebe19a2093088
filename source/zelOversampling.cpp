/*
 * Runs the band engines at the running factor and brings their sum back to the base rate, one
 * short run at a time. begin() settles phase and factor, runEngines() fills gains and high, and
 * down() reads both, so they go in that order with the same n. The channels share one fade state,
 * which moves on sample by sample in fillGains(). The factor changes only in switchToRequested(),
 * between runs, so no run mixes two rates.
 */
#include "zelOversampling.h"

#include <cmath>
#include <cstring>

namespace {

// Only ever raises peak, so it gathers over successive runs. A NaN fails the comparison and is
// passed over.
inline void keepPeak(float& peak, const float* x, int n)
{
    for (int i = 0; i < n; ++i) {
        const float magnitude = std::fabs(x[i]);
        if (magnitude > peak)
            peak = magnitude;
    }
}

inline bool isThru(const zelDistortEngine* engine)
{
    return engine->getEngineType() == kEngineThru;
}

int validFactor(int factor)
{
    return factor == 2 || factor == 4 || factor == 8 ? factor : 1;
}

}  // namespace

TressmorOversampling::TressmorOversampling(EngineTable& engines) : engines(engines)
{
    // Raised cosine from 0 to 1: no step, and no kink at either end.
    for (int k = 0; k <= kFadeSamples; ++k)
        fade[k] = static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * k / kFadeSamples));
}

void TressmorOversampling::request(int wanted)
{
    requested.store(validFactor(wanted), std::memory_order_relaxed);
}

void TressmorOversampling::switchToRequested()
{
    const int wanted = requestedFactor();
    // A request taken back during the fade-out ends here: the factor is already right and the
    // cascades keep their contents.
    if (wanted == factor)
        return;
    factor = wanted;
    for (int c = 0; c < kChannels; ++c) {
        for (auto& route : routes) {
            route[c].up.setFactor(factor);
            route[c].quiet = kxspOversamplingMemory;
        }
        thruRoutes[c].up.setFactor(factor);
        thruRoutes[c].quiet = kxspOversamplingMemory;
        downsamplers[c].setFactor(factor);
    }
    // Engines not in use are told too, since one may become current later without another switch.
    for (auto& type : engines)
        for (auto& band : type)
            for (zelDistortEngine* engine : band)
                engine->setOversampling(factor);
}

void TressmorOversampling::reset()
{
    switchToRequested();
    // Needed even after a switch request: switchToRequested() returns early, clearing nothing,
    // when the factor already matches.
    for (int c = 0; c < kChannels; ++c) {
        for (auto& route : routes) {
            route[c].up.clear();
            route[c].quiet = kxspOversamplingMemory;
        }
        thruRoutes[c].up.clear();
        thruRoutes[c].quiet = kxspOversamplingMemory;
        downsamplers[c].clear();
    }
    phase = Phase::Steady;
    fadePosition = kFadeSamples;
}

bool TressmorOversampling::begin()
{
    const bool changeWanted = requestedFactor() != factor;
    // A fade-in turns round from where it stands, so the gain does not jump. A fade-out just
    // carries on, as the switch reads the latest request.
    if (changeWanted && (phase == Phase::Steady || phase == Phase::FadingIn))
        phase = Phase::FadingOut;
    // The gain is 0 in both cases. A new request while settling switches again and restarts the
    // wait.
    if (phase == Phase::Silent || (phase == Phase::Settling && changeWanted)) {
        switchToRequested();
        // The new cascade's output is whole once its impulse response has
        // filled: twice the latency (nothing at 1x).
        settleLeft = 2 * kxsp_oversampling_latency(factor) + 1;
        phase = Phase::Settling;
    }
    return factor != 1 || phase != Phase::Steady;
}

bool TressmorOversampling::fillGains(int n)
{
    if (phase == Phase::Steady)
        return false;
    // One run may cross phases. From full gain the fade-out takes 128 samples: with runs of 32,
    // the fourth ends at fade[0] in Silent. Silent has no exit here, because the factor must hold
    // until the next begin().
    for (int i = 0; i < n; ++i) {
        switch (phase) {
        case Phase::FadingOut:
            if (fadePosition > 0)
                --fadePosition;
            if (fadePosition == 0)
                phase = Phase::Silent;
            break;
        case Phase::Settling:
            if (--settleLeft <= 0)
                phase = Phase::FadingIn;
            break;
        case Phase::FadingIn:
            if (++fadePosition >= kFadeSamples) {
                fadePosition = kFadeSamples;
                phase = Phase::Steady;
            }
            break;
        case Phase::Silent:
        case Phase::Steady:
            break;
        }
        gains[i] = phase == Phase::Settling ? 0.0f : fade[fadePosition];
    }
    return true;
}

bool TressmorOversampling::upRoute(Route& route, const float* in, bool fed, int n)
{
    if (fed) {
        route.quiet = 0;
    } else {
        // Tested before n is added, so the run that reaches the limit is still processed. After a
        // false return routeRun may hold another route's samples and must not be summed.
        if (route.quiet >= kxspOversamplingMemory)
            return false;
        route.quiet += n;
        in = silence;
    }
    route.up.process(in, n, routeRun);
    return true;
}

void TressmorOversampling::addToSum(int c, bool& fed, int highN)
{
    if (fed) {
        for (int i = 0; i < highN; ++i)
            high[c][i] += routeRun[i];
    } else {
        std::memcpy(high[c], routeRun, sizeof(float) * highN);
    }
    fed = true;
}

void TressmorOversampling::runMulti(float* const (&rows)[kZelBandCount],
                                    zelDistortEngine* const (&current)[kZelBandCount], int c, int n)
{
    const int highN = n * factor;
    bool fed = false;
    bool anyThru = false;
    std::memset(thru, 0, sizeof(float) * n);
    for (int b = 0; b < kZelBandCount; ++b) {
        const bool distorted = !isThru(current[b]);
        if (!distorted) {
            anyThru = true;
            for (int i = 0; i < n; ++i)
                thru[i] += rows[b][i];
        }
        if (!upRoute(routes[b][c], rows[b], distorted, n))
            continue;
        // A band that has just turned Thru still drains its old input; that tail is summed without
        // passing an engine.
        if (distorted)
            current[b]->processRun(routeRun, highN);
        addToSum(c, fed, highN);
    }
    if (upRoute(thruRoutes[c], thru, anyThru, n))
        addToSum(c, fed, highN);
    if (!fed)
        std::memset(high[c], 0, sizeof(float) * highN);
}

void TressmorOversampling::runSeries(float* s, zelDistortEngine* const (&current)[kZelBandCount],
                                     float (&peak)[kZelBandCount], int c, int n)
{
    const int highN = n * factor;
    routes[0][c].up.process(s, n, high[c]);
    routes[0][c].quiet = 0;
    if (isThru(current[kBandHi]) && isThru(current[kBandMid]) && isThru(current[kBandLo])) {
        // Thru engines pass the sum on: it is what enters the Mid and Lo ones.
        keepPeak(peak[kBandMid], s, n);
        keepPeak(peak[kBandLo], s, n);
        return;
    }
    // The engines overwrite high in place, so each peak has to be taken before the engine it
    // belongs to runs.
    current[kBandHi]->processRun(high[c], highN);
    keepPeak(peak[kBandMid], high[c], highN);
    current[kBandMid]->processRun(high[c], highN);
    keepPeak(peak[kBandLo], high[c], highN);
    current[kBandLo]->processRun(high[c], highN);
}

template <bool kSeries, int kUsedChannels>
void TressmorOversampling::runEngines(BandRuns<kUsedChannels>& band, const CurrentEngines& current,
                                      float (&peak)[kZelBandCount], int n)
{
    // Called once, ahead of the channel loop: a call per channel would move a stereo fade on twice
    // per run and leave both channels with the second call's gains.
    fadedRun = fillGains(n);
    for (int c = 0; c < kUsedChannels; ++c) {
        // Filled by position, while runSeries() looks engines up by band constant, so this order
        // must match the constants' values.
        zelDistortEngine* const engines[kZelBandCount] = {current[kBandLo][c], current[kBandMid][c],
                                                          current[kBandHi][c]};
        if constexpr (kSeries) {
            runSeries(band[kBandLo][c], engines, peak, c, n);
        } else {
            float* const rows[kZelBandCount] = {band[kBandLo][c], band[kBandMid][c], band[kBandHi][c]};
            runMulti(rows, engines, c, n);
        }
    }
}

void TressmorOversampling::down(int c, float* out, int n)
{
    downsamplers[c].process(high[c], n, out);
    // Tests fadedRun rather than phase: the run that completes a fade-in is already Steady here,
    // yet its first samples still need their gains.
    if (fadedRun)
        for (int i = 0; i < n; ++i)
            out[i] *= gains[i];
}

// The template's body is visible only in this source, so a combination used elsewhere must be
// instantiated here or it will not link.
template void TressmorOversampling::runEngines<false, 1>(BandRuns<1>&, const CurrentEngines&, float (&)[kZelBandCount],
                                                         int);
template void TressmorOversampling::runEngines<false, 2>(BandRuns<2>&, const CurrentEngines&, float (&)[kZelBandCount],
                                                         int);
template void TressmorOversampling::runEngines<true, 1>(BandRuns<1>&, const CurrentEngines&, float (&)[kZelBandCount],
                                                        int);
template void TressmorOversampling::runEngines<true, 2>(BandRuns<2>&, const CurrentEngines&, float (&)[kZelBandCount],
                                                        int);
