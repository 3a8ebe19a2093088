// Values as users type them on the command line and as plug-ins display them:
// a number with an optional unit ("20 kHz", "-6dB", "50 %", "0,35"), and the
// number at the start of a parameter's display with the precision it shows.
#pragma once

#include <string>

enum class TypedUnit { kNone, kHertz, kDecibel, kPercent };

struct TypedNumber {
    double value = 0.0;  // in the unit's base: kHz already made Hz, % left as typed
    TypedUnit unit = TypedUnit::kNone;
    bool decimalComma = false;  // the typed text used a comma as its decimal point
};

enum class TypedReading { kNumber, kNotANumber, kAmbiguousComma };

// "20k", "20 kHz", "20000hz", "-6 dB", "-inf dB", "50%", "0,35". Anything else
// that starts like a number but does not end like one of these is not a number.
TypedReading readTypedNumber(const std::string& text, TypedNumber& number);

// The unit a parameter's label stands for, so typed units can be checked against it.
TypedUnit unitOfLabel(const std::string& label);
const char* unitName(TypedUnit unit);

// The number a display starts with ("3162", "-60", "40.0", "-inf") and half a
// step of its last digit, the display's own precision.
struct ShownNumber {
    double value = 0.0;
    double halfStep = 0.5;
};
bool readShownNumber(const std::string& shown, ShownNumber& number);

// Numbers as people write them: "8000", "0.35", "-inf", never "8000.000000".
std::string humanNumber(double value);
