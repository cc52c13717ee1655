#pragma once

#include "sound/SoundService.h"

#include <cstddef>
#include <functional>
#include <vector>

// A sound service that plays nothing: it records every request and answers play requests with a
// preset result. While it lives it stands in for the program-wide service.
class RecordingSoundService : public SoundService {
public:
    struct Request {
        const void* image;
        unsigned flags;
        std::size_t available;
    };

    RecordingSoundService() { SoundService::setProgram(this); }
    ~RecordingSoundService() override { SoundService::setProgram(nullptr); }

    bool sndPlaySound(const void* image, unsigned flags, std::size_t available) override
    {
        requests.push_back({image, flags, available});
        if (onRequest)
            onRequest(requests.back());
        return image == nullptr ? true : playResult;
    }

    bool playResult = true;
    std::vector<Request> requests;
    // Runs at each request, while the caller is still inside its call.
    std::function<void(const Request&)> onRequest;
};
