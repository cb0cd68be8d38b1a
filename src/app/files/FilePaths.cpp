#include "FilePaths.h"

#include <cstring>

QString systemErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}
