#pragma once
// For tests that read a waveform file while its writer thread still writes it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "wave/wave_file.h"

namespace vexa::gui {

// Waits until the file holds the sync point of a flush at `now`: a reader opening it then sees
// everything sent before. The writer has its own thread, which a loaded machine may hold back.
inline void wait_for_sync_point(const std::string& path, uint64_t now) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        auto db = wave::open_wave_file(path, false);
        if (db && db->synced_until && *db->synced_until >= now) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the writer did not write the sync point at " << now << " into " << path;
}

}  // namespace vexa::gui
