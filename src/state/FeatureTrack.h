#pragma once
// A feature's System II longitude at dated instants, from the optional tracks file.
//
// The tracks of a file are read once and never changed: their names, rows and sources are views
// into one store (the file's own bytes, every track's rows side by side, an index of the names),
// which copies of the tracks share.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velorin {

struct TrackPoint {
    double posixSeconds = 0;   // 0h UT of the row's date
    double longitude_deg = 0;  // System II, 0..360
    std::string_view source;
};

// The drift after a track's last row, worked out once when the track is read; it holds while
// the track still has `rows` rows, the last at `lastRow_s` (else it is worked out at each use).
struct TrackDrift {
    std::size_t rows = 0;
    double lastRow_s = 0;
    double degPerS = 0;
};

struct FeatureTrack {
    std::string_view feature;            // as named in the data file
    std::span<const TrackPoint> points;  // in date order, at least one
    TrackDrift drift = {};
};

// Names to track numbers by open addressing: a power of two of slots, at most half of them used,
// each with its name's hash.
class TrackIndex {
public:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t track = 0;  // its number + 1; 0 for an empty slot
    };

    TrackIndex() = default;
    // Room for `names` names. The slots are zero pages until used, so a large index for a file
    // of few names costs little.
    explicit TrackIndex(std::size_t names);

    static std::uint32_t hashOf(std::string_view name);
    // The slot of the name with `hash` for which `sameName(track)` holds, or the empty slot where
    // it goes.
    template <typename SameName>
    Slot& slotOf(std::uint32_t hash, SameName sameName) const {
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_.get()[i];
            if (slot.track == 0 || (slot.hash == hash && sameName(slot.track - 1))) return slot;
        }
    }
    // Fetches the first slot for `hash` into the cache ahead of slotOf.
    void prefetch(std::uint32_t hash) const { __builtin_prefetch(slots_.get() + (hash & mask_)); }
    bool empty() const { return !slots_; }

private:
    struct Free {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    std::unique_ptr<Slot[], Free> slots_;
    std::size_t mask_ = 0;
};

// What a set of tracks is made of; the views of its tracks point into its texts or into those
// of `previous`.
struct TrackStore {
    std::string text;                                // the file's bytes
    std::deque<std::string> texts;                   // names and sources not in it as they are
    std::vector<TrackPoint> points;                  // each track's rows side by side
    std::vector<std::vector<TrackPoint>> ownPoints;  // of tracks added by hand
    std::vector<FeatureTrack> tracks;
    TrackIndex index;
    std::shared_ptr<const TrackStore> previous;
};

// The tracks, in the order of their first rows; a name names one track at most.
class FeatureTracks {
public:
    FeatureTracks() = default;
    explicit FeatureTracks(std::shared_ptr<const TrackStore> store) : store_(std::move(store)) {}

    std::size_t size() const { return store_ ? store_->tracks.size() : 0; }
    bool empty() const { return size() == 0; }
    const FeatureTrack* begin() const { return store_ ? store_->tracks.data() : nullptr; }
    const FeatureTrack* end() const { return begin() + size(); }
    const FeatureTrack& operator[](std::size_t i) const { return store_->tracks[i]; }
    const FeatureTrack& front() const { return store_->tracks.front(); }

    // The track named `name` exactly, or nullptr.
    const FeatureTrack* find(std::string_view name) const;

    // A track made by hand (tests, benchmarks): its name and sources are copied; a track of a
    // name already present is left out.
    void add(std::string_view feature, std::vector<TrackPoint> points);

private:
    std::shared_ptr<const TrackStore> store_;
};

}  // namespace velorin
