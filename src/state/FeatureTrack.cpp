/*
 * Looks tracks up by name through a hash index and adds hand-made ones by copy-on-write. An add
 * builds a new store with its own index and then swaps it in, so earlier copies of the set keep
 * their tracks.
 */
#include "state/FeatureTrack.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <new>

namespace velorin {

TrackIndex::TrackIndex(std::size_t names) {
    // Twice the names leaves empty slots, which end the probe for an absent name: 9 names give
    // bit_ceil(18) = 32 slots, mask 31.
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, 2 * names));
    // calloc, not a zero-filled vector: a large block comes as fresh zero pages, touched (and so
    // paid for) only where a name lands.
    slots_.reset(static_cast<Slot*>(std::calloc(slots, sizeof(Slot))));
    if (!slots_) throw std::bad_alloc();
    mask_ = slots - 1;
}

std::uint32_t TrackIndex::hashOf(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

const FeatureTrack* FeatureTracks::find(std::string_view name) const {
    if (!store_ || store_->index.empty()) return nullptr;
    const std::vector<FeatureTrack>& tracks = store_->tracks;
    const TrackIndex::Slot& slot = store_->index.slotOf(
        TrackIndex::hashOf(name), [&](std::size_t track) { return tracks[track].feature == name; });
    return slot.track == 0 ? nullptr : &tracks[slot.track - 1];
}

void FeatureTracks::add(std::string_view feature, std::vector<TrackPoint> points) {
    if (find(feature)) return;
    auto store = std::make_shared<TrackStore>();
    // The copied tracks still view texts and points of the old store, so it must live on.
    store->previous = store_;
    if (store_) store->tracks = store_->tracks;
    // A deque's emplace_back leaves earlier strings in place, so views into them stay valid.
    for (TrackPoint& point : points) point.source = store->texts.emplace_back(point.source);
    store->ownPoints.push_back(std::move(points));
    store->tracks.push_back({store->texts.emplace_back(feature), store->ownPoints.back(), {}});
    store->index = TrackIndex(store->tracks.size());
    for (std::size_t track = 0; track < store->tracks.size(); ++track) {
        const std::string_view name = store->tracks[track].feature;
        // Names are unique here, so no comparison is needed: the probe runs on to an empty slot.
        TrackIndex::Slot& slot =
            store->index.slotOf(TrackIndex::hashOf(name), [](std::size_t) { return false; });
        slot = {TrackIndex::hashOf(name), static_cast<std::uint32_t>(track + 1)};
    }
    store_ = std::move(store);
}

}  // namespace velorin
