#pragma once

#include <string>
#include <vector>

// Broken and unusual capture sources, written by the tests: damaged and empty
// files, files that are no video, grey, floating-point and still sources,
// sources whose frame size changes, huge and tiny frames, and a name with
// spaces and non-ASCII characters. Most carry a generated slide (a stone with
// its red marker moving down), so that what survives the damage can be
// measured.
namespace hostile {

struct SourceCase
{
    // A short name, also the row name of the tests.
    std::string name;
    // What to open: a file, or a numbered file pattern such as "seq%02d.sr".
    std::string source;
    // Whether the capture opens it and gives a first frame.
    bool opens = false;
    // A run over every frame keeps at least this many records (the part of
    // the slide that the damage leaves).
    int minKept = 0;
};

// Writes every case into folder (which must exist) and returns them.
std::vector<SourceCase> writeSourceCases(const std::string& folder);

} // namespace hostile
