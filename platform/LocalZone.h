#pragma once

// The computer's time zone for the C library's local conversions. With TZ unset, the C library
// looks at /etc/localtime again at every local conversion (a file status per date: a listing of
// a year's sales pays it once per row). Naming that same file in TZ, when the environment leaves
// the zone open, has it read once; a zone already chosen (TZ set, even empty) is kept. Call it
// first thing in main, before anything converts a date; programs started from this one inherit
// it.
void settleLocalZone();
