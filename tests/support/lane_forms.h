// The renderer's vector forms a comparison runs: the eight-lane form where
// this processor has it, and always the four-lane form, so both stay held to
// the plain form on a processor that would only ever draw with the first.
#pragma once

#include <vector>

#include "raycaster_internal.h"

struct LaneForm {
    const char* name;
    bool forceFour;
};

inline std::vector<LaneForm> lane_forms(void) {
    std::vector<LaneForm> forms;
    if (raycaster_internal::processor_has_eight_lanes()) {
        forms.push_back(LaneForm{"eight lanes", false});
    }
    forms.push_back(LaneForm{"four lanes", true});
    return forms;
}

// Draws with the given form while it lives, then gives the renderer back its
// own choice.
class LaneFormScope {
public:
    explicit LaneFormScope(const LaneForm& form) { raycaster_internal::forceFourLanes = form.forceFour; }
    ~LaneFormScope() { raycaster_internal::forceFourLanes = false; }
    LaneFormScope(const LaneFormScope&) = delete;
    LaneFormScope& operator=(const LaneFormScope&) = delete;
};
