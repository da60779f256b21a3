#pragma once

#include <cstddef>
#include <cstdint>

// What the server and the client make of bytes from the network, for the
// fuzzer and for the replay of inputs it found: frames cut from the stream,
// requests parsed from the frames, and the bytes read as a result set.
struct WireInputSummary {
    int frames = 0;     // whole frames decoded
    int requests = 0;   // of which were well-formed requests
    int resultRows = 0; // rows of the bytes read as a result set, and as a piece of one
};

WireInputSummary feedWireInput(const uint8_t *data, size_t size);
