#pragma once

#include <QString>

// The system's words for its errors.

// The text of an errno value, as strerror gives it.
QString systemErrorText(int number);
