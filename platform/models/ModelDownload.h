// Fetches a model from its address. Only the request for the file leaves the machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/models/SpeechModel.h"
#include "platform/models/SpeechModelStore.h"

namespace korvane {

enum class DownloadStage {
    connecting,  ///< nothing has arrived yet in this attempt
    downloading,
    waiting,    ///< the connection broke; the next attempt comes in a moment
    verifying,  ///< what had arrived before is read again
};

struct DownloadProgress {
    DownloadStage stage = DownloadStage::connecting;
    std::uint64_t receivedBytes = 0;  ///< of the whole file, what had arrived before included
    std::uint64_t totalBytes = 0;
    double bytesPerSecond = 0;          ///< over the last seconds; 0 while nothing comes
    std::optional<double> secondsLeft;  ///< none while it can't be told
};

struct DownloadOptions {
    /// As in http_proxy: "http://name:password@host:3128", "socks5h://host". Empty: what the environment
    /// says with http_proxy, https_proxy, all_proxy and no_proxy.
    std::string proxy;
    /// Attempts in a row that bring nothing new before it is given up: a server that never answered is told
    /// of soon; one that has sent something comes back in some minutes, as networks do.
    int fruitlessAttempts = 4;
    int fruitlessOnceBegun = 12;
    /// Before the second attempt; doubles from there, up to 30 s.
    std::chrono::milliseconds firstPause{500};
    /// A connection that brings nothing for so long is taken for broken.
    std::chrono::milliseconds silence{30000};
};

/// Downloads `model` into the own folder of `store`. It grows in a file "<name>.part", from which a later
/// call goes on, and gets its name when it is whole and its digest is right. Does nothing when it is there.
/// Blocks.
/// \param progress  called on this thread, about ten times a second at most; may be null.
/// \return the file.
/// \throws CancellationError within 0.3 s of the stop; the part stays.
/// \throws ModelError: no room, no such file on the server, another file than the expected, no connection
///         (the part stays then), or somebody is downloading the same model already.
std::filesystem::path downloadModel(const SpeechModel& model, const SpeechModelStore& store,
                                    const std::stop_token& stop,
                                    const std::function<void(const DownloadProgress&)>& progress = {},
                                    const DownloadOptions& options = {});

/// What an earlier download left, in bytes; 0 when it would start from the beginning.
std::uint64_t downloadedPart(const SpeechModel& model, const SpeechModelStore& store);

/// Forgets what an earlier download left, unless it is going on.
void discardPart(const SpeechModel& model, const SpeechModelStore& store);

}  // namespace korvane
