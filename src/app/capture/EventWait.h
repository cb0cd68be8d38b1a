#pragma once

// Blocks for ms milliseconds while the calling thread's events are dispatched,
// sleeping while nothing happens. Returns early once the application quits.
// Stands in for cv::waitKey, which with Debian's OpenCV neither waits nor
// dispatches events unless an OpenCV window was opened.
// Returns false when the wait was cut short because the application is
// quitting, true otherwise.
bool waitDispatchingEvents(int ms);
