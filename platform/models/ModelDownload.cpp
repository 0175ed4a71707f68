#include "platform/models/ModelDownload.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/models/DownloadMeter.h"
#include "platform/models/FileHandle.h"
#include "platform/models/ModelError.h"
#include "platform/models/ModelTexts.h"
#include "platform/models/PartFile.h"
#include "platform/models/Transfer.h"
#include "platform/models/WhisperModelFile.h"
#include "platform/tasks/Cancellation.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Clock = DownloadMeter::Clock;
using Milliseconds = std::chrono::milliseconds;

constexpr Milliseconds reportEvery{100};
constexpr Milliseconds longestPause{30000};
// A server that is asked to wait for longer than this is not waited for.
constexpr std::chrono::seconds longestPolitePause{60};

/// The server sent another range than the one asked for, or of another version: only all of it will do.
struct OtherRange {};

class Download {
  public:
    Download(const SpeechModel& model, const fs::path& folder, const std::stop_token& stop,
             const std::function<void(const DownloadProgress&)>& progress, const DownloadOptions& options)
        : model_(model),
          stop_(stop),
          progress_(progress),
          options_(options),
          part_(model, folder),
          meter_(model.bytes) {
        requireRoom(folder, model.bytes - part_.bytes());
    }

    fs::path run() {
        const bool resumed = part_.bytes() > 0;
        if (resumed)
            part_.digestWhatIsThere(stop_,
                                    [this](std::uint64_t bytes) { report(DownloadStage::verifying, bytes); });
        bool right = fetchAll();
        // What was left of an earlier time may be what's wrong: once more, all of it.
        if (!right && resumed) {
            part_.startAnew({});
            right = fetchAll();
        }
        if (!right)
            refuse();
        report(DownloadStage::downloading, part_.bytes(), true);
        return part_.complete();
    }

  private:
    [[noreturn]] void refuse() {
        part_.discard();
        throw ModelError("What the server \"" + hostOf(model_.address) + "\" sent is not " + model_.name +
                         ": its SHA-256 is another; nothing of it was kept.");
    }

    /// \return whether what has arrived then is what the list says.
    bool fetchAll() {
        std::uint64_t furthest = part_.bytes();
        int patience = options_.fruitlessAttempts;
        Milliseconds pause = options_.firstPause;
        for (int fruitless = 0; part_.bytes() < model_.bytes;) {
            const TransferEnd end = attempt();
            if (part_.bytes() >= model_.bytes)
                break;
            if (part_.bytes() > furthest) {
                furthest = part_.bytes();
                fruitless = 0;
                patience = options_.fruitlessOnceBegun;
                pause = options_.firstPause;
            } else {
                ++fruitless;
            }
            const std::string failure = failureOf(end);
            if (end.hopeless || !mayPass(end) || fruitless >= patience)
                throw ModelError(failure);
            wait(std::max(pause, Milliseconds(end.pause.value_or(std::chrono::seconds(0)))));
            pause = std::min(pause * 2, longestPause);
        }
        return part_.digest() == model_.sha256;
    }

    TransferEnd attempt() {
        stage_ = DownloadStage::connecting;
        beginning_.reset();
        const TransferRequest request{model_.address, options_.proxy, part_.bytes(), part_.version(),
                                      options_.silence};
        const TransferCallbacks callbacks{
            [&](const TransferAnswer& answer) { accept(answer, request); },
            [this](std::span<const std::byte> bytes) { take(bytes); },
            [this] { report(stage_, part_.bytes()); },
        };
        try {
            return transfer(request, callbacks, stop_);
        } catch (const OtherRange&) {
            part_.startAnew({});
            TransferEnd again;
            again.failure = "The server \"" + hostOf(model_.address) + "\" sends other parts than asked for.";
            return again;
        }
    }

    void accept(const TransferAnswer& answer, const TransferRequest& request) {
        if (answer.contentType.starts_with("text/html"))
            refusePage();
        if (answer.fileBytes && *answer.fileBytes != model_.bytes)
            throw ModelError("The server \"" + hostOf(model_.address) + "\" has another file than " +
                             model_.name + ": " + std::to_string(*answer.fileBytes) + " bytes instead of " +
                             std::to_string(model_.bytes) + ".");
        const bool continues = answer.status == 206;
        if (continues &&
            (answer.from != request.from ||
             (!request.version.empty() && !answer.version.empty() && answer.version != request.version)))
            throw OtherRange();
        if (!continues)
            beginning_ = answer.version;
        stage_ = DownloadStage::downloading;
        meter_.restart(continues ? part_.bytes() : 0, Clock::now());
    }

    /// Of a network that wants a sign-in first, or of a firm that doesn't let this through.
    [[noreturn]] void refusePage() const {
        throw ModelError("The server \"" + hostOf(model_.address) +
                         "\", or something on the way to it, sent a web page instead of the model.");
    }

    /// Gives up what has arrived earlier only for what may be a model: pages don't always say what they are.
    void begin(std::span<const std::byte> bytes) {
        if (!beginsLikeAModel(bytes)) {
            const auto* text = reinterpret_cast<const char*>(bytes.data());
            const auto first = std::find_if(text, text + bytes.size(), [](char c) { return c > ' '; });
            if (first != text + bytes.size() && *first == '<')
                refusePage();
            throw ModelError("The server \"" + hostOf(model_.address) +
                             "\" sent something else than a model.");
        }
        part_.startAnew(*beginning_);
        beginning_.reset();
    }

    void take(std::span<const std::byte> bytes) {
        if (beginning_)
            begin(bytes);
        if (bytes.size() > model_.bytes - part_.bytes()) {
            part_.discard();
            throw ModelError("The server \"" + hostOf(model_.address) + "\" has another file than " +
                             model_.name + ": it doesn't end where it should.");
        }
        part_.append(bytes);
        meter_.add(part_.bytes(), Clock::now());
    }

    /// Whether the next attempt may fare better.
    bool mayPass(const TransferEnd& end) {
        constexpr int requestTimeout = 408, rangeNotSatisfiable = 416, tooManyRequests = 429,
                      signInFirst = 511;
        if (end.pause > longestPolitePause || end.status == signInFirst)
            return false;
        if (end.status == rangeNotSatisfiable && part_.bytes() > 0) {
            part_.startAnew({});
            return true;
        }
        return end.status < 400 || end.status >= 500 || end.status == requestTimeout ||
               end.status == tooManyRequests;
    }

    std::string failureOf(const TransferEnd& end) const {
        const std::string server = "The server \"" + hostOf(model_.address) + "\"";
        if (!end.failure.empty())
            return end.failure;
        if (end.ofProxy && end.status != 407)
            return "The proxy doesn't let anything through from \"" + hostOf(model_.address) + "\" (" +
                   std::to_string(end.status) + ").";
        switch (end.status) {
            case 401:
            case 403:
                return server + " doesn't give " + model_.name + " away (" + std::to_string(end.status) +
                       ").";
            case 404:
            case 410:
                return server + " has no such file any more (" + std::to_string(end.status) + ").";
            case 407:
                return "The proxy wants a name and a password that it knows (407); they go into its address, "
                       "as "
                       "in http://name:password@proxy:3128.";
            case 511:
                return "The network wants you to sign in on a web page first (511).";
            case 200:
            case 206:
                return server + " stopped sending before the end.";
            default:
                return server + " can't do it now (" + std::to_string(end.status) + ").";
        }
    }

    void wait(Milliseconds pause) {
        const auto until = Clock::now() + pause;
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any never;
        report(DownloadStage::waiting, part_.bytes(), true);
        never.wait_until(lock, stop_, until, [] { return false; });
        checkCancelled(stop_);
    }

    void report(DownloadStage stage, std::uint64_t bytes, bool always = false) {
        const auto now = Clock::now();
        if (!progress_ || (!always && now - reported_ < reportEvery))
            return;
        reported_ = now;
        progress_(meter_.progress(stage, bytes, now));
    }

    const SpeechModel& model_;
    const std::stop_token& stop_;
    const std::function<void(const DownloadProgress&)>& progress_;
    const DownloadOptions& options_;
    PartFile part_;
    DownloadMeter meter_;
    DownloadStage stage_ = DownloadStage::connecting;
    /// Until the first bytes of an answer from the file's beginning have come: the version of it.
    std::optional<std::string> beginning_;
    Clock::time_point reported_;
};

/// Whole as far as can be told without reading the weights: its digest was checked when it came.
bool isThere(const SpeechModel& model, const fs::path& file) {
    try {
        return readWhisperModel(file).fileBytes == model.bytes;
    } catch (const ModelError&) {
        return false;
    }
}

}  // namespace

fs::path downloadModel(const SpeechModel& model, const SpeechModelStore& store, const std::stop_token& stop,
                       const std::function<void(const DownloadProgress&)>& progress,
                       const DownloadOptions& options) {
    checkCancelled(stop);
    const auto folder = store.folder();
    const auto destination = folder / model.fileName;
    if (isThere(model, destination))
        return destination;
    // The built-in addresses instead are not what somebody with a list of their own wants.
    if (const auto& problem = store.catalogue().problem(); !problem.empty())
        throw ModelError(problem + " Nothing is downloaded until it is put right or removed.");
    makeFolder(folder);
    return Download(model, folder, stop, progress, options).run();
}

}  // namespace korvane
