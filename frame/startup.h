#pragma once

#include <QString>

class main_FRM;

// The start sequence: splash, settings file, connection (with the schema brought up to date),
// company name, pause, main window, login.
namespace Startup {

// Reads the settings file in the program's folder, builds DbConnectionString, opens the shared
// connection and installs what the schema lacks. False with *error when the connection cannot
// be opened; *schemaError tells a database that cannot be used as it is (a failed schema install,
// an embedded database that a killed restore left in pieces) apart from a failed connection. A
// restore of the embedded database killed in its swap is finished or undone first
// (RestoreSwap::settle), and the operator told which once the splash is gone.
bool OpenDatabase(QString *error = nullptr, bool *schemaError = nullptr);

// Runs the whole start sequence. Returns the main window when the operator has logged in, or
// nullptr when the program must end (connection failed and the settings dialog was shown, the
// company could not be read, or the login was cancelled).
main_FRM *Main();

// Milliseconds the splash stays up after the connection is open (tests set 0).
void setSplashPause(int milliseconds);

// Registers the frame's own windows (about box, server settings, splash as help picture).
void registerFrameWindows();

} // namespace Startup
