/*
 * Resolves a typed query to one item of a list in which an item may have several names. The
 * comparisons run from strict to loose and the search ends at the first one that finds anything,
 * with a plain index tried between the strict and the loose ones. Several items found at the same
 * stage make the result ambiguous and are listed with their indices; if nothing is found, similar
 * names are offered instead. The remaining functions normalize text, parse whole strings as
 * numbers and word the lists for messages.
 */
#include "name_match.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr size_t kMaxNearNames = 5;
// VST 2.4 hosts keep 24 characters of a program name; a plug-in's longer names
// reach them, and so the tool, cut to that length.
constexpr size_t kHostNameLength = 24;

// A name cut to the hosts' length that the whole query begins with.
bool cutFrom(const std::string& query, const std::string& name)
{
    // The length test uses the untrimmed name: a 24-character name whose last character is a blank
    // trims to 23 and still counts as cut. The query must be longer than the trimmed name, so
    // equal texts are left to the earlier comparisons.
    std::string cut = lowerTrimmed(name), whole = lowerTrimmed(query);
    return name.size() >= kHostNameLength && whole.size() > cut.size() && whole.compare(0, cut.size(), cut) == 0;
}

// Counts the insertions, deletions and substitutions that turn one text into the other, keeping a
// single row of the table. Before a cell is overwritten its old value is saved as above, which
// becomes the diagonal of the next column. "warp" to "wrap" gives 2, since a swap counts as two
// substitutions.
size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

using Compare = std::function<bool(const std::string& query, const std::string& name)>;

// Items any of whose names the comparison accepts, each item once.
std::vector<int> itemsWhere(const std::string& query, const std::vector<std::vector<std::string>>& names,
                            const Compare& compare)
{
    std::vector<int> found;
    for (size_t i = 0; i < names.size(); ++i)
        for (const std::string& name : names[i])
            if (!name.empty() && compare(query, name)) {
                found.push_back(static_cast<int>(i));
                // Without this an item matching by two of its names would be listed twice and look
                // ambiguous.
                break;
            }
    return found;
}

std::vector<std::string> nearNames(const std::string& query, const std::vector<std::vector<std::string>>& names)
{
    std::string loose = looseName(query);
    // A third of the query's length may differ, but at least 2: 4 characters allow 2, 12 allow 4.
    size_t allowed = std::max<size_t>(2, loose.size() / 3);
    std::vector<std::pair<size_t, std::string>> scored;
    for (const auto& item : names)
        for (const std::string& name : item) {
            std::string candidate = looseName(name);
            // An empty text is contained in every other, so without this check it would score a
            // perfect 0.
            if (candidate.empty() || loose.empty())
                continue;
            size_t distance = editDistance(loose, candidate);
            bool contains = candidate.find(loose) != std::string::npos || loose.find(candidate) != std::string::npos;
            // Containment outranks distance: "sat" is 11 edits from "tapesaturation", far above
            // the 2 allowed, yet is offered first.
            if (contains)
                distance = 0;
            if (distance <= allowed)
                scored.emplace_back(distance, name);
        }
    // The stable sort keeps equally near names in list order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> result;
    for (const auto& entry : scored) {
        if (result.size() == kMaxNearNames)
            break;
        if (std::find(result.begin(), result.end(), entry.second) == result.end())
            result.push_back(entry.second);
    }
    return result;
}

std::vector<std::string> namesOf(const std::vector<int>& items, const std::vector<std::vector<std::string>>& names)
{
    std::vector<std::string> result;
    // An item is shown by its first name even if another one matched. The items come from a match,
    // so each has at least one name.
    for (int item : items)
        result.push_back(names[item].front());
    return result;
}

}  // namespace

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    // Without this return, substr would throw for blank text.
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lowerTrimmed(const std::string& text)
{
    std::string result = trimmed(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Keeps letters and digits only, so "Hi-Xover 2" becomes "hixover2". Text made of punctuation
// becomes empty, which callers must rule out before comparing.
std::string looseName(const std::string& text)
{
    std::string result;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool parseInteger(const std::string& text, long& value)
{
    std::string digits = trimmed(text);
    if (digits.empty())
        return false;
    // Stricter than strtol, which would also take a leading plus sign. A lone "-" passes here and
    // is refused below because strtol consumes nothing.
    for (size_t i = 0; i < digits.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(digits[i])) && !(i == 0 && digits[i] == '-'))
            return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(digits.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0' && end != digits.c_str();
}

bool parseNumber(const std::string& text, double& value)
{
    std::string number = trimmed(text);
    if (number.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(number.c_str(), &end);
    // The whole text must be used up, so "3 kHz" fails; the finite check refuses "inf" and "nan",
    // which strtod accepts.
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(value);
}

std::string quotedList(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " or " : ", ";
        text += '"' + items[i] + '"';
    }
    return text;
}

std::string candidateList(const NameMatch& match)
{
    std::string text;
    // Near names fill choices but not candidates, so such a match gives an empty text.
    for (size_t i = 0; i < match.candidates.size() && i < match.choices.size(); ++i) {
        if (i > 0)
            text += i + 1 == match.candidates.size() ? " or " : ", ";
        text += std::to_string(match.candidates[i]) + " \"" + match.choices[i] + '"';
    }
    return text;
}

NameMatch matchName(const std::string& query, const std::vector<std::vector<std::string>>& names)
{
    NameMatch match;
    const Compare exact = [](const std::string& q, const std::string& n) { return q == n; };
    const Compare blanksAside = [](const std::string& q, const std::string& n) { return trimmed(q) == trimmed(n); };
    const Compare anyCase = [](const std::string& q, const std::string& n) {
        return lowerTrimmed(q) == lowerTrimmed(n);
    };
    const Compare loose = [](const std::string& q, const std::string& n) {
        return !looseName(q).empty() && looseName(q) == looseName(n);
    };
    // Returns true for an ambiguous result too, which stops the search before a looser comparison
    // could add more items.
    auto settle = [&](const std::vector<int>& found) {
        if (found.size() == 1)
            match.index = found.front();
        else if (found.size() > 1) {
            match.ambiguous = true;
            match.choices = namesOf(found, names);
            match.candidates = found;
        }
        return !found.empty();
    };
    // These run before the number is read, so an item actually named "7" wins over the item at
    // index 7.
    for (const Compare* stage : {&exact, &blanksAside})
        if (settle(itemsWhere(query, names, *stage)))
            return match;
    long number = 0;
    // With 64 items "63" is an index, while "64" and "-1" go on to the looser comparisons as
    // names.
    if (parseInteger(query, number) && number >= 0 && number < static_cast<long>(names.size())) {
        match.index = static_cast<int>(number);
        return match;
    }
    const Compare cut = cutFrom;
    for (const Compare* stage : {&anyCase, &loose, &cut})
        if (settle(itemsWhere(query, names, *stage)))
            return match;
    // Only the suggestions are set here; index and ambiguous keep their initial values.
    match.choices = nearNames(query, names);
    return match;
}
