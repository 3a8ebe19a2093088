// Where a per-user file of the plug-in lives: the vendor's folder inside the
// user's settings folder, and the file's name there. The helpers that read and
// write such files take it as a parameter, so they name no vendor themselves.
#pragma once

struct kx_userFile {
    const char* vendorFolder;
    const char* fileName;
};
