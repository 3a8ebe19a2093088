/*
 * Turns an editor's requests for values, names, texts, gestures and window sizes into calls on the
 * AudioEffectX it refers to. Gestures and sizes pass straight through, while texts are first read
 * into zeroed local buffers, then cut to the caller's size by zelCopyText. No value or text is
 * kept between calls.
 */
#include "zelEditController.h"

#include <cstring>
#include <string>

#include "zelParameterText.h"

void zelCopyText(char* text, size_t size, const char* from)
{
    if (text == nullptr || size == 0)
        return;
    size_t length = from != nullptr ? std::strlen(from) : 0;
    // Leaves one byte for the terminator: "Drive" into 4 bytes gives length 3, so "Dri" and the
    // zero at text[3].
    if (length >= size)
        length = size - 1;
    if (length > 0)
        std::memcpy(text, from, length);
    text[length] = 0;
}

float zelVstEditController::parameterValue(int index)
{
    return vstEffect.getParameter(index);
}

void zelVstEditController::beginGesture(int index)
{
    vstEffect.beginEdit(index);
}

void zelVstEditController::setGestureValue(int index, float value)
{
    vstEffect.setParameterAutomated(index, value);
}

void zelVstEditController::endGesture(int index)
{
    vstEffect.endEdit(index);
}

// The long name hosts read from the parameter's properties, else its short one.
void zelVstEditController::parameterName(int index, char* text, size_t size)
{
    // One byte longer than a label, so a label that fills its field still ends in a zero.
    char name[kVstMaxLabelLen + 1] = {};
    VstParameterProperties properties = {};
    if (vstEffect.getParameterProperties(index, &properties)) {
        std::memcpy(name, properties.label, sizeof(properties.label));
    } else {
        char shortName[64] = {};
        vstEffect.getParameterName(index, shortName);
        std::memcpy(name, shortName, sizeof(name) - 1);
    }
    name[kVstMaxLabelLen] = 0;
    zelCopyText(text, size, zelTrimmed(name).c_str());
}

void zelVstEditController::valueText(int index, char* text, size_t size)
{
    char display[64] = {};
    char unit[64] = {};
    vstEffect.getParameterDisplay(index, display);
    vstEffect.getParameterLabel(index, unit);
    display[sizeof(display) - 1] = 0;
    unit[sizeof(unit) - 1] = 0;
    std::string joined = zelTrimmed(display);
    std::string units = zelTrimmed(unit);
    // "5.0" and "dB" join as "5.0 dB"; an empty display gives the unit alone, without a leading
    // space.
    if (!units.empty())
        joined += joined.empty() ? units : " " + units;
    zelCopyText(text, size, joined.c_str());
}

void zelVstEditController::programName(char* text, size_t size)
{
    // Twice the nominal name length leaves room for longer names; unlike the other texts, this one
    // is not trimmed.
    char name[2 * kVstMaxProgNameLen + 1] = {};
    vstEffect.getProgramName(name);
    name[sizeof(name) - 1] = 0;
    zelCopyText(text, size, name);
}

bool zelVstEditController::resizeEditor(int width, int height)
{
    return vstEffect.sizeWindow(width, height);
}
