/*
 * Keeps the installed factory in one atomic pointer and forwards creation to it; a later install
 * replaces the earlier one.
 */
#include "platform/media_player.h"

#include <atomic>

namespace {

std::atomic<media_player_factory> installed{nullptr};

}  // namespace

void install_media_player(media_player_factory factory) {
    installed.store(factory);
}

std::unique_ptr<media_player> create_media_player(const media_player_options& options) {
    const media_player_factory factory = installed.load();
    return factory ? factory(options) : nullptr;
}
