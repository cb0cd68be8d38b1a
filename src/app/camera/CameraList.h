#pragma once

#include <QList>
#include <QString>

#include <functional>

// One camera as the system enumerates it.
struct CameraDevice
{
    QString description; // what the user sees in the camera menu
    QString deviceName;  // the system's name for it, such as "/dev/video2"
};

using CameraEnumerator = std::function<QList<CameraDevice>()>;

// Replaces the camera enumeration (the multimedia module's by default); an
// empty function restores the default. Tests use it to present cameras.
void setCameraEnumerator(CameraEnumerator enumerator);

// Enumerates the attached cameras and returns their descriptions in order; the
// position in the list is the camera index.
QList<QString> cameraScan();
// Stores newCamera as the default camera for the next start; true on success.
bool setCamera(int newCamera);
// Reads and validates the stored default camera, makes it the camera in use
// and returns it.
int getDefaultCamera();
// The index of the camera in use.
int getCamera();
// The capture device number for camera index cameraIndex: the number in the
// device name that the enumeration gives for it, or the index itself when the
// enumeration names no such device.
int captureDeviceForCamera(int cameraIndex);
