#pragma once

#include <QString>
#include <QStringList>

// Cameras on the network, named by their address: which addresses are
// network cameras, how one is shown, the last few used and whether one is
// the default camera (in the settings store, beside the default camera's
// index).

// An address of a camera on the network: http://, https://, rtsp://,
// rtsps:// or udp://, with a host (udp:// may leave it out to listen on a
// port of this machine, "udp://@:1234").
bool isNetworkCameraAddress(const QString& text);
// The address as the user sees it: without a user name and password.
QString cameraAddressForDisplay(const QString& address);

// The network cameras used last, newest first, at most kRecentCameraAddresses.
constexpr int kRecentCameraAddresses = 5;
QStringList recentCameraAddresses();
// Puts address first among the recent ones.
void rememberCameraAddress(const QString& address);

// The network camera that is the default camera, empty when the default is
// a camera of this machine (then "defaultCamera" holds its index).
QString defaultCameraAddress();
// Makes address the default camera; true when the store took it. Storing a
// camera of this machine (setCamera) clears it.
bool setDefaultCameraAddress(const QString& address);
void clearDefaultCameraAddress();

// The camera given on the command line: a camera's number (its index, as
// in the camera menu) or a network camera's address.
struct CameraSource
{
    int index = -1;
    QString address;
    bool isAddress() const { return !address.isEmpty(); }
};
// Reads text as a camera source; false, with error saying why (English, for
// the command line), when it is neither a number from 0 nor a network
// camera's address.
bool parseCameraSource(const QString& text, CameraSource& source, QString* error);
