#pragma once

#include <cstdint>
#include <string>

// The length that a video file's container declares for the file, read from
// its structure: the RIFF chunks of an AVI file, the segment of a Matroska or
// WebM file, the top-level boxes of an MP4 or QuickTime file. A file shorter
// than that was cut short: a copy or a download that did not finish. This
// needs no frame count, so a variable frame rate cannot mislead it.
struct ContainerLength
{
    // False when the container is none of those, or does not say how long
    // it is (a recording that was never finished, a live stream).
    bool declared = false;
    std::uint64_t declaredBytes = 0;
    std::uint64_t fileBytes = 0;

    bool cutShort() const { return declared && fileBytes < declaredBytes; }
};

// Reads the container's structure of the file at path (the system's bytes).
ContainerLength containerLength(const std::string& path);
