#pragma once

// The local time zone named once for the whole process.
//
// With TZ unset, the C library looks at /etc/localtime again on every conversion to local time,
// to notice a change of the system's zone; the PostgreSQL driver converts every date and time it
// reads that way, and date texts are parsed the same way, so a list of some ten thousand dated
// rows paid a file-system call per value (reading 20,000 registers took three times as long).
// nameZoneFile() sets TZ to that file (":/etc/localtime", which glibc and Qt both take as "the
// system's zone"), so it is read once. A zone chosen by the user (TZ set) stays as it is. Call it
// at the start of the program, before any thread is started. Returns whether TZ was set.
namespace LocalTimeZone {

bool nameZoneFile();

} // namespace LocalTimeZone
