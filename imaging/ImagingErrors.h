#pragma once
// Error numbers the imaging procedures hand to the error reporter or to their callers.
enum class ImagingError : long {
    OutOfMemory = 7,
    ObjectNotSet = 91,    // a save was given no picture
    InvalidPicture = 481, // a file that cannot be typed, read or converted
};
