#pragma once

#include "CameraMode.h"

#include <optional>

// The capture mode the user chose for a camera, kept per camera (its name and
// USB port) in the window's settings store.

// The mode stored for a camera in the window's settings, if any.
std::optional<CameraMode> storedCameraMode(const CameraIdentity& camera);
// Stores the mode for a camera, or removes it when there is none (the
// camera's own default). True when the store took it.
bool storeCameraMode(const CameraIdentity& camera, const std::optional<CameraMode>& mode);
