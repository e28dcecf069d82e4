#pragma once
// A map from texts to numbers for the index build, where every token of every
// document is looked up: open addressing over a flat array of slots that hold
// each text's hash, so that a lookup touches one cache line and compares text
// only when the hashes agree.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class TStringIndexMap {
public:
    // The number stored for `key`; -1 when there is none.
    int32_t Find(std::string_view key) const {
        if (slots_.empty()) return -1;
        const uint64_t h = Hash(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const TSlot& s = slots_[i];
            if (s.Value < 0) return -1;
            if (s.Hash == uint32_t(h) && keys_[s.Key] == key) return s.Value;
        }
    }
    // Stores `value` unless `key` has a number; returns the key's number and
    // whether it was stored.
    std::pair<int32_t, bool> Emplace(std::string_view key, int32_t value) { return Put(key, value, false); }
    // Stores `value` for `key`, replacing its number.
    void Assign(std::string_view key, int32_t value) { Put(key, value, true); }
    size_t Size() const { return keys_.size(); }

private:
    struct TSlot {
        uint32_t Hash = 0;
        int32_t Value = -1;  // -1: empty
        uint32_t Key = 0;    // into keys_
    };

    static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>()(key); }

    std::pair<int32_t, bool> Put(std::string_view key, int32_t value, bool replace) {
        if ((keys_.size() + 1) * 4 > slots_.size() * 3) Grow();
        const uint64_t h = Hash(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            TSlot& s = slots_[i];
            if (s.Value < 0) {
                s = {uint32_t(h), value, static_cast<uint32_t>(keys_.size())};
                keys_.emplace_back(key);
                return {value, true};
            }
            if (s.Hash == uint32_t(h) && keys_[s.Key] == key) {
                if (replace) s.Value = value;
                return {s.Value, false};
            }
        }
    }

    void Grow() {
        std::vector<TSlot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, TSlot{});
        mask_ = slots_.size() - 1;
        for (const TSlot& s : old) {
            if (s.Value < 0) continue;
            size_t i = Hash(keys_[s.Key]) & mask_;
            while (slots_[i].Value >= 0) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<TSlot> slots_;
    std::vector<std::string> keys_;
    size_t mask_ = 0;
};

}  // namespace velmora
