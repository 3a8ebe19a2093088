// Finding the program or parameter a user meant from what they typed: exact
// names first, then a number, then looser comparisons that must still point at
// one item only, then a name the host's 24 characters cut short that the
// query spells out in full; and, when nothing fits, the names that come close.
#pragma once

#include <string>
#include <vector>

struct NameMatch {
    int index = -1;                    // the item meant, or -1
    std::vector<std::string> choices;  // when not found: near names; when ambiguous: the candidates
    std::vector<int> candidates;       // when ambiguous: their indices
    bool ambiguous = false;
};

// `names[i]` holds every name item i answers to (a short and a long name, say).
// A query of digits alone names item `number` when no name matches exactly.
NameMatch matchName(const std::string& query, const std::vector<std::vector<std::string>>& names);

// Lower case, letters and digits only: "Lo X-over" and "loxover" compare equal.
std::string looseName(const std::string& text);
std::string trimmed(const std::string& text);
std::string lowerTrimmed(const std::string& text);
// Whole-text conversions, for numbers typed on the command line.
bool parseInteger(const std::string& text, long& value);
bool parseNumber(const std::string& text, double& value);
// "a", "b" or "c", for messages.
std::string quotedList(const std::vector<std::string>& items);
// 3 "a" or 7 "b": the candidates of an ambiguous match, by index.
std::string candidateList(const NameMatch& match);
