/*
 * Hands every caller the same notices object.
 */
#include "CoreNotices.h"

CoreNotices& CoreNotices::instance()
{
    // Built on first call; that caller's thread receives queued calls.
    static CoreNotices notices;
    return notices;
}
