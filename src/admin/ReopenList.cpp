/*
 * Reads and rewrites the numbered reopen values through the settings store. Each push reads all
 * ten values, reorders them in memory and writes all ten back, empty ones included.
 */
#include "ReopenList.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

std::string ValueName(int place) {
    char name[4];
    // "%02d" gives "01" to "10" for places 1 to 10, and the four-byte buffer holds the two digits
    // and the terminator.
    std::snprintf(name, sizeof name, "%02d", place);
    return name;
}

}  // namespace

std::vector<std::string> ReadReopenList(ISettingsStore& store) {
    std::vector<std::string> files;
    for (int place = 1; place <= kReopenListSize; ++place) {
        std::string file = store.Read(kUsedDBsGroup, ValueName(place));
        if (!file.empty()) files.push_back(std::move(file));
    }
    return files;
}

void PushReopenList(ISettingsStore& store, const std::string& file) {
    std::vector<std::string> places;
    for (int place = 1; place <= kReopenListSize; ++place) places.push_back(store.Read(kUsedDBsGroup, ValueName(place)));
    const auto found = std::find(places.begin(), places.end(), file);
    // Either branch shortens the list by one, so the insert below restores exactly ten values for
    // the write loop.
    if (found != places.end())
        places.erase(found);
    else
        places.pop_back();
    places.insert(places.begin(), file);
    for (int place = 1; place <= kReopenListSize; ++place)
        store.Write(kUsedDBsGroup, ValueName(place), places[static_cast<size_t>(place - 1)]);
}

}  // namespace velmora
